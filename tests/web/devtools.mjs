// A small DevTools-protocol client for the page tests and benchmarks: starts a static server and
// headless Chromium (WebGL 2 on SwiftShader), and drives one page over node's built-in WebSocket.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, check, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    try { const v = await check(); if (v) return v; } catch (e) { if (e.browserGone) throw e; /* else: not yet */ }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The game's static server (scripts/serve_site.py: compressed copies, cache lifetimes) on
// 127.0.0.1:port, serving folder; port 0 lets the system pick one, so nothing else on the machine
// can hold it. The port it serves on is the returned process's `port`.
export async function startServer(folder, port = 0) {
  const script = new URL('../../scripts/serve_site.py', import.meta.url).pathname;
  const server = spawn('python3', ['-u', script, folder, String(port), '127.0.0.1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let said = '';
  server.stdout.on('data', (chunk) => { said += chunk; });
  server.port = Number(await waitFor('the web server\'s port', async () => said.match(/ port (\d+)/)?.[1], 20));
  server.stdout.removeAllListeners('data').resume();
  await waitFor('the web server', async () => (await fetch(`http://127.0.0.1:${server.port}/index.html`)).ok, 20);
  return server;
}

// The DevTools port Chromium picked for --remote-debugging-port=0: the first line of a file it
// writes into its profile once it listens.
function devToolsPortOf(profile) {
  return Number(readFileSync(join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0]) || 0;
}

export class Browser {
  // port 0 (or none): the system picks it.
  static async launch(port = 0, extraArgs = []) {
    const profile = mkdtempSync(join(tmpdir(), 'tapsphere-chromium-'));
    const args = ['--headless', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                  '--ignore-gpu-blocklist', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
                  '--mute-audio', '--autoplay-policy=no-user-gesture-required',
                  `--remote-debugging-port=${port}`, '--remote-debugging-address=127.0.0.1',
                  `--user-data-dir=${profile}`, ...extraArgs, 'about:blank'];
    const proc = spawn(process.env.CHROMIUM || 'chromium', args, { stdio: 'ignore' });
    const b = new Browser(proc, profile, Number(port));
    proc.once('exit', (code, signal) => b.lost(`Chromium exited (${signal || `code ${code}`})`));
    const target = await waitFor('Chromium\'s DevTools', async () => {
      if (b.gone) throw Browser.failure(b.gone);
      if (!b.port) b.port = devToolsPortOf(profile);
      if (!b.port) return null;
      const list = await (await fetch(`http://127.0.0.1:${b.port}/json/list`)).json();
      return list.find((t) => t.type === 'page');
    }, 30);
    await b.connect(target.webSocketDebuggerUrl);
    return b;
  }

  constructor(proc, profile, port) {
    this.proc = proc; this.profile = profile; this.port = port;
    this.nextId = 1; this.pending = new Map(); this.listeners = []; this.console = [];
    this.gone = null;
  }

  // The browser went away: everything still waiting on it fails now, marked as the browser's
  // fault rather than the page's, instead of waiting for the test's own time limit.
  lost(why) {
    if (this.gone) return;
    this.gone = why;
    for (const { reject } of this.pending.values()) reject(Browser.failure(why));
    this.pending.clear();
  }

  static failure(why) { return Object.assign(new Error(why), { browserGone: true }); }

  connect(url) {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(url);
      this.ws.onopen = resolve;
      this.ws.onerror = reject;
      this.ws.onclose = () => this.lost('Chromium closed its DevTools connection');
      this.ws.onmessage = (m) => {
        const msg = JSON.parse(m.data);
        if (msg.id && this.pending.has(msg.id)) {
          const { resolve: ok, reject: fail } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.error) fail(new Error(JSON.stringify(msg.error))); else ok(msg.result);
        } else if (msg.method === 'Runtime.consoleAPICalled') {
          this.console.push(msg.params.args.map((a) => a.value ?? a.description).join(' '));
        }
      };
    });
  }

  // Every call is answered within a minute or fails: a browser that hangs cannot hold the test.
  send(method, params = {}) {
    if (this.gone) return Promise.reject(Browser.failure(`${this.gone}; ${method} not sent`));
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(Browser.failure(`Chromium gave no answer to ${method} within 60 s`));
      }, 60000);
      const done = (f) => (v) => { clearTimeout(timer); f(v); };
      this.pending.set(id, { resolve: done(resolve), reject: done(reject) });
    });
  }

  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.text + ' ' + JSON.stringify(r.exceptionDetails.exception));
    return r.result.value;
  }

  waitFor(what, expression, seconds = 60) { return waitFor(what, () => this.eval(expression), seconds); }

  // A phone's screen: size in CSS pixels, device pixel ratio, touch.
  async emulatePhone(width, height, ratio) {
    await this.send('Runtime.enable');
    await this.send('Page.enable');
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: true });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await this.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  }

  async open(url) {
    await this.send('Page.navigate', { url });
    await this.waitFor('the home panel', 'typeof Module !== "undefined" && Module.tsStartedAt !== undefined', 90);
  }

  async reload() {
    await this.send('Page.reload', { ignoreCache: false });
    await sleep(300);
    await this.waitFor('the home panel after the reload', 'typeof Module !== "undefined" && Module.tsStartedAt !== undefined', 90);
  }

  // A tap where a finger would touch, in CSS pixels of the page.
  async tap(x, y) {
    const point = [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await sleep(80);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // Frames the page has drawn so far (requestAnimationFrame counts).
  async frames(n) {
    await this.eval(`new Promise((done) => { let left = ${n}; const step = () => (--left <= 0 ? done(true) : requestAnimationFrame(step)); requestAnimationFrame(step); })`);
  }

  async screenshot() {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(r.data, 'base64');
  }

  // A second tab of the same browser (same profile, so the same storage), driven on its own.
  async newTab() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const list = await (await fetch(`http://127.0.0.1:${this.port}/json/list`)).json();
    const tab = new Browser(this.proc, null, this.port);
    tab.isTab = true;
    await tab.connect(list.find((t) => t.id === targetId).webSocketDebuggerUrl);
    return tab;
  }

  async close() {
    if (this.isTab) {
      try { await this.send('Page.close'); } catch (e) { /* gone already */ }
      this.ws.close();
      return;
    }
    try { await this.send('Browser.close'); } catch (e) { /* gone already */ }
    const running = () => this.proc.exitCode === null && this.proc.signalCode === null;
    if (running()) await Promise.race([new Promise((r) => this.proc.once('exit', r)), sleep(5000)]);
    if (running()) this.proc.kill('SIGKILL');
    rmSync(this.profile, { recursive: true, force: true });
  }
}

