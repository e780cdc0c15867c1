// The page on a phone's screen in headless Chromium: it loads, draws the home panel with its
// labels, a tap starts play, the attempt ends in the result, a language is chosen in the
// settings, and a reload keeps the best score and the language (IndexedDB). Also: a lost WebGL
// context comes back drawing, a wide window plays in a centred column, and a browser without
// storage plays on with the notice.
// The web server's and Chromium's ports are the system's picks (0); others may be named.
//   node --experimental-websocket page_test.mjs SITE_DIR [HTTP_PORT DEVTOOLS_PORT [SHOT_DIR]]
import { Browser, count, decodePng, sleep, startServer } from './devtools.mjs';
import { tapButton } from './two_player_pages.mjs';
import { mkdirSync, writeFileSync } from 'node:fs';

const [site, httpPort = '0', devtoolsPort = '0', shots = ''] = process.argv.slice(2);
if (!site) { console.error('usage: page_test.mjs SITE [HTTP_PORT DEVTOOLS_PORT [SHOT_DIR]]'); process.exit(2); }
const W = 412, H = 915;   // a phone's CSS pixels, at device pixel ratio 2.625
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const white = (r, g, b) => r > 225 && g > 225 && b > 225;
// "Tap to start" pulses: its letters are light grey at their faintest.
const light = (r, g, b) => r > 150 && g > 150 && b > 165 && Math.abs(r - g) < 30;
const teal = (r, g, b) => r < 90 && g > 160 && b > 140;
// The home panel's play button, under the title, and its word right of the arrow (the arrow left out).
const playButton = [0.25, 0.25, 0.75, 0.31], playLabel = [0.4, 0.25, 0.75, 0.31];

async function shot(browser, name) {
  const png = await browser.screenshot();
  if (shots) writeFileSync(`${shots}/${name}.png`, png);
  return decodePng(png);
}
// "Tap to start" pulses: the most of its letters ("Tap to", on their plate below the stick) seen in
// a few shots a moment apart.
async function tapToStart(browser, name) {
  let most = 0;
  for (let i = 0; i < 4 && most <= 3000; i++) {
    if (i) await sleep(300);
    most = Math.max(most, count(await shot(browser, name), [0.25, 0.7, 0.5, 0.745], light));
  }
  return most;
}
const store = (b) => b.eval('Module.tsStorage.read("/data/prefs.store") || ""');
const value = (text, key) => { const m = text.match(new RegExp(`\\t${key}\\t([^\\n]*)`)); return m ? m[1] : null; };

