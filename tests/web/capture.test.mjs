// Pictures from the page's bar, in Debian's headless Chromium: "Shot" downloads the
// picture as tumble-replay's shot of the same moment shows it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { click, closePage, openPage, sleep, startBrowser, status, stopBrowser } from './pages.mjs';
import { pngPixels, runReplay, tempDir } from './support.mjs';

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

function nativeShot(script) {
  const run = runReplay('native', script + '\nshot native.png\n');
  assert.equal(run.status, 0, run.stderr);
  return pngPixels(fs.readFileSync(path.join(run.cwd, 'native.png')));
}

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
    await sleep(400);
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
