// The page's side of the sound output (src/platform/webaudio.cpp): the audio
// context and the AudioWorklet (sound-worklet.js) that plays the program's
// ring. A browser plays nothing before the page's first key, click or touch,
// so the context resumes on one.
Module.kestroveSound = {
  // Whether the page can have it: AudioWorklet, and shared memory to hand it.
  can: function () {
    return typeof AudioWorkletNode !== 'undefined' && typeof AudioContext !== 'undefined' &&
      typeof crossOriginIsolated !== 'undefined' && crossOriginIsolated &&
      typeof SharedArrayBuffer !== 'undefined' && HEAPU8.buffer instanceof SharedArrayBuffer;
  },
  start: function (ring) {
    var ctx = new AudioContext({ sampleRate: 48000, latencyHint: 'interactive' });
    var sound = { ctx: ctx, ring: ring, node: null };
    var events = ['keydown', 'mousedown', 'pointerup', 'touchend'];
    var resume = function () { if (ctx.state === 'suspended') ctx.resume(); };
    events.forEach(function (e) { window.addEventListener(e, resume, { capture: true }); });
    sound.unlisten = function () {
      events.forEach(function (e) { window.removeEventListener(e, resume, { capture: true }); });
    };
    Module.kestroveWebAudio = sound;
    ctx.audioWorklet.addModule('sound-worklet.js').then(function () {
      if (Module.kestroveWebAudio !== sound) return;
      sound.node = new AudioWorkletNode(ctx, 'kestrove-sound', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: { memory: HEAPU8.buffer, ring: ring },
      });
      sound.node.connect(ctx.destination);
      resume();
    }).catch(function (e) {
      console.warn('Kestrove: the sound worklet did not start (' + e + '); SDL\'s output plays instead');
      if (Module.kestroveWebAudio === sound) Module._kestroveWebAudioFailed();
    });
  },
  stop: function () {
    var sound = Module.kestroveWebAudio;
    if (!sound) return;
    Module.kestroveWebAudio = null;
    sound.unlisten();
    if (sound.node) sound.node.disconnect();
    sound.ctx.close();
  },
};
