// The browser build's figures, measured in Debian's Chromium in one run, as a phone (390 x 844 at 3):
//   web-launch    navigation to the end of the selector's first frame, as a ratio to the floor page's
//                 (SDL2 and GL ES 2 built and linked the same way, one textured frame); median of 5 fresh
//                 visits each
//   web-frame     main-thread time per frame on Monday's first exercise mid-step (every task the page's
//                 main thread ran, sound included, from a trace), as a share of the 1/30-s budget, with
//                 the canvas composited in the GPU process as on a device (SwiftShader as the GPU); the
//                 same with no GPU at all (software compositing) beside it
//   web-transfer  bytes a first visit transfers as served (compressed), until the service worker holds
//                 the app and the pack (every file its lists name)
//   node bench/web/bench.mjs PAGE_DIR FLOOR_DIR [FIGURE]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { browserFor, serve } from '../../tests/web/harness.mjs';

const [pageDir, floorDir, only] = process.argv.slice(2);
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const runs = 5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const print = (name, value, unit, goal) => console.log(`${name}: ${value} ${unit} (goal ${goal})`);

async function freshPage(browser) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  return { context, page };
}

// Milliseconds from navigation to the floor's one frame.
async function floorLaunch(browser, url) {
  const { context, page } = await freshPage(browser);
  const drawn = new Promise((resolve) => page.on('console', (m) => {
    const found = /^floor\.first_frame ([\d.]+)/.exec(m.text());
    if (found) resolve(Number(found[1]));
  }));
  await page.goto(url);
  const ms = await drawn;
  await context.close();
  return ms;
}

// Milliseconds from navigation to the end of the first frame drawn with the selector shown (as the
// floor's, once the frame's drawing is handed to GL).
async function gameLaunch(browser, url) {
  const { context, page } = await freshPage(browser);
  await page.goto(url + '?start=sc-00-selector');
  const ms = await page.waitForFunction(() => {
    const t = window.tovo && window.tovo.trace;
    if (!t) return null;
    const change = t.findIndex((l) => l.includes('"level.change"') && l.includes('"sc-00-selector"'));
    const shown = t.findIndex((l, i) => i > change && l.includes('"scene.replace"'));
    if (change < 0 || shown < 0) return null;
    const drawn = t.findIndex((l, i) => i > shown && l.includes('"web.first_frame"'));
    if (drawn < 0) throw new Error('the selector came after the first frame');
    return window.tovo.traceAt[drawn];
  }, null, { timeout: 60000, polling: 20 });
  const value = await ms.jsonValue();
  await context.close();
  return value;
}

async function launch(browser, server, floor) {
  const game = [];
  const base = [];
  for (let i = 0; i < runs; i++) {
    base.push(await floorLaunch(browser, floor.url));
    game.push(await gameLaunch(browser, server.url));
  }
  const ratio = median(game) / median(base);
  print('web-launch', ratio.toFixed(2), `x (selector ${median(game).toFixed(0)} ms, floor ${median(base).toFixed(0)} ms)`, '<= 1.5');
}

// Milliseconds the page's main thread was busy (its renderer's top-level tasks, overlaps counted once)
// in the Chromium trace `events`.
function mainThreadBusy(events) {
  const names = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
  const busy = new Map();
  for (const [thread, name] of names) if (name === 'CrRendererMain') busy.set(thread, []);
  for (const e of events) {
    const tasks = busy.get(`${e.pid}:${e.tid}`);
    if (tasks && e.ph === 'X' && e.cat === 'toplevel' && e.dur > 0) tasks.push([e.ts, e.ts + e.dur]);
  }
  // The page's renderer is the busiest one (a service worker's has next to nothing to do).
  let most = 0;
  for (const tasks of busy.values()) {
    tasks.sort((a, b) => a[0] - b[0]);
    let total = 0;
    let until = -Infinity;
    for (const [from, to] of tasks) {
      if (to <= until) continue;
      total += to - Math.max(from, until);
      until = to;
    }
    most = Math.max(most, total);
  }
  return most / 1000;
}

