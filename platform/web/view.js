// The picture as the player sees it: every pixel of it an equal square block of
// device pixels, at every device pixel ratio.
//
// #canvas holds the picture itself, one canvas pixel a picture pixel: the program
// draws into it, the stylus is read on it, and it lies where the picture shows, but it
// is not itself shown. The browser would scale it to a box whose size in CSS pixels is
// at most ratios not a whole number of device pixels (at 2.625, 960 device pixels are
// 365.71 CSS pixels, drawn as 959.97), so that some blocks came out a pixel short.
// #view, over it, is a canvas whose pixels are the device pixels: its box is a whole
// number of CSS pixels that is also a whole number of device pixels (steps of 8 CSS
// pixels at 2.625, of 2 at 3.5 and at 1.5), so the browser shows it as it is, and the
// picture is drawn into it scaled by a whole factor, nearest neighbour.
'use strict';

const view = (() => {
  let picture = null, area = null, shown = null, context = null;
  let scale = 1, x = 0, y = 0;  // the picture's scale and place in #view's pixels

  // The fewest CSS pixels that make a whole number of device pixels (1 where none
  // up to 64 do: such a ratio gets the nearest).
  function cssStep(ratio) {
    for (let step = 1; step <= 64; step++) if (Math.abs(step * ratio - Math.round(step * ratio)) < 1e-6) return step;
    return 1;
  }

  // The largest whole number of device pixels per picture pixel that fits the area,
  // a fraction only where not even one fits; the picture centred on whole device pixels.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = area.getBoundingClientRect();
    const roomw = room.width * ratio, roomh = room.height * ratio;
    scale = Math.floor(Math.min(roomw / picture.width, roomh / picture.height));
    if (scale < 1) scale = Math.min(roomw / picture.width, roomh / picture.height);
    const w = Math.round(picture.width * scale), h = Math.round(picture.height * scale);
    const px = Math.max(0, Math.floor((roomw - w) / 2)), py = Math.max(0, Math.floor((roomh - h) / 2));
    picture.style.left = px / ratio + 'px';
    picture.style.top = py / ratio + 'px';
    picture.style.width = w / ratio + 'px';
    picture.style.height = h / ratio + 'px';

    const step = cssStep(ratio);
    const left = Math.floor(px / ratio / step) * step, top = Math.floor(py / ratio / step) * step;
    const right = Math.ceil((px + w) / ratio / step) * step, bottom = Math.ceil((py + h) / ratio / step) * step;
    shown.style.left = left + 'px';
    shown.style.top = top + 'px';
    shown.style.width = right - left + 'px';
    shown.style.height = bottom - top + 'px';
    shown.width = Math.round((right - left) * ratio);
    shown.height = Math.round((bottom - top) * ratio);
    x = px - Math.round(left * ratio);
    y = py - Math.round(top * ratio);
    draw(0, 0, picture.width, picture.height);
  }

  // Shows the area (right and bottom exclusive) of the picture as #canvas holds it.
  function draw(left, top, right, bottom) {
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, left, top, right - left, bottom - top,
                      x + left * scale, y + top * scale, (right - left) * scale, (bottom - top) * scale);
  }

  return {
    // Starts showing `canvas` (the picture) in #view over it, fitted to `screenArea`
    // now and whenever that changes size (the window, the bar, the device pixel ratio).
    open(canvas, screenArea) {
      picture = canvas;
      area = screenArea;
      shown = document.getElementById('view');
      context = shown.getContext('2d', { alpha: false });
      fit();
      window.addEventListener('resize', fit);
      if (window.ResizeObserver) new ResizeObserver(fit).observe(area);
    },
    draw,
  };
})();
