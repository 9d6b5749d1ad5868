// The game in Debian's Chromium, headless, as a phone (390 x 844 at 3, touch) and a tablet (768 x 1024
// at 2, mouse): boot to the selector, a day tapped by its area, Play, the countdown advancing, Pause and
// Play, the phone turned to landscape and back (the canvas and the scene following, Pause and Play tapped),
// Home, the gate answered right, About (its week page saying a browser sends no reminders) and back; the sound running after the first tap with signal
// at an analyser; the page hidden and shown as the background and foreground; a reload keeping the sound
// switch; an offline reload that starts and plays, and Escape as the back key; launches with the pack's
// second part held back. Judged by the trace, the console and screenshots (written to OUT/DEVICE/).
//   node tests/web/e2e.mjs PAGE_DIR OUT_DIR
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { browserFor, serve, Steps } from './harness.mjs';

const [pageDir, outDir] = process.argv.slice(2);
if (!pageDir || !outDir) {
  console.error('usage: node tests/web/e2e.mjs PAGE_DIR OUT_DIR');
  process.exit(2);
}

const devices = [
  { name: 'phone', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  { name: 'tablet', viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, hasTouch: false, isMobile: false },
];

const server = await serve(pageDir);
const browser = await browserFor();
const steps = new Steps();

for (const device of devices) {
  const shots = join(outDir, device.name);
  mkdirSync(shots, { recursive: true });
  const { name, ...options } = device;
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const game = steps.game(page, name, shots);

  await steps.run(`${name}: boots to the tap-to-start screen with the sound suspended`, async () => {
    const audioLine = game.waitForConsole('web: audio before the first tap: ');
    await page.goto(server.url);
    // Nothing is evaluated before the tap: an evaluation may count as a user gesture itself.
    const line = await audioLine;
    if (line.endsWith('running')) throw new Error('the sound ran before any tap: ' + line);
    await game.shot('01-tap-to-start');
  });
  await steps.run(`${name}: the first tap starts the frames and the sound`, async () => {
    await game.tapSelector('#start');
    await game.waitTrace((l) => l.kind === 'web.start');
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 });
    const view = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height, css: innerWidth }));
    const want = { w: options.viewport.width * options.deviceScaleFactor, h: options.viewport.height * options.deviceScaleFactor };
    if (view.w !== want.w || view.h !== want.h) throw new Error(`canvas ${view.w}x${view.h}, not ${want.w}x${want.h}`);
  });
  await steps.run(`${name}: downloads go through the page's fetch with the provider's statuses`, async () => {
    const cases = [
      { url: server.url + 'manifest.webmanifest', path: '/tmp/download.json', status: 1 },
      { url: server.url + 'manifest.webmanifest', path: '', status: 1 },
      { url: server.url + 'no-such-file', path: '/tmp/missing.bin', status: 4 },
      { url: 'ftp://127.0.0.1/file', path: '', status: 4 },
    ];
    for (const c of cases) {
      const before = game.traceCount();
      await page.evaluate(([u, p]) => Module.ccall('tovo_web_download', null, ['string', 'string'], [u, p]), [c.url, c.path]);
      const done = await game.waitTrace((l, i) => i >= before && l.kind === 'download.done' && l.url === c.url);
      if (done.status !== c.status) throw new Error(`${c.url} into "${c.path}": status ${done.status}, not ${c.status}`);
    }
    const written = await page.evaluate(() => Module.FS.readFile('/tmp/download.json', { encoding: 'utf8' }));
    if (!JSON.parse(written).name) throw new Error('the downloaded file is not the manifest');
  });
  await steps.run(`${name}: the selector after the boot screen`, async () => {
    await game.waitTrace((l) => l.kind === 'level.change' && l.name === 'sc-00-selector', 15000);
    await game.settle();
    await game.shot('02-selector');
  });
  await steps.run(`${name}: Monday's cat tapped by its area opens Monday`, async () => {
    await game.tapTarget('select-bb-1', { area: true });
    await game.waitTrace((l) => l.kind === 'level.change' && l.name === 'sc-01-cat');
    await game.settle();
    // The day's first opening may show the course ad: closed like a player would.
    if (await game.locate('ads-close-btn')) {
      await game.shot('03-ad');
      await game.tapTarget('ads-close-btn');
      await page.waitForTimeout(800);
    }
    await game.shot('04-monday');
  });
  await steps.run(`${name}: Play starts the programme, its voice audible and the countdown advancing`, async () => {
    const before = game.traceCount();
    const signal = game.measureSignal(2500);
    await game.tapTarget('sc-igm-play-btn');
    await game.waitTrace((l, i) => i >= before && l.kind === 'sound.play' && !l.music, 5000);
    const peak = await signal;
    if (!(peak > 0.01)) throw new Error(`no signal at the analyser (peak ${peak})`);
    const first = Number(await game.text('sc-igm-tr-lbl'));
    await page.waitForTimeout(2200);
    const second = Number(await game.text('sc-igm-tr-lbl'));
    if (!(first > second && second > 0)) throw new Error(`the countdown went from ${first} to ${second}`);
    await game.shot('05-first-step');
  });
  await steps.run(`${name}: Pause freezes the countdown and Play resumes it`, async () => {
    await game.tapTarget('sc-igm-pause-btn');
    await page.waitForTimeout(300);
    const paused = await game.text('sc-igm-tr-lbl');
    await page.waitForTimeout(1600);
    if ((await game.text('sc-igm-tr-lbl')) !== paused) throw new Error('the countdown went on while paused');
    await game.shot('06-paused');
    await game.tapTarget('sc-igm-play-btn');
    await page.waitForTimeout(1600);
    if (Number(await game.text('sc-igm-tr-lbl')) >= Number(paused)) throw new Error('the countdown did not resume');
  });
  if (name === 'phone') {
    await steps.run(`${name}: turned to landscape and back, the canvas and the scene follow and a tap lands on the menu`, async () => {
      const portrait = options.viewport;
      const turns = [
        { size: { width: portrait.height, height: portrait.width }, shot: '06b-landscape', button: 'sc-igm-pause-btn' },
        { size: portrait, shot: '06c-portrait-again', button: 'sc-igm-play-btn' },
      ];
      for (const turn of turns) {
        const { width, height } = turn.size;
        await page.setViewportSize(turn.size);
        const dpr = options.deviceScaleFactor;
        // Upright the canvas fills the page; turned, it is a centred column of at most 3:4.
        const columnWidth = Math.min(width, height * 0.75);
        const left = (width - columnWidth) / 2;
        const drawn = [Math.round(columnWidth * dpr), height * dpr];
        await page.waitForFunction(([w, h]) => Math.abs(Module.canvas.width - w) <= 1 && Module.canvas.height === h,
          drawn, { timeout: 5000 }).catch(async () => {
          const got = await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
          throw new Error(`the canvas stayed ${got} at ${width}x${height} @${dpr}, not ${drawn.join('x')}`);
        });
        await page.waitForTimeout(300);
        // The scene's root spans the canvas: its bottom left and top right corners at the column's corners
        // (a layout left at the old size or a stretched picture puts them elsewhere).
        const corners = [[0, 0, left, height], [1, 1, left + columnWidth, 0]];
        for (const [fx, fy, x, y] of corners) {
          const at = await page.evaluate(([a, b]) => window.tovo.locate('sc-01-cat', false, -1, a, b), [fx, fy]);
          if (!at || Math.abs(at.x - x) > 1 || Math.abs(at.y - y) > 1)
            throw new Error(`at ${width}x${height} the scene's corner (${fx}, ${fy}) is at ${JSON.stringify(at)}, not (${x}, ${y})`);
        }
        const button = await game.locate(turn.button);
        if (!button || button.x < 0 || button.x > width || button.y < 0 || button.y > height)
          throw new Error(`at ${width}x${height} ${turn.button} is at ${JSON.stringify(button)}, off the page`);
        await game.shot(turn.shot);
        const before = game.traceCount();
        await game.tapTarget(turn.button);
        await game.waitTrace((l, i) => i >= before && l.kind === 'analytics.event' && /^MENU_(PAUSE|PLAY)_TAP/.test(l.name ?? ''), 5000);
      }
      // Playing again after the turns: the countdown runs.
      const first = Number(await game.text('sc-igm-tr-lbl'));
      await page.waitForTimeout(1600);
      if (!(Number(await game.text('sc-igm-tr-lbl')) < first)) throw new Error('the countdown did not run after the turns');
    });
  }
  await steps.run(`${name}: the page hidden is the background, shown again the foreground`, async () => {
    // Headless Chromium never hides a page by itself: the page's visibility is set as a browser sets it
    // when the tab goes to the back, and the event sent.
    const setVisibility = (state) => page.evaluate((s) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => s });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
    const before = game.traceCount();
    await setVisibility('hidden');
    await game.waitTrace((l, i) => i >= before && l.kind === 'app.background');
    await game.waitTrace((l, i) => i >= before && l.kind === 'sound.suspend');
    await setVisibility('visible');
    await game.waitTrace((l, i) => i >= before && l.kind === 'app.foreground');
    await game.waitTrace((l, i) => i >= before && l.kind === 'sound.resume');
    await page.evaluate(() => delete document.visibilityState);
  });
  await steps.run(`${name}: Home returns to the selector`, async () => {
    await game.tapTarget('sc-igm-home-btn');
    await game.waitTrace((l) => l.kind === 'level.change' && l.name === 'sc-00-selector');
    await game.settle();
    // The end-of-programme ad, when this day shows one, closes the same way.
    if (await game.locate('ads-close-btn')) {
      await game.tapTarget('ads-close-btn');
      await game.waitTrace((l) => l.kind === 'level.change' && l.name === 'sc-00-selector');
      await game.settle();
    }
  });
  await steps.run(`${name}: the gate answered right opens About, and Back returns`, async () => {
    await game.tapTarget('sc-001-about');
    await page.waitForTimeout(1000);
    await game.shot('07-gate');
    await game.tapTarget('answer-btn-*', { tag: 1 });
    await game.waitTrace((l) => l.kind === 'level.change' && l.name === 'sc-about');
    await game.settle();
    await game.shot('08-about');
    // A browser schedules no reminders: the week page says so to the parent.
    const opened = game.traceCount();
    await game.tapTarget('week-btn');
    const week = await game.waitTrace((l, i) => i >= opened && l.kind === 'week.show');
    if (week.reminders !== 'no') throw new Error(`the week page shows reminders=${week.reminders}`);
    const notice = await game.text('week-no-reminders');
    if (!/reminders|напоминаний/.test(notice ?? '')) throw new Error(`the week page's notice reads ${JSON.stringify(notice)}`);
    await game.settle();
    await game.shot('08b-week');
    const closing = game.traceCount();
    await page.goBack();
    await game.waitTrace((l, i) => i >= closing && l.kind === 'week.close');
    // The browser's Back is the device's back key.
    const before = game.traceCount();
    await page.goBack();
    await game.waitTrace((l, i) => i >= before && l.kind === 'level.change' && l.name === 'sc-00-selector');
    await game.settle();
    await game.shot('09-back-home');
  });
  await steps.run(`${name}: a reload keeps the sound switch`, async () => {
    // With the sound on, the selector shows the button that turns it off.
    const syncs = await page.evaluate(() => window.tovo.storeSyncs);
    await game.tapTarget('sc-001-sound-off');
    await game.waitTrace((l) => l.kind === 'settings.write' && l.key === 'SOUND_ENABLED');
    await page.waitForFunction((n) => window.tovo.storeSyncs > n, syncs);
    await game.restart(() => page.reload());
    if (!(await game.locate('sc-001-sound-on')) || (await game.locate('sc-001-sound-off')))
      throw new Error('the sound came back on after the reload');
    await game.shot('10-reloaded-sound-off');
    await game.tapTarget('sc-001-sound-on');
    await page.waitForTimeout(500);
  });
  await steps.run(`${name}: offline, a reload starts and plays`, async () => {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
    await context.setOffline(true);
    await game.restart(() => page.reload());
    await game.tapTarget('select-bb-2', { area: true });
    await game.waitTrace((l) => l.kind === 'level.change' && l.name === 'sc-02-rabbit');
    await game.settle();
    if (await game.locate('ads-close-btn')) {
      await game.tapTarget('ads-close-btn');
      await page.waitForTimeout(800);
    }
    const before = game.traceCount();
    await game.tapTarget('sc-igm-play-btn');
    await game.waitTrace((l, i) => i >= before && l.kind === 'sound.play' && !l.music, 5000);
    await page.waitForTimeout(1500);
    await game.shot('11-offline-playing');
    // Escape is the back key too.
    const playing = game.traceCount();
    await page.keyboard.press('Escape');
    await game.waitTrace((l, i) => i >= playing && l.kind === 'level.change' && (l.name === 'sc-00-selector'), 5000).catch(async () => {
      // This day's end-of-programme ad comes first.
      await game.tapTarget('ads-close-btn');
      await game.waitTrace((l, i) => i >= playing && l.kind === 'level.change' && l.name === 'sc-00-selector');
    });
    await context.setOffline(false);
  });
  game.saveTrace();
  await context.close();
}