if (shots) mkdirSync(shots, { recursive: true });
const server = await startServer(site, httpPort);
const url = `http://127.0.0.1:${server.port}/index.html`;   // one origin for every launch: the storage checks rely on it
let browser;
async function checks() {
  browser = await Browser.launch(devtoolsPort);
  await browser.emulatePhone(W, H, 2.625);
  // A share sheet that records what it was given (headless Chromium has none of its own).
  await browser.send('Page.addScriptToEvaluateOnNewDocument',
    { source: 'navigator.share = (data) => { window.tsShared = data.text; return Promise.resolve(); };' });
  await browser.open(url);
  await browser.frames(60);
  const home = await shot(browser, 'home');
  check(home.width === Math.round(W * 2.625) || home.width === Math.floor(W * 2.625), `the page is drawn at the phone's pixels (${home.width}x${home.height})`);
  check(count(home, [0.1, 0.09, 0.9, 0.17], white) > 20000, 'the home panel shows its title label');
  check(count(home, playButton, teal) > 40000, 'the home panel shows the play button');
  check(count(home, playLabel, white) > 2000, 'the play button has its label');

  await browser.tap(W / 2, 0.281 * H);   // Play
  await sleep(1500);
  const play = await shot(browser, 'play');
  check(count(play, [0.4, 0.05, 0.6, 0.12], white) > 5000, 'the play view shows the score label');
  check(await tapToStart(browser, 'play') > 3000, 'the play view shows "tap to start"');
  check(count(play, playButton, teal) < 2000, 'the home panel is gone');

  // The attempt starts; with no more taps it ends at a wall. One that scores nothing sets no best
  // score, so the result's play button starts another, a few times at most.
  let best = null;
  for (let attempt = 1; attempt <= 4 && best === null; attempt++) {
    if (attempt > 1) {
      await browser.tap(W / 2, 0.617 * H);   // the result's play button
      await sleep(1500);
    }
    await browser.tap(W / 2, 0.66 * H);
    await browser.waitFor('the attempt to end and be saved',
      `String(Module.tsStorage.read("/data/prefs.store")).includes("\\tplayTimes\\t${attempt}\\n")`, 60);
    await sleep(1500);
    best = value(await store(browser), 'HIGHSCORE');
  }
  const result = await shot(browser, 'result');
  check(count(result, [0.25, 0.58, 0.75, 0.66], teal) > 30000, 'the result panel offers play again');
  await browser.tap(W / 2, 0.799 * H);     // share
  const shared = await browser.waitFor('the share sheet', 'window.tsShared || ""', 10).catch(() => '');
  check(shared.length > 0 && /https?:\/\//.test(shared), `sharing hands the text and link to the browser's share sheet ("${shared}")`);

  // The page in the background: sound stops and the saves are written; back, sound goes on.
  const persisted = await browser.eval('Module.tsStorage.persisted');
  await browser.eval('window.dispatchEvent(new Event("blur")), true');
  await sleep(300);
  const away = await browser.eval('Module.tsAudio.state().context');
  const saved = await browser.eval('Module.tsStorage.persisted');
  await browser.eval('window.dispatchEvent(new Event("focus")), true');
  await sleep(300);
  const back = await browser.eval('Module.tsAudio.state().context');
  check(away === 'suspended' && back === 'running', `blurred the sound pauses, focused it resumes (${away}, ${back})`);
  check(saved > persisted, 'blurred the saves are written back');

  await browser.tap(0.295 * W, 0.8 * H);   // home
  await sleep(1200);
  await browser.tap(38, 38);               // settings
  await sleep(1200);
  await shot(browser, 'settings');
  await browser.tap(W / 2, 0.368 * H);     // language
  await sleep(1200);
  await shot(browser, 'languages');
  await browser.tap(W / 2, 0.183 * H);     // 简体中文
  await sleep(600);
  await browser.tap(W / 2, 0.945 * H);     // OK
  await browser.waitFor('the language to be saved', 'String(Module.tsStorage.read("/data/prefs.store")).includes("\\tgame_language\\tZH")', 20);
  await browser.waitFor('the saves to reach IndexedDB', '!Module.tsStorage.running && Module.tsStorage.persisted > 0', 20);
  await sleep(800);
  await shot(browser, 'language');

  await browser.reload();
  await browser.frames(60);
  const after = await store(browser);
  check(best !== null && value(after, 'HIGHSCORE') === best, `a reload keeps the best score (${best})`);
  check(value(after, 'game_language') === 'ZH', 'a reload keeps the language');
  const reloaded = await shot(browser, 'reloaded');
  check(count(reloaded, playButton, teal) > 40000 && count(reloaded, [0.1, 0.05, 0.9, 0.2], white) > 5000,
        'after the reload the home panel is drawn with its labels');

  // The context goes and comes back: the renderer rebuilds what it had on the GPU.
  await browser.eval(`(() => { const gl = document.getElementById('canvas').getContext('webgl2');
    const lose = gl.getExtension('WEBGL_lose_context'); lose.loseContext();
    setTimeout(() => lose.restoreContext(), 300); return true; })()`);
  await sleep(1500);
  await browser.frames(30);
  const restored = await shot(browser, 'restored');
  check(count(restored, playButton, teal) > 40000 && count(restored, playLabel, white) > 2000,
        'after a lost WebGL context the home panel is drawn again, labels too');

  // The phone on its side: the play area is a centred 3:4 column with the sky in the bars beside
  // it, and a finger lands on what is drawn under it there.
  await browser.emulatePhone(H, W, 2.625);
  await sleep(600);
  await browser.frames(30);
  const wide = await shot(browser, 'wide');
  const column = 0.75 * W / H, left = (1 - column) / 2;   // the column's width and left edge, page fractions
  // The column is shorter for its width than the phone, so the panel's rows fall lower in it.
  const widePlay = [left + 0.25 * column, 0.42, left + 0.75 * column, 0.52];
  check(count(wide, widePlay, teal) > 15000 && count(wide, [0, 0, left - 0.01, 1], teal) + count(wide, [1 - left + 0.01, 0, 1, 1], teal) < 500,
        'a wide window shows the home panel in a centred column');
  await browser.tap(H / 2, 0.468 * W);   // Play, in the column
  await sleep(1200);
  check(count(await shot(browser, 'wide-play'), widePlay, teal) < 2000, 'in a wide window a tap on the play button starts play');
  await browser.close();
  browser = null;

  // A browser that refuses storage: the game plays on, and says so in one line.
  browser = await Browser.launch(devtoolsPort);
  await browser.emulatePhone(W, H, 2.625);
  await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: 'Object.defineProperty(window, "indexedDB", { value: undefined });' });
  await browser.open(url);
  await browser.frames(60);
  await sleep(500);                            // the home panel's entrance is over
  const notice = await browser.eval('document.getElementById("notice").textContent');
  check(notice.length > 0 && !notice.includes('\n'), `without storage the page says so in one line ("${notice}")`);
  const refused = await shot(browser, 'no-storage');
  check(count(refused, playButton, teal) > 40000, 'without storage the home panel still comes');
  await browser.tap(0.614 * W, 0.916 * H);   // 2 Players: the rules come first, as on the desktop
  await sleep(400);
  const twoPlayer = await shot(browser, 'two-player');
  check(count(twoPlayer, [0.15, 0.45, 0.85, 0.54], white) > 4000 && count(twoPlayer, playButton, teal) < 2000,
        'the two-player button shows its rules window over the dimmed home panel');
  await tapButton(browser, 'RulesClose');     // and its closer goes back home
  await sleep(1200);
  await browser.tap(W / 2, 0.281 * H);   // Play
  await sleep(1200);
  check(await tapToStart(browser, 'no-storage-play') > 3000, 'without storage play still starts');
}

// The whole run, once more if the browser itself went away (it is not ours to mend); a check
// that fails, or anything else that goes wrong, fails the test at once.
for (let round = 1; round <= 2; round++) {
  failures = 0;
  try {
    await checks();
    break;
  } catch (e) {
    if (e.browserGone && round === 1) {
      console.log(`note ${e.message}: the checks run once more`);
      continue;
    }
    console.log(`FAIL ${e.message}`);
    failures++;
    break;
  } finally {
    if (browser) await browser.close();
    browser = null;
  }
}
server.kill();
console.log(failures ? `${failures} checks failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
