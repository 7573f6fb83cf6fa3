// Scenes in links, in Debian's headless Chromium: "Share" gives a link to the page that
// carries the scene as it is; a page opened from it shows what `tumble FILE` shows and
// can keep the scene; a link pasted into a running page loads its scene as an undoable
// load; a damaged link is refused with its reason and changes nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import { barButton, click, closePage, dump, frames, objectCount, openPage, sceneLines, siteUrl, startBrowser, started,
         status, stopBrowser, stroke } from './pages.mjs';
import { SOURCE, pngPixels, runReplay, tempDir } from './support.mjs';

before(startBrowser);
after(stopBrowser);

const EXAMPLES = ['Scene000.scn', 'Scene001.scn', 'Scene002.scn', 'Scene003.scn'];
const bridge = fs.readFileSync(path.join(SOURCE, 'examples/Scene001.scn'));
const linkField = (bytes) => zlib.deflateRawSync(bytes).toString('base64url');

// The same scene lines without the objects' table slots, which a rebuilt scene takes anew.
const withoutSlots = (lines) => lines.map((line) => line.replace(/^(obj \d+) \d+/, '$1'));
const sceneFiles = (page) => page.evaluate(() => Module.FS.readdir('/data/scenes').filter((n) => n.endsWith('.scn')).sort());

// The program run on tumble-replay's virtual clock: the dump after its start-up
// refresh, then the picture and the dump after `count` more, then the end.
function scriptedRun(count) {
  return {
    arg: count,
    fn: (count) => {
      const run = { frame: 0, dumps: [], shot: null, finished: false };
      const dumpNow = (M) => {
        const at = M._Web_Dump(run.frame);
        run.dumps.push(M.UTF8ToString(at));
        M._free(at);
      };
      window.tumbleRun = run;
      window.tumbleTest = {
        frameEnd(M) {
          if (run.finished) return;
          if (run.frame === 0) dumpNow(M);
          if (run.frame++ < count) return;
          M._Web_DeliverRepaint();
          const c = document.getElementById('canvas');
          const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          run.shot = { width: c.width, height: c.height, data: Array.from(data) };
          run.frame--;
          dumpNow(M);
          M._Web_PushEvent(6, 0, 0, 0);  // the window closes
          run.finished = true;
        },
      };
    },
  };
}

async function runFromLink(address, count) {
  const page = await openPage(address, { setup: scriptedRun(count) });
  await page.waitForFunction(() => window.tumbleRun.finished, { timeout: 30000 });
  const run = await page.evaluate(() => window.tumbleRun);
  const said = await status(page);
  await closePage(page);
  const rgb = Buffer.alloc(run.shot.width * run.shot.height * 3);
  for (let i = 0, j = 0; i < run.shot.data.length; i += 4, j += 3) rgb.set(run.shot.data.slice(i, i + 3), j);
  return { dumps: run.dumps, shot: { width: run.shot.width, height: run.shot.height, rgb }, status: said };
}

// tumble-replay started with the scene file of `bytes`, as `tumble FILE` starts.
function nativeFromFile(bytes, count) {
  const dir = tempDir('tumble-link-');
  fs.writeFileSync(path.join(dir, 'linked.scn'), bytes);
  const run = runReplay('native', `scene linked.scn\ndump -\nframes ${count}\nshot native.png\ndump -\n`, dir);
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stderr, '');
  const shot = pngPixels(fs.readFileSync(path.join(dir, 'native.png')));
  fs.rmSync(dir, { recursive: true });
  const dumps = run.stdout.split(/(?=^frame )/m);
  return { dumps, shot };
}

