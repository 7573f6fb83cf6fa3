// The player's files in the browser. Every file of /data is a record of its own in
// IndexedDB, read into the program's file system before its first frame. All tabs of
// a profile share that store, so every change is one transaction of its own: a save
// writes its file, never the whole folder; a new scene takes its number under a Web
// Lock that spans reading the store's names and writing the file; the other tabs hear
// of each change on a BroadcastChannel and bring their copy of the folder up to date
// (their listing, never their world). Loaded after page.js (its Module, page, say,
// test, lastScene and the folder names), before share.js.
'use strict';

const store = (() => {
  // The layout the page has always kept its files in (one record per path, the folder
  // too, indexed by time), so that the scenes a player kept are read as they are.
  const DB_NAME = DATA_DIR, DB_VERSION = 21, FILES = 'FILE_DATA', BY_TIME = 'timestamp';
  const TYPE_BITS = 0o170000, DIR_TYPE = 0o040000, FILE_MODE = 0o100666, DIR_MODE = DIR_TYPE | 0o777;
  const LOCK = 'tumble-scene-names';
  const NAMES = 999;  // Scene000.scn .. Scene998.scn
  // platform.h's outcomes of placing a new scene.
  const PLACE = { FAILED: 0, DONE: 1, TAKEN: 2 };
  const FULL = "the browser's storage for this page is full";

  let db = null;           // the open store; null while unread, or when it could not be read
  // path -> the record this tab's folder holds: its time in the store, and the node,
  // time and size the folder's copy had then.
  const kept = new Map();
  let changed = false;     // the folder changed from outside since the program last listed it
  let queue = Promise.resolve();
  let refreshQueued = false;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('tumble-files') : null;

  // One operation on the store at a time in this tab, in the order asked.
  function serial(job) {
    const run = queue.then(job);
    queue = run.catch(() => {});
    return run;
  }

  // ---- IndexedDB ------------------------------------------------------------------

  function open() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = () => {
        const made = request.result;
        const files = made.objectStoreNames.contains(FILES) ? request.transaction.objectStore(FILES)
                                                            : made.createObjectStore(FILES);
        if (!files.indexNames.contains(BY_TIME)) files.createIndex(BY_TIME, BY_TIME, { unique: false });
      };
      request.onsuccess = () => {
        request.result.onversionchange = () => request.result.close();  // a newer page takes over
        resolve(request.result);
      };
      request.onerror = () => reject(request.error);
    });
  }

  function result(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // Settles once the transaction has committed (or failed, with its error).
  function committed(tx) {
    return new Promise((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
    });
  }

  // Every record under the folder, by path.
  async function readAll() {
    const files = db.transaction(FILES, 'readonly').objectStore(FILES);
    const [paths, records] = await Promise.all([result(files.getAllKeys()), result(files.getAll())]);
    return paths.map((path, i) => [path, records[i]]).filter(([path]) => inFolder(path));
  }

  const inFolder = (path) => typeof path === 'string' && path.startsWith(DATA_DIR + '/');
  const isFull = (error) => !!error && error.name === 'QuotaExceededError';

  // ---- The folder -----------------------------------------------------------------

  function nodeAt(path) {
    const found = Module.FS.analyzePath(path);
    return found.exists ? found.object : null;
  }

  const isDir = (mode) => (mode & TYPE_BITS) === DIR_TYPE;
  const parentOf = (path) => path.slice(0, path.lastIndexOf('/'));

  // Notes that the folder's copy of `path` is the store's record of time `stamp`.
  function remember(path, stamp) {
    const node = nodeAt(path);
    kept.set(path, { stamp: stamp.getTime(), node, time: node.timestamp, size: node.usedBytes, dir: isDir(node.mode) });
  }

  // The store's record into the folder.
  function apply(path, record) {
    const FS = Module.FS;
    if (isDir(record.mode)) {
      FS.mkdirTree(path);
    } else {
      FS.mkdirTree(parentOf(path));
      FS.writeFile(path, record.contents);
    }
    remember(path, record.timestamp);
  }

  function forget(path) {
    const node = nodeAt(path);
    if (node && Module.FS.isFile(node.mode)) Module.FS.unlink(path);
    kept.delete(path);
  }

  // Whether the folder's file differs from the record this tab last read or wrote:
  // the program wrote, replaced or removed it since.
  function differs(path) {
    const node = nodeAt(path), was = kept.get(path);
    if (was && was.dir) return false;  // folders are made, never written back
    if (!node || !Module.FS.isFile(node.mode)) return !!was;  // removed here
    return !was || was.node !== node || was.time !== node.timestamp || was.size !== node.usedBytes;
  }

  // The folder's files, temporary ones (a leading dot) left out.
  function folderFiles(dir = DATA_DIR, found = []) {
    for (const name of Module.FS.readdir(dir)) {
      if (name.startsWith('.')) continue;
      const path = dir + '/' + name, node = nodeAt(path);
      if (!node) continue;
      if (Module.FS.isDir(node.mode)) folderFiles(path, found);
      else if (Module.FS.isFile(node.mode)) found.push(path);
    }
    return found;
  }

  // ---- Start ----------------------------------------------------------------------

  // A first visit finds no scene folder in the store: it is made with the example
  // scenes in it, once, whichever tab comes first.
  function seed() {
    return withLock(async () => {
      const tx = db.transaction(FILES, 'readwrite'), files = tx.objectStore(FILES);
      const done = committed(tx);
      if (!await result(files.get(SCENE_DIR))) {
        const now = new Date();
        files.put({ timestamp: now, mode: DIR_MODE }, SCENE_DIR);
        for (const name of Module.FS.readdir(EXAMPLE_DIR).filter((n) => n.endsWith('.scn')).sort()) {
          const contents = Module.FS.readFile(EXAMPLE_DIR + '/' + name);
          files.put({ timestamp: now, mode: FILE_MODE, contents }, SCENE_DIR + '/' + name);
        }
      }
      await done;
    });
  }

  function showExamples() {
    for (const name of Module.FS.readdir(EXAMPLE_DIR).filter((n) => n.endsWith('.scn'))) {
      Module.FS.writeFile(SCENE_DIR + '/' + name, Module.FS.readFile(EXAMPLE_DIR + '/' + name));
    }
  }

  // Reads the store into the folder before the program starts. A store that cannot be
  // read is never written: whatever it keeps stays as it is.
  async function load() {
    try {
      db = await open();
    } catch (error) {
      db = null;
      return say('The scenes kept in this browser could not be read, so none can be saved', true);
    }
    let records = await readAll();
    if (!records.some(([path]) => path === SCENE_DIR)) {
      try {
        await seed();
        records = await readAll();
      } catch (error) {
        // No room even for the examples: they are shown, and kept with the first save
        // that finds room.
        showExamples();
        if (isFull(error)) say('Scenes cannot be saved: ' + FULL, true);
      }
    }
    // A record that cannot be made into a file (damaged in the store) is left out.
    for (const [path, record] of records.sort(([a], [b]) => (a < b ? -1 : 1))) {
      try {
        apply(path, record);
      } catch (error) {
        kept.delete(path);
      }
    }
    askToPersist();
  }

  // Asks the browser to keep the files even when it runs short of room.
  function askToPersist() {
    const storage = navigator.storage;
    if (!storage || !storage.persist) return;
    storage.persisted().then((already) => already || storage.persist()).catch(() => {});
  }

  function loadFiles() {
    Module.FS.mkdirTree(SCENE_DIR);
    Module.addRunDependency('scenes');
    load().catch(() => {
      db = null;
      say('The scenes kept in this browser could not be read, so none can be saved', true);
    }).finally(() => Module.removeRunDependency('scenes'));
  }

  // ---- Writing back ---------------------------------------------------------------

  // The folder's copy of `path` back to what the store holds, after a failed write.
  async function restore(path) {
    try {
      const record = await result(db.transaction(FILES, 'readonly').objectStore(FILES).get(path));
      if (record) apply(path, record);
      else forget(path);
    } catch (error) {
      // The store cannot be read now: the folder keeps what the program wrote.
    }
  }

  // One file's change, written or removed, in a transaction of its own.
  async function writeBack(path) {
    const node = nodeAt(path);
    let record = null;
    try {
      const tx = db.transaction(FILES, 'readwrite'), files = tx.objectStore(FILES);
      const done = committed(tx);
      if (node) {
        record = { timestamp: new Date(), mode: node.mode, contents: Module.FS.readFile(path) };
        files.put(record, path);
      } else {
        files.delete(path);
      }
      await done;
    } catch (error) {
      await restore(path);
      return error;
    }
    if (record) remember(path, record.timestamp);
    else kept.delete(path);
    announce(path);
    return null;
  }

  // Every change the program made to the folder since the last write-back, each file
  // in a transaction of its own: true when all are kept.
  async function sync() {
    if (!db) return false;
    const paths = new Set(folderFiles());
    for (const [path, was] of kept) if (!was.dir) paths.add(path);
    let failure = null;
    for (const path of [...paths].sort()) {
      if (differs(path)) failure = (await writeBack(path)) || failure;
    }
    if (failure) notSaved(isFull(failure) ? FULL : 'the browser did not keep the file');
    return !failure;
  }

  // The status line tells why the program's save failed; the program says that it did.
  const notSaved = (why) => say('Not saved: ' + why, true);

  // ---- New scenes -----------------------------------------------------------------

  // Runs `job` while no other tab places a scene. Without Web Locks (a page that is not
  // served securely) the one transaction of the job alone keeps two tabs apart.
  function withLock(job) {
    return navigator.locks ? navigator.locks.request(LOCK, job) : job();
  }

  const sceneName = (n) => 'Scene' + String(n).padStart(3, '0') + '.scn';

  // Keeps the bytes as the first SceneNNN.scn free in the store and in the folder: the
  // names are read and the file written in one transaction, under the lock.
  // { name }, { taken: true }, or { error } with nothing written.
  function place(bytes) {
    return withLock(async () => {
      let path = null, record = null;
      try {
        const tx = db.transaction(FILES, 'readwrite'), files = tx.objectStore(FILES);
        const done = committed(tx);
        const names = new Set(await result(files.getAllKeys()));
        for (let n = 0; n < NAMES && !path; n++) {
          const candidate = SCENE_DIR + '/' + sceneName(n);
          if (!names.has(candidate) && !nodeAt(candidate)) path = candidate;
        }
        if (!path) {
          tx.abort();
          done.catch(() => {});
          return { taken: true };
        }
        record = { timestamp: new Date(), mode: FILE_MODE, contents: bytes };
        files.put(record, path);
        await done;
      } catch (error) {
        return { error };
      }
      try {
        apply(path, record);
      } catch (error) {
        // Kept all the same: the folder takes it in at its next refresh.
      }
      announce(path);
      return { name: path.slice(SCENE_DIR.length + 1) };
    });
  }

  // The program's save of a new scene: [outcome, name].
  function placeNewScene(bytes) {
    if (!db) return Promise.resolve([PLACE.FAILED, '']);
    return serial(() => place(bytes)).then((placed) => {
      if (placed.name) {
        lastScene = SCENE_DIR + '/' + placed.name;
        return [PLACE.DONE, placed.name];
      }
      if (placed.taken) {
        notSaved('every scene name is taken');
        return [PLACE.TAKEN, ''];
      }
      notSaved(isFull(placed.error) ? FULL : 'the browser did not keep the file');
      return [PLACE.FAILED, ''];
    }).catch(() => [PLACE.FAILED, '']);  // the program waits for an answer whatever happens
  }

  // A scene from outside the program (an import, a link): [name, null], or [null, what
  // went wrong] with nothing written. An open save or load page shows it.
  async function storeScene(bytes) {
    if (!db) return [null, ' could not be stored in this browser'];
    const placed = await serial(() => place(bytes));
    if (placed.taken) return [null, ' was refused: every scene name is taken'];
    if (placed.error) return [null, isFull(placed.error) ? ' was refused: ' + FULL : ' could not be stored in this browser'];
    lastScene = SCENE_DIR + '/' + placed.name;
    changed = true;
    return [placed.name, null];
  }

  // ---- Other tabs -----------------------------------------------------------------

  function announce(path) {
    if (channel) channel.postMessage({ changed: path });
  }

  // Reads the store's names and times and brings the folder up to date: files added or
  // replaced elsewhere are read, files removed elsewhere go. A file the program changed
  // here and has not written back yet is left as it is. True when anything changed.
  async function refresh() {
    if (!db) return false;
    const files = db.transaction(FILES, 'readonly').objectStore(FILES);
    const stamps = new Map();
    await new Promise((resolve, reject) => {
      const cursor = files.index(BY_TIME).openKeyCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return resolve();
        if (inFolder(at.primaryKey)) stamps.set(at.primaryKey, at.key.getTime());
        at.continue();
      };
      cursor.onerror = () => reject(cursor.error);
    });
    let any = false;
    for (const [path, stamp] of stamps) {
      if (kept.get(path)?.stamp === stamp || differs(path)) continue;
      const record = await result(files.get(path));
      if (!record) continue;
      try {
        apply(path, record);
        any = true;
      } catch (error) {
        // A damaged record stays out of the folder, as at the start.
      }
    }
    for (const [path, was] of [...kept]) {
      if (stamps.has(path) || was.dir || differs(path)) continue;
      forget(path);
      any = true;
    }
    return any;
  }

  // Refreshes once for any number of messages that arrive while one is waiting.
  function heardOfChange() {
    if (refreshQueued) return;
    refreshQueued = true;
    serial(() => {
      refreshQueued = false;
      return refresh();
    }).then((any) => { if (any) changed = true; }, () => {});
  }

  if (channel && !test) channel.onmessage = heardOfChange;

  // ---- What the program calls (library_web.js) -------------------------------------

  Object.assign(page, {
    // Writes the folder's changes back; done(ok). A scripted test has no store; it may
    // ask for the write-back to fail.
    syncFiles(done) {
      const run = test ? Promise.resolve(!test.failSync) : serial(sync);
      return run.catch(() => false).then((ok) => { done(ok); return ok; });
    },
    placeNewScene,
    // The save and load pages read the store's names as they open.
    refreshFiles() {
      return serial(refresh).catch(() => false).then(() => { changed = false; });
    },
    filesChanged() {
      const was = changed;
      changed = false;
      return was;
    },
  });

  return { loadFiles, storeScene };
})();

const storeScene = store.storeScene;