// The pack's second part held back: the boot screen and the selector draw their first frames from the
// first part alone, opening nothing that is missing; a day named by "?start" runs nothing until the
// second part is in, and then opens.
await steps.run('the first part of the pack launches the boot screen and the selector; a day waits for the rest', async () => {
  const { name, ...options } = devices[0];
  for (const level of ['', 'sc-00-selector', 'sc-01-cat']) {
    const context = await browser.newContext({ ...options, serviceWorkers: 'block' });
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await context.route('**/tovosport-later.pack', async (route) => {
      await held;
      await route.continue();
    });
    const page = await context.newPage();
    const lines = [];
    page.on('console', (message) => lines.push(message.text()));
    await page.goto(server.url + (level ? '?start=' + level : ''));
    const what = level || 'the boot screen';
    if (level === 'sc-01-cat') {
      await page.waitForTimeout(1500);
      const ran = await page.evaluate(() => window.tovo.trace.length + window.tovo.log.length);
      if (ran) throw new Error(`${what} ran before the second part was in`);
    } else {
      await page.waitForFunction(() => window.tovo.firstFrame, null, { timeout: 30000 });
    }
    release();
    await page.waitForFunction(() => window.tovo.packReady, null, { timeout: 30000 });
    if (level === 'sc-01-cat') {
      await page.waitForFunction(() => window.tovo.trace.some((l) => l.includes('"level.change"') && l.includes('"sc-01-cat"')),
        null, { timeout: 30000 });
    }
    const missing = lines.filter((l) => /FileUtils|could not be loaded|not found/.test(l));
    if (missing.length) throw new Error(`${what}: ${missing.join('; ')}`);
    await context.close();
  }
});

await browser.close();
server.close();
process.exit(steps.report());