// Main-thread milliseconds per game frame over 6 s of Monday's first exercise mid-step (it runs 20 s),
// and the frames a second, in a browser compositing as `compositing` says.
async function frameCost(server, compositing) {
  const browser = await browserFor({ compositing });
  const { context, page } = await freshPage(browser);
  try {
    await page.goto(server.url + '?start=sc-01-cat');
    await page.waitForFunction(() => window.tovo && window.tovo.trace.some((l) => l.includes('"sc-01-cat"')), null, { timeout: 60000 });
    await page.waitForTimeout(1500);
    const tapNamed = async (name) => {
      const at = await page.evaluate((n) => window.tovo.locate(n, false, -1), name);
      if (at) await page.touchscreen.tap(at.x, at.y);
      return at !== null;
    };
    if (await tapNamed('ads-close-btn')) await page.waitForTimeout(1000);
    if (!(await tapNamed('sc-igm-play-btn'))) throw new Error('no Play button');
    await page.waitForTimeout(5000);
    // Every task of the main thread counts (the game's frames, the sound's callbacks, the browser's own
    // work for the canvas), read from a trace: the performance domain's task total leaves some out.
    const cdp = await context.newCDPSession(page);
    const events = [];
    cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.start', { categories: 'toplevel,__metadata', transferMode: 'ReportEvents' });
    const a = { frames: await page.evaluate(() => window.tovo.frames()), at: Date.now() };
    await page.waitForTimeout(6000);
    const b = { frames: await page.evaluate(() => window.tovo.frames()), at: Date.now() };
    await cdp.send('Tracing.end');
    await complete;
    const frames = b.frames - a.frames;
    return { ms: mainThreadBusy(events) / frames, frames, fps: (frames * 1000) / (b.at - a.at) };
  } finally {
    await context.close();
    await browser.close();
  }
}

// The figure as a device composites (SwiftShader as its GPU: WebGL is still software GL, drawn at the
// full pixel ratio); beside it the same with no GPU at all, where the browser's read-back of every
// canvas frame to the main thread (the canvas's whole drawing waited for) dominates.
async function frame(server) {
  const gpu = await frameCost(server, 'gpu');
  const soft = await frameCost(server, 'software');
  const share = (ms) => (ms * 30 / 1000).toFixed(3);
  print('web-frame', share(gpu.ms), `of the frame budget (${gpu.ms.toFixed(2)} ms a frame, ${gpu.fps.toFixed(1)} fps over ${gpu.frames} frames; ` +
    `software compositing: ${share(soft.ms)}, ${soft.ms.toFixed(2)} ms, ${soft.fps.toFixed(1)} fps)`, '<= 0.25');
}

// The files the service worker keeps: every quoted name in its lists.
function cachedFiles(pageDir) {
  const sw = readFileSync(join(pageDir, 'sw.js'), 'utf8');
  const lists = sw.slice(sw.indexOf('const SHELL'), sw.indexOf("self.addEventListener('install'"));
  return [...lists.matchAll(/'([^']+)'/g)].map((m) => m[1]);
}

async function transfer(browser, server) {
  const { context, page } = await freshPage(browser);
  const from = server.sent.length;
  const files = cachedFiles(pageDir);
  await page.goto(server.url);
  // The first visit is over once the service worker controls the page and its cache holds every file.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
  const holdsAll = () => page.evaluate(async (names) => {
    const base = new URL('./', location.href).href;
    const held = new Set();
    for (const name of await caches.keys()) {
      for (const request of await (await caches.open(name)).keys()) held.add(request.url.slice(base.length));
    }
    return names.every((n) => held.has(n === './' ? '' : n));
  }, files);
  for (const until = Date.now() + 60000; !(await holdsAll());) {
    if (Date.now() > until) throw new Error('the service worker\'s cache does not hold every file');
    await page.waitForTimeout(100);
  }
  await page.waitForTimeout(1000);
  await context.close();
  const answers = server.sent.slice(from);
  const bytes = answers.reduce((sum, a) => sum + a.bytes, 0);
  const mb = bytes / 1e6;
  // A file sent in full more than once is what the figure is most often made of: named.
  const full = answers.filter((a) => a.status === 200).map((a) => a.path);
  const twice = [...new Set(full.filter((p, i) => full.indexOf(p) !== i))];
  const note = twice.length ? `; sent more than once: ${twice.join(', ')}` : '';
  print('web-transfer', mb.toFixed(2), `MB (${answers.length} answers${note})`, '<= 16 MB');
}

const server = await serve(pageDir);
const floor = await serve(floorDir);
const browser = await browserFor();
let status = 0;
for (const [name, run] of [['web-launch', () => launch(browser, server, floor)], ['web-frame', () => frame(server)],
  ['web-transfer', () => transfer(browser, server)]]) {
  if (only && only !== name) continue;
  try {
    await run();
  } catch (err) {
    console.log(`${name}: failed: ${err.message}`);
    status = 1;
  }
}
await browser.close();
server.close();
floor.close();
process.exit(status);
