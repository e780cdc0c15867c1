// The page's sound for the game's WebAudio sink: one AudioContext, clip buffers by id, a node per
// playing source, and one-shots up to the mixer's limit (the oldest gives way). Browsers let sound
// start only with a touch, click or key, so the context is made at the first one: made at the
// start it would cost the first frame a good share of its time for nothing to hear. Until then
// the clips wait as samples and the sources as what they were asked to do, and they start with it.
Module.tsAudio = (function () {
  var ctx = null, clips = new Map(), sources = new Map(), shots = [], limit = 24, background = false;
  function open(oneShots) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    limit = oneShots;
    var start = function () {
      if (!ctx) {
        try { ctx = new Context(); } catch (e) { console.warn('audio: ' + e); return; }
        sources.forEach(function (s) { if (s.wanted && !s.paused) startNode(s); });
      }
      if (ctx.state === 'suspended' && !background) ctx.resume();
      else if (background) ctx.suspend();
    };
    ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function (name) {
      window.addEventListener(name, start, { capture: true });
    });
    return 1;
  }
  function buffer(id, samples, rate) {
    clips.set(id, { samples: new Float32Array(samples), rate: rate, buffer: null });   // a copy: the wasm memory may move
  }
  function bufferOf(id) {
    var c = clips.get(id);
    if (!c || !ctx) return null;
    if (!c.buffer) {
      c.buffer = ctx.createBuffer(1, c.samples.length, c.rate);
      c.buffer.copyToChannel(c.samples, 0);
      c.samples = null;
    }
    return c.buffer;
  }
  function forget(id) { clips.delete(id); }
  function oneShot(id, volume) {
    if (!ctx || ctx.state !== 'running') return;      // before the first gesture nothing would be heard
    var b = bufferOf(id);
    if (!b) return;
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
    var b = bufferOf(s.clip);
    if (!b) return;
    if (!s.gain) { s.gain = ctx.createGain(); s.gain.connect(ctx.destination); }
    s.gain.gain.value = s.muted ? 0 : s.volume;
    var node = ctx.createBufferSource();
    node.buffer = b;
    node.loop = s.loop;
    node.connect(s.gain);
    var at = s.loop ? s.offset % b.duration : Math.min(s.offset, b.duration);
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
    if (!clips.has(clip)) return;
    var s = sources.get(id);
    if (!s) { s = { gain: null, node: null }; sources.set(id, s); }
    stopNode(s);
    s.clip = clip; s.loop = loop; s.volume = volume; s.muted = muted; s.offset = 0; s.paused = false; s.wanted = true;
    if (s.gain) s.gain.gain.value = muted ? 0 : volume;
    if (ctx) startNode(s);
  }
  function source(id, what, value) {
    var s = sources.get(id);
    if (!s) return;
    if (what === 0 && !s.paused && (s.node || (!ctx && s.wanted))) {
      if (s.node) { s.offset = ctx.currentTime - s.startedAt; stopNode(s); }
      s.paused = true;
    }
    else if (what === 1 && s.paused) { s.paused = false; if (ctx) startNode(s); }
    else if (what === 2) { stopNode(s); s.paused = false; s.wanted = false; }
    else if (what === 3) { s.muted = value !== 0; if (s.gain) s.gain.gain.value = s.muted ? 0 : s.volume; }
    else if (what === 4) { s.volume = value; if (s.gain) s.gain.gain.value = s.muted ? 0 : value; }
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
