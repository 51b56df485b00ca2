// The browser build as most players meet it (headless Chromium):
//   1. a static host that sends no isolation headers: where the page can run
//      no service worker it says why in words; where it can, it isolates
//      itself with its own and plays;
//   2. the first load: the files come compressed, a progress bar moves, and
//      the bytes and the time to the first picture at 10 and 1.6 Mbit/s;
//   3. a phone in portrait: the tall view with the on-screen controls below
//      it, found by their accessible names; taps on Coin and Start reach
//      play, a finger on the pad and another on Fire at once reach the
//      board's ports together (the recording F5 saves shows them); in
//      landscape the wide view, the controls beside the field, and gone
//      while the switch editor (opened by a touch) has the picture;
//   4. a 4K screen: the canvas's own pixels capped, and the frame interval
//      and updates a second at 1080p and 4K;
//   5. the help card behind "?", and a screenshot (F12) and a finished
//      game's recording offered as downloads.
//
//   node --experimental-websocket tests/web/reach_test.mjs CHROMIUM URL PLAIN_URL CHECKDIR [SHOTDIR]
// URL is served with the isolation headers and compressed copies, PLAIN_URL
// with neither. Screenshots go to CHECKDIR (and SHOTDIR when given).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, sleep, waitFor } from './cdp.mjs';
import { InFire, InRight, InUp, PadIdle, SysStart1, readFrames, seenInOrder } from './krec.mjs';
import { readPNG } from './png.mjs';

const [chromium, url, plainUrl, checkDir, shotDir] = process.argv.slice(2);
const TITLE_FIRST = 17;  // the first update that shows the title
const problems = [];
const began = Date.now();
const stamp = (what) => console.log(`[${((Date.now() - began) / 1000).toFixed(1)} s] ${what}`);
const fail = (msg) => {
  console.error(`FAIL: ${msg}`);
  process.exitCode = 1;
};

