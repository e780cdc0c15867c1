// The page through a phone player's day, in headless Chromium: two tabs that both write the
// saves, site data cleared and a full disk mid-session, a second visit with no network, the tab
// hidden and the Back button during a run, a slow link at the start, and a run on a phone on its
// side.
// The web server's and Chromium's ports are the system's picks (0); others may be named.
//   node --experimental-websocket page_life_test.mjs SITE_DIR [HTTP_PORT DEVTOOLS_PORT [SHOT_DIR]]
import { Browser, count, decodePng, sleep, startServer } from './devtools.mjs';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [site, portArg = '0', devtoolsPort = '0', shots = ''] = process.argv.slice(2);
if (!site) { console.error('usage: page_life_test.mjs SITE [HTTP_PORT DEVTOOLS_PORT [SHOT_DIR]]'); process.exit(2); }
// Every case runs on one origin, since the saves and the offline copy belong to it: the servers
// started below all take the port the first one got.
let httpPort = portArg;
if (httpPort === '0') {
  const first = await startServer(site, 0);
  httpPort = String(first.port);
  first.kill();
  await sleep(300);   // the port is free again
}
const origin = `http://127.0.0.1:${httpPort}`, url = `${origin}/index.html`;
const W = 412, H = 915, RATIO = 2.625;
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const teal = (r, g, b) => r < 90 && g > 160 && b > 140;
// The countdown's numbers.
const amber = (r, g, b) => r > 220 && g > 160 && b < 100;
// Letters, light or dimmed: grey with a blue cast, brighter than the night sky and the ball.
const letters = (r, g, b) => r > 120 && g > 120 && b > 140 && Math.abs(r - g) < 25 && b - r < 60;
const playButton = [0.25, 0.25, 0.75, 0.31];
// The pause card's resume button, wide and teal across the middle of the screen.
const resumeButton = [0.2, 0.47, 0.8, 0.51];

async function shot(b, name) {
  const png = await b.screenshot();
  if (shots) writeFileSync(`${shots}/life-${name}.png`, png);
  return decodePng(png);
}
const homeShown = async (b) => count(await shot(b, 'home'), playButton, teal) > 40000;
// The same, quicker: only the play button's box, at CSS pixels.
async function playButtonShown(b) {
  const [x0, y0, x1, y1] = playButton;
  const r = await b.send('Page.captureScreenshot', { format: 'png', clip: { x: x0 * W, y: y0 * H, width: (x1 - x0) * W, height: (y1 - y0) * H, scale: 1 / RATIO } });
  const s = decodePng(Buffer.from(r.data, 'base64'));
  return count(s, [0, 0, 1, 1], teal) > 0.4 * s.width * s.height;
}

// What IndexedDB holds of a saved file (the page's own layout: database "/data", a record per path).
const storedText = (b, name) => b.eval(`new Promise((done) => {
  const r = indexedDB.open('/data');
  r.onerror = () => done(null);
  r.onsuccess = () => {
    const db = r.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done(null); }
    const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/data/${name}');
    get.onsuccess = () => { db.close(); done(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null); };
    get.onerror = () => { db.close(); done(null); };
  };
})`);
const value = (text, key) => { const m = String(text).match(new RegExp(`\\t${key}\\t([^\\n]*)`)); return m ? m[1] : null; };
const inTab = async (b, key) => value(await b.eval('Module.tsStorage.read("/data/prefs.store") || ""'), key);
const stored = async (b, key) => value(await storedText(b, 'prefs.store'), key);

