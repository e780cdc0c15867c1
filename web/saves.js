// The saves' folder (/data) in IndexedDB, one record per file in the layout the page used before
// (database "/data", store FILE_DATA, keyed by path), so saves made then still load. The folder is
// read before main runs. A write-back runs under a lock the site's tabs share: it reads what is
// stored, lets the game merge that with what this tab changed (ts_saves_merge), writes only the
// files that differ and tells the other tabs, which do the same and so take the new values in.
// A failed write is tried again, later and later; after a few failures in a row `failing` is set
// and the game shows its notice, until a write goes through.
Module.preRun = Module.preRun || [];
Module.tsStorage = (function () {
  var DB = '/data', STORE = 'FILE_DATA', VERSION = 21, ROOT = '/data', LOCK = 'tapsphere-saves';
  var FILE_MODE = 33206, FAILING_AFTER = 3, MAX_DELAY_MS = 30000;
  var s = { refused: '', persisted: 0, failures: 0, failing: false, running: false, again: false,
            target: 0, lastError: '', base: new Map(), db: null, channel: null, retry: 0,
            id: String(Math.random()).slice(2) + String(Date.now()) };

  function request(r) {
    return new Promise(function (resolve, reject) { r.onsuccess = function () { resolve(r.result); }; r.onerror = function () { reject(r.error); }; });
  }
  function done(tx) {
    return new Promise(function (resolve, reject) {
      tx.oncomplete = function () { resolve(); };
      tx.onerror = function () { reject(tx.error); };
      tx.onabort = function () { reject(tx.error || new Error('the write was aborted')); };
    });
  }
  function open() {
    if (s.db) return Promise.resolve(s.db);
    var r = indexedDB.open(DB, VERSION);
    r.onupgradeneeded = function () {
      var store = r.result.objectStoreNames.contains(STORE) ? r.transaction.objectStore(STORE) : r.result.createObjectStore(STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    return request(r).then(function (db) {
      // Cleared site data or another version closes the connection: the next write opens a new one.
      var drop = function () { if (s.db === db) s.db = null; };
      db.onclose = drop;
      db.onversionchange = function () { drop(); db.close(); };
      s.db = db;
      return db;
    });
  }
  // Every stored file under the folder: relative path -> bytes.
  function readStored(db) {
    var files = new Map(), tx = db.transaction([STORE], 'readonly');
    var cursor = tx.objectStore(STORE).openCursor();
    cursor.onsuccess = function () {
      var c = cursor.result;
      if (!c) return;
      var key = String(c.key), value = c.value;
      if (key.indexOf(ROOT + '/') === 0 && value && value.contents) files.set(key.slice(ROOT.length + 1), new Uint8Array(value.contents));
      c.continue();
    };
    return done(tx).then(function () { return files; });
  }
  function list(dir, prefix, out) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name, st = FS.stat(path);
      if (FS.isDir(st.mode)) list(path, prefix + name + '/', out);
      else if (FS.isFile(st.mode)) out.set(prefix + name, FS.readFile(path));
    });
    return out;
  }
  function clearTree(dir) {
    try { FS.readdir(dir); } catch (e) { return; }
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) { clearTree(path); FS.rmdir(path); } else FS.unlink(path);
    });
  }
  function writeTree(dir, files) {
    files.forEach(function (bytes, name) {
      var path = dir + '/' + name;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes);
    });
  }
  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }
  // The stored copies and this tab's last known ones laid out for the game's merge, then the merge.
  function merge(stored) {
    var names = new Set();
    [stored, s.base, list(ROOT, '', new Map())].forEach(function (m) { m.forEach(function (v, k) { names.add(k); }); });
    ['/saves/stored', '/saves/base'].forEach(function (d) { FS.mkdirTree(d); clearTree(d); });
    writeTree('/saves/stored', stored);
    writeTree('/saves/base', s.base);
    FS.writeFile('/saves/names', Array.from(names).join('\n'));
    if (s.target) Module._ts_saves_merge(s.target);
    return list(ROOT, '', new Map());
  }
  function writeBack() {
    // Until the game runs nothing here is newer than what was loaded: nothing to merge or write.
    if (!s.target) return Promise.resolve(false);
    return open().then(function (db) {
      return readStored(db).then(function (stored) {
        var mine = merge(stored), puts = [], gone = [];
        mine.forEach(function (bytes, name) { if (!same(bytes, stored.get(name))) puts.push(name); });
        stored.forEach(function (bytes, name) { if (!mine.has(name)) gone.push(name); });
        if (!puts.length && !gone.length) { s.base = mine; return false; }
        var tx = db.transaction([STORE], 'readwrite'), store = tx.objectStore(STORE), now = new Date();
        puts.forEach(function (name) { store.put({ timestamp: now, mode: FILE_MODE, contents: mine.get(name) }, ROOT + '/' + name); });
        gone.forEach(function (name) { store.delete(ROOT + '/' + name); });
        return done(tx).then(function () { s.base = mine; return true; });
      });
    });
  }
  function locked(task) {
    if (navigator.locks && navigator.locks.request) return navigator.locks.request(LOCK, task);
    return task();   // no Web Locks: tabs may race, each still merging what it reads
  }
  function failed(e) {
    s.failures++;
    s.lastError = String(e && (e.name ? e.name + ': ' + e.message : e.message) || e);
    console.warn('storage: writing the saves failed (' + s.lastError + '); trying again');
    if (s.failures >= FAILING_AFTER) s.failing = true;
    // A closing connection (cleared site data) is not used again.
    if (s.db) { try { s.db.close(); } catch (x) { /* closed already */ } s.db = null; }
    clearTimeout(s.retry);
    s.retry = setTimeout(s.persist, Math.min(MAX_DELAY_MS, 250 * Math.pow(2, s.failures)));
  }
  s.persist = function () {
    if (s.refused) return;
    if (s.running) { s.again = true; return; }   // one write-back at a time; the newest state follows
    s.running = true;
    Promise.resolve().then(function () { return locked(writeBack); }).then(function (wrote) {
      s.failures = 0;
      s.failing = false;
      s.persisted++;
      if (wrote && s.channel) s.channel.postMessage({ from: s.id });
    }, failed).then(function () {
      s.running = false;
      if (s.again) { s.again = false; s.persist(); }
    });
  };
  // A saved file's text in this tab, for the page's own tests: null when there is none.
  s.read = function (path) { try { return FS.readFile(path, { encoding: 'utf8' }); } catch (e) { return null; } };
  // The stored folder is asked for as soon as this script runs, so the database opens while the
  // wasm compiles instead of after it; the folder is laid out before main (preRun).
  var reading = typeof indexedDB === 'undefined' || !indexedDB ? null : Promise.resolve().then(open).then(readStored);
  if (reading) reading.catch(function () {});   // said in load
  s.load = function () {
    if (!reading) { s.refused = 'no IndexedDB'; return; }
    addRunDependency('tapsphere-saves');
    reading.then(function (stored) {
      writeTree(ROOT, stored);
      s.base = stored;
      if (typeof BroadcastChannel !== 'undefined') {
        s.channel = new BroadcastChannel(LOCK);
        s.channel.onmessage = function (m) { if (m.data && m.data.from !== s.id) s.persist(); };
      }
    }).catch(function (e) {
      s.refused = String(e && e.message || e);
    }).then(function () {
      Module.tsTimes.saves = performance.now();
      removeRunDependency('tapsphere-saves');
    });
  };
  return s;
})();
Module.preRun.push(function () {
  Module.tsTimes.preRun = performance.now();
  ENV.TS_ASSET_DIR = '/assets';
  FS.mkdir('/data');
  Module.tsStorage.load();
});
