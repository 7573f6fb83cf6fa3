// The page in Debian's headless Chromium, served on the loopback address: its picture
// against tumble-replay's, the stylus by mouse and touch, scenes kept across reloads,
// imports, the action key, the end of the program and a start without a network.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { assertLoadPageAsNative, at, canvasPixels, dump, frames, nativeShot, newContext, openPage, openSavePage, sceneFiles, sleep,
         startBrowser, started, stopBrowser, stroke, tap, waitForScene } from './pages.mjs';
import { SOURCE, pngPixels, readSource, runReplay, serveSite, tempDir } from './support.mjs';

before(startBrowser);
after(stopBrowser);

// The program has started and run a few frames more.
async function running(page) {
  await started(page);
  await frames(page, 9);
}

async function newPage(query = '', setup = null) {
  const page = await openPage(query, { setup });
  await frames(page, 9);
  return page;
}

function parseDump(text) {
  const lines = text.trim().split('\n').map((l) => l.split(' '));
  const state = lines.find((l) => l[0] === 'state').slice(1).map(Number);
  const objects = lines.filter((l) => l[0] === 'obj').map((l) => {
    const [pos, index, state, kind, dynamic, x, y, w, h, angle] = l.slice(1).map(Number);
    return { pos, index, state, kind, dynamic, x, y, w, h, angle };
  });
  return { playing: state[0], objects };
}

describe('the picture', () => {
  for (const screen of ['240x320', '320x240', '480x640']) {
    test(`the start screen at ${screen} is tumble-replay's, pixel for pixel`, async () => {
      const page = await newPage(`?screen=${screen}`);
      const [width, height] = screen.split('x').map(Number);
      const got = await canvasPixels(page);
      assert.deepEqual([got.width, got.height], [width, height]);
      assert.deepEqual(got, nativeShot(`screen ${screen}\nframes 30`));
      await page.browserContext().close();
    });
  }

  test('the canvas is scaled by a whole factor, centred, crisp', async () => {
    const page = await newPage();
    const box = await page.evaluate(() => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      const area = document.getElementById('screen').getBoundingClientRect();
      return { w: r.width, h: r.height, left: r.left - area.left, right: area.right - r.right,
               rendering: getComputedStyle(c).imageRendering, touch: getComputedStyle(c).touchAction };
    });
    assert.deepEqual([box.w, box.h], [480, 640]);
    assert.ok(Math.abs(box.left - box.right) <= 1);
    assert.equal(box.rendering, 'pixelated');
    assert.equal(box.touch, 'none');
    const menuRefused = await page.evaluate(() => !document.getElementById('canvas')
      .dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })));
    assert.ok(menuRefused, 'no long-press or right-click menu on the canvas');
    await page.browserContext().close();
  });
});

describe('the stylus', () => {
  for (const how of ['mouse', 'touch']) {
    test(`a ${how} drag draws a box that falls and comes to rest on the ground`, async () => {
      const page = await newPage();
      await stroke(page, [[100, 60], [120, 80], [140, 100]], how);
      const boxes = () => dump(page).then((t) => parseDump(t).objects.filter((o) => o.dynamic === 1));
      const drawn = await boxes();
      assert.equal(drawn.length, 1, 'one new dynamic box');
      // The dump gives half sizes: a 40 x 40 box.
      assert.deepEqual([drawn[0].w, drawn[0].h], [20, 20], JSON.stringify(drawn[0]));
      const [[x, y, w, h]] = await restingObjects(page);
      // The ground's top is row 260 (its centre 264, half height 4): the box stands on
      // it, its bottom within Box2D's skin of a pixel above.
      assert.ok(y + h >= 259 && y + h <= 260, JSON.stringify([x, y, w, h]));
      assert.deepEqual(page.errors, []);
      await page.browserContext().close();
    });
  }
});

