// A room of three through the room service's WebSocket door: a phone-sized page makes the room,
// a headless desktop game joins by its id, and a second page types the id and joins; the owner
// starts, and every phone must start the same level and end its match. Taps and keys go where a
// finger and a keyboard would.
//   node --experimental-websocket room_test.mjs SITE_DIR NATIVE_BUILD_DIR
// Run it where the ports are yours: the service takes UDP 40000 and TCP 40080 on 127.0.0.1.
import { Browser, sleep, startServer } from './devtools.mjs';
import { child, eventsOf, lineOf, tapButton, toLobby, typeText, until } from './two_player_pages.mjs';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [site, native] = process.argv.slice(2);
if (!site || !native) { console.error('usage: room_test.mjs SITE NATIVE_BUILD'); process.exit(2); }
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const scratch = mkdtempSync(join(tmpdir(), 'tapsphere-room-'));
const rooms = child(`${native}/tapsphere-rooms`, ['--listen', '127.0.0.1:40000', '--ws', '127.0.0.1:40080', '--verbose']);
const server = await startServer(site);
let owner, guest, desktop;
try {
  await until('the room service', () => lineOf(rooms.lines, /pages on ws:/), 10);
  const url = `http://127.0.0.1:${server.port}/index.html?events=1&rooms=ws://127.0.0.1:40080/`;
  owner = await Browser.launch();
  await toLobby(owner, url);
  await tapButton(owner, 'JoinRoom');
  await sleep(500);
  await tapButton(owner, 'CreateRoom');
  const created = await until('the room', () => lineOf(eventsOf(owner), /^event room_created /), 15);
  const id = created.match(/id=(\S+)/)[1];

  writeFileSync(join(scratch, 'desktop.txt'), ['1.5 click HomeTwoPlayers', '2 click RulesOk', '2 wait connected 10',
    '0.3 click JoinRoom', `0.5 field RoomField ${id}`, '0.7 click JoinButton', '0.7 wait room_joined 15',
    '0 wait match_start 60', '0 wait match_end 60', '2 quit', ''].join('\n'));
  desktop = child(`${native}/tapsphere`, ['--headless', '--data-dir', join(scratch, 'desktop'), '--rooms', '127.0.0.1:40000',
                                          '--p2p-port', '12128', '--log-events', '--script', join(scratch, 'desktop.txt')]);
  await until('the desktop game in the room', () => lineOf(desktop.lines, /^event room_joined /), 30);

  guest = await Browser.launch();
  await toLobby(guest, url);
  await tapButton(guest, 'JoinRoom');
  await sleep(500);
  await tapButton(guest, 'RoomField');
  await typeText(guest, id);
  await tapButton(guest, 'JoinButton');
  await until('the page in the room', () => lineOf(eventsOf(guest), /^event room_joined /), 20);
  const members = await until('two members', () => eventsOf(owner).filter((l) => /^event room_member /.test(l)).length >= 2, 30);
  check(members, 'the owner admitted both');

  await sleep(1500);
  await tapButton(owner, 'StartRoom');
  const starts = [];
  for (const [name, lines] of [['owner', () => eventsOf(owner)], ['guest page', () => eventsOf(guest)], ['desktop', () => desktop.lines]])
    starts.push(await until(`the ${name}'s match start`, () => lineOf(lines(), /^event match_start /), 30));
  const seeds = new Set(starts.map((l) => l.match(/seed=(\S+)/)?.[1]));
  check(seeds.size === 1 && starts.every((l) => /peers=3/.test(l)), `all three start the same level (${starts.join(' | ')})`);
  const ends = [];
  for (const [name, lines] of [['owner', () => eventsOf(owner)], ['guest page', () => eventsOf(guest)], ['desktop', () => desktop.lines]])
    ends.push(await until(`the ${name}'s match end`, () => lineOf(lines(), /^event match_end /), 90));
  check(ends.filter((l) => /result=win/.test(l)).length <= 1, `all three end, one winner at most (${ends.join(' | ')})`);
} catch (e) {
  check(false, e.message);
  for (const b of [owner, guest]) if (b) console.log(eventsOf(b).slice(-12).join('\n'));
  if (desktop) console.log(desktop.lines.slice(-12).join('\n'));
} finally {
  for (const b of [owner, guest]) if (b) await b.close();
  for (const p of [desktop, rooms, server]) if (p && p.exitCode === null && p.signalCode === null) p.kill('SIGTERM');
  await sleep(300);
  rmSync(scratch, { recursive: true, force: true });
}
console.log(failures ? `${failures} checks failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
