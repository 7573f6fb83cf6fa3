// The page around the program: the canvas (placed by view.js), the stylus and keys, the
// scene files (kept by store.js), the bar of controls and the layer shown when Tumble ends.
// tumble.js (built by scripts/web) reads the `Module` made here; platform_web.cpp
// reaches this page through Module.page (library_web.js).
'use strict';

// The platform's event types and the Windows virtual-key codes (platform.h).
const EVENT = { STYLUS_DOWN: 0, STYLUS_MOVE: 1, STYLUS_UP: 2, KEY_DOWN: 3, KEY_UP: 4 };
const KEYS = {
  Enter: 0x0D, NumpadEnter: 0x0D, Escape: 0x1B, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27,
  ArrowDown: 0x28, MetaLeft: 0x5B, MetaRight: 0x5B, OSLeft: 0x5B, OSRight: 0x5B,
  F1: 0x70, F2: 0x71, F8: 0x77, F9: 0x78,
};
for (let d = 0; d <= 9; d++) KEYS['Digit' + d] = 0x30 + d;

const SCREENS = { '240x320': [240, 320], '320x240': [320, 240], '480x640': [480, 640] };
const DATA_DIR = '/data';
const SCENE_DIR = '/data/scenes';
const EXAMPLE_DIR = '/examples';
const SCENE_RESULT = ['accepted', 'it is damaged or not a Tumble scene file', 'its scene holds values Tumble cannot build'];

// A test that runs a script in the page sets window.tumbleTest before the page loads;
// nothing in the page itself can.
const test = window.tumbleTest || null;

const canvas = document.getElementById('canvas');
const statusLine = document.getElementById('status');

function say(text, refused) {
  statusLine.textContent = text;
  statusLine.classList.toggle('refused', !!refused);
}

// ---- Screen ---------------------------------------------------------------------

function screenProfile() {
  const asked = new URLSearchParams(location.search).get('screen');
  return SCREENS[asked] || SCREENS['240x320'];
}

// ---- Stylus and keys ------------------------------------------------------------

let pointer = null;  // the one pointer that is the stylus, while it is down

function push(type, x, y, key) {
  if (!Module.calledRun || page.hasEnded) return;
  Module._Web_PushEvent(type, x, y, key);
  frameWait.wake();
}

function devicePoint(event) {
  const r = canvas.getBoundingClientRect();
  return [Math.floor((event.clientX - r.left) * canvas.width / r.width),
          Math.floor((event.clientY - r.top) * canvas.height / r.height)];
}

function stylusDown(event) {
  event.preventDefault();
  if (pointer !== null || (event.pointerType === 'mouse' && event.button !== 0)) return;
  pointer = event.pointerId;
  canvas.setPointerCapture(pointer);
  canvas.focus();  // away from the file picker, whose keys are its own
  const [x, y] = devicePoint(event);
  push(EVENT.STYLUS_DOWN, x, y, 0);
}

function stylusMove(event) {
  if (event.pointerId !== pointer) return;
  event.preventDefault();
  const [x, y] = devicePoint(event);
  push(EVENT.STYLUS_MOVE, x, y, 0);
}

// Release, cancel, a lost capture, a lost focus and a hidden page all lift the stylus.
function stylusUp(event) {
  if (pointer === null || (event && event.pointerId !== undefined && event.pointerId !== pointer)) return;
  pointer = null;
  push(EVENT.STYLUS_UP, 0, 0, 0);
}

// A held key repeats on a keyboard but not on the handheld: only the first press counts.
function key(event) {
  const code = KEYS[event.code] || (event.key === 'Enter' ? KEYS.Enter : 0);
  if (!code || event.target instanceof HTMLInputElement) return;
  event.preventDefault();
  if (event.repeat) return;
  push(event.type === 'keydown' ? EVENT.KEY_DOWN : EVENT.KEY_UP, 0, 0, code);
}

function listenToInput() {
  canvas.addEventListener('pointerdown', stylusDown);
  canvas.addEventListener('pointermove', stylusMove);
  canvas.addEventListener('pointerup', stylusUp);
  canvas.addEventListener('pointercancel', stylusUp);
  canvas.addEventListener('lostpointercapture', stylusUp);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('blur', () => stylusUp(null));
  window.addEventListener('pagehide', () => stylusUp(null));
  document.addEventListener('visibilitychange', () => { if (document.hidden) stylusUp(null); });
  window.addEventListener('keydown', key);
  window.addEventListener('keyup', key);
}

// ---- Files --------------------------------------------------------------------

let lastScene = null;  // the scene file last saved or loaded, for the download

function exists(path) {
  return Module.FS.analyzePath(path).exists;
}

// A save ends with the rename of its finished file; a load reads a whole file (the
// load page's miniatures read only the head of each). The file system's own calls
// are wrapped to see both.
function watchScenes() {
  const HEAD = 3602;
  const FS = Module.FS;
  const isScene = (path) => /^\/data\/scenes\/Scene\d{3}\.scn$/.test(path);
  const rename = FS.rename, read = FS.read;
  FS.rename = (from, to) => {
    rename(from, to);
    if (isScene(to)) lastScene = to;
  };
  FS.read = (stream, ...rest) => {
    const bytes = read(stream, ...rest);
    if (bytes > HEAD && isScene(stream.path)) lastScene = stream.path;
    return bytes;
  };
}

