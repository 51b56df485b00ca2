// The rankings page in headless Chromium: it shows the table of proven runs,
// and a row's "Watch" link opens the browser build playing that run's
// recording, which plays to its end (F7 held, fast) and says so.
//
//   node tests/rankings/page_test.mjs --url http://127.0.0.1:PORT/ --shot FILE.png [--chromium chromium]
import { writeFileSync } from 'node:fs';
import { launch, sleep, waitFor } from '../web/cdp.mjs';

const opt = { chromium: 'chromium' };
for (let i = 2; i + 1 < process.argv.length; i += 2) opt[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const width = 1000, height = 640;
const fail = (msg) => {
  console.error(`FAIL: ${msg}`);
  process.exitCode = 1;
};
const evaluate = async (page, expression) =>
  (await page.send('Runtime.evaluate', { expression, returnByValue: true })).result.value;

const browser = await launch(opt.chromium, { width, height });
try {
  const page = await browser.page();
  const problems = [];
  browser.on((msg) => {
    if (msg.sessionId !== page.sessionId) return;
    if (msg.method === 'Runtime.exceptionThrown') problems.push(msg.params.exceptionDetails.text);
  });
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });

  // 1. The table, as the API lists the runs.
  const api = await (await fetch(new URL('/api/scores', opt.url))).json();
  await page.send('Page.navigate', { url: opt.url });
  await waitFor(page, 'document.readyState === "complete"', 20000, 'the page');
  const rows = await evaluate(page, `JSON.stringify([...document.querySelectorAll('#scores tbody tr')].map((tr) =>
    ({ cells: [...tr.cells].map((c) => c.textContent), watch: tr.querySelector('a.watch')?.getAttribute('href') })))`);
  const table = JSON.parse(rows);
  if (table.length === 0 || table.length !== api.scores.length) fail(`the page shows ${table.length} rows, the API lists ${api.scores.length}`);
  api.scores.forEach((run, i) => {
    const row = table[i];
    if (!row) return;
    if (row.cells[0] !== String(i + 1) || row.cells[1] !== run.name || row.cells[2] !== String(run.score))
      fail(`row ${i + 1} shows ${row.cells.slice(0, 3).join(' ')}, the API ${run.name} ${run.score}`);
    if (row.watch !== `/play/kestrove.html?replay=${encodeURIComponent(`/api/runs/${run.id}`)}`)
      fail(`row ${i + 1}'s Watch link is ${row.watch}`);
  });
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(opt.shot, Buffer.from(data, 'base64'));
  console.log(`the page shows ${table.length} runs: ${table.map((r) => `${r.cells[1]} ${r.cells[2]}`).join(', ')}`);

  // 2. Its first Watch link, clicked: the browser build fetches the recording and plays it.
  await evaluate(page, `document.querySelector('a.watch').click(), true`);
  await waitFor(page, 'typeof Module !== "undefined" && Module.kestroveUpdates > 0', 60000, 'the game to run');
  const state = await waitFor(page, 'document.body.dataset.replay', 10000, 'the recording to be fetched');
  if (state !== 'playing') fail(`the watch page says ${state}`);
  const args = await evaluate(page, 'JSON.stringify(Module.arguments)');
  if (!args.includes('--replay')) fail(`the program started with ${args}`);
  // 3. F7 held runs it fast to its end, and the page says the end.
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: width / 2, y: height / 2, button: 'left', clickCount: 1 });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: width / 2, y: height / 2, button: 'left', clickCount: 1 });
  await sleep(200);
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'F7', key: 'F7', windowsVirtualKeyCode: 118, nativeVirtualKeyCode: 118 });
  const t0 = Date.now();
  await waitFor(page, 'document.body.dataset.replay === "ended"', 120000, 'the recording to end');
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'F7', key: 'F7', windowsVirtualKeyCode: 118, nativeVirtualKeyCode: 118 });
  const banner = await evaluate(page, 'document.getElementById("watch-banner").textContent');
  console.log(`the recording played to its end in ${((Date.now() - t0) / 1000).toFixed(1)} s fast-forwarded: "${banner}"`);
  const end = await page.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(opt.shot.replace(/\.png$/, '-watch-end.png'), Buffer.from(end.data, 'base64'));
  if (problems.length) fail(`the page threw: ${problems.join('; ')}`);
} finally {
  await browser.close();
}
