// What the browser tests share: the builds under test, tumble-replay runs (native and
// under Node), PNG pixels, a static server on the loopback address and Chromium
// (chromium.mjs).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PNG } from 'pngjs';

import { startChromium } from './chromium.mjs';

export const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SITE = process.env.TUMBLE_WEB_SITE || path.join(SOURCE, 'build-web/site');
export const NODE_REPLAY = process.env.TUMBLE_NODE_REPLAY || path.join(SOURCE, 'build-web/cmake/tools/tumble-replay.js');
export const NATIVE_REPLAY = process.env.TUMBLE_REPLAY || path.join(SOURCE, 'build/tools/tumble-replay');

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Runs a replay script with the native or the Node tumble-replay in a fresh working
// directory (where its shots and scene directory land); the script comes as text.
export function runReplay(kind, script, cwd = tempDir('tumble-web-')) {
  const command = kind === 'node' ? [process.execPath, [NODE_REPLAY, '-']] : [NATIVE_REPLAY, ['-']];
  const run = spawnSync(command[0], command[1], { cwd, input: script, encoding: 'utf8', maxBuffer: 64 << 20 });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr, cwd };
}

// Every file under dir, by relative path.
export function filesUnder(dir, base = dir) {
  let found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) found = found.concat(filesUnder(full, base));
    else found.push(path.relative(base, full));
  }
  return found.sort();
}

// A PNG's size and RGB pixels (alpha dropped), for exact comparison.
export function pngPixels(bytes) {
  const png = PNG.sync.read(bytes);
  const rgb = Buffer.alloc(png.width * png.height * 3);
  for (let i = 0, j = 0; i < png.data.length; i += 4, j += 3) png.data.copy(rgb, j, i, i + 3);
  return { width: png.width, height: png.height, rgb };
}

// Serves the page's folder on 127.0.0.1 at a free port, as any static server would,
// with `headers` added to every answer.
export async function serveSite(root = SITE, headers = {}) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-cache', ...headers });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const sockets = new Set();
  server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // Stops serving at once: the network is gone for the page.
    close: () => new Promise((resolve) => { for (const s of sockets) s.destroy(); server.close(resolve); }),
  };
}

// Debian's Chromium, headless, with a fresh profile that the caller removes with close().
export async function launchChromium() {
  const profile = tempDir('tumble-chromium-');
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  return startChromium(args, profile);
}

export function readSource(relative) {
  return fs.readFileSync(path.join(SOURCE, relative), 'utf8');
}