// Calls use(at, size) with a copy of the bytes in the program's memory, freed after.
function withBytesIn(bytes, use) {
  const at = Module._malloc(bytes.length || 1);
  Module.HEAPU8.set(bytes, at);
  try {
    return use(at, bytes.length);
  } finally {
    Module._free(at);
  }
}

// The bytes a call into the program hands back (memory it allocated, its size written
// through the pointer the call is given), copied out and freed; null for none.
function bytesOut(call) {
  const sizeAt = Module._malloc(4);
  const at = call(sizeAt);
  const size = Module.HEAP32[sizeAt >> 2];
  Module._free(sizeAt);
  if (!at) return null;
  const bytes = Module.HEAPU8.slice(at, at + size);
  Module._free(at);
  return bytes;
}

// An imported file passes the load's own check before anything is written.
function checkScene(bytes) {
  return withBytesIn(bytes, (at, size) => Module._Web_CheckScene(at, size));
}

// A file larger than any scene, or one too small to be one (a fifo or a device shows
// no size), is refused from its size alone: it is never read.
async function importFile(file) {
  if (!/\.scn$/i.test(file.name)) return [false, file.name + ' was refused: only .scn scene files can be imported'];
  const refused = (why) => [false, file.name + ' was refused: ' + why + '. Nothing was written'];
  if (file.size >= Module._Web_SceneRoom() || file.size < Module._Web_SceneSmallest()) return refused(SCENE_RESULT[1]);
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    return refused('it cannot be read');  // a folder, or a file gone since it was chosen
  }
  const check = checkScene(bytes);
  if (check !== 0) return refused(SCENE_RESULT[check] || 'it cannot be read');
  const [name, problem] = await storeScene(bytes);
  if (!name) return [false, file.name + problem];
  return [true, file.name + ' was imported as ' + name];
}

async function importFiles(files) {
  const said = [];
  let refused = false;
  for (const file of files) {
    const [ok, text] = await importFile(file);
    refused = refused || !ok;
    said.push(text);
  }
  say(said.join('; '), refused);
}

function downloadScene() {
  if (!lastScene || !exists(lastScene)) return say('Save or load a scene first', true);
  const blob = new Blob([Module.FS.readFile(lastScene)], { type: 'application/octet-stream' });
  download(blob, lastScene.slice(lastScene.lastIndexOf('/') + 1));
}

// Hands the bytes to the browser as a download named `name`.
function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// ---- The bar ------------------------------------------------------------------

// Each control is one entry: a label and what it does. `file` makes it a file picker.
const bar = {
  add(label, run, options = {}) {
    const element = document.getElementById('bar');
    let control;
    if (options.file) {
      control = document.createElement('label');
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = options.file;
      input.multiple = true;
      input.addEventListener('change', () => { run(Array.from(input.files)); input.value = ''; });
      control.append(label, input);
    } else {
      control = document.createElement('button');
      control.type = 'button';
      control.textContent = label;
      control.addEventListener('click', run);
    }
    if (options.title) control.title = options.title;
    element.insertBefore(control, statusLine);
    return control;
  },
};

function fullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => say('Full screen is not allowed here', true));
}

function buildBar() {
  bar.add('Download scene', downloadScene, { title: 'The scene last saved or loaded, as a .scn file' });
  bar.add('Import scenes', importFiles, { file: '.scn', title: 'Add .scn files to the load page' });
  bar.add('Full screen', fullScreen);
}

// Files dropped anywhere on the page are imported.
function listenToDrops() {
  const layer = document.getElementById('drop');
  const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
  window.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    layer.hidden = false;
  });
  window.addEventListener('dragleave', (event) => { if (!event.relatedTarget) layer.hidden = true; });
  window.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    layer.hidden = true;
    importFiles(Array.from(event.dataTransfer.files));
  });
}

// ---- What the program calls ----------------------------------------------------

const page = {
  image: null,  // what the canvas is drawn from: the program's RGBA picture once shown
  context: null,
  hasEnded: false,
  firstFrame: undefined,  // milliseconds from navigation to the first frame shown

  screenSize() { return screenProfile(); },

  openCanvas(width, height) {
    canvas.width = width;
    canvas.height = height;
    page.context = canvas.getContext('2d', { alpha: false });
    page.image = page.context.createImageData(width, height);
    view.open(canvas, document.getElementById('screen'));
  },

  // The 1 ms sleep (wait.js).
  sleep(wakeUp) { frameWait.sleep(1, wakeUp); },

  // Work that needs the program between two passes of its main loop (share.js hands
  // in its own): run once each, at the end of the next frame.
  frameTasks: [],
  frameEnd() {
    for (const task of page.frameTasks.splice(0)) task();
  },

  // A page has nothing to exit to: a tap starts Tumble again, the scenes kept.
  ended() {
    page.hasEnded = true;
    if (test) return;
    const layer = document.getElementById('ended');
    layer.hidden = false;
    layer.addEventListener('pointerup', () => location.reload(), { once: true });
  },
};

var Module = {
  page,
  tumbleTest: test,
  canvas,
  preRun: [() => {
    if (test) {
      Module.FS.mkdir('/replay');  // a fresh scene directory, as tumble-replay's
    } else {
      store.loadFiles();
      watchScenes();
    }
  }],
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => say('Tumble stopped: ' + what, true),
};

if (!test) {
  listenToInput();
  listenToDrops();
  buildBar();
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
}
