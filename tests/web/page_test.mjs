// The browser build in a real browser (headless Chromium):
//   1. the page shows the title picture the headless runner shows after the
//      same number of updates (the canvas fills the 1152 x 648 page: 3x);
//   2. a coin and a start sent as key events reach play;
//      and at 1920 x 1080 the picture is scaled by exactly 5;
//   3. a setting changed in the page is still there after a reload (browser
//      storage), and the page logs no error on its console;
//   4. the host's work per display frame, as the page measures it;
//   5. a standard gamepad as the browser presents it (a scripted one: the
//      page has no real pad) plays: Back a coin, Start (after the pad left
//      and came back) a start, the d-pad and the stick move, A fires, each
//      reaching the board's ports as the keys do (the recording F5 saves
//      shows them; web.sh re-runs it natively);
//   6. the DIP switch editor takes a mouse click and, at twice the pixel
//      density (which the canvas follows, up to its cap), touches: dips.json is then what
//      the headless runner writes after the same clicks and touches at the
//      same logical points.
//
//   node --experimental-websocket tests/web/page_test.mjs CHROMIUM URL CHECKDIR
// CHECKDIR holds the headless runner's title-U.png of updates around TITLE,
// play.png, dips-mouse.json and dips-touch.json; the page's recording of 5.
// goes there as page-pad.krec.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, sleep, waitFor } from './cdp.mjs';
import { InFire, InLeft, InRight, PadIdle, SysStart1, readFrames, seenInOrder } from './krec.mjs';
import { agreement, readPNG, wholeBlocks } from './png.mjs';

const [chromium, url, checkDir] = process.argv.slice(2);
const TITLE = 200;  // the title screen is up from update 17 to about 376
const width = 1152, height = 648, factor = 3;
const problems = [];
const fail = (msg) => {
  console.error(`FAIL: ${msg}`);
  process.exitCode = 1;
};

