// Loading the program: shared memory first (the game program's task is a
// thread, and a browser gives threads shared memory only to a page that is
// cross-origin isolated), then the program's files with a progress bar, then
// the program. Whatever stops it is said on the page, in words.
(function () {
  var overlay = document.getElementById('start');
  var text = document.getElementById('start-text');
  var bar = document.getElementById('progress');
  var files = ['kestrove.js', 'kestrove.wasm', 'kestrove.data', 'kestrove.worker.js'];
  var triedKey = 'kestrove-isolation-tried';

  function say(msg) { text.textContent = msg; }
  var failed = false;
  Kestrove.fail = function (msg) {
    if (failed) return;
    failed = true;
    Kestrove.running = false;
    overlay.classList.remove('hidden');
    overlay.classList.add('failed');
    overlay.setAttribute('role', 'alert');
    bar.classList.add('done');
    say(msg);
    console.warn('Kestrove: ' + msg);
  };

  function session(op, value) {
    try {
      if (op === 'get') return sessionStorage.getItem(triedKey);
      if (op === 'set') sessionStorage.setItem(triedKey, '1');
      else sessionStorage.removeItem(triedKey);
    } catch (e) {
      return null;
    }
    return null;
  }

  var needHeaders = 'It must be served with the headers Cross-Origin-Opener-Policy: same-origin ' +
                    'and Cross-Origin-Embedder-Policy: require-corp';

  // A host that sends no isolation headers: a small service worker of this
  // page's own (isolate.js) adds them to the page's own files, and the page
  // loads once more under it. Where no service worker can run, nothing can
  // give the page shared memory, and the page says so.
  function isolate() {
    if (!window.isSecureContext) {
      return Kestrove.fail('Kestrove cannot run here: its game needs shared memory, which this browser gives ' +
                          'only to a cross-origin isolated page, and this host sends no isolation headers. ' +
                          'The page could add them itself, but only over HTTPS (or from this computer). ' +
                          needHeaders + ', or over HTTPS.');
    }
    if (!('serviceWorker' in navigator)) {
      return Kestrove.fail('Kestrove cannot run here: its game needs shared memory, which this browser gives ' +
                          'only to a cross-origin isolated page. This host sends no isolation headers, and ' +
                          'this browser (or this private window) lets the page run no service worker to add ' +
                          'them. ' + needHeaders + '.');
    }
    if (session('get')) {
      session('clear');
      return Kestrove.fail('Kestrove cannot run here: the page loaded again under its own service worker, ' +
                          'but the browser still gives it no shared memory (cross-origin isolation). ' +
                          needHeaders + '.');
    }
    say('Preparing the page…');
    navigator.serviceWorker.register('isolate.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function () {
      session('set');
      location.reload();
    }, function (e) {
      Kestrove.fail('Kestrove cannot run here: its service worker, which gives the page shared memory on a ' +
                    'host that sends no isolation headers, could not start (' + e.message + '). ' +
                    needHeaders + '.');
    });
  }

  // The sizes the files have once unpacked (written by the build), for a
  // bar that counts what has come; without them the bar runs on what the
  // server says, or shows only that something is coming.
  function sizes() {
    return fetch('kestrove-files.json', {cache: 'no-cache'}).then(function (r) {
      return r.ok ? r.json() : {};
    }).catch(function () { return {}; });
  }

  function download(known) {
    var got = {}, total = {};
    function show() {
      var sum = 0, all = 0, whole = true;
      files.forEach(function (f) {
        var size = total[f] || known[f];
        sum += got[f] || 0;
        if (size) all += size; else whole = false;
      });
      if (whole && all > 0) {
        bar.value = Math.min(1, sum / all);
        say('Loading Kestrove… ' + Math.floor(100 * Math.min(1, sum / all)) + ' %');
      } else {
        bar.removeAttribute('value');
        say('Loading Kestrove… ' + Math.round(sum / 1024) + ' KB');
      }
    }
    return Promise.all(files.map(function (f) {
      return fetch(f).then(function (res) {
        if (!res.ok) throw new Error(f + ': ' + res.status + ' ' + res.statusText);
        total[f] = (!res.headers.get('Content-Encoding') && Number(res.headers.get('Content-Length'))) || 0;
        if (!res.body || !res.body.getReader) return res.arrayBuffer();
        var reader = res.body.getReader(), parts = [];
        return (function next() {
          return reader.read().then(function (step) {
            if (step.done) return new Blob(parts).arrayBuffer();
            parts.push(step.value);
            got[f] = (got[f] || 0) + step.value.length;
            show();
            return next();
          });
        })();
      }).then(function (buf) {
        got[f] = total[f] = buf.byteLength;
        show();
        return buf;
      });
    }));
  }

  function start(bufs) {
    var wasm = bufs[1], data = bufs[2];
    // The program's script and its threads' worker script run from the
    // copies fetched here: the page does not fetch kestrove.js again, and
    // the pool's workers (a thread each) start without a request of their
    // own, which took a round trip each, one after another.
    var js = new Blob([bufs[0]], {type: 'text/javascript'});
    var workerUrl = URL.createObjectURL(new Blob([bufs[3]], {type: 'text/javascript'}));
    Module.mainScriptUrlOrBlob = js;
    Module.locateFile = function (path, dir) { return path === 'kestrove.worker.js' ? workerUrl : dir + path; };
    // The program takes the files the page fetched rather than fetching them again.
    Module.instantiateWasm = function (imports, receive) {
      WebAssembly.instantiate(wasm, imports).then(function (r) {
        receive(r.instance, r.module);
      }, function (e) {
        Kestrove.fail('Kestrove could not start: its program did not load (' + e.message + ').');
      });
      return {};
    };
    Module.getPreloadedPackage = function () { return data; };
    Module.onAbort = function (what) {
      Kestrove.fail('Kestrove stopped: ' + what + '. Reloading the page starts it again.');
    };
    Module.onRuntimeInitialized = function () {
      Kestrove.running = true;
      bar.classList.add('done');
      say('Click or tap to start');
      Kestrove.ready.forEach(function (fn) { fn(); });
    };
    var s = document.createElement('script');
    s.src = URL.createObjectURL(js);
    s.onerror = function () { Kestrove.fail('Kestrove could not load kestrove.js.'); };
    document.body.appendChild(s);
  }

  if (typeof WebAssembly !== 'object') {
    Kestrove.fail('Kestrove cannot run in this browser: it has no WebAssembly.');
  } else if (!window.crossOriginIsolated) {
    isolate();
  } else {
    session('clear');
    // The sizes (for the progress bar) come beside the files, not before them.
    var known = {};
    sizes().then(function (k) { Object.assign(known, k); });
    download(known).then(start, function (e) {
      Kestrove.fail('Kestrove could not load its files (' + e.message + '). Reloading the page tries again.');
    });
  }
})();
