// The page's goals, measured in headless Chromium (WebGL 2 on SwiftShader) at a phone's size:
// time from navigation to the first frame of the home panel, and the play scene's frame time,
// each the median of several runs. bench/web_bench.sh runs it next to the desktop's figures.
//   node --experimental-websocket web_bench.mjs SITE HTTP_PORT DEVTOOLS_PORT RUNS RATIO
import { Browser, sleep, startServer } from '../tests/web/devtools.mjs';

const [site, httpPort, devtoolsPort, runsText = '3', ratioText = '2.625'] = process.argv.slice(2);
const runs = Math.max(1, Math.min(20, Number(runsText) || 3));
const ratio = Math.max(1, Math.min(4, Number(ratioText) || 2.625));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };

const server = await startServer(site, httpPort);
const loads = [], frames = [];
try {
  for (let run = 0; run < runs; run++) {
    const b = await Browser.launch(devtoolsPort);
    try {
      await b.emulatePhone(412, 915, ratio);
      const start = Date.now();
      await b.send('Page.navigate', { url: `http://127.0.0.1:${httpPort}/index.html` });
      await b.waitFor('the home panel', 'typeof Module !== "undefined" && Module.tsStartedAt !== undefined', 90);
      // The page's own clock: navigation start to the first frame of the home panel.
      loads.push(await b.eval('Module.tsStartedAt'));
      void start;
      await b.frames(30);
      await b.tap(206, 0.74 * 915);          // play
      await sleep(1200);
      await b.tap(206, 0.66 * 915);          // the attempt starts: the stick spins, the walls rise
      await sleep(300);
      const intervals = await b.eval(`new Promise((done) => { const t = []; let last = performance.now();
        const step = (now) => { t.push(now - last); last = now; if (t.length < 120) requestAnimationFrame(step); else done(t); };
        requestAnimationFrame(step); })`);
      frames.push(median(intervals));
    } finally { await b.close(); }
  }
} finally { server.kill(); }
const load = median(loads), frame = median(frames);
console.log(`page load to home panel: median ${load.toFixed(0)} ms over ${runs} runs (${loads.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`play scene frame time at 412x915 x${ratio}: median ${frame.toFixed(1)} ms = ${(1000 / frame).toFixed(1)} fps (${frames.map((x) => x.toFixed(1)).join(', ')})`);
console.log(JSON.stringify({ loadMs: load, frameMs: frame }));
