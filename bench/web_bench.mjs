// The page's goals, measured in headless Chromium (WebGL 2 on SwiftShader) at a phone's size, each
// the median of several runs. bench/web_bench.sh runs it next to the desktop's figures.
//  - cold start, nothing of the game cached: navigation to the first frame and to the home panel
//    (its play button drawn), and the bytes transferred. Once in a browser already running, whose
//    GPU process another page's WebGL started (as on a phone, where the browser is up before the
//    game is opened), and once in a browser launched for the run, which starts that process for
//    the game's own canvas;
//  - warm start (a reload, the files cached) to the home panel, and the same with the network
//    cut off (the second visit offline);
//  - a slow link (1.6 Mbit/s, 150 ms round trip, throttled by the DevTools protocol): the first
//    sign of progress on the page's bar and the home panel;
//  - the play scene's frame time.
// Several site folders (SITE,SITE...) are measured run by run in turn, so a changing load on the
// machine falls on each alike; each gets its own server at HTTP_PORT, HTTP_PORT + 2, ...
//   node --experimental-websocket web_bench.mjs SITE[,SITE...] HTTP_PORT DEVTOOLS_PORT RUNS RATIO
import { Browser, decodePng, sleep, startServer } from '../tests/web/devtools.mjs';

const [sitesText, httpPortText, devtoolsPort, runsText = '3', ratioText = '2.625'] = process.argv.slice(2);
const sites = sitesText.split(','), httpPort = Number(httpPortText);
const runs = Math.max(1, Math.min(20, Number(runsText) || 3));
const ratio = Math.max(1, Math.min(4, Number(ratioText) || 2.625));
const W = 412, H = 915;
let url = '';
const median = (xs) => { const s = xs.filter((x) => x !== null).sort((a, b) => a - b); if (!s.length) return null; const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const teal = (p, i) => p[i] < 90 && p[i + 1] > 160 && p[i + 2] > 140;

// The home panel's play button is drawn (a small capture of its box only, so polling is cheap).
async function homeDrawn(b) {
  const r = await b.send('Page.captureScreenshot', { format: 'png', clip: { x: 0.25 * W, y: 0.25 * H, width: 0.5 * W, height: 0.06 * H, scale: 1 / ratio } });
  const s = decodePng(Buffer.from(r.data, 'base64'));
  let n = 0;
  for (let i = 0; i < s.pixels.length; i += 4) if (teal(s.pixels, i)) n++;
  return n > 0.4 * s.width * s.height;
}
// Navigates (or reloads) and reports, on the page's clock from navigation start: the first frame,
// the home panel, and the first moment the page's bar showed progress; null for what never came.
async function start(b, how, limitMs = 30000) {
  await b.eval('window.tsBenchMark = 1, true').catch(() => {});
  if (how === 'reload') await b.send('Page.reload', { ignoreCache: false }); else await b.send('Page.navigate', { url });
  const begun = Date.now();
  let progress = null, first = null;
  for (;;) {
    const s = await b.eval(`(() => { if (window.tsBenchMark) return null;
      const bar = document.getElementById('progress');
      return { now: performance.now(), first: typeof Module !== 'undefined' && Module.tsStartedAt !== undefined ? Module.tsStartedAt : null,
               bar: bar ? parseFloat(bar.style.width) || 0 : 0 }; })()`).catch(() => null);
    if (s) {
      if (progress === null && s.bar > 0) progress = s.now;
      if (s.first !== null) first = s.first;
      if (first !== null && await homeDrawn(b)) return { first, home: await b.eval('performance.now()'), progress };
    }
    if (Date.now() - begun > limitMs) return { first, home: null, progress };
    await sleep(s && s.first !== null ? 5 : 50);
  }
}
const transferred = (b) => b.eval(`performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
  .reduce((sum, e) => sum + (e.transferSize || 0), 0)`);

// Another page draws with WebGL first: the browser's GPU process is up, as it is in a browser in use.
async function warmBrowser(b) {
  await b.send('Page.navigate', { url: 'data:text/html,<canvas id=c></canvas><script>document.getElementById("c").getContext("webgl2").clear(16384)</script>' });
  await b.waitFor('a WebGL page', 'document.readyState === "complete"', 30);
}

// One run: a browser in use, then one launched for the game, then the slow link.
async function measure(out) {
  const b = await Browser.launch(devtoolsPort);
  try {
    await b.emulatePhone(W, H, ratio);
    await b.send('Network.enable');
    await warmBrowser(b);
    const cold = await start(b, 'navigate');
    out.first.push(cold.first); out.home.push(cold.home);
    await sleep(1500);   // the offline copy is written meanwhile, as on a first visit
    out.bytes.push(await transferred(b));
    out.warmHome.push((await start(b, 'reload')).home);
    await b.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    out.offlineHome.push((await start(b, 'reload', 10000)).home);
    await b.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    await b.tap(W / 2, 0.281 * H);          // play
    await sleep(1200);
    await b.tap(W / 2, 0.66 * H);           // the attempt starts: the stick spins, the walls rise
    await sleep(300);
    const intervals = await b.eval(`new Promise((done) => { const t = []; let last = performance.now();
      const step = (now) => { t.push(now - last); last = now; if (t.length < 120) requestAnimationFrame(step); else done(t); };
      requestAnimationFrame(step); })`);
    out.frame.push(median(intervals));
  } finally { await b.close(); }

  const launched = await Browser.launch(devtoolsPort);
  try {
    await launched.emulatePhone(W, H, ratio);
    const s = await start(launched, 'navigate');
    out.launchedFirst.push(s.first); out.launchedHome.push(s.home);
  } finally { await launched.close(); }

  // The slow link, in a browser of its own: nothing cached, no offline copy yet.
  const slow = await Browser.launch(devtoolsPort);
  try {
    await slow.emulatePhone(W, H, ratio);
    await slow.send('Network.enable');
    await slow.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
    const s = await start(slow, 'navigate', 40000);
    out.slowHome.push(s.home); out.slowProgress.push(s.progress);
  } finally { await slow.close(); }
}

const results = sites.map(() => ({ first: [], home: [], launchedFirst: [], launchedHome: [], bytes: [], warmHome: [], offlineHome: [], slowHome: [], slowProgress: [], frame: [] }));
const servers = await Promise.all(sites.map((site, i) => startServer(site, httpPort + 2 * i)));
try {
  for (let run = 0; run < runs; run++)
    for (let i = 0; i < sites.length; i++) {
      url = `http://127.0.0.1:${httpPort + 2 * i}/index.html`;
      await measure(results[i]);
    }
} finally { servers.forEach((s) => s.kill()); }

const ms = (x) => (x === null ? 'never' : `${x.toFixed(0)} ms`);
const all = (xs) => xs.map((x) => (x === null ? '-' : x.toFixed(0))).join(', ');
results.forEach((out, i) => {
  const m = Object.fromEntries(Object.entries(out).map(([k, v]) => [k, median(v)]));
  console.log(`--- ${sites[i]}`);
  console.log(`page cold start to first frame: median ${ms(m.first)} (${all(out.first)})`);
  console.log(`page cold start to home panel: median ${ms(m.home)} (${all(out.home)})`);
  console.log(`the same in a browser launched for it: first frame ${ms(m.launchedFirst)} (${all(out.launchedFirst)}), home panel ${ms(m.launchedHome)} (${all(out.launchedHome)})`);
  console.log(`page transferred on a first visit: median ${m.bytes} bytes = ${(m.bytes / 1048576).toFixed(2)} MB`);
  console.log(`page warm start (reload) to home panel: median ${ms(m.warmHome)} (${all(out.warmHome)})`);
  console.log(`page offline second visit to home panel: median ${ms(m.offlineHome)} (${all(out.offlineHome)})`);
  console.log(`slow link (1.6 Mbit/s, 150 ms): first progress ${ms(m.slowProgress)} (${all(out.slowProgress)}), home panel ${ms(m.slowHome)} (${all(out.slowHome)})`);
  console.log(`play scene frame time at ${W}x${H} x${ratio}: median ${m.frame.toFixed(1)} ms = ${(1000 / m.frame).toFixed(1)} fps (${out.frame.map((x) => x.toFixed(1)).join(', ')})`);
  console.log(JSON.stringify({ site: sites[i], ...m }));
});
