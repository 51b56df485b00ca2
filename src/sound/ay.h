// One AY-3-8910 PSG: three square-wave tone channels, a 17-bit noise
// generator, an envelope generator, the mixer and the 16-level amplitude
// scale. The chip has no bus here: it reads the register array the sound
// program writes, once per step, and hears R13 writes through restartEnv.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace sound {

// Output level of each amplitude step; the chip's scale is roughly
// logarithmic, about 3 dB a step at the top.
inline constexpr std::array<double, 16> ampTable = {
    0.0,    0.01,   0.0145, 0.0211, 0.0307, 0.0455, 0.0644, 0.1073,
    0.1288, 0.2047, 0.2913, 0.3722, 0.4921, 0.6349, 0.8175, 1.0,
};

// The sixteen registers. A tone period is 12 bits (fine byte, low 4 bits of
// the coarse byte), the noise period 5 bits, the envelope period 16 bits.
inline constexpr uint8_t regToneFineA = 0;    // + 2 per channel: 0, 2, 4
inline constexpr uint8_t regToneCoarseA = 1;  // + 2 per channel: 1, 3, 5
inline constexpr uint8_t regNoise = 6;        // noise period
inline constexpr uint8_t regMixer = 7;        // tone and noise enables, active low
inline constexpr uint8_t regAmpA = 8;         // + 1 per channel: 8, 9, 10
inline constexpr uint8_t regEnvFine = 11;     // envelope period, low byte
inline constexpr uint8_t regEnvCoarse = 12;   // envelope period, high byte
inline constexpr uint8_t regEnvShape = 13;    // a write restarts the envelope
inline constexpr int regCount = 16;           // 14 and 15 are the I/O ports, unused here

constexpr uint8_t regToneFine(int ch) { return uint8_t(regToneFineA + 2 * ch); }
constexpr uint8_t regToneCoarse(int ch) { return uint8_t(regToneCoarseA + 2 * ch); }
constexpr uint8_t regAmp(int ch) { return uint8_t(regAmpA + ch); }

inline constexpr uint8_t toneCoarseMask = 0x0F;  // bits of R1/R3/R5 the period uses
inline constexpr uint8_t noiseMask = 0x1F;       // bits of R6 the period uses

// Mixer bits (R7): a set bit takes the tone or the noise out of a channel.
constexpr uint8_t mixToneOff(int ch) { return uint8_t(1 << ch); }
constexpr uint8_t mixNoiseOff(int ch) { return uint8_t(8 << ch); }
inline constexpr uint8_t mixAllToneOff = 0x07;
inline constexpr uint8_t mixAllNoiseOff = 0x38;
inline constexpr uint8_t mixAllOff = mixAllToneOff | mixAllNoiseOff;

// Amplitude registers (R8-R10): a level 0-15, or the envelope's level.
inline constexpr uint8_t ampLevel = 0x0F;
inline constexpr uint8_t ampUseEnv = 0x10;

// Envelope shape bits of R13.
inline constexpr uint8_t envContinue = 8;
inline constexpr uint8_t envAttack = 4;
inline constexpr uint8_t envAlternate = 2;
inline constexpr uint8_t envHoldBit = 1;
inline constexpr uint8_t envShapeMask = 0x0F;

using Regs = std::array<uint8_t, regCount>;

struct ay {
  std::array<int64_t, 3> tone{};   // down-counter of each tone channel
  std::array<bool, 3> level{};     // tone flip-flop, true = high
  int64_t noiseC = 0;              // noise down-counter
  uint32_t noise = 1;              // noise shift register, bits 0-16
  bool noiseHi = false;            // noise output
  int64_t envC = 0;                // envelope prescaler, counts steps up
  bool envHold = false;            // envelope frozen
  int64_t envLvl = 0;              // envelope level 0-15
  bool envUp = false;              // envelope rising
  uint8_t envShape = 0;            // low 4 bits of the last R13 write

  // The output stage's last result and what it depended on. Most steps
  // change nothing the output depends on (a tone flips every p steps), so
  // step gives the same sum again without working it out.
  uint64_t outRegs = ~uint64_t(0);  // R0-R7 (tone, noise, mixer) as last seen
  uint32_t outMore = ~uint32_t(0);  // R8-R10 (amplitudes) as last seen (24 bits: all ones means none)
  uint32_t outState = 0;            // flip-flops, noise output, envelope level that mattered
  double outSum = 0.0;

  // Advances the chip one step (93 750 a second) and returns the sum of its
  // three channels, 0.0 to 3.0.
  double step(const Regs& r);
  // Advances the envelope one level.
  void stepEnv();
  // An R13 write: every write restarts the envelope, even of the same value.
  void restartEnv(uint8_t v);
  // The same as n calls of step when none of them would reload a counter
  // or change what the output depends on: advances the counters, sets out
  // to the output every one of those steps gives and returns true.
  // Otherwise changes nothing and returns false.
  bool skip(const Regs& r, int64_t n, double& out);
  // How many steps skip could take from here in one go on r: a call of
  // skip(r, n) succeeds for any n below it, as long as nothing touches the
  // registers or the envelope meanwhile. 0 when the last output was worked
  // out for other registers.
  int64_t quiet(const Regs& r) const;
  // What a successful skip(r, n) does to the counters, for a caller that
  // knows from quiet that it would succeed.
  void advance(int64_t n);
};

