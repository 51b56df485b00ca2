// One AY-3-8910 PSG: three square-wave tone channels, a 17-bit noise
// generator, an envelope generator, the mixer and the 16-level amplitude
// scale. The chip has no bus here: it reads the register array the sound
// program writes, once per step, and hears R13 writes through restartEnv.
#pragma once

#include <array>
#include <cstdint>

namespace sound {

// Output level of each amplitude step; the chip's scale is roughly
// logarithmic, about 3 dB a step at the top.
inline constexpr std::array<double, 16> ampTable = {
    0.0,    0.01,   0.0145, 0.0211, 0.0307, 0.0455, 0.0644, 0.1073,
    0.1288, 0.2047, 0.2913, 0.3722, 0.4921, 0.6349, 0.8175, 1.0,
};

// Envelope shape bits of R13.
inline constexpr uint8_t envContinue = 8;
inline constexpr uint8_t envAttack = 4;
inline constexpr uint8_t envAlternate = 2;
inline constexpr uint8_t envHoldBit = 1;

using Regs = std::array<uint8_t, 16>;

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

  // Advances the chip one step (93 750 a second) and returns the sum of its
  // three channels, 0.0 to 3.0.
  double step(const Regs& r);
  // Advances the envelope one level.
  void stepEnv();
  // An R13 write: every write restarts the envelope, even of the same value.
  void restartEnv(uint8_t v);
};

// A chip as it comes out of power-on: noise register 1, everything else clear.
inline ay newAY() { return ay{}; }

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
  envShape = v & 15;
  envHold = false;
  if (v & envAttack) {
    envUp = true;
    envLvl = 0;
  } else {
    envUp = false;
    envLvl = 15;
  }
  envC = 0;
}

inline double ay::step(const Regs& r) {
  // A new period only takes effect at the next reload, as on the chip.
  for (int i = 0; i < 3; i++) {
    int64_t p = r[2 * i] | (int64_t(r[2 * i + 1] & 15) << 8);
    if (p == 0) p = 1;
    if (--tone[i] <= 0) {
      tone[i] += p;
      level[i] = !level[i];
    }
  }

  int64_t n = 2 * int64_t(r[6] & 31);
  if (n == 0) n = 2;
  if (--noiseC <= 0) {
    noiseC += n;
    uint32_t fb = (noise ^ (noise >> 3)) & 1;
    noise = (noise >> 1) | (fb << 16);
    noiseHi = noise & 1;
  }

  int64_t e = r[11] | (int64_t(r[12]) << 8);
  if (e == 0) e = 1;
  if (++envC >= 16 * e) {
    envC = 0;
    stepEnv();
  }

  double sum = 0.0;
  const uint8_t mix = r[7];
  for (int i = 0; i < 3; i++) {
    double gate;
    if (mix & (1 << i)) {
      gate = 1.0;
    } else if ((r[2 * i] | ((r[2 * i + 1] & 15) << 8)) <= 2) {
      // Periods this short are far above hearing: the chip's output
      // averages to half the amplitude.
      gate = 0.5;
    } else {
      gate = level[i] ? 1.0 : 0.0;
    }
    bool noiseOpen = noiseHi || (mix & (8 << i));
    if (gate != 0.0 && noiseOpen) {
      uint8_t a = r[8 + i];
      sum += gate * ampTable[(a & 0x10) ? envLvl : (a & 15)];
    }
  }
  return sum;
}

}  // namespace sound
