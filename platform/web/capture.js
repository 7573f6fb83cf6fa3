// Pictures of the game to keep: "Shot" downloads the picture as the canvas shows it,
// as a PNG named tumble-YYYYMMDD-HHMMSS.png after the moment it was taken. Taking it
// only reads the canvas. Loaded after page.js (its canvas, bar, say and download).
'use strict';

(() => {
  // tumble-YYYYMMDD-HHMMSS in the player's own time.
  function fileStem(when) {
    const two = (n) => String(n).padStart(2, '0');
    return 'tumble-' + when.getFullYear() + two(when.getMonth() + 1) + two(when.getDate()) + '-' +
           two(when.getHours()) + two(when.getMinutes()) + two(when.getSeconds());
  }

  // The canvas holds exactly the pixels presented, opaque, so its PNG is the shot.
  function shot() {
    const name = fileStem(new Date()) + '.png';
    canvas.toBlob((blob) => {
      if (!blob) return say('The picture could not be made', true);
      download(blob, name);
      say('The picture is downloaded as ' + name);
    }, 'image/png');
  }

  if (!test) bar.add('Shot', shot, { title: 'Download the picture as a PNG' });
})();