describe('a scene shared by link', () => {
  test('Share gives a link to this page whose scene is the one shown, and it opens as tumble FILE opens it', async () => {
    // The bridge from a link, paused, with a box drawn beside it.
    const page = await openPage('#scene=' + linkField(bridge));
    assert.equal(await page.evaluate(() => location.href), siteUrl(), 'the fragment is taken off');
    assert.equal(await status(page), 'A scene from a link is shown');
    await page.keyboard.press('Enter');
    await frames(page, 7);
    await stroke(page, [[20, 30], [40, 50], [60, 70]]);
    await frames(page, 10);
    const shown = await dump(page);
    assert.equal(sceneLines(shown).filter((l) => l.startsWith('obj ')).length, 11, 'the bridge and the box');

    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await click(page, 'Share');
    await page.waitForFunction(() => document.querySelector('#share input')?.value, { timeout: 5000 });
    const link = await page.evaluate(() => document.querySelector('#share input').value);
    assert.deepEqual(requests, [], 'sharing asks no server');
    assert.equal(await page.evaluate(() => location.href), siteUrl(), 'the page keeps its address');
    const prefix = siteUrl() + '#scene=';
    assert.ok(link.startsWith(prefix), link.slice(0, 60));
    assert.match(link.slice(prefix.length), /^[A-Za-z0-9_-]+$/);
    const clipboard = ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write'];
    await page.browserContext().overridePermissions(new URL(siteUrl()).origin, clipboard);
    await page.bringToFront();
    await (await page.$('#share button')).click();  // Copy
    await page.waitForFunction(() => document.getElementById('status').textContent === 'The link is copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link, 'Copy puts the link on the clipboard');
    await closePage(page);

    // The link's scene file holds the scene as it was shown.
    const bytes = zlib.inflateRawSync(Buffer.from(link.slice(prefix.length), 'base64url'));
    const native = nativeFromFile(bytes, 20);
    assert.deepEqual(sceneLines(native.dumps[0]), sceneLines(shown));

    // A page opened from it starts as tumble-replay's `scene FILE`, frame for frame.
    const opened = await runFromLink(link.slice(siteUrl().length), 20);
    assert.deepEqual(opened.dumps, native.dumps);
    assert.deepEqual(opened.shot, native.shot);
  });

  test('the ramp example, a scene of polygons, travels in a link of at most 2,000 characters and plays as tumble FILE plays it', async () => {
    const ramp = fs.readFileSync(path.join(SOURCE, 'examples/ramp.scn'));
    assert.equal(ramp[0], 2, 'a scene of the second file version');
    const fragment = '#scene=' + linkField(ramp);
    assert.ok((siteUrl() + fragment).length <= 2000, `${(siteUrl() + fragment).length} characters`);
    const native = nativeFromFile(ramp, 60);
    const opened = await runFromLink(fragment, 60);
    assert.deepEqual(opened.dumps, native.dumps);
    assert.deepEqual(opened.shot, native.shot);

    // Shared again, the scene keeps its polygons: its link holds the second version too.
    const page = await openPage(fragment);
    await page.keyboard.press('Enter');
    await frames(page, 7);
    const shown = await dump(page);
    await click(page, 'Share');
    await page.waitForFunction(() => document.querySelector('#share input')?.value, { timeout: 5000 });
    const link = await page.evaluate(() => document.querySelector('#share input').value);
    await closePage(page);
    const bytes = zlib.inflateRawSync(Buffer.from(link.slice((siteUrl() + '#scene=').length), 'base64url'));
    assert.equal(bytes[0], 2);
    assert.deepEqual(sceneLines(nativeFromFile(bytes, 1).dumps[0]), sceneLines(shown));
  });

  for (const name of ['car', 'catapult', 'swing']) {
    test(`the ${name} example, a scene of motors, springs, ropes or welds, travels in a link of at most 2,000 characters and plays as tumble FILE plays it`, async () => {
      const scene = fs.readFileSync(path.join(SOURCE, `examples/${name}.scn`));
      assert.equal(scene[0], 2, 'a scene of the second file version');
      const fragment = '#scene=' + linkField(scene);
      assert.ok((siteUrl() + fragment).length <= 2000, `${(siteUrl() + fragment).length} characters`);
      const native = nativeFromFile(scene, 60);
      const opened = await runFromLink(fragment, 60);
      assert.deepEqual(opened.dumps, native.dumps);
      assert.deepEqual(opened.shot, native.shot);
    });
  }

  test('Keep writes the link\'s scene file as the next scene, kept across a reload that opens no link again', async () => {
    const page = await openPage('#scene=' + linkField(bridge));
    await click(page, 'Keep scene');
    await page.waitForFunction(() => /kept as/.test(document.getElementById('status').textContent));
    assert.equal(await status(page), 'The scene from the link was kept as Scene004.scn');
    assert.equal(await (await barButton(page, 'Keep scene')).evaluate((b) => b), null, 'offered once');
    const kept = await page.evaluate(() => Array.from(Module.FS.readFile('/data/scenes/Scene004.scn')));
    assert.ok(Buffer.from(kept).equals(bridge));

    await page.reload();
    await started(page);
    await frames(page, 10);
    assert.deepEqual(await sceneFiles(page), [...EXAMPLES, 'Scene004.scn']);
    assert.equal(await objectCount(page), 2, 'the usual world');
    assert.equal(await status(page), '');
    assert.equal(await (await barButton(page, 'Keep scene')).evaluate((b) => b), null);
    await closePage(page);
  });

  test('a link pasted into the running page loads its scene; undo gives the scene, then the world before', async () => {
    const page = await openPage('');
    await frames(page, 10);
    const before = sceneLines(await dump(page));
    await page.evaluate((field) => { location.hash = 'scene=' + field; }, linkField(bridge));
    await page.waitForFunction(() => document.getElementById('status').textContent === 'A scene from a link is shown');
    await frames(page, 7);
    assert.equal(await page.evaluate(() => location.hash), '');
    assert.equal(await objectCount(page), 10);
    for (const expected of [10, 2]) {
      await stroke(page, [[203, 284]]);  // undo
      await frames(page, 10);
      assert.equal(await objectCount(page), expected);
    }
    assert.deepEqual(withoutSlots(sceneLines(await dump(page))), withoutSlots(before));
    await closePage(page);
  });

  test('while the save page is open, Share says to close it and makes no link', async () => {
    const page = await openPage('');
    await stroke(page, [[60, 308]]);  // the save tab
    await stroke(page, [[36, 284]]);  // Save State
    await frames(page, 10);
    await click(page, 'Share');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.equal(await status(page), 'Close the save or load page to share the scene');
    assert.equal(await page.$('#share'), null);
    await closePage(page);
  });
});

// Links that must be refused. The bridge with its first object's x not a number, and with its first rod fastened
// to its own object: every byte in place, but no scene can be built of them.
const notANumber = Buffer.from(bridge);
notANumber.writeFloatLE(NaN, 3606 + 36 + 4);
const selfJoined = Buffer.from(bridge);
const firstJoint = 3606 + 36 * bridge.readUInt16LE(3604) + 2;
selfJoined.writeInt16LE(selfJoined.readInt16LE(firstJoint + 2), firstJoint + 4);
const deflated = zlib.deflateRawSync(bridge);

const DAMAGED = /^This link was refused: it is damaged or not a Tumble scene file\. Nothing was changed$/;
const damagedLinks = [
  ['an empty field', ''],
  ['characters outside URL-safe base64', linkField(bridge).slice(0, 40) + '+/=='],
  ['base64 one character too long', linkField(bridge) + 'A'],
  ['a stream cut short', deflated.subarray(0, deflated.length - 20).toString('base64url')],
  ['bytes after the stream', Buffer.concat([deflated, Buffer.from('more')]).toString('base64url')],
  ['a scene file cut short', linkField(bridge.subarray(0, bridge.length - 1))],
  ['a scene file one byte too long', linkField(Buffer.concat([bridge, Buffer.alloc(1)]))],
  ['not a scene file', linkField(Buffer.from('<html>a page, not a scene</html>'))],
  ['a position that is not a number', linkField(notANumber)],
  ['a rod fastened to its own object', linkField(selfJoined)],
  ['a megabyte of zeros', linkField(Buffer.alloc(1 << 20))],
  ['a link longer than any scene', 'A'.repeat(40000)],
];

describe('a damaged link', () => {
  for (const [what, field] of damagedLinks) {
    test(`is refused and changes nothing: ${what}`, async () => {
      const page = await openPage('#scene=' + field);
      await frames(page, 10);
      assert.match(await status(page), DAMAGED);
      assert.equal(await page.evaluate(() => location.hash), '');
      assert.deepEqual(await sceneFiles(page), EXAMPLES);
      assert.equal(await objectCount(page), 2, 'the usual world');
      assert.equal(await (await barButton(page, 'Keep scene')).evaluate((b) => b), null);
      await closePage(page);
    });
  }

  test('pasted into the running page, it leaves the scene as it was', async () => {
    const page = await openPage('#scene=' + linkField(bridge));
    await page.keyboard.press('Enter');
    await frames(page, 10);
    const before = sceneLines(await dump(page));
    await page.evaluate((field) => { location.hash = 'scene=' + field; }, damagedLinks[3][1]);
    await page.waitForFunction(() => /refused/.test(document.getElementById('status').textContent));
    await frames(page, 7);
    assert.match(await status(page), DAMAGED);
    assert.deepEqual(sceneLines(await dump(page)), before);
    assert.deepEqual(await sceneFiles(page), EXAMPLES);
    await closePage(page);
  });
});
