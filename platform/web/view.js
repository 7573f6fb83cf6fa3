// The picture as the player sees it: every pixel of it an equal square block of
// device pixels, at every device pixel ratio.
//
// The canvas is laid out at the top left of the screen area, one CSS pixel a canvas
// pixel, and a transform moves and scales it onto whole device pixels: by the largest
// whole number of device pixels per picture pixel that fits the area (a fraction only
// where not even one fits), centred. Sized and placed in CSS pixels instead, the
// canvas lands where the browser rounds it to: at most ratios a box that is not a
// whole number of device pixels (at 2.625, 960 device pixels are 365.71 CSS pixels,
// drawn as 959.97), so that some blocks came out a pixel short.
'use strict';

const view = (() => {
  let picture = null, area = null;

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = area.getBoundingClientRect();
    const roomw = room.width * ratio, roomh = room.height * ratio;
    let scale = Math.floor(Math.min(roomw / picture.width, roomh / picture.height));
    if (scale < 1) scale = Math.min(roomw / picture.width, roomh / picture.height);
    const x = Math.max(0, Math.floor((roomw - picture.width * scale) / 2));
    const y = Math.max(0, Math.floor((roomh - picture.height * scale) / 2));
    picture.style.width = picture.width + 'px';
    picture.style.height = picture.height + 'px';
    picture.style.transform = `translate(${x / ratio}px, ${y / ratio}px) scale(${scale / ratio})`;
  }

  return {
    // Fits `canvas` to `screenArea` now and whenever that changes size (the window,
    // the bar, the device pixel ratio).
    open(canvas, screenArea) {
      picture = canvas;
      area = screenArea;
      fit();
      window.addEventListener('resize', fit);
      if (window.ResizeObserver) new ResizeObserver(fit).observe(area);
    },
  };
})();
