// The page's thread's work while the quiet restart's fresh board runs (not a
// test): an idle page is left in attract mode until its recording is a
// minute long and the fresh board has run (about update 3700), and the
// page's own account of its work a display frame (Module.kestroveWork: mean
// and 99th percentile over the last 600 passes) is read once before the
// fresh board starts and once with its run inside those 600 passes.
//
//   node --experimental-websocket bench/web/restart.mjs CHROMIUM URL [BEFORE_UPDATE] [DURING_UPDATE]
import { launch, sleep, waitFor } from '../../tests/web/cdp.mjs';

const [chromium, url, beforeArg, duringArg] = process.argv.slice(2);
const beforeAt = Number(beforeArg || 3450), duringAt = Number(duringArg || 3900);
const browser = await launch(chromium, { width: 1152, height: 648 });
try {
  const page = await browser.page();
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  const evaluate = async (expression) => (await page.send('Runtime.evaluate', { expression, returnByValue: true })).result.value;
  await page.send('Page.navigate', { url });
  await waitFor(page, 'typeof Module !== "undefined" && Module.kestroveUpdates > 0', 60000, 'the program to run');
  const at = async (u) => {
    for (;;) {
      const now = await evaluate('Module.kestroveUpdates');
      if (now >= u) return { update: now, ...(await evaluate('Module.kestroveWork')) };
      await sleep(200);
    }
  };
  const before = await at(beforeAt);
  const during = await at(duringAt);
  console.log(JSON.stringify({ before, during }));
} finally {
  await browser.close();
}
