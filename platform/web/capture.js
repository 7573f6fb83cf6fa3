// Pictures of the game to keep, downloaded as tumble-YYYYMMDD-HHMMSS.png or .gif after
// the moment they were started. "Shot" takes the picture as the canvas shows it.
// "Clip" records every frame the canvas shows into an animated GIF (the program's own
// clip encoder, web_capture.cpp) until "Stop clip", or for 60 s at most. Both only read
// the picture. Loaded after page.js (its Module, page, canvas, bar, say, download and
// bytesOut).
'use strict';

(() => {
  // tumble-YYYYMMDD-HHMMSS in the player's own time.
  function fileStem(when) {
    const two = (n) => String(n).padStart(2, '0');
    return 'tumble-' + when.getFullYear() + two(when.getMonth() + 1) + two(when.getDate()) + '-' +
           two(when.getHours()) + two(when.getMinutes()) + two(when.getSeconds());
  }

  // ---- Shot -----------------------------------------------------------------------

  // The canvas holds exactly the pixels presented, opaque, so its PNG is the shot.
  function shot() {
    const name = fileStem(new Date()) + '.png';
    canvas.toBlob((blob) => {
      if (!blob) return say('The picture could not be made', true);
      download(blob, name);
      say('The picture is downloaded as ' + name);
    }, 'image/png');
  }

  // ---- Clip -----------------------------------------------------------------------

  let clipControl = null;
  let recording = null;  // { name, stopping, start, second } while a clip records

  // The clip starts, takes a picture and ends at the end of a frame, when the
  // picture shown is a whole frame.
  function clip() {
    if (recording) recording.stopping = true;
    else page.frameTasks.push(startClip);
  }

  function startClip() {
    if (!Module._Web_ClipStart()) return say('The clip could not be started', true);
    recording = { name: fileStem(new Date()) + '.gif', stopping: false, start: performance.now(), second: -1 };
    clipControl.textContent = 'Stop clip';
    showTime();
    page.frameTasks.push(recordFrame);
  }

  function recordFrame() {
    if (!recording) return;
    if (recording.stopping || !Module._Web_ClipFrame()) return finishClip();
    showTime();
    page.frameTasks.push(recordFrame);
  }

  // The status line tells how long the clip has recorded, once a second.
  function showTime() {
    const second = Math.floor((performance.now() - recording.start) / 1000);
    if (second === recording.second) return;
    recording.second = second;
    say(`Recording a clip, ${second} s: "Stop clip" ends it (60 s at most)`);
  }

  function finishClip() {
    const name = recording.name;
    recording = null;
    clipControl.textContent = 'Clip';
    const bytes = bytesOut((sizeAt) => Module._Web_ClipStop(sizeAt));
    if (!bytes) return say('The clip could not be made', true);
    download(new Blob([bytes], { type: 'image/gif' }), name);
    say('The clip is downloaded as ' + name);
  }

  // A clip recording when Tumble ends is downloaded as far as it got.
  const ended = page.ended;
  page.ended = () => {
    if (recording) finishClip();
    ended();
  };

  if (!test) {
    bar.add('Shot', shot, { title: 'Download the picture as a PNG' });
    clipControl = bar.add('Clip', clip, { title: 'Record a GIF clip (60 s at most)' });
  }
})();
