// Pictures from the page's bar, in Debian's headless Chromium: "Shot" downloads the
// picture as tumble-replay's shot of the same moment shows it; "Clip" downloads the GIF
// that tumble-replay's gif command makes of the same frames, leaves the picture as it
// is, and stops by itself after 60 s. The canvas, drawn from the program's memory,
// shows tumble-replay's picture also after that memory has grown.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import { barButton, click, closePage, frames, openPage, sleep, startBrowser, status, stopBrowser } from './pages.mjs';
import { SOURCE, pngPixels, runReplay, tempDir } from './support.mjs';

before(startBrowser);
after(stopBrowser);

// The one file the browser has finished downloading into dir.
async function downloaded(dir) {
  for (let waited = 0; waited < 10000; waited += 100) {
    const names = fs.readdirSync(dir);
    if (names.length === 1 && !names[0].endsWith('.crdownload')) return names[0];
    await sleep(100);
  }
  assert.fail(`no download in ${dir}: ${fs.readdirSync(dir)}`);
}

// What tumble-replay writes for a script: its shot native.png, and its clip native.gif
// when the script records one.
function nativeRun(script, files = {}) {
  const dir = tempDir('tumble-capture-');
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const run = runReplay('native', script + '\nshot native.png\n', dir);
  assert.equal(run.status, 0, run.stderr);
  const gif = path.join(dir, 'native.gif');
  const result = { shot: pngPixels(fs.readFileSync(path.join(dir, 'native.png'))),
                   gif: fs.existsSync(gif) ? fs.readFileSync(gif) : null };
  fs.rmSync(dir, { recursive: true });
  return result;
}
const nativeShot = (script) => nativeRun(script).shot;

// The file's name read back as the moment it names, in the player's own time.
function stampedAt(name, extension) {
  const m = name.match(new RegExp(`^tumble-(\\d{4})(\\d\\d)(\\d\\d)-(\\d\\d)(\\d\\d)(\\d\\d)\\${extension}$`));
  assert.ok(m, name);
  const [y, mo, d, h, mi, s] = m.slice(1).map(Number);
  return new Date(y, mo - 1, d, h, mi, s).getTime();
}

for (const screen of ['240x320', '480x640']) {
  test(`Shot downloads the start screen at ${screen} as tumble-replay's shot, named after its moment`, async () => {
    const dir = tempDir('tumble-shot-');
    const page = await openPage(`?screen=${screen}`, { downloads: dir });
    await frames(page, 12);
    const before = Date.now();
    await click(page, 'Shot');
    const name = await downloaded(dir);
    const at = stampedAt(name, '.png');
    assert.ok(at >= Math.floor(before / 1000) * 1000 - 1000 && at <= Date.now(), name);
    assert.equal(await status(page), `The picture is downloaded as ${name}`);
    assert.deepEqual(pngPixels(fs.readFileSync(path.join(dir, name))), nativeShot(`screen ${screen}\nframes 30`));
    await closePage(page);
    fs.rmSync(dir, { recursive: true });
  });
}

// The page's clock stands still until the test moves it: performance.now, which the
// program's ticks come from, gives the test's time, so that each 33 ms step runs one
// frame, as tumble-replay's virtual clock does. The page counts its frame ends.
const steppedClock = {
  arg: null,
  fn: () => {
    let now = 0;
    performance.now = () => now;
    window.testClock = { advance: (ms) => { now += ms; }, frames: 0 };
  },
};

async function countFrames(page) {
  await page.evaluate(() => {
    const end = Module.page.frameEnd;
    Module.page.frameEnd = () => {
      end();
      testClock.frames++;
    };
  });
}

// Moves the clock by `ms` for each of `count` frames, waiting for each to end.
async function runFrames(page, count, ms = 33) {
  await page.evaluate(async (count, ms) => {
    for (let i = 0; i < count; i++) {
      const target = testClock.frames + 1;
      testClock.advance(ms);
      while (testClock.frames < target) await new Promise((resolve) => setTimeout(resolve, 0));
    }
  }, count, ms);
}

// A GIF as Chromium decodes it: its size, and each frame's duration in milliseconds.
async function decodeGif(page, bytes) {
  return page.evaluate(async (data) => {
    const decoder = new ImageDecoder({ data: new Uint8Array(data), type: 'image/gif' });
    await decoder.tracks.ready;
    await decoder.completed;
    const frames = [];
    let size = null;
    for (let i = 0; i < decoder.tracks.selectedTrack.frameCount; i++) {
      const { image } = await decoder.decode({ frameIndex: i });
      size = [image.displayWidth, image.displayHeight];
      frames.push(image.duration / 1000);
      image.close();
    }
    return { size, frames };
  }, Array.from(bytes));
}

