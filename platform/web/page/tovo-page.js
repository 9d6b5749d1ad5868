// The page's side of the browser host: the module's and the pack's download, the module's settings, the
// user's store, the first tap, the history's Back, the logs and the trace (kept in window.tovo for tests,
// and written to the console).
'use strict';

(function () {
  // traceAt: performance.now() at each trace line, for the launch benchmark. packReady: every part of the
  // pack is in (or the last one failed, and was reported).
  const tovo = (window.tovo = {
    log: [], trace: [], traceAt: [], started: false, firstFrame: false, packReady: false, storeSyncs: 0,
  });
  const canvas = document.getElementById('canvas');
  const start = document.getElementById('start');
  if ((navigator.language || 'en').slice(0, 2).toLowerCase() === 'ru') {
    start.firstChild.textContent = 'нажми, чтобы начать';
    document.documentElement.lang = 'ru';
  }
  // Each weekday's colour, from Sunday (the art's palette): the browser's bar takes today's.
  const dayColours = ['#f2c230', '#f39a2b', '#5bb8ef', '#ef6a2f', '#6fb59a', '#8cc152', '#a8744f'];
  document.querySelector('meta[name=theme-color]').content = dayColours[new Date().getDay()];

  function output(line, isError) {
    if (line.startsWith('{"t":')) {
      tovo.trace.push(line);
      tovo.traceAt.push(performance.now());
      console.log('trace ' + line);
    } else {
      tovo.log.push(line);
      (isError ? console.warn : console.log)(line);
    }
  }

  // The module and the pack are fetched here, before tovosport.js has even arrived. The pack comes in two
  // parts (tools/web/pack-files.py): what the boot screen and the selector open until their first frame,
  // then the rest, fetched once that frame is drawn (or at once when the level "?start" names needs it):
  // a response's body is read on the page's main thread, where it would hold up the launch. On a first
  // visit no service worker answers yet: each answer is then also put in the worker's cache (sw.js caches
  // only the small files itself), after the first frame for the same reason, so that every byte travels
  // once; later visits are answered from that cache.
  let firstFrameDrawn;
  const afterFirstFrame = new Promise((resolve) => {
    firstFrameDrawn = resolve;
  });
  const CACHE = 'tovosport-@TOVO_BUILD_STAMP@';
  // The user's data folder (WebHost.h's kDataDir), kept in IndexedDB.
  const DATA_DIR = '/data';
  const firstVisit = !('serviceWorker' in navigator && navigator.serviceWorker.controller);
  function fetchApp(name) {
    return fetch(name, { credentials: 'same-origin' }).then((response) => {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      if (firstVisit && window.caches) {
        const copy = response.clone();
        afterFirstFrame.then(() => caches.open(CACHE)).then((cache) => cache.put(name, copy))
          .catch((err) => output('web: ' + name + ' was not cached: ' + err, true));
      }
      return response;
    });
  }
  const wasm = fetchApp('tovosport.wasm');
  const launchPart = fetchApp('tovosport-launch.pack').then((response) => response.arrayBuffer());
  let fetchLaterPart;
  const laterPart = new Promise((resolve) => {
    fetchLaterPart = resolve;
  }).then(() => fetchApp('tovosport-later.pack')).then((response) => response.arrayBuffer());
  afterFirstFrame.then(() => fetchLaterPart());
  // Each failure is reported where the part is used.
  for (const promise of [wasm, launchPart, laterPart]) promise.catch(() => {});

  // The user's store is opened now, while the module downloads, and handed to the runtime's IndexedDB
  // file system (which would otherwise open it only once its script has run): the same database, its
  // version and its object store as the runtime makes them. When the runtime's differ, it opens the
  // store itself.
  const STORE_VERSION = 21;
  const STORE_OBJECTS = 'FILE_DATA';
  const storeOpened = new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(DATA_DIR, STORE_VERSION);
    } catch (err) {
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => {
      const files = request.result.createObjectStore(STORE_OBJECTS);
      files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = (e) => {
      e.preventDefault();
      resolve(null);
    };
  });

  // A part of the pack: a line of JSON naming each file (below /pack) and its size, then the files' bytes
  // in that order. The files are made over the part's own bytes, not copied. Returns the part's index.
  const madeFolders = new Set();
  function unpack(buffer) {
    const FS = Module.FS;
    const bytes = new Uint8Array(buffer);
    const end = bytes.indexOf(10);
    const index = end > 0 ? JSON.parse(new TextDecoder().decode(bytes.subarray(0, end))) : null;
    if (!index || !Array.isArray(index.files)) throw new Error('no index of files');
    let at = end + 1;
    for (const [path, size] of index.files) {
      if (typeof path !== 'string' || path.split('/').includes('..') || !(size >= 0) || at + size > bytes.length)
        throw new Error('a bad entry: ' + JSON.stringify([path, size]));
      const slash = path.lastIndexOf('/');
      const folder = '/pack/' + path.slice(0, slash + 1);
      if (!madeFolders.has(folder)) {
        FS.createPath('/', folder, true, true);
        madeFolders.add(folder);
      }
      FS.createDataFile(folder, path.slice(slash + 1), bytes.subarray(at, at + size), true, true, true);
      at += size;
    }
    if (at !== bytes.length) throw new Error((bytes.length - at) + ' bytes after the last file');
    return index;
  }

  // One write-back of the store at a time; a request during a write is served by one more after it.
  let syncing = false;
  let syncAgain = false;
  function syncStore() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) output('web: the store could not be written: ' + err, true);
      else tovo.storeSyncs++;
      if (syncAgain) {
        syncAgain = false;
        syncStore();
      }
    });
  }

  // Touches are the game's alone: no scrolling, zooming or mouse events made of them.
  for (const type of ['touchstart', 'touchmove', 'touchend']) {
    canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  function begin() {
    if (tovo.started) return;
    tovo.started = true;
    start.classList.remove('shown');
    // Within the tap's gesture: the game opens its sound device (the audio context) now, and it may run.
    Module._tovo_web_start();
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
    // The history's Back is the device's back key: one entry of our own stays on top to catch it.
    history.pushState({ tovo: true }, '');
    canvas.focus();
  }
  start.addEventListener('click', begin);
  // The page hidden is the app in the background, at once: a hidden page gets no frames.
  document.addEventListener('visibilitychange', function () {
    if (Module.calledRun) Module._tovo_web_visibility(document.visibilityState === 'visible' ? 1 : 0);
  });
  window.addEventListener('popstate', function () {
    if (!tovo.started) return;
    Module._tovo_web_back();
    history.pushState({ tovo: true }, '');
  });

  // "?start=LEVEL" (benchmarks): that level right after launch, with no tap to wait for.
  const startLevel = new URLSearchParams(location.search).get('start') || '';
  if (startLevel) tovo.started = true;

  // The game's first frame is drawn as soon as it launches; the tap that starts it is offered, and in a
  // level started by "?start" further frames run, once the whole pack is in: the first frame opens only
  // files of the first part.
  let startOffered = false;
  function offerStart() {
    if (startOffered || !tovo.firstFrame || !tovo.packReady) return;
    startOffered = true;
    const sdl = Module.SDL2;
    output('web: audio before the first tap: ' + (sdl && sdl.audioContext ? sdl.audioContext.state : 'none'), false);
    if (!tovo.started) start.classList.add('shown');
  }

  window.Module = {
    canvas: canvas,
    tovoStartLevel: startLevel,
    print: (line) => output(line, false),
    printErr: (line) => output(line, true),
    instantiateWasm: function (imports, receiveInstance) {
      wasm.then((response) => WebAssembly.instantiateStreaming(response, imports))
        .then((result) => receiveInstance(result.instance, result.module))
        .catch((err) => output('web: the module could not be loaded: ' + err, true));
      return {};
    },
    // As soon as the module's script has run, in parallel with the module's compiling: main waits for the
    // user's data folder, which lives in IndexedDB (loaded here, written back after each flush), and for
    // the pack's first part (and for every part when "?start" names a level the first part does not
    // launch).
    preInit: [
      function () {
        const IDBFS = Module.IDBFS;
        Module.FS.mkdir(DATA_DIR);
        Module.FS.mount(IDBFS, {}, DATA_DIR);
        Module.addRunDependency('tovo-store');
        storeOpened.then((db) => {
          if (db && IDBFS.DB_VERSION === STORE_VERSION && IDBFS.DB_STORE_NAME === STORE_OBJECTS) IDBFS.dbs[DATA_DIR] = db;
          else if (db) db.close();
          Module.FS.syncfs(true, function (err) {
            if (err) output('web: the store could not be read: ' + err, true);
            Module.removeRunDependency('tovo-store');
          });
        });
        Module.addRunDependency('tovo-pack');
        const laterUnpacked = laterPart.then(unpack)
          .catch((err) => output('web: the game lacks files: tovosport-later.pack could not be loaded: ' + err, true))
          .finally(() => {
            tovo.packReady = true;
            offerStart();
          });
        launchPart.then((buffer) => {
          const index = unpack(buffer);
          // The pictures the launch builds, for the host to decode on background threads from its start: the
          // boot screen's, then the selector's; or those of the level "?start" opens in the boot screen's place.
          const pictures = index.pictures || {};
          Module.tovoLaunchPictures = startLevel ? pictures[startLevel] || []
            : [].concat(pictures['sc-bootscreen'] || [], pictures['sc-00-selector'] || []);
          const levels = index.levels || [];
          if (!startLevel || levels.includes(startLevel)) return null;
          fetchLaterPart();
          return laterUnpacked;
        }).then(() => Module.removeRunDependency('tovo-pack'))
          .catch((err) => output('web: the game cannot start: tovosport-launch.pack could not be loaded: ' + err, true));
      },
    ],
    preMainLoop: () => tovo.packReady || !tovo.firstFrame,
    tovoSyncStore: syncStore,
    onFirstFrame: function () {
      tovo.firstFrame = true;
      firstFrameDrawn();
      offerStart();
    },
  };

  // For tests: where a named node (or, with `area`, a skeleton's hit area) of the shown scene is, or a
  // design point, in CSS pixels of the page (null when nothing of that name is shown), and the string of
  // a text widget; so that a test taps and reads what a player would.
  function onPage(at) {
    if (!at) return null;
    const box = canvas.getBoundingClientRect();
    return { x: box.left + Module.HEAPF32[at >> 2] * box.width, y: box.top + Module.HEAPF32[(at >> 2) + 1] * box.height };
  }
  // (fx, fy): a point of a node's box other than its centre, as fractions of its size from its bottom left.
  tovo.locate = (name, area, tag, fx = 0.5, fy = 0.5) =>
    onPage(Module.ccall('tovo_web_locate', 'number', ['string', 'number', 'number', 'number', 'number'],
      [name, area ? 1 : 0, tag ?? -1, fx, fy]));
  tovo.designPoint = (x, y) => onPage(Module.ccall('tovo_web_design_point', 'number', ['number', 'number'], [x, y]));
  tovo.frames = () => Module._tovo_web_frames();
  tovo.text = (name) => Module.ccall('tovo_web_text', 'string', ['string'], [name]);

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    afterFirstFrame.then(() => navigator.serviceWorker.register('sw.js')).catch((err) => output('web: no service worker: ' + err, true));
  }
})();
