// Runs inside knotty-paws.js before the program starts (emcc --pre-js).
// The player's folder /knotty-paws lives in IndexedDB (IDBFS): it is read in
// before main() and written out by Module.kpFlush(), which the game calls at
// the end of every frame that saved and which runs again when the page is
// hidden or closed. A flush asked for while one is under way becomes one more
// flush after it, so the last save always reaches IndexedDB.
(function () {
  var folder = '/knotty-paws';
  var mounted = false, syncing = false, again = false, reported = false;
  Module.kpFlushes = 0;  // finished flushes, for the page's tests

  function report(what, error) {
    if (reported) return;
    reported = true;
    if (Module.kpEvent) Module.kpEvent(what, 0);
    console.warn('knotty-paws: ' + what + (error ? ': ' + error : ''));
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(folder);
    var idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) {  // played from memory: nothing outlives the page
      report('no-indexeddb');
      return;
    }
    FS.mount(IDBFS, {}, folder);
    addRunDependency('kp-saves');
    FS.syncfs(true, function (error) {
      if (error) report('no-indexeddb', error);
      else mounted = true;
      removeRunDependency('kp-saves');
    });
  });

  Module.kpFlush = function () {
    if (!mounted) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('knotty-paws: the saves could not be written to IndexedDB: ' + error);
      else Module.kpFlushes++;
      if (again) {
        again = false;
        Module.kpFlush();
      }
    });
  };

  addEventListener('pagehide', function () { Module.kpFlush(); });

  // A random identifier made on the first run, kept with the site's data.
  Module.kpDeviceId = function () {
    var key = 'knotty-paws-device';
    var id = null;
    try { id = localStorage.getItem(key); } catch (e) { id = null; }
    if (!id) {
      var bytes = new Uint8Array(16);
      crypto.getRandomValues(bytes);
      id = Array.prototype.map.call(bytes, function (b) { return ('0' + b.toString(16)).slice(-2); }).join('');
      try { localStorage.setItem(key, id); } catch (e) { /* kept for this page only */ }
    }
    return id;
  };
})();
