// The player's files in the browser's storage, as several tabs of one profile use it:
// each save is a file of its own in IndexedDB, a new scene's number is chosen from
// the store's names, other tabs see each change in their listing (never in their
// world), a full store refuses a save cleanly, an import too large or too small to be
// a scene is refused unread, and scenes kept by earlier builds are read as they are.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { canvasPixels, closePage, dump, frames, nativeLoadPage, newContext, openPage, openSavePage, sceneFiles, sceneLines,
         siteUrl, sleep, startBrowser, status, stopBrowser, stroke, tap } from './pages.mjs';
import { SOURCE, tempDir } from './support.mjs';

before(startBrowser);
after(stopBrowser);

const EXAMPLES = ['Scene000.scn', 'Scene001.scn', 'Scene002.scn', 'Scene003.scn'];

// A tab of `context` that runs: a hidden tab's program sleeps until it is shown.
async function tab(context, setup = null) {
  const page = await openPage('', { context, setup });
  await frames(page, 9);
  return page;
}

async function front(page) {
  await page.bringToFront();
  await frames(page, 3);
}

const fileBytes = (page, name) => page.evaluate((n) => Array.from(Module.FS.readFile('/data/scenes/' + n)), name);

// Waits until the tab's folder holds `name`.
async function folderGets(page, name) {
  for (let i = 0; i < 100; i++) {
    if ((await sceneFiles(page)).includes(name)) return;
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 30)));
  }
  throw new Error(`${name} never reached the folder: ${await sceneFiles(page)}`);
}

// Draws a box, then saves the scene through Save State's New File tile; the name the
// save took and its bytes.
async function saveNew(page, x) {
  await front(page);
  await stroke(page, [[x, 60], [x + 30, 90]]);
  const before = await sceneFiles(page);
  await openSavePage(page, false);
  await tap(page, 28, 62);
  for (let i = 0; i < 100; i++) {
    const added = (await sceneFiles(page)).filter((n) => !before.includes(n));
    if (added.length) {
      assert.equal(added.length, 1, String(added));
      return { name: added[0], bytes: await fileBytes(page, added[0]) };
    }
    await frames(page, 3);
  }
  throw new Error('the save wrote no file');
}

describe('tabs of one profile', () => {
  test('A saves, B (opened after) saves while A shows its load page, A saves again: a third tab finds all three', async () => {
    const context = await newContext();
    const a = await tab(context);
    const first = await saveNew(a, 60);
    assert.equal(first.name, 'Scene004.scn');

    // A's load page stays open while B saves: its listing takes B's scene in, its world
    // does not change.
    await openSavePage(a, true);
    const world = sceneLines(await dump(a));
    const b = await tab(context);
    const second = await saveNew(b, 120);
    assert.equal(second.name, 'Scene005.scn');
    await front(a);
    await folderGets(a, 'Scene005.scn');
    await frames(a, 6);
    assert.deepEqual(await canvasPixels(a), await nativeLoadPage(a), "A's open load page shows B's scene");
    assert.deepEqual(sceneLines(await dump(a)), world, "A's world is as it was");
    await tap(a, 226, 10);  // back, choosing nothing

    const third = await saveNew(a, 160);
    assert.equal(third.name, 'Scene006.scn', 'A takes the next number the store has free');

    const c = await tab(context);
    assert.deepEqual(await sceneFiles(c), [...EXAMPLES, 'Scene004.scn', 'Scene005.scn', 'Scene006.scn']);
    for (const saved of [first, second, third]) assert.deepEqual(await fileBytes(c, saved.name), saved.bytes, saved.name);
    for (const page of [a, b, c]) assert.deepEqual(page.errors, []);
    await context.close();
  });
});

