// The page as a player uses it, for the suites that drive it in Chromium: one site
// server and one browser for a test file (startBrowser and stopBrowser around it),
// each page in a context of its own, its bar's controls, the stylus by mouse, and the
// scene as tumble-replay's dump gives it, the picture against tumble-replay's, and the
// save and load pages with the scene files behind them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { launchChromium, pngPixels, runReplay, serveSite, tempDir } from './support.mjs';

let server = null, browser = null;

export async function startBrowser() {
  server = await serveSite();
  browser = await launchChromium();
}

export async function stopBrowser() {
  await browser?.close();
  await server?.close();
}

export const siteUrl = () => server.url;

// A browser context of its own: its own IndexedDB, service workers and caches. Closing
// it closes its tabs first, each awaited, so that nothing of one test still runs when
// the next begins. A browser that has died (and only that) is started again, and the
// log says so: the test that saw it die has failed already.
export async function newContext(options = {}) {
  if (browser.ended) {
    console.error(`# Chromium ended (${browser.ended}) during the suite; starting a new one`);
    await browser.close();
    browser = await launchChromium();
  }
  const context = await browser.createBrowserContext(options);
  const close = context.close.bind(context);
  context.close = async () => {
    for (const tab of await context.pages()) await tab.close();
    await close();
  };
  return context;
}
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the program has ended `count` more frames. Tests pace themselves by the
// program's frames, not the clock, so that a busy machine cannot make them outrun it.
// A program that has ended runs no more frames: the wait ends with it.
export async function frames(page, count) {
  await page.evaluate((count) => new Promise((resolve) => {
    const done = () => { clearInterval(watch); resolve(); };
    const watch = setInterval(() => Module.page.hasEnded && done(), 50);
    const next = () => (--count > 0 ? Module.page.frameTasks.push(next) : done());
    Module.page.frameTasks.push(next);
  }), count);
}

// A page in a context of its own (its own IndexedDB; downloads into `downloads` when
// given), or a further tab of `context`, opened at `address` relative to the site,
// once its program has presented a first frame. `setup` runs in the page before any
// of its scripts.
export async function openPage(address, { setup = null, downloads = null, context = null } = {}) {
  const options = downloads ? { downloadBehavior: { policy: 'allow', downloadPath: downloads } } : {};
  context ??= await newContext(options);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport({ width: 480, height: 760, deviceScaleFactor: 1, hasTouch: true });
  if (setup) await page.evaluateOnNewDocument(setup.fn, setup.arg);
  await page.goto(server.url + address);
  await started(page);
  return page;
}

// The program runs and has presented its first frame.
export async function started(page) {
  await page.waitForFunction(() => window.Module && Module.calledRun && Module.page.image !== null, { timeout: 20000 });
}

// Closes the page's context; the page must not have thrown.
export async function closePage(page) {
  assert.deepEqual(page.errors, []);
  await page.browserContext().close();
}

export const status = (page) => page.evaluate(() => document.getElementById('status').textContent);

// The control of the bar with this label, or a handle to null.
export const barButton = (page, label) => page.evaluateHandle(
  (label) => [...document.querySelectorAll('#bar button')].find((b) => b.textContent === label) || null, label);

export async function click(page, label) {
  const button = await barButton(page, label);
  assert.ok(await button.evaluate((b) => b !== null), `the bar has "${label}"`);
  await button.evaluate((b) => b.click());
}

// Page coordinates of the middle of device pixel (x, y) of the canvas.
export async function at(page, x, y) {
  return page.evaluate((x, y) => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / c.width, r.top + (y + 0.5) * r.height / c.height];
  }, x, y);
}

// A stylus stroke through device points, by mouse or by touch, a frame or two a step.
export async function stroke(page, points, how = 'mouse') {
  const where = [];
  for (const [x, y] of points) where.push(await at(page, x, y));
  const input = how === 'mouse' ? page.mouse : page.touchscreen;
  if (how === 'mouse') {
    await input.move(...where[0]);
    await input.down();
  } else {
    await input.touchStart(...where[0]);
  }
  await frames(page, 5);  // the press is seen in a frame of its own, as a hand would hold it
  for (const point of where.slice(1)) {
    await frames(page, 2);
    if (how === 'mouse') await input.move(...point, { steps: 4 });
    else await input.touchMove(...point);
  }
  await frames(page, 2);
  if (how === 'mouse') await input.up();
  else await input.touchEnd();
  await frames(page, 5);
}

export const tap = (page, x, y, how = 'mouse') => stroke(page, [[x, y]], how);

export async function dump(page) {
  return page.evaluate(() => {
    const at = Module._Web_Dump(0);
    const text = Module.UTF8ToString(at);
    Module._free(at);
    return text;
  });
}

// The scene of a dump: its object and joint lines.
export const sceneLines = (text) => text.split('\n').filter((line) => /^(obj|joint|objects|joints) /.test(line));
export const objectCount = async (page) => sceneLines(await dump(page)).filter((l) => l.startsWith('obj ')).length;

// The canvas as RGB, in the form pngPixels gives.
export async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const image = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: c.width, height: c.height, data: Array.from(image.data) };
  });
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < data.length; i += 4, j += 3) rgb.set(data.slice(i, i + 3), j);
  return { width, height, rgb };
}

// tumble-replay's picture at the end of a script.
export function nativeShot(script) {
  const run = runReplay('native', script + '\nshot native.png\n');
  assert.equal(run.status, 0, run.stderr);
  return pngPixels(fs.readFileSync(path.join(run.cwd, 'native.png')));
}

// tumble-replay's load page of the scene files the page's folder holds.
export async function nativeLoadPage(page) {
  const scenes = tempDir('tumble-scenes-');
  for (const name of await sceneFiles(page)) {
    const bytes = await page.evaluate((n) => Array.from(Module.FS.readFile('/data/scenes/' + n)), name);
    fs.writeFileSync(path.join(scenes, name), Buffer.from(bytes));
  }
  return nativeShot(`dir ${scenes}\ndown 60 308\nframes 2\nup\nframes 2\ndown 60 284\nframes 2\nup\nframes 3`);
}

// Opens the load page and compares it with tumble-replay's load page of the same files.
export async function assertLoadPageAsNative(page) {
  await openSavePage(page, true);
  assert.deepEqual(await canvasPixels(page), await nativeLoadPage(page));
}

export async function sceneFiles(page) {
  return page.evaluate(() => Module.FS.readdir('/data/scenes').filter((n) => n.endsWith('.scn')).sort());
}

// The save tab, then Save State or Load State; the page opens at the release. Waits
// until its title ("SELECT A FILE", the top 30 rows of tumble-replay's page) shows.
let titleRows = null;
export async function openSavePage(page, load) {
  await tap(page, 60, 308);
  await tap(page, load ? 60 : 36, 284);
  titleRows ??= nativeShot('down 60 308\nframes 2\nup\nframes 2\ndown 36 284\nframes 2\nup\nframes 3').rgb.subarray(0, 240 * 30 * 3);
  for (let i = 0; i < 50; i++) {
    if ((await canvasPixels(page)).rgb.subarray(0, 240 * 30 * 3).equals(titleRows)) return;
    await frames(page, 3);
  }
  throw new Error('the save page did not open');
}

export async function waitForScene(page, name) {
  for (let i = 0; i < 50 && !(await sceneFiles(page)).includes(name); i++) await frames(page, 3);
}
