// The page around the program: the keys it keeps for the game, full screen,
// the first click that starts the sound, and the canvas's size.
(function () {
  var canvas = document.getElementById('canvas');
  var overlay = document.getElementById('start');

  // A key typed into the page's own cards (help, downloads) is theirs.
  function inPageDialog(e) {
    return e.target && e.target.closest && e.target.closest('#help-card, #saved') !== null;
  }

  // The keys the game uses must not scroll the page or move the focus.
  var gameKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space',
                          'Tab', 'F4', 'F5', 'F8', 'F11', 'F12', 'Backspace', 'Enter']);
  window.addEventListener('keydown', function (e) {
    if (gameKeys.has(e.code) && !inPageDialog(e)) e.preventDefault();
  }, {capture: true});

  // Full screen is the page's: F11 or Alt+Enter put the whole page on the
  // screen (the browser allows it only inside the key's own event), and the
  // program never sees those keys.
  function fullScreenKey(e) {
    return e.code === 'F11' || (e.code === 'Enter' && e.altKey);
  }
  function swallowFullScreenKey(e) {
    if (!fullScreenKey(e)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (e.type !== 'keydown' || e.repeat) return;
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(function () {});
  }
  window.addEventListener('keydown', swallowFullScreenKey, {capture: true});
  window.addEventListener('keyup', swallowFullScreenKey, {capture: true});

  // The first click, tap or key starts the sound and hands the keyboard to
  // the game; until the program runs, and when it cannot, the overlay stays.
  Kestrove.begin = function () {
    if (!Kestrove.running) return;
    overlay.classList.add('hidden');
    canvas.focus();
  };
  overlay.addEventListener('click', function () { Kestrove.begin(); });
  window.addEventListener('keydown', function (e) {
    if (!inPageDialog(e)) Kestrove.begin();
  });
  canvas.addEventListener('blur', function () {
    setTimeout(function () {
      if (!document.activeElement || document.activeElement === document.body) canvas.focus();
    }, 0);
  });

  // A change of the canvas's page size that no window resize announces (the
  // touch controls coming or going) is told as one, since the program sizes
  // its drawing on a resize.
  Kestrove.resized = function () { window.dispatchEvent(new Event('resize')); };

  // SDL gives the canvas the screen's pixels (its page size times the pixel
  // density) on a resize. A move to a screen of another density changes no
  // size the page sees, so no resize comes and the browser would stretch the
  // old pixels, blurred: a change of density is told as a resize. It is read
  // once a display frame, since not every browser reports it as a change of
  // a media query.
  var density = devicePixelRatio;
  (function watchDensity() {
    if (devicePixelRatio !== density) {
      density = devicePixelRatio;
      Kestrove.resized();
    }
    requestAnimationFrame(watchDensity);
  })();

  // The canvas's own pixels are capped: past about a full-HD screen's worth,
  // drawing and handing the canvas to the screen each frame costs more than a
  // frame's time on a machine without a graphics processor, and the game
  // would fall into slow motion. Past the cap the program draws its picture
  // at whole factors into fewer pixels and the browser scales the canvas up.
  // The program asks for this ratio (in place of the plain pixel density)
  // whenever it sizes the canvas.
  Kestrove.maxCanvasPixels = 1920 * 1080;
  Module.kestroveCanvasRatio = function () {
    var dpr = devicePixelRatio || 1;
    var r = canvas.getBoundingClientRect();
    var css = Math.max(1, r.width * r.height);
    return Math.min(dpr, Math.sqrt(Kestrove.maxCanvasPixels / css));
  };
})();
