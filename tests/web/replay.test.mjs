// tumble-replay built for WebAssembly and run under Node gives what the native one
// gives, for every replay script of the project: the same dumps and messages, the same
// scene files byte for byte, the same shots pixel for pixel. Scripts of the examples
// run in sequence in one directory, as examples/make-examples runs them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { NATIVE_REPLAY, SOURCE, filesUnder, pngPixels, readSource, runReplay, tempDir } from './support.mjs';

function scripts(dir) {
  return fs.readdirSync(path.join(SOURCE, dir)).filter((n) => n.endsWith('.replay')).sort().map((n) => `${dir}/${n}`);
}

function assertSameFiles(nativeDir, nodeDir, what) {
  const names = filesUnder(nativeDir);
  assert.deepEqual(filesUnder(nodeDir), names, `${what}: the files written`);
  for (const name of names) {
    const a = fs.readFileSync(path.join(nativeDir, name)), b = fs.readFileSync(path.join(nodeDir, name));
    if (name.endsWith('.png')) assert.deepEqual(pngPixels(b), pngPixels(a), `${what}: the pixels of ${name}`);
    else assert.ok(a.equals(b), `${what}: the bytes of ${name}`);
  }
}

function assertSameRuns(list, what) {
  const nativeDir = tempDir('tumble-native-'), nodeDir = tempDir('tumble-node-');
  for (const script of list) {
    const text = typeof script === 'string' ? readSource(script) : script.text;
    const label = typeof script === 'string' ? script : script.name;
    const native = runReplay('native', text, nativeDir), node = runReplay('node', text, nodeDir);
    assert.equal(node.status, native.status, `${label}: exit status`);
    assert.equal(node.stderr, native.stderr, `${label}: standard error`);
    assert.equal(node.stdout, native.stdout, `${label}: dumps`);
  }
  assertSameFiles(nativeDir, nodeDir, what);
  fs.rmSync(nativeDir, { recursive: true });
  fs.rmSync(nodeDir, { recursive: true });
}

test('native tumble-replay is built', () => assert.ok(fs.existsSync(NATIVE_REPLAY), NATIVE_REPLAY));

for (const script of [...scripts('tests/replay'), 'bench/full_scene.replay', 'data/icon.replay']) {
  test(`the same run under Node: ${script}`, () => assertSameRuns([script], script));
}

test('the same run under Node: the four examples in one directory', () => {
  assertSameRuns(['pendulum', 'bridge', 'seesaw', 'stack'].map((n) => `examples/${n}.replay`), 'examples');
});

for (const name of ['ramp', 'car', 'catapult', 'swing']) {
  test(`the same run under Node: the ${name} example, built and then played for five seconds`, () => {
    const play = 'down 179 284\nframes 1\nup\n' + 'frames 15\ndump -\n'.repeat(10) + 'shot played.png\n';
    assertSameRuns([{ text: readSource(`examples/${name}.replay`) + play, name }], `the ${name} example`);
  });
}
