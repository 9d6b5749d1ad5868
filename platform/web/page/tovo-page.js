// The page's side of the browser host: the module's settings, the user's store, the first tap, the
// history's Back, the logs and the trace (kept in window.tovo for tests, and written to the console).
'use strict';

(function () {
  // traceAt: performance.now() at each trace line, for the launch benchmark.
  const tovo = (window.tovo = { log: [], trace: [], traceAt: [], started: false, firstFrame: false, storeSyncs: 0 });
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
    // Within the tap's gesture: the audio context may run from now on.
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
    Module._tovo_web_start();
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

  window.Module = {
    canvas: canvas,
    tovoStartLevel: startLevel,
    print: (line) => output(line, false),
    printErr: (line) => output(line, true),
    // The user's data folder lives in IndexedDB: loaded before main runs, written back after each flush.
    preRun: [
      function () {
        Module.FS.mkdir('/data');
        Module.FS.mount(Module.IDBFS, {}, '/data');
        Module.addRunDependency('tovo-store');
        Module.FS.syncfs(true, function (err) {
          if (err) output('web: the store could not be read: ' + err, true);
          Module.removeRunDependency('tovo-store');
        });
      },
    ],
    tovoSyncStore: syncStore,
    onFirstFrame: function () {
      tovo.firstFrame = true;
      const sdl = Module.SDL2;
      output('web: audio before the first tap: ' + (sdl && sdl.audioContext ? sdl.audioContext.state : 'none'), false);
      if (!tovo.started) start.classList.add('shown');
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
  tovo.locate = (name, area, tag) =>
    onPage(Module.ccall('tovo_web_locate', 'number', ['string', 'number', 'number'], [name, area ? 1 : 0, tag ?? -1]));
  tovo.designPoint = (x, y) => onPage(Module.ccall('tovo_web_design_point', 'number', ['number', 'number'], [x, y]));
  tovo.frames = () => Module._tovo_web_frames();
  tovo.text = (name) => Module.ccall('tovo_web_text', 'string', ['string'], [name]);

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((err) => output('web: no service worker: ' + err, true));
  }
})();