describe('the lock on new names', () => {
  test('a tab that holds the lock while it writes keeps its name: the other waits and takes the next', async () => {
    const context = await newContext();
    const a = await tab(context), b = await tab(context);
    // B takes the lock and, holding it, keeps a scene as Scene004 straight in the store.
    await b.evaluate(() => {
      window.held = new Promise((taken) => navigator.locks.request('tumble-scene-names', () => {
        taken();
        return new Promise((release) => { window.release = release; });
      }));
      return window.held;
    });
    const dir = tempDir('tumble-import-'), file = path.join(dir, 'mine.scn');
    fs.writeFileSync(file, fs.readFileSync(path.join(SOURCE, 'examples/Scene002.scn')));
    await a.evaluate(() => { document.getElementById('status').textContent = ''; });
    await (await a.$('#bar input[type=file]')).uploadFile(file);
    await sleep(500);
    assert.equal(await status(a), '', "A's import waits for the lock");
    await b.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/data', 21);
      request.onsuccess = () => {
        const tx = request.result.transaction('FILE_DATA', 'readwrite');
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100666, contents: Module.FS.readFile('/examples/Scene001.scn') },
                                         '/data/scenes/Scene004.scn');
        tx.oncomplete = () => { request.result.close(); window.release(); resolve(); };
        tx.onabort = () => reject(tx.error);
      };
      request.onerror = () => reject(request.error);
    }));
    await statusMatches(a, /^mine\.scn was imported as Scene005\.scn$/);
    const c = await tab(context);
    assert.deepEqual(await sceneFiles(c), [...EXAMPLES, 'Scene004.scn', 'Scene005.scn']);
    for (const page of [a, b, c]) assert.deepEqual(page.errors, []);
    await context.close();
  });
});

// The browser's storage refuses every file written from now on, as a full quota does:
// the transaction is aborted with the quota's error.
const fillable = {
  arg: null,
  fn: () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      const request = put.call(this, value, key);
      if (window.storageFull && value && value.contents) {
        const tx = this.transaction;
        Object.defineProperty(tx, 'error', { get: () => new DOMException('Quota exceeded', 'QuotaExceededError') });
        tx.abort();
      }
      return request;
    };
  },
};

async function statusMatches(page, pattern) {
  for (let i = 0; i < 100 && !pattern.test(await status(page)); i++) await sleep(50);
  assert.match(await status(page), pattern);
}

const folder = (page) => page.evaluate(() => Module.FS.readdir('/data/scenes').filter((n) => !n.startsWith('.')).sort()
  .map((n) => [n, Array.from(Module.FS.readFile('/data/scenes/' + n)).join()]));

describe('a full store', () => {
  const good = fs.readFileSync(path.join(SOURCE, 'examples/Scene002.scn'));
  const cases = [
    ['a new scene', (page) => openSavePage(page, false).then(() => tap(page, 28, 62)), /^Not saved: the browser's storage for this page is full$/],
    ['a chosen cell saved over', (page) => openSavePage(page, false).then(() => tap(page, 74, 62)), /^Not saved: the browser's storage for this page is full$/],
    ['an import', async (page) => {
      const file = path.join(tempDir('tumble-import-'), 'mine.scn');
      fs.writeFileSync(file, good);
      await (await page.$('#bar input[type=file]')).uploadFile(file);
    }, /^mine\.scn was refused: the browser's storage for this page is full$/],
  ];
  for (const [what, save, message] of cases) {
    test(`${what}: a clear message, and the files, the store and the world stay as they were`, async () => {
      const context = await newContext();
      const page = await tab(context, fillable);
      await stroke(page, [[100, 60], [130, 90]]);
      await page.keyboard.press('Enter');  // paused: the world holds still to be compared
      await frames(page, 3);
      const files = await folder(page), world = sceneLines(await dump(page));
      await page.evaluate(() => { window.storageFull = true; });
      await save(page);
      await statusMatches(page, message);
      await frames(page, 20);  // the save page has closed; a failed save's notice shows
      assert.deepEqual(await folder(page), files);
      assert.deepEqual(sceneLines(await dump(page)), world);
      await page.reload();
      await frames(page, 9);
      assert.deepEqual(await folder(page), files, 'the store keeps what it had');
      await closePage(page);
    });
  }
});

describe('every name taken', () => {
  test('with Scene000 to Scene998 in the store, a save and an import say so and write nothing', async () => {
    const context = await newContext();
    const page = await tab(context);
    // Another tab's scenes: every name the folder does not have yet, straight in the store.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/data', 21);
      request.onsuccess = () => {
        const tx = request.result.transaction('FILE_DATA', 'readwrite'), files = tx.objectStore('FILE_DATA');
        const contents = Module.FS.readFile('/examples/Scene001.scn');
        for (let n = 4; n < 999; n++) {
          files.put({ timestamp: new Date(), mode: 0o100666, contents }, '/data/scenes/Scene' + String(n).padStart(3, '0') + '.scn');
        }
        tx.oncomplete = () => { request.result.close(); resolve(); };
        tx.onabort = () => reject(tx.error);
      };
      request.onerror = () => reject(request.error);
    }));
    await openSavePage(page, false);
    await tap(page, 28, 62);
    await statusMatches(page, /^Not saved: every scene name is taken$/);
    const file = path.join(tempDir('tumble-import-'), 'mine.scn');
    fs.writeFileSync(file, fs.readFileSync(path.join(SOURCE, 'examples/Scene002.scn')));
    await (await page.$('#bar input[type=file]')).uploadFile(file);
    await statusMatches(page, /^mine\.scn was refused: every scene name is taken$/);
    const names = await sceneFiles(page);
    assert.equal(names.length, 999);
    assert.equal(names.at(-1), 'Scene998.scn');
    await closePage(page);
  });
});

