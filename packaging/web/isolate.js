// A service worker of the page's own, for a host that sends no isolation
// headers: it gives the page's own files the headers that make the page
// cross-origin isolated (which shared memory, and so the game's thread,
// needs). Files from other origins pass untouched.
self.addEventListener('install', function () { self.skipWaiting(); });
self.addEventListener('activate', function (e) { e.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (new URL(req.url).origin !== self.location.origin) return;
  if (req.cache === 'only-if-cached' && req.mode !== 'same-origin') return;
  e.respondWith(fetch(req).then(function (res) {
    if (res.status === 0 || res.type === 'opaque') return res;
    var headers = new Headers(res.headers);
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    headers.set('Cross-Origin-Resource-Policy', 'same-origin');
    // The body comes unpacked: its packed length and coding no longer hold.
    headers.delete('Content-Encoding');
    headers.delete('Content-Length');
    return new Response(res.body, {status: res.status, statusText: res.statusText, headers: headers});
  }));
});
