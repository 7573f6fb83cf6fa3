// A still page costs nothing, in Debian's headless Chromium: between frames the
// program sleeps once, until the next frame or the stylus; the canvas is drawn only
// where the picture changed, and not at all while it stays the same.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { closePage, frames, openPage, startBrowser, stopBrowser, stroke } from './pages.mjs';

before(startBrowser);
after(stopBrowser);

// Counts, from now on, the program's sleeps and the areas drawn into the canvas.
function watch(page) {
  return page.evaluate(() => {
    window.still = { sleeps: 0, draws: [] };
    const sleep = frameWait.sleep;
    frameWait.sleep = (milliseconds, wakeUp) => {
      still.sleeps++;
      sleep(milliseconds, wakeUp);
    };
    const context = Module.page.context, put = context.putImageData.bind(context);
    context.putImageData = (image, dx, dy, x, y, w, h) => {
      still.draws.push([x, y, w, h]);
      put(image, dx, dy, x, y, w, h);
    };
  });
}

const watched = (page) => page.evaluate(() => {
  const seen = { ...window.still };
  window.still = { sleeps: 0, draws: [] };
  return seen;
});

test('the still start screen: one sleep a frame and no canvas draw; a drag draws only what it changes', async () => {
  const page = await openPage('');
  await frames(page, 5);
  await watch(page);
  await frames(page, 60);
  const idle = await watched(page);
  assert.deepEqual(idle.draws, [], 'nothing drawn while the picture stays the same');
  assert.ok(idle.sleeps >= 59 && idle.sleeps <= 62, `${idle.sleeps} sleeps in 60 frames`);

  // A box drawn and falling: the world's rows change, the menu bar's do not.
  await stroke(page, [[100, 40], [140, 80]]);
  await frames(page, 10);
  const drawn = await watched(page);
  assert.ok(drawn.draws.length > 0, 'the box is drawn');
  for (const [x, y, w, h] of drawn.draws) {
    assert.ok(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= 240 && y + h <= 320, JSON.stringify([x, y, w, h]));
    assert.ok(w * h < 240 * 272, `only the changed part: ${[x, y, w, h]}`);
  }
  await closePage(page);
});

test('paused, the page sleeps a frame at a time and draws nothing', async () => {
  const page = await openPage('');
  await frames(page, 5);
  await page.keyboard.press('Enter');
  await frames(page, 10);
  await watch(page);
  await frames(page, 60);
  const idle = await watched(page);
  assert.deepEqual(idle.draws, []);
  assert.ok(idle.sleeps >= 59 && idle.sleeps <= 62, `${idle.sleeps} sleeps in 60 frames`);
  await closePage(page);
});
