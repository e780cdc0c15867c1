// The page around the game: the loading screen with the download's progress, the message window,
// the one-line notice and the history entry that makes Back pause a run. The saves are web/saves.js.
Module.tsTimes = {};
Module.onRuntimeInitialized = function () { Module.tsTimes.runtime = performance.now(); };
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
// The download's progress on the page's bar (index.html counts the wasm as it arrives; the data
// package's progress comes through setStatus), and the wasm compiled as it streams in.
Module.setStatus = function (text) {
  var m = /\((\d+)\/(\d+)\)/.exec(text || '');
  if (m && window.tsProgress) { window.tsProgress.data = Number(m[1]); window.tsProgress.show(); }
};
Module.instantiateWasm = function (imports, ready) {
  var compiled;
  if (window.tsWasmModule) {   // index.html compiles it as it downloads
    compiled = window.tsWasmModule.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) { return { instance: instance, module: module }; });
    });
  } else {
    var response = window.tsWasm || fetch('tapsphere.wasm', { credentials: 'same-origin' });
    compiled = WebAssembly.instantiateStreaming
      ? WebAssembly.instantiateStreaming(response, imports)
      : response.then(function (r) { return r.arrayBuffer(); }).then(function (b) { return WebAssembly.instantiate(b, imports); });
  }
  compiled.then(function (r) { ready(r.instance, r.module); }, function (e) {
    console.warn('wasm: ' + e);
    Module.tsFailed('The game could not be loaded (' + (e && e.message || e) + ').');
  });
  return {};
};
// While a run is on the page keeps one history entry of its own: the browser's Back takes it and
// the game pauses; a second Back, with the pause card up, leaves the page as usual.
Module.tsHistory = { target: 0, pushed: false, dropping: false,
  guard: function (wanted) {
    var h = Module.tsHistory;
    if (wanted && !h.pushed) { history.pushState({ tapsphere: 'run' }, ''); h.pushed = true; }
    else if (!wanted && h.pushed) { h.pushed = false; h.dropping = true; history.back(); }
  } };
window.addEventListener('popstate', function () {
  var h = Module.tsHistory;
  if (h.dropping) { h.dropping = false; return; }
  if (!h.pushed) return;
  h.pushed = false;
  if (h.target) Module._ts_page_back(h.target);
});
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