const browser = await launch(chromium, { width: 1152, height: 648 });
try {
  const page = await browser.page();
  const responses = new Map();  // request id -> { url, encoding }
  let bytes = 0;
  browser.on((msg) => {
    if (msg.sessionId !== page.sessionId) return;
    const p = msg.params;
    if (msg.method === 'Runtime.exceptionThrown') problems.push(`exception: ${p.exceptionDetails.text} ${p.exceptionDetails.exception?.description ?? ''}`);
    if (msg.method === 'Runtime.consoleAPICalled' && p.type === 'error') problems.push(`console.error: ${p.args.map((a) => a.value ?? a.description).join(' ')}`);
    if (msg.method === 'Network.responseReceived') {
      const h = Object.fromEntries(Object.entries(p.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
      responses.set(p.requestId, { url: p.response.url, encoding: h['content-encoding'] ?? '' });
    }
    if (msg.method === 'Network.loadingFinished') bytes += p.encodedDataLength;
  });
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  await page.send('Network.enable');
  await page.send('DOM.enable');
  await page.send('Accessibility.enable');

  const evaluate = async (expression) => (await page.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })).result.value;
  const running = 'typeof Module !== "undefined" && Module.kestroveUpdates > 0';
  const waitUpdates = async (n) => {
    const target = (await evaluate('Module.kestroveUpdates')) + n;
    await waitFor(page, `Module.kestroveUpdates >= ${target}`, 30000, `${n} updates`);
  };
  const view = async (width, height, scale, mobile) => {
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: mobile, maxTouchPoints: 5 });
  };
  const shot = async (name) => {
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    const buf = Buffer.from(data, 'base64');
    writeFileSync(join(checkDir, name), buf);
    if (shotDir) writeFileSync(join(shotDir, name), buf);
    return readPNG(buf);
  };
  const overlayText = () => evaluate('document.getElementById("start-text").textContent');

  // 1. A host without isolation headers. Where the page may run no service
  // worker (here: as if the browser had none), it says why, on the page.
  const noWorker = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete Navigator.prototype.serviceWorker;' });
  await page.send('Page.navigate', { url: plainUrl });
  const said = await waitFor(page, 'document.getElementById("start").classList.contains("failed") && document.getElementById("start-text").textContent', 20000, 'the page to say it cannot run');
  console.log(`no isolation, no service worker: "${said}"`);
  if (!/cannot run here/.test(said) || !/Cross-Origin-Embedder-Policy/.test(said)) fail('the page does not say why it cannot run');
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: noWorker.identifier });
  // With one, it isolates itself and plays.
  await page.send('Page.navigate', { url: plainUrl });
  await waitFor(page, running, 60000, 'the page to run on a host without isolation headers');
  const plain = await evaluate('({isolated: crossOriginIsolated, worker: !!navigator.serviceWorker.controller})');
  console.log(`no isolation headers: cross-origin isolated ${plain.isolated}, under the page's service worker ${plain.worker}`);
  if (!plain.isolated || !plain.worker) fail('the page did not isolate itself on a host without the headers');

  // 2. The first load, with nothing cached, at two speeds.
  for (const mbit of [10, 1.6]) {
    await page.send('Network.clearBrowserCache');
    await page.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: (mbit * 1e6) / 8, uploadThroughput: 1e6 / 8 });
    bytes = 0;
    responses.clear();
    const t0 = Date.now();
    await page.send('Page.navigate', { url });
    const seen = new Set();
    for (;;) {
      const s = await evaluate(`(() => { const b = document.getElementById('progress'); return {v: b.hasAttribute('value') ? b.value : -1, run: ${running}}; })()`);
      if (s && s.v > 0 && s.v < 1) seen.add(s.v.toFixed(3));
      if (s && s.run) break;
      if (Date.now() - t0 > 60000) throw new Error('the page did not start');
      await sleep(50);
    }
    const first = (Date.now() - t0) / 1000;
    // The title follows a quick self-test: it is the picture of update TITLE_FIRST.
    await waitFor(page, `Module.kestroveUpdates >= ${TITLE_FIRST}`, 30000, 'the title');
    const titled = (Date.now() - t0) / 1000;
    const packed = [...responses.values()].filter((r) => /kestrove\.(wasm|js|data)$/.test(r.url) && r.encoding === 'gzip').length;
    console.log(`first load at ${mbit} Mbit/s: ${bytes} bytes, the first picture after ${first.toFixed(2)} s, the title after ${titled.toFixed(2)} s, ${seen.size} steps of the progress bar between 0 and 1, ${packed} of the program's files compressed`);
    if (packed < 3) fail('the program\'s files did not come compressed');
    if (mbit < 2 && seen.size < 3) fail('no progress was shown while the page loaded');
  }
  await page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

  stamp('the phone');
  // 3. A phone in portrait.
  await view(390, 844, 3, true);
  await page.send('Page.navigate', { url });
  await waitFor(page, running, 60000, 'the program to run');
  const tapAt = async (p, id = 1) => {
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...p, id }] });
    await sleep(120);
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  await tapAt({ x: 195, y: 300 });  // "Click or tap to start"
  await waitFor(page, 'document.body.classList.contains("touch") && document.getElementById("start").classList.contains("hidden")', 10000, 'the touch controls');
  await waitFor(page, 'Module.kestroveLogical === "240x320"', 10000, 'the tall view in portrait');
  // The controls by their accessible names, as a screen reader finds them.
  const control = async (name) => {
    const { root } = await page.send('DOM.getDocument', { depth: 0 });
    const { nodes } = await page.send('Accessibility.queryAXTree', { backendNodeId: root.backendNodeId, accessibleName: name, role: 'button' });
    if (nodes.length !== 1) throw new Error(`${nodes.length} buttons named "${name}"`);
    const { model } = await page.send('DOM.getBoxModel', { backendNodeId: nodes[0].backendDOMNodeId });
    const q = model.border;
    return { x: (q[0] + q[4]) / 2, y: (q[1] + q[5]) / 2, top: q[1], left: q[0], right: q[4], bottom: q[5] };
  };
  const named = {};
  for (const name of ['Coin', 'Start', 'Fire', 'Up', 'Down', 'Left', 'Right']) named[name] = await control(name);
  const canvasBox = await evaluate('(() => { const r = canvas.getBoundingClientRect(); return {top: r.top, bottom: r.bottom, left: r.left, right: r.right}; })()');
  const below = Object.values(named).every((c) => c.top >= canvasBox.bottom - 1);
  console.log(`portrait: the canvas ${Math.round(canvasBox.right - canvasBox.left)} x ${Math.round(canvasBox.bottom - canvasBox.top)}, the controls below it: ${below}`);
  if (!below) fail('in portrait the controls are not below the picture');
  await waitUpdates(20);
  await shot('web-phone-portrait.png');
  await tapAt(named.Coin);
  await waitUpdates(60);
  await tapAt(named.Start);
  await waitUpdates(240);
  // Two fingers: one holds Right on the pad, the other taps Fire meanwhile;
  // then the first slides round to Up. Each event names the finger that
  // changed.
  const finger = (p, id) => ({ touchPoints: [{ x: p.x, y: p.y, id }] });
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', ...finger(named.Right, 1) });
  await waitUpdates(20);
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', ...finger(named.Fire, 2) });
  await waitUpdates(10);
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', ...finger(named.Fire, 2) });
  await waitUpdates(10);
  await page.send('Input.dispatchTouchEvent', { type: 'touchMove', ...finger(named.Up, 1) });
  await waitUpdates(20);
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', ...finger(named.Up, 1) });
  await waitUpdates(10);
  await shot('web-phone-play.png');

  // In landscape: the wide view, the pad and the buttons beside the field.
  await view(844, 390, 3, true);
  await waitFor(page, 'Module.kestroveLogical === "384x216"', 10000, 'the wide view in landscape');
  await waitUpdates(20);
  await shot('web-phone-landscape.png');
  const cb = await evaluate('(() => { const r = canvas.getBoundingClientRect(); return {left: r.left, width: r.width, height: r.height}; })()');
  const s = Math.min(cb.width / 384, cb.height / 216), ox = cb.left + (cb.width - 384 * s) / 2;
  const fieldLeft = ox + 72 * s, fieldRight = ox + 312 * s;
  const land = {};
  for (const name of ['Coin', 'Start', 'Fire', 'Up', 'Down', 'Left', 'Right']) land[name] = await control(name);
  const beside = ['Up', 'Down', 'Left', 'Right'].every((n) => land[n].right <= fieldLeft) && ['Coin', 'Start', 'Fire'].every((n) => land[n].left >= fieldRight);
  console.log(`landscape: the field from x ${fieldLeft.toFixed(0)} to ${fieldRight.toFixed(0)}, the pad and the buttons beside it: ${beside}`);
  if (!beside) fail('in landscape the controls cover the field');

  // The board's ports, from the recording F5 saves (a key: the keyboard's
  // use hides the controls again, as it should).
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'F5', key: 'F5', windowsVirtualKeyCode: 116 });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'F5', key: 'F5', windowsVirtualKeyCode: 116 });
  const stateFile = '/home/web_user/.config/kestrove/state.krec';
  const rec = Buffer.from(await waitFor(page, `(() => { try { return Array.from(FS.readFile('${stateFile}')); } catch (e) { return null; } })()`, 10000, 'state.krec'));
  writeFileSync(join(checkDir, 'page-touch.krec'), rec);
  const frames = readFrames(rec);
  const steps = [
    ['a coin', (f) => f.coin],
    ['Start', (f) => (f.System & SysStart1) === 0],
    ['right', (f) => f.P1 === (PadIdle & ~InRight)],
    ['right and fire at once', (f) => f.P1 === (PadIdle & ~InRight & ~InFire)],
    ['up, slid to', (f) => f.P1 === (PadIdle & ~InUp)],
  ];
  const seen = seenInOrder(frames, steps);
  console.log(`touch: the board saw ${seen.join(', ')} (${frames.length} frames)`);
  if (seen.length < steps.length) fail(`the touch controls' ${steps[seen.length][0]} did not reach the board in its turn`);
  const allowed = new Set([PadIdle, PadIdle & ~InRight, PadIdle & ~InUp, PadIdle & ~InRight & ~InFire, PadIdle & ~InFire]);
  const stray = frames.findIndex((f) => !allowed.has(f.P1));
  if (stray >= 0) fail(`the board saw player 1's port at ${frames[stray].P1.toString(16)} in frame ${stray}, which no touch made`);
  const hidden = await evaluate('!document.body.classList.contains("touch")');
  if (!hidden) fail('the touch controls stayed when the keyboard played');

  // The switch editor on the phone in landscape, opened by a touch on its
  // button: its switches reach the picture's sides, so the program tells the
  // page and the controls go while it is open, and come back when it closes.
  await page.send('Page.navigate', { url });
  await waitFor(page, running, 60000, 'the program to run');
  await tapAt({ x: 422, y: 195 });  // "Click or tap to start"
  await waitFor(page, 'document.body.classList.contains("touch") && document.getElementById("start").classList.contains("hidden")', 10000, 'the touch controls');
  await waitFor(page, 'Module.kestroveLogical === "384x216" && Module.kestroveEditing === false', 10000, 'the wide view in landscape');
  const at = async (x, y) => {
    const c = await evaluate('(() => { const r = canvas.getBoundingClientRect(); return {left: r.left, top: r.top, width: r.width, height: r.height}; })()');
    const k = Math.min(c.width / 384, c.height / 216);
    return { x: c.left + (c.width - 384 * k) / 2 + x * k, y: c.top + (c.height - 216 * k) / 2 + y * k };
  };
  const controlsShown = () => evaluate('getComputedStyle(document.getElementById("controls")).display !== "none"');
  if (!(await controlsShown())) fail('the touch controls are not shown in landscape');
  await tapAt(await at(35, 206));  // the DIP button
  await waitFor(page, 'Module.kestroveEditing === true', 10000, 'the switch editor after a touch on its button');
  await waitUpdates(10);
  await shot('web-phone-editor.png');
  const covered = await controlsShown();
  console.log(`landscape, the switch editor open: the controls shown ${covered}`);
  if (covered) fail('in landscape the touch controls cover the switch editor');
  await tapAt(await at(99, 199));  // its CLOSE
  await waitFor(page, 'Module.kestroveEditing === false', 10000, 'the editor to close on a touch on CLOSE');
  await waitUpdates(5);
  if (!(await controlsShown())) fail('the touch controls did not come back when the editor closed');

  stamp('4K');
  // 4. A desktop at 1080p and at 4K: the frame interval and the updates a
  // second, and the canvas's pixels capped.
  await view(1152, 648, 1, false);
  await page.send('Page.navigate', { url });
  await waitFor(page, running, 60000, 'the program to run');
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: 576, y: 324, button: 'left', clickCount: 1 });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: 576, y: 324, button: 'left', clickCount: 1 });
  await shot('web-desktop.png');
  const rates = [];
  for (const [w, h] of [[1920, 1080], [3840, 2160]]) {
    await view(w, h, 1, false);
    await sleep(1000);
    const r = await evaluate(`new Promise((done) => {
      const u0 = Module.kestroveUpdates, t0 = performance.now(), gaps = [];
      let last = t0;
      requestAnimationFrame(function frame(t) {
        gaps.push(t - last);
        last = t;
        if (t - t0 < 3000) return requestAnimationFrame(frame);
        gaps.sort((a, b) => a - b);
        done({ updates: (Module.kestroveUpdates - u0) / ((t - t0) / 1000), median: gaps[gaps.length >> 1],
               p90: gaps[Math.floor(gaps.length * 0.9)], canvas: [canvas.width, canvas.height] });
      });
    })`);
    console.log(`at ${w} x ${h}: the canvas ${r.canvas.join(' x ')}, frame interval median ${r.median.toFixed(1)} ms (90th percentile ${r.p90.toFixed(1)}), ${r.updates.toFixed(1)} updates a second`);
    if (r.canvas[0] * r.canvas[1] > 1920 * 1080) fail(`at ${w} x ${h} the canvas has ${r.canvas.join(' x ')} pixels, past the cap`);
    rates.push(r.updates);
  }
  // Slow motion (the game at a fraction of its speed on the larger screen) is
  // what this catches, not a busy machine's dropped frames, which the two
  // sizes share.
  if (rates[1] < rates[0] / 2) fail(`at 4K the game runs at ${rates[1].toFixed(1)} updates a second against ${rates[0].toFixed(1)} at 1080p: slow motion`);
  await view(1152, 648, 1, false);

  stamp('the help card');
  // 5. The help card, and the downloads.
  const help = await control('Help');
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', { type, x: help.x, y: help.y, button: 'left', clickCount: 1 });
  }
  const card = await waitFor(page, '!document.getElementById("help-card").hidden && document.getElementById("help-card").innerText', 5000, 'the help card');
  if (!/insert a coin/.test(card) || !/\b5\b/.test(card)) fail(`the help card does not name the keys: ${JSON.stringify(card)}`);
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'Escape', key: 'Escape', windowsVirtualKeyCode: 27 });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'Escape', key: 'Escape', windowsVirtualKeyCode: 27 });
  await waitFor(page, 'document.getElementById("help-card").hidden', 5000, 'the help card to close');
  await waitUpdates(5);
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'F12', key: 'F12', windowsVirtualKeyCode: 123 });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'F12', key: 'F12', windowsVirtualKeyCode: 123 });
  const offered = async (ext, what) => {
    const link = await waitFor(page, `(() => { const a = document.getElementById('saved-link'); return !document.getElementById('saved').hidden && a.download.endsWith('${ext}') && a.download; })()`, 10000, what);
    const head = await evaluate(`fetch(document.getElementById('saved-link').href).then((r) => r.arrayBuffer()).then((b) => Array.from(new Uint8Array(b.slice(0, 8))))`);
    return { link, head: Buffer.from(head) };
  };
  const png = await offered('.png', 'the screenshot to be offered');
  console.log(`F12: ${png.link} offered for download`);
  if (png.head.readUInt32BE(0) !== 0x89504e47) fail('the screenshot offered is not a PNG');
  // A finished game's recording, as the program keeps it in the replays folder.
  // (The one the phone played, from this side: the page since loaded again.)
  await evaluate(`(() => { const d = '/home/web_user/.config/kestrove/replays'; try { FS.mkdir(d); } catch (e) {}
    FS.writeFile(d + '/20261230-120000.krec', new Uint8Array(${JSON.stringify(Array.from(rec))})); Module.kestroveSync(); })()`);
  const krec = await offered('.krec', 'the recording to be offered');
  console.log(`a finished game: ${krec.link} offered for download`);
  if (krec.head.toString('latin1') !== 'KESREC\r\n') fail('the recording offered is not one');

  for (const p of problems) fail(p);
  if (!process.exitCode) console.log('the page reaches every player');
} finally {
  await browser.close();
}
