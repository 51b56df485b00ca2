#include "sound/ay.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace sound {
namespace {

// Registers with channel A alone audible at amplitude a, through mixer m.
Regs channelA(uint8_t mixer, uint8_t amp) {
  Regs r{};
  r[regMixer] = mixer;
  r[regAmp(0)] = amp;
  return r;
}

std::vector<double> steps(ay& c, const Regs& r, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; i++) out.push_back(c.step(r));
  return out;
}

TEST(AYGates, ToneAndNoiseOffGiveTheAmplitudeWhateverThePeriods) {
  for (uint8_t period : {0, 1, 3, 200}) {
    Regs r = channelA(0x3F, 15);
    r[0] = r[2] = r[4] = period;
    r[regNoise] = period;
    ay c = newAY();
    for (double v : steps(c, r, 300)) ASSERT_EQ(v, 1.0) << "period " << int(period);
  }
}

TEST(AYGates, PeriodsOfTwoOrLessGiveHalfTheAmplitude) {
  struct Case {
    uint8_t r0, r1;
  };
  // R1's upper nibble is not part of the period.
  for (Case k : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{2, 0xF0}}) {
    Regs r = channelA(0x3E, 15);
    r[0] = k.r0;
    r[1] = k.r1;
    ay c = newAY();
    for (double v : steps(c, r, 100)) ASSERT_EQ(v, 0.5) << int(k.r0) << "/" << int(k.r1);
  }
}

