// The page's sound: plays the frames the program leaves in a ring in its
// shared memory (src/platform/webaudio.h has the ring's layout), 16-bit
// stereo at 48 kHz, 128 frames each call. It takes what there is; a call
// that finds too few plays silence for the rest and counts a short quantum.
// Below the ring's low water it wakes the program's thread that fills it.
// It also keeps a checksum of the first frames it played, for the page's
// test to hold against the program's.
const W = { written: 0, played: 1, short: 2, writtenSum: 3, playedSum: 4, capacity: 5, lowWater: 6, checkFrames: 7 };
const HEADER_WORDS = 16;

class KestroveSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { memory, ring } = options.processorOptions;
    this.head = new Int32Array(memory, ring, HEADER_WORDS);
    this.capacity = Atomics.load(this.head, W.capacity);
    this.frames = new Int16Array(memory, ring + HEADER_WORDS * 4, this.capacity * 2);
    this.lowWater = Atomics.load(this.head, W.lowWater);
    this.checkFrames = Atomics.load(this.head, W.checkFrames);
    this.sum = 2166136261;
    this.begun = false;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    const n = left.length;
    const written = Atomics.load(this.head, W.written) >>> 0;
    let played = Atomics.load(this.head, W.played) >>> 0;
    const have = Math.min(n, (written - played) >>> 0);
    const mask = this.capacity - 1;
    for (let i = 0; i < have; i++, played = (played + 1) >>> 0) {
      const at = (played & mask) * 2;
      const l = this.frames[at], r = this.frames[at + 1];
      left[i] = l / 32768;
      right[i] = r / 32768;
      if (played < this.checkFrames) {
        const frame = ((l & 0xffff) | (r << 16)) >>> 0;
        this.sum = Math.imul((this.sum ^ frame) >>> 0, 16777619) >>> 0;
        if (played + 1 === this.checkFrames) Atomics.store(this.head, W.playedSum, this.sum | 0);
      }
    }
    for (let i = have; i < n; i++) left[i] = right[i] = 0;
    if (have > 0) this.begun = true;
    if (have < n && this.begun) Atomics.add(this.head, W.short, 1);
    Atomics.store(this.head, W.played, played | 0);
    if (((written - played) >>> 0) < this.lowWater) Atomics.notify(this.head, W.played, 1);
    return true;
  }
}

registerProcessor('kestrove-sound', KestroveSound);