describe('the stylus and the page going away', () => {
  test('losing the focus in the middle of a drag lifts the stylus', async () => {
    const page = await newPage();
    const [x0, y0] = await at(page, 100, 60), [x1, y1] = await at(page, 140, 100);
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await frames(page, 5);
    await page.mouse.move(x1, y1, { steps: 4 });
    await frames(page, 5);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await frames(page, 6);
    // Box Plot makes its box at the release: the blur was one.
    const boxes = parseDump(await dump(page)).objects.filter((o) => o.dynamic === 1);
    assert.equal(boxes.length, 1);
    await page.mouse.up();
    await page.browserContext().close();
  });

  test('a hidden page does not run: the world waits until it is shown again', async () => {
    const page = await newPage();
    await stroke(page, [[100, 40], [140, 80]]);
    const y = async () => parseDump(await dump(page)).objects.find((o) => o.dynamic === 1).y;
    const visibility = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await visibility(true);
    await sleep(100);
    const hiddenAt = await y();
    await sleep(700);
    assert.equal(await y(), hiddenAt, 'no frame ran while hidden');
    await visibility(false);
    await frames(page, 15);
    assert.ok(await y() > hiddenAt, 'the box falls again once shown');
    await page.browserContext().close();
  });
});

// Runs a replay script inside the page: the test's own frame-end hook plays the
// script's commands between refreshes as tumble-replay does, on the virtual clock.
function scriptedSetup(script, failSync = false) {
  return {
    arg: { script, failSync },
    fn: ({ script, failSync }) => {
      const TYPES = { down: 0, move: 1, up: 2, key: 3, keyup: 4 };
      const KEYS = { enter: 0x0D, escape: 0x1B, left: 0x25, up: 0x26, right: 0x27, down: 0x28, lwin: 0x5B,
                     f1: 0x70, f2: 0x71, f8: 0x77, f9: 0x78 };
      const commands = script.split('\n').map((l) => l.replace(/#.*/, '').trim().split(/\s+/)).filter((w) => w[0]);
      const run = { next: 0, left: 0, frames: 0, started: false, closed: false, dumps: '', shots: [], finished: false };
      const keyCode = (k) => KEYS[k] ?? (/^\d$/.test(k) ? k.charCodeAt(0) : parseInt(k, 16));
      function close(M) {
        M._Web_PushEvent(6, 0, 0, 0);
        run.closed = true;
      }
      function commandsUntilFrames(M) {
        while (run.next < commands.length) {
          const [op, a, b] = commands[run.next++];
          if (op in TYPES) M._Web_PushEvent(TYPES[op], Number(a) || 0, Number(b) || 0, op.startsWith('key') ? keyCode(a) : 0);
          else if (op === 'frames') { run.left = Number(a); return; }
          else if (op === 'dump') {
            const at = M._Web_Dump(run.frames);
            run.dumps += M.UTF8ToString(at);
            M._free(at);
          } else if (op === 'shot') {
            M._Web_DeliverRepaint();
            const c = document.getElementById('canvas');
            run.shots.push(Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data));
          } else if (op === 'quit') return close(M);
        }
        close(M);
      }
      window.tumbleRun = run;
      window.tumbleTest = {
        failSync,
        frameEnd(M) {
          if (run.closed) return;
          if (run.started) {
            run.frames++;
            if (--run.left > 0) return;
          }
          run.started = true;
          commandsUntilFrames(M);
          if (run.closed) run.finished = true;
        },
      };
    },
  };
}

async function runInPage(script, failSync = false) {
  const screen = (script.match(/^screen (\S+)/m) || [])[1];
  const page = await newPage(screen ? `?screen=${screen}` : '', scriptedSetup(script, failSync));
  await page.waitForFunction(() => window.tumbleRun.finished, { timeout: 60000 });
  const result = await page.evaluate(() => ({ dumps: window.tumbleRun.dumps, shots: window.tumbleRun.shots,
                                              width: canvas.width, height: canvas.height }));
  assert.deepEqual(page.errors, []);
  await page.browserContext().close();
  const shots = result.shots.map((data) => {
    const rgb = Buffer.alloc(result.width * result.height * 3);
    for (let i = 0, j = 0; i < data.length; i += 4, j += 3) rgb.set(data.slice(i, i + 3), j);
    return { width: result.width, height: result.height, rgb };
  });
  return { dumps: result.dumps, shots };
}

describe('a replay script in the page', () => {
  // Scripts whose dumps go to standard output and whose shots name their files.
  for (const script of ['tests/replay/objects_joints.replay', 'bench/full_scene.replay']) {
    test(`gives tumble-replay's dumps and shots: ${script}`, async () => {
      const text = readSource(script).replace(/^quit$/m, '') + '\ndump -\nshot last.png\n';
      const native = runReplay('native', text);
      assert.equal(native.status, 0, native.stderr);
      const shotNames = [...text.matchAll(/^shot (\S+)/gm)].map((m) => m[1]);
      const inPage = await runInPage(text);
      assert.equal(inPage.dumps, native.stdout);
      assert.equal(inPage.shots.length, shotNames.length);
      shotNames.forEach((name, i) => {
        assert.deepEqual(inPage.shots[i], pngPixels(fs.readFileSync(path.join(native.cwd, name))), name);
      });
    });
  }

  test('a save whose write-back to the browser fails is reported as a failed save', async () => {
    // A box, then Save State and the New File tile: a saved scene looks as natively,
    // a refused one shows the failure notice.
    const script = 'down 100 100\nframes 1\nmove 140 150\nframes 3\nup\nframes 5\n' +
                   'down 60 308\nframes 2\nmove 36 284\nframes 2\nup\nframes 3\n' +
                   'down 28 62\nframes 1\nup\nframes 5\nshot after.png\n';
    const saved = await runInPage(script, false), failed = await runInPage(script, true);
    const native = runReplay('native', script);
    assert.deepEqual(saved.shots[0], pngPixels(fs.readFileSync(path.join(native.cwd, 'after.png'))));
    assert.notDeepEqual(failed.shots[0], saved.shots[0], 'the failure notice');
  });
});

// The dynamic objects once they have not moved for 15 frames in a row (half a second:
// a bounce's top, where a box hangs still for a frame or two, does not count).
async function restingObjects(page) {
  let last = null, still = 0;
  for (let i = 0; i < 600; i++) {
    await frames(page, 1);
    const now = parseDump(await dump(page)).objects.filter((o) => o.dynamic === 1).map(({ x, y, w, h, angle }) => [x, y, w, h, angle]);
    still = last && JSON.stringify(now) === JSON.stringify(last) ? still + 1 : 0;
    if (still === 15) return now;
    last = now;
  }
  throw new Error('the objects never came to rest');
}

describe('scenes in the browser', () => {
  test('a first visit has the four examples; a saved scene survives a reload and loads', async () => {
    const page = await newPage();
    assert.deepEqual(await sceneFiles(page), ['Scene000.scn', 'Scene001.scn', 'Scene002.scn', 'Scene003.scn']);
    await stroke(page, [[100, 100], [140, 150]]);
    const before = await restingObjects(page);
    await openSavePage(page, false);
    await tap(page, 28, 62);  // New File
    await waitForScene(page, 'Scene004.scn');
    assert.deepEqual((await sceneFiles(page)).slice(-1), ['Scene004.scn']);
    // The bar's download gives the saved file under its own name.
    const download = await page.evaluate(async () => {
      let link = null;
      HTMLAnchorElement.prototype.click = function () { link = this; };
      [...document.querySelectorAll('#bar button')].find((b) => b.textContent === 'Download scene').click();
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      return { name: link.download, same: bytes.join() === Module.FS.readFile('/data/scenes/Scene004.scn').join() };
    });
    assert.deepEqual(download, { name: 'Scene004.scn', same: true });

    await page.reload();
    await running(page);
    assert.deepEqual((await sceneFiles(page)).slice(-1), ['Scene004.scn']);
    await assertLoadPageAsNative(page);  // the fifth cell shows the saved scene's miniature
    await tap(page, 212, 62);
    const loaded = await restingObjects(page);
    assert.deepEqual(loaded, before);
    await page.browserContext().close();
  });

  test('when the scenes kept cannot be read, nothing is written over them', async () => {
    const page = await newPage('', { arg: null, fn: () => {
      IDBFactory.prototype.open = () => { throw new Error('storage refused'); };
    } });
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(status, /could not be read, so none can be saved/);
    assert.deepEqual(await sceneFiles(page), [], 'no examples over what may be kept');
    assert.equal(await page.evaluate(() => new Promise((resolve) => Module.page.syncFiles(resolve))), false);
    await page.browserContext().close();
  });

  test('an import: a damaged file is refused with its reason and writes nothing; a valid one is kept', async () => {
    const page = await newPage();
    const dir = tempDir('tumble-import-');
    const good = fs.readFileSync(path.join(SOURCE, 'examples/Scene002.scn'));
    const cases = [
      ['cut.scn', good.subarray(0, good.length - 5), /cut\.scn was refused: it is damaged/],
      ['empty.scn', Buffer.alloc(0), /empty\.scn was refused: it is damaged/],
      ['notes.txt', good, /notes\.txt was refused: only \.scn/],
    ];
    const input = await page.$('#bar input[type=file]');
    for (const [name, bytes, message] of cases) {
      fs.writeFileSync(path.join(dir, name), bytes);
      await input.uploadFile(path.join(dir, name));
      await page.waitForFunction(() => document.getElementById('status').textContent !== '');
      const status = await page.evaluate(() => document.getElementById('status').textContent);
      assert.match(status, message);
      assert.deepEqual(await sceneFiles(page), ['Scene000.scn', 'Scene001.scn', 'Scene002.scn', 'Scene003.scn'], name);
      await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    }
    fs.writeFileSync(path.join(dir, 'mine.scn'), good);
    await input.uploadFile(path.join(dir, 'mine.scn'));
    await page.waitForFunction(() => /imported as/.test(document.getElementById('status').textContent));
    assert.deepEqual((await sceneFiles(page)).slice(-1), ['Scene004.scn']);
    const copy = await page.evaluate(() => Array.from(Module.FS.readFile('/data/scenes/Scene004.scn')));
    assert.ok(Buffer.from(copy).equals(good));
    // Dropped on the page: the same check, the next free name.
    await page.evaluate((bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], 'dropped.scn'));
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    }, Array.from(good));
    await page.waitForFunction(() => /dropped\.scn was imported as Scene005\.scn/.test(document.getElementById('status').textContent));
    // Kept in IndexedDB: still there after a reload.
    await page.reload();
    await running(page);
    assert.deepEqual((await sceneFiles(page)).slice(-2), ['Scene004.scn', 'Scene005.scn']);
    await assertLoadPageAsNative(page);
    await page.browserContext().close();
  });
});

