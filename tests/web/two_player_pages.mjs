// What the two-player page tests share: children whose output lines are awaited, and taps on a
// page's buttons where a finger would press them.
import { spawn } from 'node:child_process';
import { sleep } from './devtools.mjs';

// A child whose output lines are kept, and awaited by pattern.
export function child(program, args) {
  const proc = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  proc.lines = [];
  let rest = '';
  proc.stdout.on('data', (chunk) => {
    const parts = (rest + chunk).split('\n');
    rest = parts.pop();
    proc.lines.push(...parts);
  });
  proc.stderr.on('data', (chunk) => process.stderr.write(`[${program.split('/').pop()}] ${chunk}`));
  return proc;
}
export async function until(what, find, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}
export const lineOf = (lines, pattern) => lines.find((l) => pattern.test(l));

// Taps the named button where it shows on the canvas.
export async function tapButton(browser, name) {
  const at = await browser.waitFor(`the button ${name}`, `(() => {
    stringToUTF8(${JSON.stringify(name)}, Module._ts_query_buffer(), 64);
    if (!Module._ts_button_at()) return null;
    const r = Module._ts_query_result() >> 2, box = Module.canvas.getBoundingClientRect();
    return { x: box.left + HEAPF32[r] * box.width, y: box.top + HEAPF32[r + 1] * box.height };
  })()`, 20);
  await browser.tap(at.x, at.y);
}


// Types text into the page's focused field, a key at a time, as a keyboard would.
export async function typeText(browser, text) {
  for (const c of text) {
    const code = /[0-9]/.test(c) ? `Digit${c}` : c === '.' ? 'Period' : `Key${c.toUpperCase()}`;
    await browser.send('Input.dispatchKeyEvent', { type: 'keyDown', key: c, code, text: c });
    await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', key: c, code });
  }
}

// A phone-sized page up to its two-player lobby: opened, the rules read, the service reached.
export async function toLobby(browser, url) {
  await browser.emulatePhone(412, 915, 2.625);
  await browser.open(url);
  await browser.frames(30);
  await tapButton(browser, 'HomeTwoPlayers');
  await sleep(800);
  await tapButton(browser, 'RulesOk');
  await until('the page connected', () => lineOf(browser.console, /^event connected /), 15);
}

export const eventsOf = (browser) => browser.console.filter((l) => l.startsWith('event '));