async function phone(b, width = W, height = H) {
  await b.emulatePhone(width, height, RATIO);
}
async function openPage(b) {
  await b.open(url);
  await b.frames(30);
}
// From the home panel: Play, then the tap that starts the attempt.
async function startRun(b) {
  await b.tap(W / 2, 0.281 * H);
  await sleep(1500);
  await b.tap(W / 2, 0.66 * H);
  await sleep(300);
}
// Attempts until one sets a best score (an attempt that scores nothing sets none), each ended by
// a wall with no more taps; the attempts counted in this tab's store.
async function scoreSomething(b) {
  let best = null;
  for (let attempt = 1; attempt <= 5 && best === null; attempt++) {
    const plays = Number(await inTab(b, 'playTimes') || 0);
    if (attempt === 1) await b.tap(W / 2, 0.281 * H); else await b.tap(W / 2, 0.617 * H);   // Play, or play again
    await sleep(1500);
    await b.tap(W / 2, 0.66 * H);
    await b.waitFor('the attempt to end', `String(Module.tsStorage.read("/data/prefs.store")).includes("\\tplayTimes\\t${plays + 1}\\n")`, 60);
    await sleep(1500);
    best = await inTab(b, 'HIGHSCORE');
  }
  return best;
}
const blur = (b) => b.eval('window.dispatchEvent(new Event("blur")), true');
const focus = (b) => b.eval('window.dispatchEvent(new Event("focus")), true');
// Hidden as a phone hides a tab: the page is told, and no frame is drawn until it is shown again.
async function hideAndShow(b, ms) {
  const set = (hidden) => b.eval(`(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
    ${hidden ? 'document.dispatchEvent(new Event("visibilitychange")); Module.pauseMainLoop();'
             : 'Module.resumeMainLoop(); document.dispatchEvent(new Event("visibilitychange"));'}
    return true; })()`);
  await set(true);
  await sleep(ms);
  await set(false);
}

async function twoTabsAndFailingWrites() {
  const a = await Browser.launch(devtoolsPort);
  try {
    await phone(a);
    await openPage(a);
    const b = await a.newTab();
    await phone(b);
    await openPage(b);
    const best = await scoreSomething(a);
    for (let i = 0; i < 50 && (await stored(a, 'HIGHSCORE')) !== best; i++) await sleep(200);
    check(best !== null && (await stored(a, 'HIGHSCORE')) === best, `tab A's best score is stored (${best})`);
    // Tab B loaded before the score: going to the background writes its saves.
    const before = await b.eval('Module.tsStorage.persisted');
    await blur(b);
    await b.waitFor('tab B to write its saves', `Module.tsStorage.persisted > ${before} && !Module.tsStorage.running`, 20);
    await sleep(500);
    check((await stored(a, 'HIGHSCORE')) === best, `tab B hidden leaves the stored best score (${await stored(a, 'HIGHSCORE')})`);
    check((await inTab(b, 'HIGHSCORE')) === best, `tab B took in tab A's best score (${await inTab(b, 'HIGHSCORE')})`);
    await focus(b);
    await b.close();
    await a.reload();
    await a.frames(30);
    check((await inTab(a, 'HIGHSCORE')) === best, `reopened, the best score is there (${await inTab(a, 'HIGHSCORE')})`);

    // The site's data cleared mid-session: the next writes go to a fresh database, nothing is lost.
    await a.send('Storage.clearDataForOrigin', { origin, storageTypes: 'indexeddb' });
    await sleep(300);
    const played = Number(await inTab(a, 'playTimes'));
    await a.tap(W / 2, 0.281 * H);
    await sleep(1500);
    for (let attempt = 1; attempt <= 2; attempt++) {
      if (attempt > 1) { await a.tap(W / 2, 0.617 * H); await sleep(1500); }
      await a.tap(W / 2, 0.66 * H);
      await a.waitFor('the attempt to end', `String(Module.tsStorage.read("/data/prefs.store")).includes("\\tplayTimes\\t${played + attempt}\\n")`, 60);
      await sleep(1500);
    }
    for (let i = 0; i < 50 && Number(await stored(a, 'playTimes')) !== played + 2; i++) await sleep(200);
    await a.reload();
    await a.frames(30);
    // (One of the two may have beaten the best score.)
    check(Number(await inTab(a, 'playTimes')) === played + 2 && Number(await inTab(a, 'HIGHSCORE')) >= Number(best),
          `after the site's data was cleared, two plays and a reload keep them (${await inTab(a, 'playTimes')} plays, best ${await inTab(a, 'HIGHSCORE')})`);

    // A full disk: every write fails for a while. The notice says so in one line, the writes are
    // tried again, and once the disk has room the play is kept.
    const playedNow = Number(await inTab(a, 'playTimes'));
    await a.eval(`(() => { window.tsPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () { throw new DOMException('the disk is full', 'QuotaExceededError'); }; return true; })()`);
    await a.tap(W / 2, 0.281 * H);
    await sleep(1500);
    await a.tap(W / 2, 0.66 * H);
    await a.waitFor('the attempt to end', `String(Module.tsStorage.read("/data/prefs.store")).includes("\\tplayTimes\\t${playedNow + 1}\\n")`, 60)
      .catch(async (e) => { await shot(a, 'full-disk-stuck'); throw e; });
    const notice = await a.waitFor('the notice', `document.getElementById("notice").style.opacity === "1" && document.getElementById("notice").textContent`, 20)
      .catch(() => '');
    check(notice.length > 0 && !notice.includes('\n'), `writes that keep failing show the one-line notice ("${notice}")`);
    await a.eval('IDBObjectStore.prototype.put = window.tsPut, true');
    for (let i = 0; i < 100 && Number(await stored(a, 'playTimes')) !== playedNow + 1; i++) await sleep(200);
    check(Number(await stored(a, 'playTimes')) === playedNow + 1, `with room again the failed write is retried and stored (${await stored(a, 'playTimes')} plays)`);

  } finally {
    await a.close();
  }
}

