// The page as a player uses it, for the suites that drive it in Chromium: one site
// server and one browser for a test file (startBrowser and stopBrowser around it),
// each page in a context of its own, its bar's controls, the stylus by mouse, and the
// scene as tumble-replay's dump gives it.
import assert from 'node:assert/strict';

import { launchChromium, serveSite } from './support.mjs';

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
// given), opened at `address` relative to the site, once its program has presented a
// first frame. `setup` runs in the page before any of its scripts.
export async function openPage(address, { setup = null, downloads = null } = {}) {
  const options = downloads ? { downloadBehavior: { policy: 'allow', downloadPath: downloads } } : {};
  const context = await newContext(options);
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
