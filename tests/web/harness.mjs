// What the browser tests and benchmarks share: the page served on loopback, Debian's Chromium through
// playwright-core, the game's trace and console read from the page, taps where a player would tap.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));

// Serves DIR (tools/web/serve.mjs on a free port); resolves to { url, close, sent } where `sent` lists
// every answer's { status, bytes, path } as sent (compressed).
export function serve(dir) {
  return new Promise((resolve, reject) => {
    const env = { ...process.env, TOVO_SERVE_LOG: '1' };
    const child = spawn(process.execPath, [join(here, '../../tools/web/serve.mjs'), dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'], env });
    child.on('error', reject);
    child.stdout.setEncoding('utf8');
    const sent = [];
    let pending = '';
    child.stdout.on('data', (text) => {
      pending += text;
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) {
        const answer = /^sent (\d+) (\d+) (.*)$/.exec(line);
        if (answer) sent.push({ status: Number(answer[1]), bytes: Number(answer[2]), path: answer[3] });
        const found = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(line);
        if (found) resolve({ url: found[1], close: () => child.kill(), sent });
      }
    });
    child.on('exit', (code) => reject(new Error('the server ended: ' + code)));
  });
}

// Debian's Chromium (or $TOVO_CHROMIUM), headless, with the network it must not look for turned off.
// Both ways draw WebGL with SwiftShader (software GL). `compositing`: 'software' (no GPU at all: the
// browser reads each canvas frame back to the page's main thread to composite it), or 'gpu' (SwiftShader
// stands in for the GPU and composites the canvas in the GPU process, as a device's GPU does).
export function browserFor({ compositing = 'software' } = {}) {
  const gpu = compositing === 'gpu' ? ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'] : ['--disable-gpu'];
  const args = [...gpu, '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-quic'];
  return chromium.launch({ executablePath: process.env.TOVO_CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

// Named steps run one after another; a failed step fails the rest of its device's road.
export class Steps {
  constructor() {
    this.results = [];
    this.blocked = new Set();
  }

  async run(title, body) {
    const device = title.split(':')[0];
    if (this.blocked.has(device)) {
      this.results.push({ title, ok: false, why: 'not run: an earlier step failed' });
      return;
    }
    const started = Date.now();
    try {
      await body();
      this.results.push({ title, ok: true, ms: Date.now() - started });
      console.log(`ok    ${title} (${Date.now() - started} ms)`);
    } catch (err) {
      this.blocked.add(device);
      this.results.push({ title, ok: false, why: err.message });
      console.log(`FAIL  ${title}: ${err.message}`);
    }
  }

  game(page, name, shots) {
    return new Game(page, name, shots);
  }

  // Prints the closing line and answers the exit status.
  report() {
    const failed = this.results.filter((r) => !r.ok);
    for (const r of failed) if (r.why.startsWith('not run')) console.log(`skip  ${r.title}`);
    console.log(`${this.results.length - failed.length} passed, ${failed.length} failed`);
    return failed.length === 0 ? 0 : 1;
  }
}

class Game {
  constructor(page, name, shots) {
    this.page = page;
    this.name = name;
    this.shots = shots;
    this.trace = [];
    this.console = [];
    this.waiters = [];
    page.on('console', (message) => {
      const text = message.text();
      if (text.startsWith('trace {')) this.trace.push(JSON.parse(text.slice(6)));
      else this.console.push(text);
      for (const w of this.waiters.slice()) {
        if (text.startsWith(w.prefix)) {
          this.waiters.splice(this.waiters.indexOf(w), 1);
          w.resolve(text);
        }
      }
    });
    page.on('pageerror', (err) => this.console.push('pageerror: ' + err.stack));
  }

  waitForConsole(prefix, timeout = 60000) {
    return new Promise((resolve, reject) => {
      const waiter = { prefix, resolve };
      this.waiters.push(waiter);
      setTimeout(() => {
        if (this.waiters.includes(waiter)) reject(new Error(`no "${prefix}" on the console in ${timeout} ms`));
      }, timeout);
    });
  }

  traceCount() {
    return this.trace.length;
  }

  // Resolves with the first trace line (from the start of the page's life) that `match(line, index)` accepts.
  async waitTrace(match, timeout = 10000) {
    const until = Date.now() + timeout;
    for (;;) {
      const i = this.trace.findIndex((line, index) => match(line, index));
      if (i >= 0) return this.trace[i];
      if (Date.now() > until) throw new Error(`no such trace line in ${timeout} ms: ${match}`);
      await this.page.waitForTimeout(50);
    }
  }

  async tapAt(point) {
    const touch = this.page.context()._options.hasTouch;
    if (touch) await this.page.touchscreen.tap(point.x, point.y);
    else await this.page.mouse.click(point.x, point.y);
  }

  async tapSelector(selector) {
    const box = await this.page.locator(selector).boundingBox();
    await this.tapAt({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
  }

  locate(name, { area = false, tag = -1 } = {}) {
    return this.page.evaluate(([n, a, t]) => window.tovo.locate(n, a, t), [name, area, tag]);
  }

  // Taps the named node or hit area once it is shown (within 5 s).
  async tapTarget(name, options = {}) {
    const until = Date.now() + 5000;
    for (;;) {
      const point = await this.locate(name, options);
      if (point) return this.tapAt(point);
      if (Date.now() > until) throw new Error(`${name} is not shown`);
      await this.page.waitForTimeout(100);
    }
  }

  text(name) {
    return this.page.evaluate((n) => window.tovo.text(n), name);
  }

  // The scene changes with a half-second cross-fade.
  settle() {
    return this.page.waitForTimeout(900);
  }

  shot(name) {
    return this.page.screenshot({ path: join(this.shots, name + '.png'), timeout: 90000 });
  }

  // The loudest sample the game's audio output sends over `ms`, through an analyser beside the speakers.
  measureSignal(ms) {
    return this.page.evaluate((duration) => new Promise((resolve) => {
      const sdl = Module.SDL2;
      const analyser = sdl.audioContext.createAnalyser();
      analyser.fftSize = 2048;
      sdl.audio.scriptProcessorNode.connect(analyser);
      const samples = new Float32Array(analyser.fftSize);
      let peak = 0;
      const timer = setInterval(() => {
        analyser.getFloatTimeDomainData(samples);
        for (const v of samples) peak = Math.max(peak, Math.abs(v));
      }, 40);
      setTimeout(() => {
        clearInterval(timer);
        sdl.audio.scriptProcessorNode.disconnect(analyser);
        resolve(peak);
      }, duration);
    }), ms);
  }

  // Reloads (or whatever `navigate` does), taps to start and waits for the selector.
  async restart(navigate) {
    const audioLine = this.waitForConsole('web: audio before the first tap: ');
    const before = this.trace.length;
    await navigate();
    await audioLine;
    await this.tapSelector('#start');
    await this.waitTrace((l, i) => i >= before && l.kind === 'level.change' && l.name === 'sc-00-selector', 15000);
    await this.settle();
  }

  saveTrace() {
    writeFileSync(join(this.shots, 'trace.jsonl'), this.trace.map((l) => JSON.stringify(l)).join('\n') + '\n');
    writeFileSync(join(this.shots, 'console.txt'), this.console.join('\n') + '\n');
  }
}