describe('an import refused from its size', () => {
  test('too large or too small to be a scene (a fifo shows no size): refused unread, nothing written', async () => {
    const page = await openPage('', { setup: { arg: null, fn: () => {
      window.reads = 0;
      for (const name of ['arrayBuffer', 'text', 'stream', 'slice']) {
        const read = Blob.prototype[name];
        Blob.prototype[name] = function (...args) { window.reads++; return read.apply(this, args); };
      }
    } } });
    const room = await page.evaluate(() => Module._Web_SceneRoom());
    const dir = tempDir('tumble-import-');
    const sized = (name, size) => {
      const file = path.join(dir, name);
      fs.writeFileSync(file, '');
      fs.truncateSync(file, size);  // sparse: nothing is written to the disk
      return file;
    };
    const fifo = path.join(dir, 'fifo.scn');
    assert.equal(spawnSync('mkfifo', [fifo]).status, 0);
    const cases = [
      ['huge.scn', sized('huge.scn', 700 << 20), 0],
      ['room.scn', sized('room.scn', room), 0],  // one byte more than any scene
      ['fifo.scn', fifo, 0],
      ['short.scn', sized('short.scn', 3605), 0],  // one byte less than the smallest scene
      ['largest.scn', sized('largest.scn', room - 1), 1],  // read, and found damaged
    ];
    const input = await page.$('#bar input[type=file]');
    for (const [name, file, reads] of cases) {
      await page.evaluate(() => { window.reads = 0; document.getElementById('status').textContent = ''; });
      await input.uploadFile(file);
      await page.waitForFunction(() => document.getElementById('status').textContent !== '');
      assert.equal(await status(page), `${name} was refused: it is damaged or not a Tumble scene file. Nothing was written`);
      assert.equal(await page.evaluate(() => window.reads), reads, name);
      assert.deepEqual(await sceneFiles(page), EXAMPLES, name);
    }
    await closePage(page);
  });
});

describe('scenes kept by earlier builds', () => {
  test('the store as the page always kept it is read as it is, and a save adds to it', async () => {
    const context = await newContext();
    const setupPage = await context.newPage();
    await setupPage.goto(siteUrl() + 'manifest.webmanifest');  // the site's origin, without the program
    const kept = Array.from(fs.readFileSync(path.join(SOURCE, 'examples/Scene001.scn')));
    await setupPage.evaluate((kept) => new Promise((resolve, reject) => {
      // One record per path under /data, the folder too, indexed by time.
      const request = indexedDB.open('/data', 21);
      request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      request.onsuccess = () => {
        const tx = request.result.transaction('FILE_DATA', 'readwrite'), files = tx.objectStore('FILE_DATA');
        const when = new Date(2024, 0, 1);
        files.put({ timestamp: when, mode: 0o40777 }, '/data/scenes');
        files.put({ timestamp: when, mode: 0o100666, contents: new Uint8Array(kept) }, '/data/scenes/Scene007.scn');
        tx.oncomplete = () => { request.result.close(); resolve(); };
        tx.onabort = () => reject(tx.error);
      };
      request.onerror = () => reject(request.error);
    }), kept);
    await setupPage.close();

    const page = await tab(context);
    assert.deepEqual(await sceneFiles(page), ['Scene007.scn'], 'no examples over the scenes kept');
    assert.deepEqual(await fileBytes(page, 'Scene007.scn'), kept);
    const saved = await saveNew(page, 80);
    assert.equal(saved.name, 'Scene000.scn');
    await page.reload();
    await frames(page, 9);
    assert.deepEqual(await sceneFiles(page), ['Scene000.scn', 'Scene007.scn']);
    assert.deepEqual(await fileBytes(page, 'Scene007.scn'), kept);
    await closePage(page);
  });
});
