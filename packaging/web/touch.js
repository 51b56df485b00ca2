// The on-screen controls of a touch screen: a direction pad, Fire, Coin and
// Start, each a button with its name. Every finger is followed on its own
// (move and fire at once); a finger on the pad holds the direction it
// points to from the pad's middle and may slide round to another. The
// controls show once the page is touched and go when the keyboard plays;
// each press reaches the program as the key it stands for. In landscape they
// leave the switch editor's picture free.
(function () {
  var controls = document.getElementById('controls');
  var dpad = document.getElementById('dpad');
  var body = document.body;
  var fingers = new Map();  // pointer id -> the key it holds
  var onPad = new Set();    // pointer ids that went down on the pad
  var holders = {};         // key -> how many fingers hold it

  function send(key, down) {
    if (Module._kestrovePageKey) Module.ccall('kestrovePageKey', null, ['string', 'number'], [key, down ? 1 : 0]);
    holders[key] = (holders[key] || 0) + (down ? 1 : -1);
    controls.querySelectorAll('[data-key="' + key + '"]').forEach(function (b) {
      b.classList.toggle('held', holders[key] > 0);
    });
  }

  // The pad's direction at a point: the longer of the two offsets from its
  // middle, nothing within a small middle circle.
  function direction(x, y) {
    var r = dpad.getBoundingClientRect();
    var dx = x - (r.left + r.width / 2), dy = y - (r.top + r.height / 2);
    if (Math.hypot(dx, dy) < r.width * 0.12) return null;
    if (Math.abs(dx) > Math.abs(dy)) return dx > 0 ? 'Right' : 'Left';
    return dy > 0 ? 'Down' : 'Up';
  }

  function hold(id, key) {
    var was = fingers.get(id);
    if (was === key) return;
    if (was) send(was, false);
    if (key) {
      fingers.set(id, key);
      send(key, true);
    } else {
      fingers.delete(id);
    }
  }

  controls.addEventListener('pointerdown', function (e) {
    var pad = dpad.contains(e.target);
    var button = e.target.closest('button[data-key]');
    if (!pad && !button) return;
    e.preventDefault();
    // The finger stays with its control, wherever it slides.
    if (e.target.setPointerCapture) e.target.setPointerCapture(e.pointerId);
    if (pad) onPad.add(e.pointerId);
    hold(e.pointerId, pad ? direction(e.clientX, e.clientY) : button.dataset.key);
  });
  controls.addEventListener('pointermove', function (e) {
    if (!onPad.has(e.pointerId)) return;
    e.preventDefault();
    hold(e.pointerId, direction(e.clientX, e.clientY));
  });
  function lift(e) {
    onPad.delete(e.pointerId);
    hold(e.pointerId, null);
  }
  controls.addEventListener('pointerup', lift);
  controls.addEventListener('pointercancel', lift);
  controls.addEventListener('lostpointercapture', lift);
  controls.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // A button worked without a pointer (a screen reader, the keyboard) is a short press.
  controls.addEventListener('click', function (e) {
    var button = e.target.closest('button[data-key]');
    if (!button || e.detail !== 0) return;
    send(button.dataset.key, true);
    setTimeout(function () { send(button.dataset.key, false); }, 120);
  });

  function show(on) {
    if (body.classList.contains('touch') === on) return;
    body.classList.toggle('touch', on);
    if (on) body.dataset.input = 'touch';
    Kestrove.resized();
  }
  window.addEventListener('pointerdown', function (e) {
    if (e.pointerType === 'touch' || e.pointerType === 'pen') show(true);
  }, {capture: true});
  window.addEventListener('keydown', function (e) {
    if (!e.isTrusted || e.target.closest && e.target.closest('#help-card, #saved')) return;
    show(false);
    fingers.forEach(function (key) { send(key, false); });
    fingers.clear();
    onPad.clear();
    body.dataset.input = 'keys';
  }, {capture: true});
  window.addEventListener('gamepadconnected', function () { body.dataset.input = 'pad'; });
  // The switch editor takes touches all over its picture: in landscape,
  // where the controls lie over the picture's sides, they go while it is
  // open (the program says when it opens and closes).
  Kestrove.editorShown = function (on) { body.classList.toggle('editor', on); };
  // A phone or a tablet shows them from the start.
  if (window.matchMedia && matchMedia('(hover: none) and (pointer: coarse)').matches) show(true);
})();