TEST(AYTone, PeriodThreeFromCreation) {
  Regs r = channelA(0x3E, 15);
  r[0] = 3;
  ay c = newAY();
  const std::vector<double> want = {1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
  EXPECT_EQ(steps(c, r, int(want.size())), want);
}

TEST(AYTone, ANewPeriodWaitsForTheNextReload) {
  Regs r = channelA(0x3E, 15);
  r[0] = 3;
  ay c = newAY();
  steps(c, r, 3);  // reloaded at step 3: the counter holds 3
  r[0] = 6;
  // The running count of 3 finishes first; then the flip-flop holds for 6.
  const std::vector<double> want = {0, 0, 1, 1, 1, 1, 1, 1, 0};
  EXPECT_EQ(steps(c, r, int(want.size())), want);
}

TEST(AYTone, TwelveBitPeriodUsesLowNibbleOfTheHighRegister) {
  Regs r = channelA(0x3E, 15);
  r[0] = 0x00;
  r[1] = 0xF1;  // period 256
  ay c = newAY();
  auto out = steps(c, r, 1100);
  std::vector<size_t> toggles;  // 1-based steps at which the output changes
  for (size_t i = 1; i < out.size(); i++)
    if (out[i] != out[i - 1]) toggles.push_back(i + 1);
  // High from step 1; the first reload leaves the counter at 255.
  EXPECT_EQ(toggles, (std::vector<size_t>{256, 512, 768, 1024}));
}

// Steps the chip until the noise register shifts; returns noiseHi then.
bool nextShift(ay& c, const Regs& r) {
  const uint32_t before = c.noise;
  for (int guard = 0; guard < 64 && c.noise == before; guard++) c.step(r);
  return c.noiseHi;
}

TEST(AYNoise, SeventeenthShiftIsTheFirstHighOne) {
  Regs r = channelA(0x37, 15);  // noise alone on channel A, period 0 counts as 2
  ay c = newAY();
  for (int i = 1; i <= 16; i++) EXPECT_FALSE(nextShift(c, r)) << "shift " << i;
  EXPECT_TRUE(nextShift(c, r));
  EXPECT_EQ(c.step(r), 1.0);  // the output follows noiseHi at full amplitude
}

TEST(AYNoise, ShiftsEveryTwicePeriodSteps) {
  Regs r = channelA(0x37, 15);
  r[regNoise] = 5;  // n = 10
  ay c = newAY();
  std::vector<int> at;
  uint32_t last = c.noise;
  for (int s = 1; s <= 40; s++) {
    c.step(r);
    if (c.noise != last) at.push_back(s);
    last = c.noise;
  }
  EXPECT_EQ(at, (std::vector<int>{1, 10, 20, 30, 40}));
}

TEST(AYNoise, RunsThroughEveryNonZeroSeventeenBitValue) {
  Regs r = channelA(0x37, 15);
  ay c = newAY();
  int shifts = 0;
  do {
    nextShift(c, r);
    shifts++;
  } while (c.noise != 1 && shifts < 200000);
  EXPECT_EQ(shifts, 131071);
}

TEST(AYNoise, NoisePeriodIgnoresTheTopThreeBits) {
  Regs a = channelA(0x37, 15), b = a;
  a[regNoise] = 0x05;
  b[regNoise] = 0xE5;
  ay ca = newAY(), cb = newAY();
  EXPECT_EQ(steps(ca, a, 500), steps(cb, b, 500));
}

std::vector<int> ramp(bool up) {
  std::vector<int> v;
  for (int i = 0; i < 16; i++) v.push_back(up ? i : 15 - i);
  return v;
}
std::vector<int> held(int level) { return std::vector<int>(16, level); }
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Level index j of the envelope, with a period of E, as the output shows it.
std::vector<int> envelopeLevels(uint8_t shape, uint8_t r11, uint8_t r12, int count) {
  Regs r = channelA(0x3F, 0x10);
  r[regEnvFine] = r11;
  r[regEnvCoarse] = r12;
  const int e = (r11 | (r12 << 8)) ? (r11 | (r12 << 8)) : 1;
  ay c = newAY();
  c.restartEnv(shape);
  std::vector<int> levels;
  for (int j = 0; j < count; j++) {
    double out = 0;
    // Sample the middle of each level: level j sounds from step 16·E·j on.
    for (int s = 0; s < 16 * e; s++) {
      double v = c.step(r);
      if (s == 8 * e) out = v;
    }
    int level = -1;
    for (int l = 0; l < 16; l++)
      if (ampTable[size_t(l)] == out) level = l;
    levels.push_back(level);
  }
  return levels;
}

TEST(AYEnvelope, ShapesLevelByLevel) {
  const auto down = ramp(false), up = ramp(true);
  const std::vector<std::vector<int>> want = {
      join({down, held(0), held(0)}),  // 0-3
      join({down, held(0), held(0)}),
      join({down, held(0), held(0)}),
      join({down, held(0), held(0)}),
      join({up, held(0), held(0)}),    // 4-7
      join({up, held(0), held(0)}),
      join({up, held(0), held(0)}),
      join({up, held(0), held(0)}),
      join({down, down, down}),        // 8
      join({down, held(0), held(0)}),  // 9
      join({down, up, down}),          // 10: each end level doubled
      join({down, held(15), held(15)}),  // 11
      join({up, up, up}),              // 12
      join({up, held(15), held(15)}),  // 13
      join({up, down, up}),            // 14
      join({up, held(0), held(0)}),    // 15
  };
  for (uint8_t shape = 0; shape < 16; shape++) {
    // The first level shows during the very first steps after the restart.
    EXPECT_EQ(envelopeLevels(shape, 1, 0, 48), want[shape]) << "shape " << int(shape);
  }
}

TEST(AYEnvelope, UpperBitsOfTheShapeAreIgnored) {
  EXPECT_EQ(envelopeLevels(0xFA, 1, 0, 40), envelopeLevels(0x0A, 1, 0, 40));
}

TEST(AYEnvelope, PeriodZeroIsPeriodOneAndLongPeriodsUseBothRegisters) {
  EXPECT_EQ(envelopeLevels(10, 0, 0, 40), envelopeLevels(10, 1, 0, 40));
  EXPECT_EQ(envelopeLevels(12, 0, 1, 3), (std::vector<int>{0, 1, 2}));  // E = 256
}

TEST(AYEnvelope, BeforeAnyShapeWriteTheLevelFallsToZeroAndHolds) {
  Regs r = channelA(0x3F, 0x10);
  ay c = newAY();
  for (int s = 0; s < 16; s++) EXPECT_EQ(c.step(r), 0.0);
  EXPECT_TRUE(c.envHold);
  EXPECT_EQ(c.envLvl, 0);
}

TEST(AYEnvelope, RewritingTheShapeRestartsAHeldEnvelope) {
  Regs r = channelA(0x3F, 0x10);
  r[regEnvFine] = 1;
  ay c = newAY();
  c.restartEnv(13);
  steps(c, r, 16 * 20);  // up and held at 15
  ASSERT_TRUE(c.envHold);
  ASSERT_EQ(c.envLvl, 15);
  c.restartEnv(13);
  EXPECT_FALSE(c.envHold);
  EXPECT_EQ(c.step(r), 0.0);
  EXPECT_EQ(c.envC, 1);
}

TEST(AYEnvelope, AmplitudeBitFourFollowsTheEnvelopeWhateverTheLowBits) {
  for (uint8_t amp : {0x10, 0x1F, 0x15, 0xF0}) {
    Regs r = channelA(0x3F, amp);
    r[regEnvFine] = 1;
    ay c = newAY();
    c.restartEnv(14);
    auto out = steps(c, r, 16 * 40);
    Regs ref = channelA(0x3F, 0x10);
    ref[regEnvFine] = 1;
    ay d = newAY();
    d.restartEnv(14);
    EXPECT_EQ(out, steps(d, ref, 16 * 40)) << "R8 = " << int(amp);
  }
}

TEST(AYMix, ThreeChannelsAddUpAndNoiseGatesTheTone) {
  Regs r{};
  r[regMixer] = 0x3F;
  r[regAmp(0)] = 15;
  r[regAmp(1)] = 14;
  r[regAmp(2)] = 12;
  ay c = newAY();
  EXPECT_DOUBLE_EQ(c.step(r), 1.0 + 0.8175 + 0.4921);

  // Tone and noise both on: the channel sounds only while both are high.
  Regs t = channelA(0x36, 15);
  t[0] = 3;
  ay d = newAY();
  for (int i = 0; i < 200; i++) {
    const double v = d.step(t);
    EXPECT_EQ(v, (d.level[0] && d.noiseHi) ? 1.0 : 0.0) << "step " << i;
  }
}

}  // namespace
}  // namespace sound