const browser = await launch(chromium, { width, height });
try {
  const page = await browser.page();
  browser.on((msg) => {
    if (msg.sessionId !== page.sessionId) return;
    const p = msg.params;
    if (msg.method === 'Runtime.exceptionThrown') problems.push(`exception: ${p.exceptionDetails.text} ${p.exceptionDetails.exception?.description ?? ''}`);
    if (msg.method === 'Runtime.consoleAPICalled' && p.type === 'error') problems.push(`console.error: ${p.args.map((a) => a.value ?? a.description).join(' ')}`);
    if (msg.method === 'Log.entryAdded' && p.entry.level === 'error') problems.push(`log: ${p.entry.text} ${p.entry.url ?? ''}`);
  });
  await page.send('Runtime.enable');
  await page.send('Log.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });

  const open = async (query) => {
    await page.send('Page.navigate', { url: url + query });
    await waitFor(page, 'typeof Module !== "undefined" && Module.kestroveUpdates > 0', 60000, 'the program to run');
  };
  const shot = async (name) => {
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    const buf = Buffer.from(data, 'base64');
    writeFileSync(join(checkDir, name), buf);
    return readPNG(buf);
  };
  const key = async (code, key, vk) => {
    for (const type of ['keyDown', 'keyUp']) {
      await page.send('Input.dispatchKeyEvent', { type, code, key, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk });
      await sleep(120);
    }
  };
  // A click in the middle of the page, where the overlay asks for one.
  const click = async () => {
    for (const type of ['mousePressed', 'mouseReleased']) {
      await page.send('Input.dispatchMouseEvent', { type, x: width / 2, y: height / 2, button: 'left', clickCount: 1 });
    }
  };
  const updates = async () => (await page.send('Runtime.evaluate', { expression: 'Module.kestroveUpdates', returnByValue: true })).result.value;
  const waitUpdates = async (n) => {
    const target = (await updates()) + n;
    await waitFor(page, `Module.kestroveUpdates >= ${target}`, 30000, `${n} updates`);
  };

  // 1. The title picture: the screenshot is taken between two readings of the
  // update count, and one of the headless runner's pictures of those updates
  // must be the one shown.
  await open('');
  await click();  // the overlay goes, as for a player
  await waitFor(page, `Module.kestroveUpdates >= ${TITLE}`, 60000, `${TITLE} updates`);
  const u0 = await updates();
  const shown = await shot('page-title.png');
  const u1 = await updates();
  let best = 0, bestAt = -1;
  for (let u = u0 - 2; u <= u1 + 2; u++) {
    const f = join(checkDir, `title-${u}.png`);
    if (!existsSync(f)) continue;
    const a = agreement(readPNG(readFileSync(f)), shown, factor, 0, 0);
    if (a > best) [best, bestAt] = [a, u];
  }
  console.log(`title: the page showed update ${u0}..${u1}; best match update ${bestAt}, ${(100 * best).toFixed(2)} % of the pixels alike`);
  if (best < 0.99) fail('the page does not show the picture the headless runner shows');
  const title = readPNG(readFileSync(join(checkDir, `title-${bestAt >= 0 ? bestAt : TITLE}.png`)));

  // 2. A coin and a start reach play; 3. a setting survives a reload.
  await open('');
  await click();
  await waitUpdates(30);
  await key('Digit5', '5', 53);
  await waitUpdates(60);
  await key('Digit1', '1', 49);
  await waitUpdates(240);
  const playing = await shot('page-play.png');
  const play = readPNG(readFileSync(join(checkDir, 'play.png')));
  const playAgree = agreement(play, playing, factor, 0, 0, 24);
  const stillTitle = agreement(title, playing, factor, 0, 0, 24);
  console.log(`play: ${(100 * playAgree).toFixed(1)} % like the headless runner's game, ${(100 * stillTitle).toFixed(1)} % like the title`);
  if (playAgree < 0.8 || playAgree <= stillTitle) fail('a coin and a start did not reach play');

  // The sound in play: the page's AudioWorklet plays the ring the program
  // fills. Its counters move at 48 000 frames a second, no quantum finds the
  // ring short in steady play, and the frames it played are the ones the
  // program made (their checksums over the first four seconds agree).
  const ringState = `(() => { const p = Module._kestroveSoundRing(); if (!p) return null;
    const h = new Uint32Array(HEAPU8.buffer, p, 8), a = Module.kestroveWebAudio;
    return {written: h[0], played: h[1], short: h[2], writtenSum: h[3], playedSum: h[4],
            worklet: !!(a && a.node), state: a ? a.ctx.state : '', latency: a ? (a.ctx.baseLatency || 0) + (a.ctx.outputLatency || 0) : 0}; })()`;
  const ring = async () => (await page.send('Runtime.evaluate', { expression: ringState, returnByValue: true })).result.value;
  const r0 = await ring();
  const t0 = Date.now();
  await sleep(3000);
  const r1 = await ring();
  const seconds = (Date.now() - t0) / 1000;
  if (!r0 || !r1 || !r1.worklet) {
    fail(`the sound does not play through the page's worklet: ${JSON.stringify(r1)}`);
  } else {
    const rate = ((r1.played - r0.played) >>> 0) / seconds;
    const ahead = (r1.written - r1.played) >>> 0;
    console.log(`sound: the worklet (${r1.state}) played ${rate.toFixed(0)} frames a second, ${ahead} frames (${(ahead / 48).toFixed(1)} ms) ahead of it` +
      ` and ${(1000 * r1.latency).toFixed(1)} ms in the browser's output; ${r1.short - r0.short} short quanta in ${seconds.toFixed(1)} s of play (${r1.short} since it began);` +
      ` the first four seconds' checksum ${(r1.writtenSum >>> 0).toString(16)} written, ${(r1.playedSum >>> 0).toString(16)} played`);
    if (r1.state !== 'running') fail('the page\'s sound did not start after the click');
    if (rate < 48000 * 0.9 || rate > 48000 * 1.1) fail(`the worklet plays ${rate.toFixed(0)} frames a second, not 48 000`);
    if (ahead > 4096) fail('the ring holds more than its capacity');
    if (r1.short !== r0.short) fail('the worklet found the ring short in steady play');
    if (r1.played < 192000 || r1.writtenSum !== r1.playedSum) fail('the frames the worklet played are not the ones the program made');
    // The run so far as a recording (F5): web.sh makes its first four seconds of
    // sound natively, the commands reaching the synthesiser at the cycles
    // the page's did, and holds its checksum against the page's.
    await key('F5', 'F5', 116);
    const stateFile = '/home/web_user/.config/kestrove/state.krec';
    const rec = await waitFor(page, `(() => { try { return Array.from(FS.readFile('${stateFile}')); } catch (e) { return null; } })()`, 10000, 'state.krec');
    writeFileSync(join(checkDir, 'page-sound.krec'), Buffer.from(rec));
    writeFileSync(join(checkDir, 'page-sound.sum'), `${(r1.writtenSum >>> 0).toString(16).padStart(8, '0')}\n`);
  }

  // The page at full HD: the canvas follows it, the picture exactly 5x.
  await page.send('Emulation.setDeviceMetricsOverride', { width: 1920, height: 1080, deviceScaleFactor: 1, mobile: false });
  await waitUpdates(30);
  const big = await shot('page-1080p.png');
  const blocks = wholeBlocks(big, 5);
  console.log(`at 1920 x 1080: ${big.width} x ${big.height}, ${(100 * blocks).toFixed(2)} % of the 5 x 5 blocks one colour`);
  if (big.width !== 1920 || blocks < 0.99) fail('the picture is not scaled by whole pixels at 1920 x 1080');
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });

  const plusFile = '/home/web_user/.config/kestrove/plus.txt';
  const readPlus = `(() => { try { return FS.readFile('${plusFile}', {encoding: 'utf8'}); } catch (e) { return ''; } })()`;
  const before = (await page.send('Runtime.evaluate', { expression: readPlus, returnByValue: true })).result.value;
  await key('KeyP', 'p', 80);
  const written = await waitFor(page, `(${readPlus}) !== ${JSON.stringify(before)} && (${readPlus})`, 10000, 'plus.txt to be written');
  await sleep(1500);  // the storage sync after the write
  await open('');
  const kept = (await page.send('Runtime.evaluate', { expression: readPlus, returnByValue: true })).result.value;
  console.log(`plus.txt: ${JSON.stringify(before)} -> ${JSON.stringify(written)}, after a reload ${JSON.stringify(kept)}`);
  if (kept !== written) fail('the setting was not kept in the browser storage');

  // 4. The host's work per display frame.
  await waitUpdates(600);
  const work = (await page.send('Runtime.evaluate', { expression: 'JSON.stringify(Module.kestroveWork)', returnByValue: true })).result.value;
  console.log(`host work per display frame in the page (µs): ${work}`);

  // An older browser, without AudioWorklet and Atomics.waitAsync: SDL's own
  // output plays the sound, and the page, which then looks for the game's
  // task's hand-back itself, still runs the game at full speed.
  const { identifier: older } = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.AudioWorkletNode; delete Atomics.waitAsync;' });
  await open('');
  await click();
  await waitUpdates(60);
  const u2 = await updates(), t2 = Date.now();
  await sleep(2000);
  const olderRate = ((await updates()) - u2) / ((Date.now() - t2) / 1000);
  const fallback = (await page.send('Runtime.evaluate', {
    expression: '({ring: Module._kestroveSoundRing(), sdl: !!(Module.SDL2 && Module.SDL2.audioContext) && Module.SDL2.audioContext.state})', returnByValue: true,
  })).result.value;
  console.log(`without AudioWorklet and Atomics.waitAsync: the ring ${fallback.ring ? 'open' : 'closed'}, SDL's output ${fallback.sdl || 'absent'}, ${olderRate.toFixed(1)} updates a second`);
  if (fallback.ring || fallback.sdl !== 'running') fail('without AudioWorklet the sound does not fall back to SDL\'s output');
  if (olderRate < 54) fail('without Atomics.waitAsync the game runs slow');
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: older });

  // 5. The gamepad. The page gets the scripted pad before its own scripts run.
  const fakePad = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'fake-gamepad.js'), 'utf8');
  const { identifier: padScript } = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: fakePad });
  await open('');
  await click();
  const pad = async (call) => page.send('Runtime.evaluate', { expression: `kestroveTestPad.${call}` });
  const press = async (button, held) => {
    await pad(`button(${button}, true)`);
    await waitUpdates(held);
    await pad(`button(${button}, false)`);
  };
  await pad('connect()');
  await waitUpdates(30);
  await press(8, 6);  // Back: a short press is a coin
  await waitUpdates(30);
  // A wireless pad that dropped out and came back plays on.
  await pad('disconnect()');
  await waitUpdates(10);
  await pad('connect()');
  await waitUpdates(20);
  await press(9, 6);  // Start
  await waitUpdates(240);
  const padPlaying = await shot('page-pad-play.png');
  const padAgree = agreement(play, padPlaying, factor, 0, 0, 24);
  const padTitle = agreement(title, padPlaying, factor, 0, 0, 24);
  console.log(`gamepad play: ${(100 * padAgree).toFixed(1)} % like the headless runner's game, ${(100 * padTitle).toFixed(1)} % like the title`);
  if (padAgree < 0.8 || padAgree <= padTitle) fail('the gamepad\'s Back and Start did not reach play');
  await press(15, 40);  // d-pad right
  await waitUpdates(10);
  await pad('axis(0, -1)');  // the left stick pushed left
  await waitUpdates(40);
  await pad('axis(0, 0)');
  await waitUpdates(10);
  await press(0, 10);  // A
  await waitUpdates(10);
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: padScript });

  const stateFile = '/home/web_user/.config/kestrove/state.krec';
  await key('F5', 'F5', 116);
  const bytes = await waitFor(page, `(() => { try { return Array.from(FS.readFile('${stateFile}')); } catch (e) { return null; } })()`, 10000, 'state.krec to be written');
  const rec = Buffer.from(bytes);
  writeFileSync(join(checkDir, 'page-pad.krec'), rec);
  const frames = readFrames(rec);
  // What the board saw, in order: the coin, the start, right, left, fire;
  // and no other direction or button at any time.
  const steps = [
    ['a coin', (f) => f.coin],
    ['Start 1', (f) => (f.System & SysStart1) === 0],
    ['right', (f) => f.P1 === (PadIdle & ~InRight)],
    ['left', (f) => f.P1 === (PadIdle & ~InLeft)],
    ['fire', (f) => f.P1 === (PadIdle & ~InFire)],
  ];
  const seen = seenInOrder(frames, steps);
  console.log(`gamepad: the board saw ${seen.join(', ')} (${frames.length} frames)`);
  if (seen.length < steps.length) fail(`the gamepad's ${steps[seen.length][0]} did not reach the board in its turn`);
  const allowed = new Set([PadIdle, PadIdle & ~InRight, PadIdle & ~InLeft, PadIdle & ~InFire]);
  const stray = frames.findIndex((f) => !allowed.has(f.P1));
  if (stray >= 0) fail(`the board saw player 1's port at ${frames[stray].P1.toString(16)} in frame ${stray}, which no press of the gamepad makes`);

  // 6. The DIP switch editor with the mouse and touches. A point of the
  // 384 x 216 picture is the middle of its block on the page.
  const dipsFile = '/home/web_user/.config/kestrove/dips.json';
  const readDips = `(() => { try { return FS.readFile('${dipsFile}', {encoding: 'utf8'}); } catch (e) { return ''; } })()`;
  const wantMouse = readFileSync(join(checkDir, 'dips-mouse.json'), 'utf8');
  const wantTouch = readFileSync(join(checkDir, 'dips-touch.json'), 'utf8');
  await open('');
  await click();
  const dipsBefore = (await page.send('Runtime.evaluate', { expression: readDips, returnByValue: true })).result.value;
  if (wantMouse === dipsBefore || wantTouch === wantMouse) fail('the headless runner\'s click or touch changed no switch: the points below hit nothing');
  const waitDips = async (want, what) => {
    try {
      await waitFor(page, `(${readDips}) === ${JSON.stringify(want)}`, 10000, what);
    } catch {
      const got = (await page.send('Runtime.evaluate', { expression: readDips, returnByValue: true })).result.value;
      fail(`${what}: dips.json is ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
    }
  };
  const at1x = (x, y, f) => ({ x: (x + 0.5) * f, y: (y + 0.5) * f });
  await waitUpdates(10);
  await key('Tab', 'Tab', 9);
  await waitUpdates(5);
  const field = at1x(200, 56, factor);  // the LIVES setting
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...field });
  for (const type of ['mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', { type, ...field, button: 'left', clickCount: 1 });
  }
  await waitDips(wantMouse, 'a click on the LIVES setting');
  await key('Tab', 'Tab', 9);
  // The page moved to a screen of twice the pixel density: its size stays,
  // and the canvas must take the screen's pixels. (A page of 960 x 540: at
  // twice the density that is 1920 x 1080, the most the page gives its
  // canvas; past that the browser scales the canvas up.)
  const mid = { width: 960, height: 540 }, midFactor = 5;
  await page.send('Emulation.setDeviceMetricsOverride', { ...mid, deviceScaleFactor: 1, mobile: false });
  await waitFor(page, `canvas.width === ${mid.width} && canvas.height === ${mid.height}`, 10000, 'the canvas to follow the page');
  await page.send('Emulation.setDeviceMetricsOverride', { ...mid, deviceScaleFactor: 2, mobile: false });
  await waitFor(page, `canvas.width === ${2 * mid.width} && canvas.height === ${2 * mid.height}`, 10000, 'the canvas to follow the pixel density');
  await waitUpdates(5);
  const dense = await shot('page-density-2.png');
  const denseBlocks = wholeBlocks(dense, midFactor);
  console.log(`at twice the density: ${dense.width} x ${dense.height}, ${(100 * denseBlocks).toFixed(2)} % of the ${midFactor} x ${midFactor} blocks one colour`);
  if (dense.width !== 2 * mid.width || denseBlocks < 0.99) fail('at twice the pixel density the picture is not drawn in the screen\'s pixels by whole factors');
  // As on a phone: a smaller page at twice the pixel density, the picture
  // 2.5 page pixels to one of its own, and touches only.
  const small = { width: 960, height: 540 }, smallFactor = 2.5;
  await page.send('Emulation.setDeviceMetricsOverride', { ...small, deviceScaleFactor: 2, mobile: false });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 2 });
  await waitFor(page, `canvas.width === ${2 * small.width} && canvas.height === ${2 * small.height}`, 10000, 'the canvas to follow the page');
  await waitUpdates(10);
  const touch = async (p) => {
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...p, id: 1 }] });
    await waitUpdates(2);
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitUpdates(2);
  };
  // The page's own touch controls go away, as a player puts them away from
  // over the editor's switches (they come with the first touch).
  await page.send('Runtime.evaluate', { expression: 'document.getElementById("controls-toggle").click()' });
  await touch(at1x(35, 206, smallFactor));  // the editor's launcher button
  await waitUpdates(5);
  await touch(at1x(49, 136, smallFactor));  // switch 3 of SW2
  await waitDips(wantTouch, 'a touch on the launcher, then on switch 3 of SW2');
  console.log(`dips.json: ${JSON.stringify(dipsBefore)}, the headless runner's after the click ${JSON.stringify(wantMouse)}, after the touches ${JSON.stringify(wantTouch)}`);
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: false });
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });

  for (const p of problems) fail(p);
  if (!process.exitCode) console.log('the page works');
} finally {
  await browser.close();
}