async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return { width: c.width, height: c.height, data: Array.from(data) };
  });
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < data.length; i += 4, j += 3) rgb.set(data.slice(i, i + 3), j);
  return { width, height, rgb };
}

const bridge = fs.readFileSync(path.join(SOURCE, 'examples/Scene001.scn'));
const bridgeLink = '#scene=' + zlib.deflateRawSync(bridge).toString('base64url');

describe('the canvas', () => {
  // The canvas is drawn from a view of the program's memory; growing the memory
  // detaches the old one, so a page that kept it would throw or draw nothing more.
  test('shows tumble-replay\'s picture of the playing bridge after the program\'s memory has grown', async () => {
    const page = await openPage(bridgeLink, { setup: steppedClock });
    await countFrames(page);
    await runFrames(page, 10);
    const before = await canvasPixels(page);
    const grown = await page.evaluate(() => {
      const buffer = Module.HEAPU8.buffer;
      Module._malloc(64 << 20);
      return Module.HEAPU8.buffer !== buffer && buffer.byteLength === 0;
    });
    assert.ok(grown, 'the memory grew and its old buffer is detached');
    await runFrames(page, 32);
    const after = await canvasPixels(page);
    assert.notDeepEqual(after, before, 'frames were drawn after the growth');
    assert.deepEqual(after, nativeRun('scene bridge.scn\nframes 42', { 'bridge.scn': bridge }).shot);
    await closePage(page);
  });
});

describe('Clip', () => {
  for (const screen of ['240x320', '480x640']) {
    test(`at ${screen}, the clip of the bridge is tumble-replay's gif of the same frames; the picture stays`, async () => {
      const dir = tempDir('tumble-clip-');
      const page = await openPage(`?screen=${screen}${bridgeLink}`, { setup: steppedClock, downloads: dir });
      await countFrames(page);
      await runFrames(page, 10);  // the start-up refresh and 9 more
      await click(page, 'Clip');
      await runFrames(page, 1);   // the clip starts with the picture of refresh 10
      assert.match(await status(page), /^Recording a clip, 0 s: "Stop clip" ends it \(60 s at most\)$/);
      await runFrames(page, 30);  // refreshes 11 to 40
      await click(page, 'Stop clip');
      await runFrames(page, 1);   // the clip ends at the end of refresh 41
      const name = await downloaded(dir);
      stampedAt(name, '.gif');
      assert.equal(await status(page), `The clip is downloaded as ${name}`);
      assert.ok(await (await barButton(page, 'Clip')).evaluate((b) => b !== null), 'ready for the next clip');

      const gif = fs.readFileSync(path.join(dir, name));
      const [width, height] = screen.split('x').map(Number);
      const decoded = await decodeGif(page, gif);
      assert.deepEqual(decoded.size, [width, height]);
      assert.equal(decoded.frames.length, 31);
      assert.equal(decoded.frames.reduce((a, b) => a + b), 1020, 'the 31 frames of 33 ms, in hundredths');
      // The page now waits in refresh 42, whose picture it has composed and shown.
      const script = `screen ${screen}\nscene bridge.scn\nframes 9\ngif native.gif 31\nframes 33`;
      const native = nativeRun(script, { 'bridge.scn': bridge });
      assert.ok(gif.equals(native.gif), 'the same GIF as tumble-replay\'s');
      assert.deepEqual(await canvasPixels(page), native.shot, 'the picture of refresh 42');
      await closePage(page);
      fs.rmSync(dir, { recursive: true });
    });
  }

  test('a clip stops by itself after 60 s and is downloaded', async () => {
    const dir = tempDir('tumble-clip-');
    const page = await openPage('', { setup: steppedClock, downloads: dir });
    await countFrames(page);
    await runFrames(page, 5);
    await click(page, 'Clip');
    await runFrames(page, 3);
    await runFrames(page, 1, 60000);  // a frame that ends a minute on
    const name = await downloaded(dir);
    assert.equal(await status(page), `The clip is downloaded as ${name}`);
    assert.ok(await (await barButton(page, 'Clip')).evaluate((b) => b !== null));
    const decoded = await decodeGif(page, fs.readFileSync(path.join(dir, name)));
    assert.deepEqual(decoded.size, [240, 320]);
    // The pictures of the first three frames; the third shown until the minute is over.
    assert.equal(decoded.frames.length, 3);
    assert.equal(decoded.frames.reduce((a, b) => a + b), 60070);
    await closePage(page);
    fs.rmSync(dir, { recursive: true });
  });
});
