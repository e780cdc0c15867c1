// A quick duel between a phone-sized page in headless Chromium and a headless desktop game,
// through the room service's WebSocket door: the page is driven by taps where a finger would
// press, and both sides' event lines must show the same match start and an end. Screenshots of
// the page's lobby, countdown, match and result go to SHOT_DIR when named.
// With --drop the page's connection goes mid-match (the service stops): the page must show
// "Service is 404!" and the desktop game must still end its match. With --pages the opponent is
// a second page in another Chromium instead of the desktop game.
//   node --experimental-websocket duel_test.mjs SITE_DIR NATIVE_BUILD_DIR [SHOT_DIR] [--drop | --pages]
// Run it where the ports are yours (tests/support/private_network.sh): the service takes UDP
// 40000 and TCP 40080 on 127.0.0.1, the desktop game UDP 12128.
import { Browser, sleep, startServer } from './devtools.mjs';
import { child, lineOf, tapButton, toLobby, until } from './two_player_pages.mjs';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const flags = process.argv.slice(2).filter((a) => a.startsWith('--'));
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const drop = flags.includes('--drop'), pages = flags.includes('--pages');
const [site, native, shots = ''] = args;
if (!site || !native) { console.error('usage: duel_test.mjs SITE NATIVE_BUILD [SHOT_DIR]'); process.exit(2); }
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

async function shot(browser, name) {
  const png = await browser.screenshot();
  if (shots) writeFileSync(`${shots}/${name}.png`, png);
}
if (shots) mkdirSync(shots, { recursive: true });
const scratch = mkdtempSync(join(tmpdir(), 'tapsphere-duel-'));
const rooms = child(`${native}/tapsphere-rooms`, ['--listen', '127.0.0.1:40000', '--ws', '127.0.0.1:40080', '--verbose']);
const server = await startServer(site);
let browser, desktop, other;
try {
  await until('the room service', () => lineOf(rooms.lines, /pages on ws:/), 10);
  const pageUrl = `http://127.0.0.1:${server.port}/index.html?events=1&rooms=ws://127.0.0.1:40080/`;
  writeFileSync(join(scratch, 'desktop.txt'), [
    '1.5 click HomeTwoPlayers', '2 click RulesOk', '2 wait connected 10', '0.3 click QuickMatch',
    '0.3 wait countdown 60', '0 wait match_start 15',
    // Shielded for its first 3 s, the desktop's stick goes out only by the script's crash; with
    // --drop it plays on, and wins once the page is gone.
    ...(drop ? ['0 wait match_end 60'] : ['1 crash', '1 wait match_end 30']), '2 quit', ''].join('\n'));
  browser = await Browser.launch();
  const pageEvents = () => browser.console.filter((l) => l.startsWith('event '));
  await toLobby(browser, pageUrl);
  await shot(browser, 'lobby');
  if (pages) {
    other = await Browser.launch();
    await toLobby(other, pageUrl);
    desktop = { get lines() { return other.console.filter((l) => l.startsWith('event ')); } };
  } else {
    desktop = child(`${native}/tapsphere`, ['--headless', '--data-dir', join(scratch, 'desktop'), '--rooms', '127.0.0.1:40000',
                                            '--p2p-port', '12128', '--log-events', '--script', join(scratch, 'desktop.txt')]);
  }
  await tapButton(browser, 'QuickMatch');
  if (other) await tapButton(other, 'QuickMatch');
  await until('the page\'s countdown', () => lineOf(pageEvents(), /^event countdown/), 40);
  await shot(browser, 'countdown');
  const pageStart = await until('the page\'s match start', () => lineOf(pageEvents(), /^event match_start/), 20);
  const desktopStart = await until('the desktop\'s match start', () => lineOf(desktop.lines, /^event match_start/), 20);
  await sleep(1500);
  await shot(browser, 'match');
  const seed = (l) => l.match(/seed=(\S+)/)?.[1];
  check(seed(pageStart) && seed(pageStart) === seed(desktopStart), `both sides start the same level (${pageStart} | ${desktopStart})`);
  if (drop) {
    rooms.kill('SIGKILL');
    const told = await until('the page\'s message', () => lineOf(pageEvents(), /^event message .*Service is 404!/), 20);
    check(told, `the page whose connection dropped says so (${told})`);
    await shot(browser, 'dropped');
    const desktopEnd = await until('the desktop\'s match end', () => lineOf(desktop.lines, /^event match_end/), 60);
    check(/result=win/.test(desktopEnd), `the desktop game wins without the page (${desktopEnd})`);
    throw Object.assign(new Error('done'), { done: true });
  }
  const pageEnd = await until('the page\'s match end', () => lineOf(pageEvents(), /^event match_end/), 40);
  const desktopEnd = await until('the desktop\'s match end', () => lineOf(desktop.lines, /^event match_end/), 40);
  await sleep(1500);
  await shot(browser, 'result');
  check(pageEnd && desktopEnd, `both sides end the match (${pageEnd} | ${desktopEnd})`);
  const stats = rooms.lines.filter((l) => /pair /.test(l));
  check(stats.length === 1, `the service paired them once (${stats.join('; ')})`);
} catch (e) {
  if (!e.done) {   // --drop ends the checks early on purpose
    check(false, e.message);
    if (browser) console.log(browser.console.slice(-30).join('\n'));
    if (desktop) console.log(desktop.lines.slice(-20).join('\n'));
  }
} finally {
  if (browser) await browser.close();
  if (other) await other.close();
  for (const p of [other ? null : desktop, rooms, server]) if (p && p.exitCode === null && p.signalCode === null) p.kill('SIGTERM');
  await sleep(300);
  rmSync(scratch, { recursive: true, force: true });
}
console.log(failures ? `${failures} checks failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
