// Watching a recorded game: kestrove.html?replay=URL fetches the recording at
// URL (a rankings server's /api/runs/ID) before the program starts and plays
// it (--replay). F6 pauses, F7 held runs fast; at its end the page says so and
// the machine plays on live.
(function () {
  var src = new URLSearchParams(location.search).get('replay');
  if (!src) return;
  // The program reads this very list when it starts; the fetch fills it.
  var args = Module['arguments'] = Module['arguments'] || [];

  function banner(text, links) {
    var b = document.getElementById('watch-banner');
    if (!b) {
      b = document.createElement('div');
      b.id = 'watch-banner';
      // The top edge, leaving the page's own corner buttons free.
      b.style.cssText = 'position:fixed;left:3em;right:3em;top:0;z-index:10;padding:6px 10px;' +
        'background:rgba(11,8,32,0.85);color:#ffd84a;font:14px monospace;text-align:center';
      document.body.appendChild(b);
    }
    b.textContent = text;
    (links || []).forEach(function (l) {
      var a = document.createElement('a');
      a.href = l[1];
      a.textContent = l[0];
      a.style.cssText = 'color:#7fd8ff;margin-left:1em';
      b.appendChild(a);
    });
    return b;
  }

  window.addEventListener('keydown', function (e) {
    if (e.code === 'F6' || e.code === 'F7') e.preventDefault();
  }, {capture: true});
  window.addEventListener('kestrove-replay-end', function () {
    document.body.dataset.replay = 'ended';
    banner('The recorded game has ended: the machine plays on live.',
           [['Watch again', location.href], ['Rankings', '/']]);
  });

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    addRunDependency('kestrove-watch');
    fetch(src, {credentials: 'omit'})
      .then(function (r) {
        if (!r.ok) throw new Error('the server answered ' + r.status);
        return r.arrayBuffer();
      })
      .then(function (bytes) {
        FS.writeFile('/watch.krec', new Uint8Array(bytes));
        args.push('--replay', '/watch.krec');
        document.body.dataset.replay = 'playing';
        banner('Watching a recorded game. F6 pause · F7 (held) fast forward');
      })
      .catch(function (e) {
        document.body.dataset.replay = 'failed';
        banner('The recording could not be fetched (' + e.message + '): the machine runs live.');
      })
      .finally(function () { removeRunDependency('kestrove-watch'); });
  });
})();
