// The help card (the controls of the input in use: keys, a pad or touch),
// on the start overlay and again behind the page's "?" button; and the
// downloads of what the program saves into the browser's storage for the
// player to keep: screenshots (F12) and the recordings of finished games.
(function () {
  var template = document.getElementById('help-text');
  document.getElementById('start-help').appendChild(template.content.cloneNode(true));
  document.getElementById('card-help').appendChild(template.content.cloneNode(true));

  var card = document.getElementById('help-card');
  var helpButton = document.getElementById('help-button');
  var canvas = document.getElementById('canvas');
  function close() {
    card.hidden = true;
    canvas.focus();
  }
  helpButton.addEventListener('click', function () {
    card.hidden = !card.hidden;
    if (!card.hidden) card.querySelector('.close').focus();
    else canvas.focus();
  });
  card.querySelector('.close').addEventListener('click', close);

  // The on-screen controls cover the picture's sides in landscape, where the
  // DIP switch editor has switches too: the player may put them away.
  var toggle = document.getElementById('controls-toggle');
  toggle.addEventListener('click', function () {
    var off = document.body.classList.toggle('no-controls');
    toggle.textContent = off ? 'Show the on-screen controls' : 'Hide the on-screen controls';
    Kestrove.resized();
  });
  card.addEventListener('keydown', function (e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      close();
    }
  });

  // What the player may download. The program writes into the browser's
  // storage and asks the page to keep it after every write; the page then
  // looks for files that were not there before.
  var config = '/home/web_user/.config/kestrove';
  var folders = [
    {dir: config + '/screenshots', ext: '.png', type: 'image/png', what: 'Screenshot saved'},
    {dir: config + '/replays', ext: '.krec', type: 'application/octet-stream', what: 'Game recorded'},
  ];
  var known = new Set();
  function listing() {
    var out = [];
    folders.forEach(function (f) {
      var names;
      try {
        names = FS.readdir(f.dir);
      } catch (e) {
        return;
      }
      names.forEach(function (n) {
        if (n.endsWith(f.ext)) out.push({path: f.dir + '/' + n, name: n, folder: f});
      });
    });
    return out;
  }

  var saved = document.getElementById('saved');
  var savedText = document.getElementById('saved-text');
  var link = document.getElementById('saved-link');
  var hideTimer = 0;
  function offer(file) {
    var bytes;
    try {
      bytes = FS.readFile(file.path);
    } catch (e) {
      return;
    }
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], {type: file.folder.type}));
    link.download = file.name;
    link.textContent = 'Download ' + file.name;
    savedText.textContent = file.folder.what + ':';
    saved.hidden = false;
    clearTimeout(hideTimer);
    hideTimer = setTimeout(function () { saved.hidden = true; }, 20000);
  }
  document.getElementById('saved-close').addEventListener('click', function () {
    saved.hidden = true;
    canvas.focus();
  });
  link.addEventListener('click', function () { setTimeout(function () { canvas.focus(); }, 0); });

  function look() {
    listing().forEach(function (f) {
      if (known.has(f.path)) return;
      known.add(f.path);
      offer(f);
    });
  }
  Kestrove.onReady(function () {
    listing().forEach(function (f) { known.add(f.path); });
    var sync = Module.kestroveSync;
    Module.kestroveSync = function () {
      if (sync) sync();
      look();
    };
  });
})();
