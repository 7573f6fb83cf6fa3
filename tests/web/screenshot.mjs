// Takes the README's picture of the page: headless Chromium at a phone's size, the
// bridge example loaded through the load page, after two seconds of play.
//   node tests/web/screenshot.mjs docs/web.png    (after scripts/web --no-serve)
import { launchChromium, serveSite } from './support.mjs';

const out = process.argv[2] || 'web.png';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const server = await serveSite();
const browser = await launchChromium();
const page = await browser.newPage();
await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2 });
await page.goto(server.url);
await page.waitForFunction(() => window.Module && Module.calledRun && Module.page.image !== null);
const tap = async (x, y) => {
  const [px, py] = await page.evaluate((x, y) => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / c.width, r.top + (y + 0.5) * r.height / c.height];
  }, x, y);
  await page.mouse.move(px, py);
  await page.mouse.down();
  await sleep(120);
  await page.mouse.up();
  await sleep(200);
};
await tap(60, 308);  // the save tab
await tap(60, 284);  // Load State
await sleep(300);
await tap(74, 62);   // the second cell: the bridge
await sleep(2000);
await page.screenshot({ path: out });
await browser.close();
await server.close();
