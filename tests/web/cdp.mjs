// A small client of Chromium's remote-debugging protocol over node's own
// WebSocket: start the browser, open a page in a session, send commands, wait
// for events. Enough for the page test; no packages from outside.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launch(chromium, { width, height }) {
  const profile = mkdtempSync(join(tmpdir(), 'kestrove-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--disable-quic', '--no-first-run', '--no-default-browser-check',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`, 'about:blank',
  ];
  // Chromium will not start its sandbox as root; users are never root.
  if (process.getuid?.() === 0) args.unshift('--no-sandbox');
  // Its own process group: the renderer, GPU and crash-handler children go
  // with it when the test ends, so none is left writing into the profile.
  const proc = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const wsUrl = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`chromium did not start: ${text}`)), 30000);
    proc.stderr.on('data', (d) => {
      text += d;
      const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    proc.on('exit', (code) => reject(new Error(`chromium exited with ${code}: ${text}`)));
  });
  const browser = await connect(wsUrl);
  browser.close = async () => {
    const exited = new Promise((r) => (proc.exitCode !== null ? r() : proc.on('exit', r)));
    // Ask first, so Chromium flushes and closes its own files; then end the
    // whole group whatever it did.
    await Promise.race([browser.send('Browser.close').catch(() => {}), delay(3000)]);
    await Promise.race([exited, delay(3000)]);
    try {
      process.kill(-proc.pid, 'SIGKILL');
    } catch {
      // The group is gone already.
    }
    await exited;
    removeProfile(profile);
  };
  return browser;
}

const delay = (ms) => new Promise((r) => setTimeout(r, ms).unref());

// A child that outlived the group can still drop a file in while the folder
// goes; a profile left in the temporary folder is no fault of the page.
function removeProfile(profile) {
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (e) {
    console.warn(`warning: could not remove ${profile}: ${e.message}`);
  }
}

async function connect(url) {
  const ws = new WebSocket(url);
  await new Promise((resolve, reject) => {
    ws.onopen = resolve;
    ws.onerror = () => reject(new Error(`cannot connect to ${url}`));
  });
  let next = 1;
  const pending = new Map();
  const listeners = [];
  ws.onmessage = (m) => {
    const msg = JSON.parse(m.data);
    if (msg.id && pending.has(msg.id)) {
      const { resolve, reject, method } = pending.get(msg.id);
      pending.delete(msg.id);
      if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
      else resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  };
  const send = (method, params = {}, sessionId) =>
    new Promise((resolve, reject) => {
      const id = next++;
      pending.set(id, { resolve, reject, method });
      ws.send(JSON.stringify({ id, method, params, sessionId }));
    });
  return {
    send,
    on: (fn) => listeners.push(fn),
    // A new page with its own session; commands of the page go through it.
    async page() {
      const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
      const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
      return {
        sessionId,
        send: (method, params) => send(method, params, sessionId),
      };
    },
  };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls an expression in the page until it is truthy or the time is up.
export async function waitFor(page, expression, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const r = await page.send('Runtime.evaluate', { expression, returnByValue: true });
    if (r.result && r.result.value) return r.result.value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}