describe('keys and the end', () => {
  test('Enter pauses and plays; a held Enter, repeating, is one press', async () => {
    const page = await newPage();
    const playing = async () => parseDump(await dump(page)).playing;
    assert.equal(await playing(), 1);
    await page.keyboard.down('Enter');
    await frames(page, 5);
    assert.equal(await playing(), 0);
    for (let i = 0; i < 5; i++) {  // the keyboard's repeats: keydown with repeat set
      await page.keyboard.down('Enter');
      await frames(page, 2);
    }
    await frames(page, 5);
    assert.equal(await playing(), 0);
    await page.keyboard.up('Enter');
    await frames(page, 3);
    await page.keyboard.press('Enter');
    await frames(page, 5);
    assert.equal(await playing(), 1);
    await page.browserContext().close();
  });

  test('the exit button shows the restart layer, and a tap starts Tumble again', async () => {
    const page = await newPage();
    await tap(page, 226, 10);
    await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 });
    const text = await page.evaluate(() => document.getElementById('ended').textContent.trim());
    assert.equal(text, 'Tumble has ended. Tap to start again');
    await Promise.all([page.waitForNavigation(), page.mouse.click(240, 300)]);
    await running(page);
    assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), true);
    assert.equal(parseDump(await dump(page)).playing, 1);
    await page.browserContext().close();
  });
});

test('with the network gone after a first visit, the page starts again', async () => {
  const own = await serveSite();
  const context = await newContext();
  const page = await context.newPage();
  await page.goto(own.url);
  await running(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();  // now under the service worker
  await running(page);
  await own.close();
  await page.reload();
  await running(page);
  const screen = await canvasPixels(page);
  assert.deepEqual(screen, nativeShot('frames 30'));
  await context.close();
});
