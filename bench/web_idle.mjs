// What the still page costs the machine, as "key value" lines for bench/run: the CPU
// time of every process of headless Chromium (read from /proc) over MEASURE_S seconds,
// as a share of one core, with the page showing the empty world playing, the same
// world paused (Enter), and a plain HTML page as the floor.
//
//   node bench/web_idle.mjs    (after scripts/web --no-serve)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchChromium, serveSite, tempDir } from '../tests/web/support.mjs';

const MEASURE_S = Number(process.env.TUMBLE_BENCH_IDLE_S || 20);
const SETTLE_MS = 5000;
const TICKS = 100;  // clock ticks a second in /proc/PID/stat (USER_HZ)
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const say = (key, value) => console.log(`${key} ${value}`);

// Parent and CPU ticks (user + system) of every process, from /proc.
function processes() {
  const all = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    all.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
  }
  return all;
}

// CPU ticks of `root` and every process below it, by process id.
function treeTicks(root) {
  const all = processes(), ticks = new Map();
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = all.get(p)?.parent ?? 0) if (p === root) return true;
    return false;
  };
  for (const [pid, { ticks: t }] of all) if (inTree(pid)) ticks.set(pid, t);
  return ticks;
}

// The whole browser's share of one core while `page` shows what it shows. A process
// that starts meanwhile counts from zero; one that ends meanwhile is left out.
async function browserShare(browser) {
  await sleep(SETTLE_MS);
  const before = treeTicks(browser.pid);
  const start = process.hrtime.bigint();
  await sleep(MEASURE_S * 1000);
  const after = treeTicks(browser.pid);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  let used = 0;
  for (const [pid, t] of after) used += t - (before.get(pid) ?? 0);
  return used / TICKS / seconds;
}

async function measure(browser, url, prepare = async () => {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 480, height: 760, deviceScaleFactor: 1 });
  await page.goto(url);
  await prepare(page);
  const share = await browserShare(browser);
  await context.close();
  return share;
}

const started = (page) => page.waitForFunction(() => window.Module && Module.calledRun && Module.page.image !== null,
                                               { timeout: 30000 });

const plainDir = tempDir('tumble-plain-');
fs.writeFileSync(path.join(plainDir, 'index.html'),
                 '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Plain</title></head>' +
                 '<body><p>A plain page.</p></body></html>\n');
const site = await serveSite(), plain = await serveSite(plainDir);
const browser = await launchChromium();
say('idle_cores', os.availableParallelism());
say('web_idle_plain', (await measure(browser, plain.url)).toFixed(5));
say('web_idle_playing', (await measure(browser, site.url, started)).toFixed(5));
say('web_idle_paused', (await measure(browser, site.url, async (page) => {
  await started(page);
  await page.keyboard.press('Enter');  // the action key pauses the world
  const paused = () => {
    const at = Module._Web_Dump(0), text = Module.UTF8ToString(at);
    Module._free(at);
    return /^state 0 /m.test(text);
  };
  await page.waitForFunction(paused, { timeout: 5000 });
})).toFixed(5));
await browser.close();
await site.close();
await plain.close();
fs.rmSync(plainDir, { recursive: true, force: true });
