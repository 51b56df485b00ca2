// Before the program starts: the configuration directory lives in the
// browser's storage (IndexedDB), read in before main() runs. A private window
// or blocked storage leaves it empty in memory, and the program runs with its
// defaults, as it does with a missing file on the desktop.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var dir = '/home/web_user/.config';
  try {
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    console.warn('Kestrove: no browser storage, settings will not be kept (' + e + ')');
    return;
  }
  addRunDependency('kestrove-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Kestrove: browser storage could not be read (' + err + ')');
    Module['kestroveStorage'] = !err;
    removeRunDependency('kestrove-storage');
  });
});

// After a file is written: the written state goes back to the browser's
// storage. Writes may come close together; one sync runs at a time and one
// more follows if asked meanwhile.
Module['kestroveSync'] = (function () {
  var running = false, again = false;
  function run() {
    running = true;
    FS.syncfs(false, function (err) {
      if (err) console.warn('Kestrove: browser storage could not be written (' + err + ')');
      running = false;
      if (again) { again = false; run(); }
    });
  }
  return function () {
    if (!Module['kestroveStorage']) return;
    if (running) again = true; else run();
  };
})();
