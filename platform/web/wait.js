// The program's waits in the page. Between two frames the program sleeps once, until
// its next frame is due or the stylus or a key gives it work (frameWait.wake), so a
// still page costs the browser nothing but one timer a frame. A hidden page sleeps
// until it is shown again.
'use strict';

const frameWait = (() => {
  // A timer started from a timer's own callback waits at least 4 ms once they nest, so
  // a shorter wait is started from a message instead.
  const NESTED_MINIMUM = 4;
  const channel = new MessageChannel();
  let resume = null;  // the sleeping program's wake-up, while it sleeps
  let asleep = 0;     // which sleep `resume` belongs to, so that a late message is ignored
  let timer = 0;
  let hiddenWait = false;

  function wakeNow() {
    if (!resume) return;
    const go = resume;
    resume = null;
    clearTimeout(timer);
    if (hiddenWait) document.removeEventListener('visibilitychange', shown);
    hiddenWait = false;
    go();
  }

  function shown() {
    if (!document.hidden) wakeNow();
  }

  channel.port1.onmessage = ({ data: [sleep, milliseconds] }) => {
    if (sleep !== asleep || !resume) return;
    if (milliseconds < 0) wakeNow();
    else timer = setTimeout(wakeNow, milliseconds);
  };

  return {
    // Calls wakeUp after `milliseconds` (whole ones, rounded up), or sooner once woken.
    sleep(milliseconds, wakeUp) {
      resume = wakeUp;
      asleep++;
      const whole = Math.ceil(milliseconds);
      if (document.hidden) {
        hiddenWait = true;
        document.addEventListener('visibilitychange', shown);
      } else if (whole >= NESTED_MINIMUM) {
        timer = setTimeout(wakeNow, whole);
      } else {
        channel.port2.postMessage([asleep, whole]);
      }
    },

    // Input has come: a sleeping program wakes at once, in a task of its own.
    wake() {
      if (resume && !document.hidden) channel.port2.postMessage([asleep, -1]);
    },
  };
})();
