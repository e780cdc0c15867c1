// The page around the game: the saves' folder in IndexedDB (loaded before main runs, written back
// after the game changes it), the message window, the one-line notice and the loading screen.
Module.preRun = Module.preRun || [];
Module.tsStorage = { refused: '', persisted: 0, running: false, again: false,
  persist: function () {
    var s = Module.tsStorage;
    if (s.refused) return;
    if (s.running) { s.again = true; return; }   // one write-back at a time; the newest state follows
    s.running = true;
    FS.syncfs(false, function (err) {
      s.running = false;
      if (err) { s.refused = String(err); console.warn('storage: ' + s.refused); return; }
      s.persisted++;
      if (s.again) { s.again = false; s.persist(); }
    });
  },
  // A saved file's text, for the page's own tests: null when there is none.
  read: function (path) { try { return FS.readFile(path, { encoding: 'utf8' }); } catch (e) { return null; } } };
Module.tsTimes = {};
Module.onRuntimeInitialized = function () { Module.tsTimes.runtime = performance.now(); };
Module.preRun.push(function () {
  Module.tsTimes.preRun = performance.now();
  ENV.TS_ASSET_DIR = '/assets';
  FS.mkdir('/data');
  var s = Module.tsStorage;
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, '/data');
  } catch (e) {
    s.refused = String(e && e.message || e);
    return;
  }
  addRunDependency('tapsphere-saves');
  FS.syncfs(true, function (err) {
    if (err) s.refused = String(err && err.message || err);
    Module.tsTimes.saves = performance.now();
    removeRunDependency('tapsphere-saves');
  });
});
Module.tsStarted = function () {
  var loading = document.getElementById('loading');
  if (loading) loading.remove();
  Module.tsStartedAt = performance.now();
};
Module.tsFailed = function (text) { Module.tsStarted(); Module.tsNotice(text, 3600000); };
Module.tsNotice = function (text, ms) {
  var bar = document.getElementById('notice');
  if (!bar) return;
  bar.textContent = text;
  bar.style.opacity = '1';
  clearTimeout(Module.tsNoticeTimer);
  Module.tsNoticeTimer = setTimeout(function () { bar.style.opacity = '0'; }, ms || 6000);
};
Module.tsDialog = function (device, id, title, text, buttons) {
  var dialog = document.getElementById('dialog');
  dialog.querySelector('h2').textContent = title;
  dialog.querySelector('h2').style.display = title ? '' : 'none';
  dialog.querySelector('p').textContent = text;
  var row = dialog.querySelector('.buttons');
  row.textContent = '';
  buttons.forEach(function (label, index) {
    var b = document.createElement('button');
    b.textContent = label;
    b.onclick = function () { dialog.style.display = 'none'; Module._ts_dialog_answer(device, id, index); };
    row.appendChild(b);
  });
  dialog.style.display = 'flex';
};
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
