// The web build's figures for bench/run, as "key value" lines: the full scene's frame
// in headless Chromium (also while a clip records, and its floor frame by frame),
// under Node and natively
// (tumble-replay); the bytes of a first visit, plain and gzip; navigation to the first
// frame against the native start-up.
//
//   node bench/web.mjs NATIVE_TUMBLE_REPLAY   (after scripts/web --no-serve)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { NODE_REPLAY, SITE, SOURCE, launchChromium, serveSite } from '../tests/web/support.mjs';

const native = path.resolve(process.argv[2] || path.join(SOURCE, 'build-bench/tools/tumble-replay'));
const REPEATS = 5;
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const say = (key, value) => console.log(`${key} ${value}`);

// The full scene up to its built state, and the 300 played frames after it.
const full = fs.readFileSync(path.join(SOURCE, 'bench/full_scene.replay'), 'utf8').replace(/^quit$/m, '');
const built = full.slice(0, full.indexOf('# built'));

// Milliseconds of one run of a script through a tumble-replay.
function timed(command, args, script) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command, [...args, '-'], { input: script, stdio: ['pipe', 'ignore', 'inherit'] });
  if (run.status !== 0) throw new Error(`${command} failed`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// A frame: the run with the 300 frames less the run without them, over 300.
function replayFrame(command, args) {
  const frames = [];
  for (let i = 0; i < REPEATS; i++) frames.push((timed(command, args, full) - timed(command, args, built)) / 300);
  return median(frames);
}

say('native_frame_ms', replayFrame(native, []).toFixed(3));
say('node_frame_ms', replayFrame(process.execPath, [NODE_REPLAY]).toFixed(3));
say('native_startup_ms', median(Array.from({ length: REPEATS }, () => timed(native, [], 'quit\n'))).toFixed(1));

// What a first visit fetches: the files the service worker keeps.
const sw = fs.readFileSync(path.join(SITE, 'sw.js'), 'utf8');
const files = JSON.parse(sw.match(/const FILES = (\[[^\]]*\])/)[1].replace(/'/g, '"')).map((f) => (f === './' ? 'index.html' : f));
let plain = 0, gzip = 0;
for (const file of [...new Set(files), 'sw.js']) {
  const bytes = fs.readFileSync(path.join(SITE, file));
  plain += bytes.length;
  gzip += zlib.gzipSync(bytes, { level: 9 }).length;
}
say('first_visit_bytes', plain);
say('first_visit_gzip_bytes', gzip);
say('wasm_bytes', fs.statSync(path.join(SITE, 'tumble.wasm')).size);

// In Chromium: navigation to the first frame shown, on a first visit and on a later one
// (from the service worker's copies); then the full scene run in the page.
const server = await serveSite();
const browser = await launchChromium();
const firstFrame = async (page) => {
  await page.waitForFunction(() => window.Module && Module.page.firstFrame !== undefined, { timeout: 30000 });
  return page.evaluate(() => Module.page.firstFrame);
};
const cold = [], warm = [];
for (let i = 0; i < REPEATS; i++) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(server.url);
  cold.push(await firstFrame(page));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  warm.push(await firstFrame(page));
  await context.close();
}
say('web_first_frame_ms', median(cold).toFixed(1));
say('web_first_frame_cached_ms', median(warm).toFixed(1));

// The script's commands run from the page's frame-end hook on the virtual clock, so
// nothing waits: the time between the "frames 300" command and the next is 300 frames'
// work (tools, step, UpdateAll, composition and the canvas). With `clip`, the page's
// clip encoder also takes every one of those frames, as the bar's Clip does.
//
// Each frame end of the 300 is also stamped. A frame's work is the same in every run,
// and a busy machine only adds to it (another process, the browser's background
// compilation), so the mean over the frames of each frame's shortest time across the
// runs is the floor of the frame. Those runs are served cross-origin isolated, where
// the page's clock reads to 5 µs rather than 100 µs.
const isolated = await serveSite(SITE, { 'Cross-Origin-Opener-Policy': 'same-origin',
                                         'Cross-Origin-Embedder-Policy': 'require-corp' });
async function pageFrame(clip, site = server) {
  const frames = [], stamps = [];
  for (let i = 0; i < REPEATS; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(({ script, clip }) => {
      const commands = script.split('\n').map((l) => l.replace(/#.*/, '').trim().split(/\s+/)).filter((w) => w[0]);
      const TYPES = { down: 0, move: 1, up: 2 };
      const run = { next: 0, left: 0, started: false, closed: false, recording: false, times: [], stamping: false, stamps: [] };
      window.tumbleRun = run;
      window.tumbleTest = {
        frameEnd(M) {
          if (run.closed) return;
          if (run.recording) M._Web_ClipFrame();
          if (run.stamping) run.stamps.push(performance.now());
          if (run.started && --run.left > 0) return;
          run.stamping = false;
          run.started = true;
          while (run.next < commands.length) {
            const [op, a, b] = commands[run.next++];
            run.times.push([op, a, performance.now()]);
            if (op in TYPES) M._Web_PushEvent(TYPES[op], Number(a) || 0, Number(b) || 0, 0);
            else if (op === 'frames') {
              run.left = Number(a);
              if (a === '300') {
                run.stamping = true;
                run.stamps = [performance.now()];
              }
              if (clip && a === '300') run.recording = M._Web_ClipStart() === 1;
              return;
            }
          }
          M._Web_PushEvent(6, 0, 0, 0);
          run.closed = true;
        },
      };
    }, { script: full, clip });
    await page.goto(site.url);
    await page.waitForFunction(() => window.tumbleRun.closed, { timeout: 120000, polling: 200 });
    const times = await page.evaluate(() => window.tumbleRun.times);
    const at = times.findIndex(([op, a]) => op === 'frames' && a === '300');
    frames.push((times[at + 1][2] - times[at][2]) / 300);
    stamps.push(await page.evaluate(() => window.tumbleRun.stamps));
    await context.close();
  }
  const shortest = Array.from({ length: 300 }, (_, i) => Math.min(...stamps.map((s) => s[i + 1] - s[i])));
  return { median: median(frames), floor: shortest.reduce((a, b) => a + b) / 300 };
}
say('web_frame_ms', (await pageFrame(false)).median.toFixed(3));
say('web_frame_floor_ms', (await pageFrame(false, isolated)).floor.toFixed(3));
say('web_clip_frame_ms', (await pageFrame(true)).median.toFixed(3));
await browser.close();
await server.close();
await isolated.close();
