// The page's first load, measured (not a test): with an empty cache and the
// network throttled, the bytes, the time to the first picture (the program's
// first update) and to the title (the update that first shows it, found by
// bench/web/first-load.sh with the headless runner), and then the frame
// interval at 1920 x 1080 and 3840 x 2160. Each a median of RUNS, with its
// minimum and maximum.
//
//   node --experimental-websocket bench/web/first_load.mjs CHROMIUM URL TITLE_UPDATE RUNS
import { launch, sleep, waitFor } from '../../tests/web/cdp.mjs';

const [chromium, url, titleArg, runsArg] = process.argv.slice(2);
const titleUpdate = Number(titleArg), runs = Number(runsArg || 5);
const spread = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[s.length >> 1], min: s[0], max: s[s.length - 1] };
};
const fmt = (r, unit, digits = 2) => `${r.median.toFixed(digits)} ${unit} (${r.min.toFixed(digits)}–${r.max.toFixed(digits)})`;

const browser = await launch(chromium, { width: 1152, height: 648 });
try {
  const page = await browser.page();
  let bytes = 0;
  browser.on((msg) => {
    if (msg.sessionId === page.sessionId && msg.method === 'Network.loadingFinished') bytes += msg.params.encodedDataLength;
  });
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  await page.send('Network.enable');
  const evaluate = async (expression) => (await page.send('Runtime.evaluate', { expression, returnByValue: true })).result.value;
  // The page's service worker installs on the first visit; the loads below
  // come after it, as a returning player's first load of a new version would
  // not, but the bytes are the program's either way.
  await page.send('Page.navigate', { url });
  await waitFor(page, 'typeof Module !== "undefined" && Module.kestroveUpdates > 0', 60000, 'the program to run');
  for (const mbit of [10, 1.6]) {
    const first = [], title = [], sizes = [];
    for (let i = 0; i < runs; i++) {
      await page.send('Network.clearBrowserCache');
      await page.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: (mbit * 1e6) / 8, uploadThroughput: 1e6 / 8 });
      bytes = 0;
      const t0 = Date.now();
      await page.send('Page.navigate', { url });
      let firstAt = 0;
      for (;;) {
        const u = await evaluate('typeof Module !== "undefined" && Module.kestroveUpdates || 0');
        const t = (Date.now() - t0) / 1000;
        if (u > 0 && !firstAt) firstAt = t;
        if (u >= titleUpdate) {
          title.push(t);
          break;
        }
        if (t > 60) throw new Error('no title within a minute');
        await sleep(10);
      }
      first.push(firstAt);
      sizes.push(bytes);
    }
    console.log(`${mbit} Mbit/s: ${spread(sizes).median} bytes; the first picture after ${fmt(spread(first), 's')}, the title (update ${titleUpdate}) after ${fmt(spread(title), 's')}; ${runs} loads`);
  }
  await page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  for (const [w, h] of [[1920, 1080], [3840, 2160]]) {
    await page.send('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 1, mobile: false });
    await sleep(1000);
    const medians = [], p90s = [], rates = [], hostMeans = [], hostP99s = [];
    for (let i = 0; i < runs; i++) {
      const r = (await page.send('Runtime.evaluate', {
        expression: `new Promise((done) => {
          const u0 = Module.kestroveUpdates, t0 = performance.now(), gaps = [];
          let last = t0;
          const step = (t) => { gaps.push(t - last); last = t;
            if (t - t0 < 2000) return requestAnimationFrame(step);
            gaps.sort((a, b) => a - b);
            done({ updates: (Module.kestroveUpdates - u0) / ((t - t0) / 1000), median: gaps[gaps.length >> 1], p90: gaps[Math.floor(gaps.length * 0.9)] }); };
          requestAnimationFrame(step); })`,
        awaitPromise: true, returnByValue: true,
      })).result.value;
      medians.push(r.median);
      p90s.push(r.p90);
      rates.push(r.updates);
      // The page's thread's own work per display frame (the program's
      // updates and drawing), over its last 600 passes.
      const work = await evaluate('Module.kestroveWork');
      hostMeans.push(work.hostMean);
      hostP99s.push(work.hostP99);
    }
    console.log(`${w} x ${h}: frame interval median ${fmt(spread(medians), 'ms', 1)}, 90th percentile ${fmt(spread(p90s), 'ms', 1)}, ${fmt(spread(rates), 'updates a second', 1)};` +
      ` the page's thread busy ${fmt(spread(hostMeans), 'µs', 0)} a display frame, 99th percentile ${fmt(spread(hostP99s), 'µs', 0)}; ${runs} runs of 2 s`);
  }
} finally {
  await browser.close();
}