// Offline: the second visit comes from the service worker's copy, with the server gone.
async function offline(server) {
  const b = await Browser.launch(devtoolsPort);
  try {
    await phone(b);
    await openPage(b);
    await b.waitFor('the offline copy', 'navigator.serviceWorker.ready.then(() => caches.keys()).then((k) => k.some((n) => n.startsWith("tapsphere-")))', 30)
      .catch(() => false);
    server.kill();
    await sleep(300);
    let started = false;
    try {
      await b.send('Page.reload', { ignoreCache: false });
      await sleep(300);
      await b.waitFor('the home panel offline', 'typeof Module !== "undefined" && Module.tsStartedAt !== undefined', 20);
      await b.frames(30);
      started = await homeShown(b);
    } catch (e) { console.log(`note ${e.message}`); }
    check(started, 'with no server a second visit still starts and shows the home panel');
  } finally {
    await b.close();
  }
}

// A new build takes the place of the old one's offline copy.
async function newBuildReplacesOldCopy() {
  const folder = mkdtempSync(join(tmpdir(), 'tapsphere-site-'));
  cpSync(site, folder, { recursive: true });
  const server = await startServer(folder, httpPort);
  const b = await Browser.launch(devtoolsPort);
  try {
    await phone(b);
    await openPage(b);
    const caches = 'navigator.serviceWorker.ready.then(() => caches.keys()).then((k) => k.filter((n) => n.startsWith("tapsphere-")).join(","))';
    const first = await b.waitFor('the offline copy', caches, 30).catch(() => '');
    const worker = readFileSync(join(folder, 'sw.js'), 'utf8').replace(/const CACHE = 'tapsphere-[^']*'/, "const CACHE = 'tapsphere-0123456789ab'");
    writeFileSync(join(folder, 'sw.js'), worker);
    rmSync(join(folder, 'sw.js.br'), { force: true });
    rmSync(join(folder, 'sw.js.gz'), { force: true });
    await b.reload();
    await b.eval('navigator.serviceWorker.getRegistration().then((r) => r && r.update()).then(() => true)');
    const after = await b.waitFor('the new copy alone', `${caches}.then((k) => k === "tapsphere-0123456789ab" && k)`, 30).catch(() => '');
    check(first.length > 0 && after === 'tapsphere-0123456789ab', `a new build's offline copy replaces the old one (${first} -> ${after})`);
  } finally {
    await b.close();
    server.kill();
    rmSync(folder, { recursive: true, force: true });
  }
}

