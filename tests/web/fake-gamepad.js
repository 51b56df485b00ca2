// A standard-mapping gamepad as the browser presents one, for a page with no
// real pad: run before the page's own scripts, it answers
// navigator.getGamepads() with four slots, empty until the test connects the
// pad, which it announces with a 'gamepadconnected' event, as a browser does
// on the first press. The test moves it through window.kestroveTestPad; every
// change moves the pad's timestamp on, as a browser's does for new data.
(() => {
  const slots = [null, null, null, null];
  const pad = {
    id: 'Kestrove test pad (STANDARD GAMEPAD)',
    index: 0,
    connected: false,
    mapping: 'standard',
    timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  const changed = () => {
    pad.timestamp = Math.max(performance.now(), pad.timestamp + 0.001);
  };
  // What the browser hands out is a snapshot: later changes do not show in it.
  const snapshot = () => ({
    ...pad,
    axes: pad.axes.slice(),
    buttons: pad.buttons.map((b) => ({ ...b })),
  });
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: function getGamepads() {
      return slots.map((p) => (p ? snapshot() : null));
    },
  });
  // The pad arrives or leaves, and the page is told as a browser tells it.
  const plug = (connected) => {
    pad.connected = connected;
    changed();
    slots[0] = connected ? pad : null;
    const e = new Event(connected ? 'gamepadconnected' : 'gamepaddisconnected');
    Object.defineProperty(e, 'gamepad', { value: snapshot() });
    window.dispatchEvent(e);
  };
  window.kestroveTestPad = {
    connect: () => plug(true),
    disconnect: () => plug(false),
    button(i, down) {
      pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
      changed();
    },
    axis(i, v) {
      pad.axes[i] = v;
      changed();
    },
  };
})();
