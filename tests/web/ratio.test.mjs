// The picture at a phone's device pixel ratio, in Debian's headless Chromium: a
// screenshot of the page shows every pixel of the canvas's own picture as an equal
// square block of device pixels, a whole number of them, with no block a pixel short.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { PNG } from 'pngjs';

import { closePage, frames, newContext, siteUrl, startBrowser, started, stopBrowser } from './pages.mjs';

before(startBrowser);
after(stopBrowser);

// Viewport (CSS pixels), device pixel ratio, screen profile, and the block expected.
const CASES = [
  [393, 851, 2.625, '240x320', 4],  // a common phone, where the canvas once came out 959.97 pixels wide
  [832, 384, 3.5, '240x320', 3],    // turned sideways
  [360, 640, 3, '320x240', 3],
  [400, 700, 1.5, '480x640', 1],
];

for (const [width, height, ratio, screen, block] of CASES) {
  test(`at ${width} x ${height}, ratio ${ratio}, screen ${screen}: ${block} x ${block} device pixels a picture pixel`, async () => {
    const context = await newContext();
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await page.goto(`${siteUrl()}?screen=${screen}`);
    await started(page);
    await page.keyboard.press('Enter');  // paused: the picture stays as it is
    await frames(page, 10);
    const own = await page.evaluate(() => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return { box: [r.left, r.top, r.width, r.height].map((v) => v * devicePixelRatio), w: c.width, h: c.height,
               data: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data) };
    });
    const shot = PNG.sync.read(Buffer.from(await page.screenshot({ type: 'png' })));
    const [left, top, boxw, boxh] = own.box;
    assert.ok(Math.abs(boxw - own.w * block) < 0.5 && Math.abs(boxh - own.h * block) < 0.5, JSON.stringify(own.box));
    const x0 = Math.round(left), y0 = Math.round(top);
    let wrong = 0;
    for (let y = 0; y < own.h * block; y++) {
      for (let x = 0; x < own.w * block; x++) {
        const at = (((y / block) | 0) * own.w + ((x / block) | 0)) * 4, seen = ((y0 + y) * shot.width + x0 + x) * 4;
        if (shot.data[seen] !== own.data[at] || shot.data[seen + 1] !== own.data[at + 1] ||
            shot.data[seen + 2] !== own.data[at + 2]) wrong++;
      }
    }
    assert.equal(wrong, 0, `${(wrong / (own.w * own.h * block * block) * 100).toFixed(3)}% of the device pixels`);
    await closePage(page);
  });
}