// A chip as it comes out of power-on: noise register 1, everything else clear.
inline ay newAY() { return ay{}; }

// The envelope period of R11/R12, in steps of its prescaler (0 counts as 1).
inline int64_t envPeriod(const Regs& r) {
  const int64_t e = r[regEnvFine] | (int64_t(r[regEnvCoarse]) << 8);
  return e == 0 ? 1 : e;
}

// R8-R10 in one word, channel A in the low byte.
inline uint32_t ampRegs(const Regs& r) {
  return uint32_t(r[regAmp(0)]) | uint32_t(r[regAmp(1)]) << 8 | uint32_t(r[regAmp(2)]) << 16;
}

inline void ay::stepEnv() {
  if (envHold) return;
  envLvl += envUp ? 1 : -1;
  if (envLvl >= 0 && envLvl <= 15) return;
  if (!(envShape & envContinue)) {
    envLvl = 0;
    envHold = true;
  } else if (envShape & envHoldBit) {
    envHold = true;
    envLvl = (envUp != bool(envShape & envAlternate)) ? 15 : 0;
  } else if (envShape & envAlternate) {
    // The turning level sounds for two envelope steps in a row.
    envLvl = envUp ? 15 : 0;
    envUp = !envUp;
  } else {
    envLvl = envUp ? 0 : 15;
  }
}

inline void ay::restartEnv(uint8_t v) {
  envShape = v & envShapeMask;
  envHold = false;
  if (v & envAttack) {
    envUp = true;
    envLvl = 0;
  } else {
    envUp = false;
    envLvl = 15;
  }
  envC = 0;
  outMore = ~uint32_t(0);  // the level changed outside step; R8-R10 never match this
}

inline bool ay::skip(const Regs& r, int64_t n, double& out) {
  if (tone[0] <= n || tone[1] <= n || tone[2] <= n || noiseC <= n) return false;
  const int64_t e = envPeriod(r);
  if (envC + n >= 16 * e) return false;
  uint64_t regs;
  std::memcpy(&regs, r.data(), regAmpA);  // R0-R7
  const uint32_t more = ampRegs(r);
  if (regs != outRegs || more != outMore) return false;
  for (int64_t& t : tone) t -= n;
  noiseC -= n;
  envC += n;
  out = outSum;
  return true;
}

inline int64_t ay::quiet(const Regs& r) const {
  uint64_t regs;
  std::memcpy(&regs, r.data(), regAmpA);  // R0-R7
  if (regs != outRegs || ampRegs(r) != outMore) return 0;
  const int64_t env = 16 * envPeriod(r) - envC;
  return std::min({tone[0], tone[1], tone[2], noiseC, env});
}

inline void ay::advance(int64_t n) {
  for (int64_t& t : tone) t -= n;
  noiseC -= n;
  envC += n;
}

inline double ay::step(const Regs& r) {
  // A new period only takes effect at the next reload, as on the chip.
  std::array<int64_t, 3> period;
#pragma GCC unroll 3
  for (int i = 0; i < 3; i++) {
    period[i] = r[regToneFine(i)] | (int64_t(r[regToneCoarse(i)] & toneCoarseMask) << 8);
    const int64_t p = period[i] ? period[i] : 1;
    if (--tone[i] <= 0) {
      tone[i] += p;
      level[i] = !level[i];
    }
  }

  int64_t n = 2 * int64_t(r[regNoise] & noiseMask);
  if (n == 0) n = 2;
  if (--noiseC <= 0) {
    noiseC += n;
    uint32_t fb = (noise ^ (noise >> 3)) & 1;
    noise = (noise >> 1) | (fb << 16);
    noiseHi = noise & 1;
  }

  const int64_t e = envPeriod(r);
  if (++envC >= 16 * e) {
    envC = 0;
    stepEnv();
  }

  const uint8_t mix = r[regMixer];
  uint64_t regs;
  std::memcpy(&regs, r.data(), regAmpA);  // R0-R7
  const uint32_t more = ampRegs(r);
  // Only the parts of the state that some channel hears count: noise that
  // no channel takes in, or an envelope no channel follows, changes nothing.
  const bool noiseHeard = (~mix & mixAllNoiseOff) != 0;
  const bool envHeard = (more & (ampUseEnv * 0x010101u)) != 0;
  const uint32_t state = uint32_t(level[0]) | uint32_t(level[1]) << 1 | uint32_t(level[2]) << 2 |
                         uint32_t(noiseHi && noiseHeard) << 3 | uint32_t(envHeard ? envLvl : 0) << 4;
  if (state == outState && regs == outRegs && more == outMore) return outSum;
  outState = state;
  outRegs = regs;
  outMore = more;

  double sum = 0.0;
#pragma GCC unroll 3
  for (int i = 0; i < 3; i++) {
    // Periods of 2 or less are far above hearing: the chip's output
    // averages to half the amplitude.
    const double gate = mix & mixToneOff(i) ? 1.0 : period[i] <= 2 ? 0.5 : level[i] ? 1.0 : 0.0;
    const bool open = noiseHi || (mix & mixNoiseOff(i));
    const uint8_t a = r[regAmp(i)];
    if (gate != 0.0 && open) sum += gate * ampTable[(a & ampUseEnv) ? envLvl : (a & ampLevel)];
  }
  outSum = sum;
  return sum;
}

}  // namespace sound