// Pixels of a screenshot inside a box given in fractions of the page, matching a test.
export function count(shot, [x0, y0, x1, y1], test) {
  let n = 0;
  for (let y = Math.floor(y0 * shot.height); y < Math.floor(y1 * shot.height); y++)
    for (let x = Math.floor(x0 * shot.width); x < Math.floor(x1 * shot.width); x++) {
      const i = (y * shot.width + x) * 4;
      if (test(shot.pixels[i], shot.pixels[i + 1], shot.pixels[i + 2])) n++;
    }
  return n;
}

// RGBA pixels of a PNG (8-bit RGB or RGBA, not interlaced: what Chromium writes).
export function decodePng(png) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos), type = png.toString('ascii', pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
      channels = data[9] === 6 ? 4 : data[9] === 2 ? 3 : 0;
      if (!channels) throw new Error('only RGB or RGBA PNGs');
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  const prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i], a = i >= channels ? row[i - channels] : 0, b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v;
      if (filter === 0) v = x;
      else if (filter === 1) v = x + a;
      else if (filter === 2) v = x + b;
      else if (filter === 3) v = x + ((a + b) >> 1);
      else { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c); }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; x++)
      for (let k = 0; k < 4; k++) out[(y * width + x) * 4 + k] = k < channels ? row[x * channels + k] : 255;
    row.copy(prev);
  }
  return { width, height, pixels: out };
}