async function pauseAndBack() {
  const b = await Browser.launch(devtoolsPort);
  try {
    await phone(b);
    await openPage(b);
    // The browser's Back during a run: the pause card first, then the page is left.
    await startRun(b);
    const back = async () => {
      const h = await b.send('Page.getNavigationHistory');
      if (h.currentIndex < 1) return;
      await b.send('Page.navigateToHistoryEntry', { entryId: h.entries[h.currentIndex - 1].id });
      await sleep(800);
    };
    await back();
    const still = await b.eval('location.href');
    check(still.startsWith(url) && count(await shot(b, 'back'), resumeButton, teal) > 30000,
          `the first Back during a run opens the pause card and stays (${still})`);
    await back();
    const left = await b.eval('location.href');
    check(!left.startsWith(origin), `a second Back leaves the page (${left})`);

    // The tab hidden during a run and shown again.
    await openPage(b);
    await startRun(b);
    await hideAndShow(b, 800);
    await b.frames(20);
    check(count(await shot(b, 'returned'), resumeButton, teal) > 30000, 'back in the tab the run waits behind the pause card');
    await b.tap(W / 2, 0.49 * H);   // resume
    await sleep(500);
    const counting = await shot(b, 'countdown');
    check(count(counting, resumeButton, teal) < 2000 && count(counting, [0.35, 0.4, 0.65, 0.58], amber) > 3000,
          'resume takes the card away and counts down');
  } finally {
    await b.close();
  }
}

async function startWithoutHold() {
  const b = await Browser.launch(devtoolsPort);
  try {
    await phone(b);
    await openPage(b);   // the files are in the browser's cache now
    await b.send('Page.reload', { ignoreCache: false });
    await sleep(100);
    await b.waitFor('the first frame', 'typeof Module !== "undefined" && Module.tsStartedAt !== undefined', 60);
    const first = Date.now();
    while (!(await playButtonShown(b)) && Date.now() - first < 5000) await sleep(10);
    const wait = Date.now() - first;
    // The scene's own load takes a few frames; a hold of a second and a half would show here.
    check(wait < 1000, `warm, the home panel follows the first frame with no fixed hold (${wait} ms)`);

    // A slow phone link: the page shows the download's progress from the first second.
    await b.send('Network.enable');
    await b.send('Network.setCacheDisabled', { cacheDisabled: true });
    await b.eval('navigator.serviceWorker.getRegistrations().then((rs) => Promise.all(rs.map((r) => r.unregister()))).then(() => true)');
    await b.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
    await b.send('Page.navigate', { url });
    await sleep(1000);
    const early = await b.eval('(document.getElementById("progress") || {}).style ? parseFloat(document.getElementById("progress").style.width) || 0 : -1');
    await sleep(1000);
    const later = await b.eval('(document.getElementById("progress") || {}).style ? parseFloat(document.getElementById("progress").style.width) || 0 : -1');
    check(early > 0 && later > early, `on a slow link the download's bar moves from the first second (${early}% at 1 s, ${later}% at 2 s)`);
    await b.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  } finally {
    await b.close();
  }
}

async function sideways() {
  const b = await Browser.launch(devtoolsPort);
  try {
    await phone(b, H, W);
    await openPage(b);
    await b.tap(H / 2, 0.468 * W);   // Play, in the column
    await sleep(1500);
    const s = await shot(b, 'sideways-hint');
    const column = 0.75 * W / H, left = (1 - column) / 2;
    const hint = count(s, [left + 0.2 * column, 0.8, left + 0.8 * column, 0.97], letters);
    const edge = count(s, [left + 0.2 * column, 0.975, left + 0.8 * column, 1], letters);
    check(hint > 1500 && edge < 60, `on its side the start hint ends above the bottom edge (${hint} letter pixels above, ${edge} at the edge)`);
  } finally {
    await b.close();
  }
}

if (shots) mkdirSync(shots, { recursive: true });
const served = (run) => async () => { const server = await startServer(site, httpPort); try { await run(server); } finally { server.kill(); } };
const cases = [['two tabs and failing writes', served(twoTabsAndFailingWrites)],
               ['offline', served(offline)],
               ['a new build', newBuildReplacesOldCopy],
               ['pause and Back', served(pauseAndBack)],
               ['start', served(startWithoutHold)],
               ['sideways', served(sideways)]];
const only = process.env.TS_LIFE_CASES ? process.env.TS_LIFE_CASES.split(',') : null;
for (const [name, run] of cases) {
  if (only && !only.some((o) => name.startsWith(o))) continue;
  try {
    await run();
  } catch (e) {
    console.log(`FAIL ${name}: ${e.message}`);
    failures++;
  }
  await sleep(300);   // the server's port is free again
}
console.log(failures ? `${failures} checks failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
