// The page's sound for the game's WebAudio sink: one AudioContext, clip buffers by id, a node per
// playing source, and one-shots up to the mixer's limit (the oldest gives way). The context starts
// suspended, as browsers require, and the first touch, click or key resumes it.
Module.tsAudio = (function () {
  var ctx = null, buffers = new Map(), sources = new Map(), shots = [], limit = 24, background = false;
  function open(oneShots) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try { ctx = new Context(); } catch (e) { return 0; }
    limit = oneShots;
    var start = function () { if (ctx.state === 'suspended' && !background) ctx.resume(); };
    ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function (name) {
      window.addEventListener(name, start, { capture: true });
    });
    return 1;
  }
  function buffer(id, samples, rate) {
    var b = ctx.createBuffer(1, samples.length, rate);
    b.copyToChannel(new Float32Array(samples), 0);   // a copy: the wasm memory may move
    buffers.set(id, b);
  }
  function forget(id) { buffers.delete(id); }
  function oneShot(id, volume) {
    var b = buffers.get(id);
    if (!b || ctx.state !== 'running') return;       // before the first gesture nothing would be heard
    while (shots.length >= limit) { var old = shots.shift(); try { old.stop(); } catch (e) {} }
    var gain = ctx.createGain(), node = ctx.createBufferSource();
    gain.gain.value = volume;
    node.buffer = b;
    node.connect(gain);
    gain.connect(ctx.destination);
    node.onended = function () { var i = shots.indexOf(node); if (i >= 0) shots.splice(i, 1); gain.disconnect(); };
    shots.push(node);
    node.start();
  }
  function startNode(s) {
    var node = ctx.createBufferSource();
    node.buffer = s.buffer;
    node.loop = s.loop;
    node.connect(s.gain);
    var at = s.loop ? s.offset % s.buffer.duration : Math.min(s.offset, s.buffer.duration);
    node.start(0, at);
    s.node = node;
    s.startedAt = ctx.currentTime - at;
    node.onended = function () { if (s.node === node) s.node = null; };
  }
  function stopNode(s) {
    if (!s.node) return;
    s.node.onended = null;
    try { s.node.stop(); } catch (e) {}
    s.node.disconnect();
    s.node = null;
  }
  function play(id, clip, loop, volume, muted) {
    var b = buffers.get(clip);
    if (!b) return;
    var s = sources.get(id);
    if (!s) { s = { gain: ctx.createGain() }; s.gain.connect(ctx.destination); sources.set(id, s); }
    stopNode(s);
    s.buffer = b; s.loop = loop; s.volume = volume; s.muted = muted; s.offset = 0; s.paused = false;
    s.gain.gain.value = muted ? 0 : volume;
    startNode(s);
  }
  function source(id, what, value) {
    var s = sources.get(id);
    if (!s) return;
    if (what === 0 && s.node && !s.paused) { s.offset = ctx.currentTime - s.startedAt; stopNode(s); s.paused = true; }
    else if (what === 1 && s.paused) { s.paused = false; startNode(s); }
    else if (what === 2) { stopNode(s); s.paused = false; }
    else if (what === 3) { s.muted = value !== 0; s.gain.gain.value = s.muted ? 0 : s.volume; }
    else if (what === 4) { s.volume = value; s.gain.gain.value = s.muted ? 0 : value; }
  }
  function all(running) {
    background = !running;
    if (ctx) { if (running) ctx.resume(); else ctx.suspend(); }
  }
  function state() {
    var playing = 0;
    sources.forEach(function (s) { if (s.node) playing++; });
    return { context: ctx ? ctx.state : 'none', sources: playing, oneShots: shots.length };
  }
  return { open: open, buffer: buffer, forget: forget, oneShot: oneShot, play: play, source: source, all: all, state: state };
})();