namespace sound {
namespace {

// skip is a shortcut the synthesiser takes; it must be invisible: the same
// outputs and the same chip state as stepping one by one, through random
// register changes and envelope restarts.
TEST(AYSkip, GivesExactlyWhatSteppingGives) {
  std::mt19937 rng(99);
  for (int round = 0; round < 40; round++) {
    ay a = newAY(), b = newAY();
    Regs r{};
    int skipped = 0;
    for (int sample = 0; sample < 4000; sample++) {
      if (rng() % 60 == 0) {
        const uint8_t reg = uint8_t(rng() % 14);
        // Mostly long periods and fixed levels, as music has; now and then anything.
        uint8_t v = uint8_t(rng());
        if (reg < 6 && rng() % 4) v = uint8_t(reg % 2 ? rng() % 3 : 40 + rng() % 200);
        r[reg] = v;
        if (reg == 13) {
          a.restartEnv(v);
          b.restartEnv(v);
        }
      }
      const int64_t k = 1 + int64_t(rng() % 3);
      double out = 0;
      if (b.skip(r, k, out)) {
        skipped++;
        for (int64_t i = 0; i < k; i++) ASSERT_EQ(a.step(r), out) << "round " << round << " sample " << sample;
      } else {
        for (int64_t i = 0; i < k; i++) ASSERT_EQ(a.step(r), b.step(r)) << "round " << round << " sample " << sample;
      }
    }
    EXPECT_EQ(a.tone, b.tone);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.noiseC, b.noiseC);
    EXPECT_EQ(a.noise, b.noise);
    EXPECT_EQ(a.envC, b.envC);
    EXPECT_EQ(a.envLvl, b.envLvl);
    EXPECT_GT(skipped, 0);
  }
}

}  // namespace
}  // namespace sound
