// Reads the board frames of a recording (state.krec, what F5 saves): the
// input ports and the coin interrupt the board saw in each frame.
const magic = 'KESREC\r\n';
const framesAt = 157;  // the header's length: the frame section follows it
export const PadIdle = 0xff, SysIdle = 0x07;
export const InRight = 0x01, InLeft = 0x02, InUp = 0x04, InDown = 0x08, InFire = 0x10;
export const SysStart1 = 0x01;

export function readFrames(buf) {
  if (buf.toString('latin1', 0, 8) !== magic) throw new Error('not a recording');
  const count = Number(buf.readBigUInt64LE(125));
  const size = buf.readUInt32LE(153);
  const end = framesAt + size;
  if (end > buf.length) throw new Error('the recording is cut short');
  const frames = [];
  const cur = { P1: PadIdle, P2: PadIdle, System: SysIdle, coin: false };
  let pos = framesAt;
  while (pos < end) {
    const mask = buf[pos++];
    if (mask & 1) cur.P1 = buf[pos++];
    if (mask & 2) cur.P2 = buf[pos++];
    if (mask & 4) cur.System = buf[pos++];
    if (mask & 8) cur.coin = (buf[pos++] & 1) !== 0;
    if (mask & 16) pos++;
    if (mask & 32) pos++;
    let run = 0, shift = 0;
    for (;;) {
      const b = buf[pos++];
      run += (b & 0x7f) * 2 ** shift;
      shift += 7;
      if (!(b & 0x80)) break;
    }
    for (let i = 0; i < run; i++) frames.push({ ...cur });
  }
  if (frames.length !== count) throw new Error(`the recording holds ${frames.length} frames, not ${count}`);
  return frames;
}

// Finds each step in the frames in its turn, after the one before: returns
// "what at frame N" for every step found, stopping at the first one missing.
export function seenInOrder(frames, steps) {
  const seen = [];
  let at = 0;
  for (const [what, is] of steps) {
    while (at < frames.length && !is(frames[at])) at++;
    if (at === frames.length) break;
    seen.push(`${what} at frame ${at}`);
  }
  return seen;
}
