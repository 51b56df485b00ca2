// The background of our sound program: instrument frames (volume
// envelopes, arpeggios, noise, vibrato, slides) and the register writes that
// follow from them, done in the cycles the foreground leaves free.
#include "sound/program/player.h"

namespace sound {
namespace {

// A sequence of the image: [length][loop index][values...].
struct Sequence {
  uint16_t at = 0;
  uint8_t len = 0;
  uint8_t loop = fmt::noLoop;
};

Sequence sequenceAt(const Seq& s, uint16_t at) {
  if (at == 0) return {};
  return {at, romByte(s, at), romByte(s, at + 1u)};
}

uint8_t advance(const Sequence& q, uint8_t pos) {
  if (q.len == 0) return 0;
  if (pos + 1 < q.len) return uint8_t(pos + 1);
  return q.loop < q.len ? q.loop : pos;
}

uint8_t valueAt(const Seq& s, const Sequence& q, uint8_t pos, uint8_t absent) {
  if (q.len == 0) return absent;
  return romByte(s, q.at + 2u + (pos < q.len ? pos : q.len - 1u));
}

struct Instrument {
  Sequence volume, arp, noise;
  uint8_t vibDelay = 0, vibSpeed = 0, vibDepth = 0;
  int8_t slide = 0;
  uint8_t release = 0;
  uint8_t hwShape = 0;
  uint16_t hwPeriod = 0;
};

Instrument instrumentOf(const Seq& s, uint8_t idx) {
  const Work& w = s.work;
  if (idx >= w.instCount) return {};
  const uint32_t a = w.insts + uint32_t(idx) * fmt::instSize;
  Instrument in;
  in.volume = sequenceAt(s, romWord(s, a + fmt::instVolume));
  in.arp = sequenceAt(s, romWord(s, a + fmt::instArp));
  in.noise = sequenceAt(s, romWord(s, a + fmt::instNoise));
  in.vibDelay = romByte(s, a + fmt::instVibDelay);
  in.vibSpeed = romByte(s, a + fmt::instVibSpeed);
  in.vibDepth = romByte(s, a + fmt::instVibDepth);
  in.slide = int8_t(romByte(s, a + fmt::instSlide));
  in.release = romByte(s, a + fmt::instRelease);
  in.hwShape = romByte(s, a + fmt::instHwShape);
  in.hwPeriod = romWord(s, a + fmt::instHwPeriod);
  return in;
}

// One instrument frame of v: sequences one step on, drift and vibrato on.
void runFrame(const Seq& s, Voice& v, const Instrument& in) {
  if (v.age < 0xFFFF) v.age++;
  v.arpPos = advance(in.arp, v.arpPos);
  v.noisePos = advance(in.noise, v.noisePos);
  if (v.gate) {
    v.volPos = advance(in.volume, v.volPos);
    v.vol = valueAt(s, in.volume, v.volPos, 15) & ampLevel;
  } else {
    v.vol = v.vol > in.release ? uint8_t(v.vol - in.release) : 0;
  }
  const int slid = v.slide + in.slide;
  v.slide = int16_t(slid < -2000 ? -2000 : slid > 2000 ? 2000 : slid);
  if (v.age > in.vibDelay) v.vibPhase = uint8_t(v.vibPhase + in.vibSpeed);
}

// A triangle of period 256 between -64 and 63, scaled to the depth.
int vibrato(const Voice& v, const Instrument& in) {
  if (in.vibDepth == 0 || v.age <= in.vibDelay) return 0;
  const int p = v.vibPhase;
  const int tri = p < 128 ? p - 64 : 191 - p;
  return (tri * in.vibDepth) / 64;
}

// Writes a register unless it already holds the value (R13 always: every
// write restarts the chip's envelope). Each write falls at its own point of
// the job, and is made when the background pass gets there.
struct Writer {
  Seq& s;
  int chip;
  int64_t at;  // cycles into the job
  int64_t cost = 0;

  void put(uint8_t reg, uint8_t val, bool always = false) {
    Work& w = s.work;
    auto& sh = w.shadow[chip][reg];
    if (sh == val && !always) return;
    sh = val;
    if (w.writesCount < w.writes.size()) {
      w.writes[w.writesCount++] = PendingWrite{at + cost, uint8_t(chip), reg, val};
    }
    cost += costWrite;
  }
};

void apply(Seq& s, Voice& v, const Instrument& in, int chip, int ch, int64_t& cost) {
  Writer wr{s, chip, cost};
  if (!v.gate && in.release == 0) v.vol = 0;
  const bool hw = in.hwShape & fmt::hwOn;
  const bool sounding = hw ? v.gate : v.vol > 0;
  uint8_t mix = s.work.shadow[chip][regMixer] | mixToneOff(ch) | mixNoiseOff(ch);
  if (!sounding) {
    wr.put(regAmp(ch), 0);
    wr.put(regMixer, mix);
    if ((mix & mixAllNoiseOff) == mixAllNoiseOff) wr.put(regNoise, idleNoise);
    cost += wr.cost;
    return;
  }
  const uint8_t nz = valueAt(s, in.noise, v.noisePos, 0);
  const int arp = int8_t(valueAt(s, in.arp, v.arpPos, 0));
  const uint16_t period = pitchPeriod((v.note + arp) * 16 + v.slide + vibrato(v, in));
  wr.put(regToneFine(ch), uint8_t(period & 0xFF));
  wr.put(regToneCoarse(ch), uint8_t(period >> 8));
  if (nz & fmt::noiseOn) wr.put(regNoise, nz & noiseMask);
  if (!(nz & fmt::toneOff)) mix &= uint8_t(~mixToneOff(ch));
  if (nz & fmt::noiseOn) mix &= uint8_t(~mixNoiseOff(ch));
  wr.put(regMixer, mix);
  if ((mix & mixAllNoiseOff) == mixAllNoiseOff) wr.put(regNoise, idleNoise);
  if (hw && v.hwTrig) {
    wr.put(regEnvFine, uint8_t(in.hwPeriod & 0xFF));
    wr.put(regEnvCoarse, uint8_t(in.hwPeriod >> 8));
    wr.put(regEnvShape, in.hwShape & envShapeMask, true);
  }
  v.hwTrig = false;
  if (chip == 1 && jinglePlays(s.work)) {
    wr.put(regAmp(ch), hw ? duckedEnvelope : uint8_t(v.vol > effectDuck ? v.vol - effectDuck : 0));
  } else {
    wr.put(regAmp(ch), hw ? ampUseEnv : v.vol);
  }
  cost += wr.cost;
}

}  // namespace

int64_t serviceVoice(Seq& s, int i) {
  Voice& v = s.work.voice[i];
  const Instrument in = instrumentOf(s, v.inst);
  int64_t cost = costApply;
  if (v.dirty) {
    // A note just struck (or stopped) sounds from the start of its sequences.
    v.dirty = false;
    if (v.gate && v.age == 0) v.vol = valueAt(s, in.volume, v.volPos, 15) & ampLevel;
  } else {
    v.framesDue--;
    runFrame(s, v, in);
    cost += costFrame;
  }
  apply(s, v, in, i / 3, i % 3, cost);
  return cost;
}

}  // namespace sound
