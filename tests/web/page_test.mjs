// The browser build in a real browser (headless Chromium):
//   1. the page shows the title picture the headless runner shows after the
//      same number of updates (the canvas fills the 1152 x 648 page: 3x);
//   2. a coin and a start sent as key events reach play;
//      and at 1920 x 1080 the picture is scaled by exactly 5;
//   3. a setting changed in the page is still there after a reload (browser
//      storage), and the page logs no error on its console;
//   4. the host's work per display frame, as the page measures it.
//
//   node --experimental-websocket tests/web/page_test.mjs CHROMIUM URL CHECKDIR
// CHECKDIR holds the headless runner's title-U.png of updates around TITLE and play.png.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, sleep, waitFor } from './cdp.mjs';
import { agreement, readPNG, wholeBlocks } from './png.mjs';

const [chromium, url, checkDir] = process.argv.slice(2);
const TITLE = 300;  // the title screen is up from about update 240 to 420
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

  for (const p of problems) fail(p);
  if (!process.exitCode) console.log('the page works');
} finally {
  await browser.close();
}
