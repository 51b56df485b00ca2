// Our sound program running the real sound ROM, built from rom/music/.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "sound/program/commands.h"
#include "sound/synth.h"
#include "sound/sound_image.h"  // tests/sound

namespace sound {
namespace {

namespace snd = sound::cmd;

constexpr uint64_t cyclesPerSecond = 500000;

// The sound program with both chips, stepped as the synthesiser steps them
// (16 cycles are exactly 3 PSG steps), logging every register write.
struct Rig {
  std::unique_ptr<Seq> s;
  std::array<ay, 2> chips{newAY(), newAY()};
  std::vector<AYWrite> log;
  int64_t maxBusy = 0;

  explicit Rig(std::span<const uint8_t> img = image()) : s(New(img)) {
    s->OnAY = [this](const AYWrite& w) {
      if (w.Reg == regEnvShape) chips[size_t(w.Chip)].restartEnv(w.Val);
      log.push_back(w);
    };
  }

  // Runs for the time given and returns, for each chip, how much its output
  // moves in each 10.24 ms window (mean absolute deviation; 0 = silence,
  // which a constant level also is).
  std::array<std::vector<double>, 2> run(double seconds) {
    std::array<std::vector<double>, 2> act;
    const int windows = int(seconds * cyclesPerSecond / 5120);
    std::array<std::vector<double>, 2> v;
    for (int w = 0; w < windows; w++) {
      v[0].clear();
      v[1].clear();
      for (int c = 0; c < 320; c++) {
        s->Run(16);
        maxBusy = std::max(maxBusy, s->busy);
        for (int k = 0; k < 3; k++) {
          v[0].push_back(chips[0].step(s->AY[0]));
          v[1].push_back(chips[1].step(s->AY[1]));
        }
      }
      for (size_t chip = 0; chip < 2; chip++) {
        double mean = 0, dev = 0;
        for (double x : v[chip]) mean += x;
        mean /= double(v[chip].size());
        for (double x : v[chip]) dev += std::fabs(x - mean);
        act[chip].push_back(dev / double(v[chip].size()));
      }
    }
    return act;
  }

  // Sound time only, without the chips: for long stretches.
  void skip(double seconds) {
    for (int64_t left = int64_t(seconds * cyclesPerSecond); left > 0; left -= 4096) s->Run(std::min<int64_t>(left, 4096));
  }

  bool silent(int chip) const {
    const Regs& r = s->AY[size_t(chip)];
    return r[regAmp(0)] == 0 && r[regAmp(1)] == 0 && r[regAmp(2)] == 0;
  }
};

double loudest(const std::vector<double>& act, size_t from = 0, size_t to = SIZE_MAX) {
  double m = 0;
  for (size_t i = from; i < std::min(to, act.size()); i++) m = std::max(m, act[i]);
  return m;
}

constexpr double audible = 0.005;

struct CommandCase {
  const char* name;
  uint8_t cmd;
  int chip;   // where it must sound
  bool loops; // plays until replaced or stopped
};

const CommandCase commandCases[] = {
    {"test tone", snd::TestTone, 0, true},
    {"title", snd::Title, 0, true},
    {"in play", snd::InPlay, 0, true},
    {"hurry", snd::Hurry, 0, true},
    {"level start", snd::LevelStart, 0, false},
    {"level clear", snd::LevelClear, 0, false},
    {"extra life", snd::ExtraLife, 0, false},
    {"lost life", snd::LostLife, 0, false},
    {"game over", snd::GameOver, 0, false},
    {"high score", snd::HighScore, 0, true},
    {"coin", snd::Coin, 1, false},
    {"spark", snd::Spark, 1, false},
    {"creature hit", snd::CreatureHit, 1, false},
    {"wobble", snd::Wobble, 1, false},
    {"fall", snd::Fall, 1, false},
    {"crush", snd::Crush, 1, false},
    {"chest", snd::Chest, 1, false},
    {"emerge", snd::Emerge, 1, false},
    {"first gem", snd::GemBase, 1, false},
    {"top gem", snd::GemTop, 1, false},
};

TEST(SoundProgram, EachCommandSoundsOnItsChipOnlyAndStops) {
  for (const CommandCase& c : commandCases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.s->Command(c.cmd);
    auto act = r.run(8);
    EXPECT_GT(loudest(act[size_t(c.chip)], 0, 50), audible) << "nothing in its first half second";
    EXPECT_EQ(loudest(act[size_t(1 - c.chip)]), 0.0) << "the other chip sounded";
    if (c.loops) {
      EXPECT_GT(loudest(act[size_t(c.chip)], act[0].size() - 100), audible) << "stopped by itself";
      r.s->Command(c.chip == 0 ? snd::StopMusic : snd::StopEffects);
      act = r.run(0.1);
    }
    // Silent at the end: nothing moving and every amplitude register at 0.
    EXPECT_EQ(loudest(act[size_t(c.chip)], act[0].size() - 5), 0.0);
    EXPECT_TRUE(r.silent(0) && r.silent(1));
  }
}

TEST(SoundProgram, StopCommandsSilenceTheirChipsAtOnce) {
  struct Case {
    uint8_t stop;
    bool musicLeft, effectsLeft;
  };
  for (Case k : {Case{snd::StopAll, false, false}, Case{snd::StopMusic, false, true},
                 Case{snd::StopEffects, true, false}}) {
    SCOPED_TRACE(int(k.stop));
    Rig r;
    r.s->Command(snd::InPlay);
    r.s->Command(snd::Fall);
    r.run(0.3);
    r.s->Command(k.stop);
    auto act = r.run(0.3);
    // Within 20 ms; the chips' own output decays no further than that.
    EXPECT_EQ(loudest(act[0], 2) > audible, k.musicLeft);
    EXPECT_EQ(loudest(act[1], 2) > audible, k.effectsLeft);
    EXPECT_EQ(r.silent(0), !k.musicLeft);
    EXPECT_EQ(r.silent(1), !k.effectsLeft);
  }
}

TEST(SoundProgram, UnknownCommandsChangeNothing) {
  std::vector<uint8_t> unknown;
  for (int b = 0x04; b < 0x10; b++) unknown.push_back(uint8_t(b));
  for (int b = 0x19; b < 0x20; b++) unknown.push_back(uint8_t(b));
  for (int b = 0x28; b < 0x30; b++) unknown.push_back(uint8_t(b));
  for (int b = 0x40; b < 0x100; b++) unknown.push_back(uint8_t(b));

  Rig idle;
  idle.log.clear();
  for (uint8_t b : unknown) idle.s->Command(b);
  idle.skip(0.5);
  EXPECT_TRUE(idle.log.empty());

  // Sprinkled through the music, they leave every write where it was.
  Rig plain, sprinkled;
  plain.s->Command(snd::InPlay);
  sprinkled.s->Command(snd::InPlay);
  for (size_t i = 0; i < unknown.size(); i++) {
    sprinkled.s->Command(unknown[i]);
    plain.skip(0.01);
    sprinkled.skip(0.01);
  }
  // Decoding a byte takes a few cycles of its own, which may delay a write
  // a little, never more.
  ASSERT_EQ(plain.log.size(), sprinkled.log.size());
  for (size_t i = 0; i < plain.log.size(); i++) {
    ASSERT_NEAR(double(plain.log[i].Cycle), double(sprinkled.log[i].Cycle), 100.0) << i;
    ASSERT_EQ(plain.log[i].Reg, sprinkled.log[i].Reg) << i;
    ASSERT_EQ(plain.log[i].Val, sprinkled.log[i].Val) << i;
  }
}

TEST(SoundProgram, LoopingMusicRepeatsToTheCycle) {
  struct Case {
    const char* name;
    uint8_t cmd;
    uint64_t rows, speed;  // one pass of the tune: rows of `speed` interrupts
  };
  for (Case k : {Case{"in play", snd::InPlay, 320, 105}, Case{"hurry", snd::Hurry, 256, 78},
                 Case{"title", snd::Title, 256, 133}, Case{"high score", snd::HighScore, 128, 90}}) {
    SCOPED_TRACE(k.name);
    Rig r;
    r.s->Command(k.cmd);
    const uint64_t pass = k.rows * k.speed * 512;
    r.skip(3.2 * double(pass) / cyclesPerSecond);
    // The second and third passes (the first starts from silence) write the
    // same values to the same registers, exactly one pass apart.
    std::array<std::vector<std::array<uint64_t, 3>>, 2> passes;
    for (const AYWrite& w : r.log) {
      const uint64_t n = w.Cycle / pass;
      if (n == 1 || n == 2) passes[n - 1].push_back({w.Cycle - n * pass, w.Reg, w.Val});
    }
    ASSERT_GT(passes[0].size(), 10u);
    EXPECT_EQ(passes[0], passes[1]);
  }
}

TEST(SoundProgram, HurryIsTheInPlayTuneFasterAndHigher) {
  // The first notes of the melody, read from channel A's period.
  auto melody = [](uint8_t cmd, double seconds) {
    Rig r;
    r.s->Command(cmd);
    std::vector<int> notes;
    for (int i = 0; i < int(seconds * 61); i++) {
      r.skip(1.0 / 61);
      const int p = r.s->AY[0][0] | ((r.s->AY[0][1] & 15) << 8);
      if (r.s->AY[0][regAmp(0)] >= 11 && (notes.empty() || std::abs(p - notes.back()) > notes.back() / 20)) notes.push_back(p);
    }
    notes.resize(8);
    return notes;
  };
  const auto normal = melody(snd::InPlay, 2.5), hurry = melody(snd::Hurry, 1.8);
  for (size_t i = 0; i < normal.size(); i++) {
    // A whole tone up: periods shorter by 2^(2/12), within rounding.
    EXPECT_NEAR(double(hurry[i]), double(normal[i]) / std::pow(2.0, 2.0 / 12), 1.0) << "note " << i;
  }
}

// Rising edges of the rendered signal in one second: its frequency.
double measuredFrequency(uint8_t cmd) {
  auto s = NewSynth(image(), 48000);
  s->Command(cmd);
  std::vector<float> out(48000 + 4800);
  s->Render(out);
  int rising = 0;
  for (size_t i = 4801; i < out.size(); i++) rising += out[i - 1] < 0 && out[i] >= 0;
  return rising;
}

TEST(SoundProgram, TestToneSoundsA4) {
  // 440 Hz as near as the chip's period of 107 steps can (438.08 Hz).
  const double f = measuredFrequency(snd::TestTone);
  EXPECT_NEAR(f, 438.08, 1.5);
  EXPECT_NEAR(f, 440.0, 440.0 * 0.01);
}

TEST(SoundProgram, GemStreakClimbsAMajorScaleFromC5) {
  const int steps[16] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24, 26};
  double last = 0;
  for (int i = 0; i < snd::GemSteps; i++) {
    Rig r;
    r.s->Command(snd::gem(i));
    r.skip(0.02);
    const int period = r.s->AY[1][0] | ((r.s->AY[1][1] & 15) << 8);
    ASSERT_GT(period, 0);
    const double f = 46875.0 / period;
    const double want = 440.0 * std::pow(2.0, (3 + steps[i]) / 12.0);  // C5 is 3 semitones above A4
    EXPECT_NEAR(f / want, 1.0, 0.03) << "step " << i << ": " << f << " Hz";
    EXPECT_GT(f, last) << "step " << i;
    last = f;
  }
  EXPECT_EQ(snd::gem(40), snd::GemTop);
}

TEST(SoundProgram, ExtraLifePicksTheMusicUpWhereItLeftOff) {
  auto periods = [](const Rig& r, uint64_t from) {
    std::vector<int> v;
    for (const AYWrite& w : r.log)
      if (w.Chip == 0 && w.Reg == 0 && w.Cycle >= from) v.push_back(w.Val);
    return v;
  };
  Rig plain, jingle;
  plain.s->Command(snd::InPlay);
  jingle.s->Command(snd::InPlay);
  plain.skip(3);
  jingle.skip(3);
  const uint64_t at = jingle.s->Now;
  const uint8_t sounding = jingle.s->AY[0][0];
  jingle.s->Command(snd::ExtraLife);
  plain.skip(6);
  jingle.skip(0.8);
  // The jingle's last note is struck 0.33 s in and ends at 0.66 s.
  const uint64_t back = at + uint64_t(0.6 * cyclesPerSecond);
  jingle.skip(6);
  bool interrupted = false;  // the jingle has no bass: the music's went quiet
  for (const AYWrite& w : jingle.log) interrupted |= w.Cycle >= at && w.Cycle < back && w.Chip == 0 && w.Reg == 10 && w.Val == 0;
  EXPECT_TRUE(interrupted);

  auto want = periods(plain, at);
  want.insert(want.begin(), sounding);  // the interrupted note sounds again first
  auto got = periods(jingle, back);
  ASSERT_GT(got.size(), 30u);
  got.resize(30);
  want.resize(30);
  EXPECT_EQ(got, want);
}

TEST(SoundProgram, OnceJinglesLeaveSilenceEvenAfterMusic) {
  Rig r;
  r.s->Command(snd::InPlay);
  r.skip(1);
  r.s->Command(snd::LevelClear);
  auto act = r.run(5);
  EXPECT_GT(loudest(act[0], 0, 50), audible);
  EXPECT_EQ(loudest(act[0], act[0].size() - 50), 0.0);
}

TEST(SoundProgram, AnEffectNeverCutsOneOfHigherPriority) {
  auto channelC = [](const Rig& r) {
    std::vector<std::array<uint64_t, 3>> v;
    for (const AYWrite& w : r.log)
      if (w.Chip == 1 && (w.Reg == 4 || w.Reg == 5 || w.Reg == 10 || w.Reg == 6)) v.push_back({w.Cycle, w.Reg, w.Val});
    return v;
  };
  Rig alone, disturbed;
  alone.s->Command(snd::Crush);
  disturbed.s->Command(snd::Crush);
  alone.skip(0.1);
  disturbed.skip(0.1);
  disturbed.s->Command(snd::Wobble);  // lower priority, same channel
  alone.skip(1);
  disturbed.skip(1);
  EXPECT_EQ(channelC(alone), channelC(disturbed));

  // The other way round the crush takes the channel.
  Rig wobble;
  wobble.s->Command(snd::Wobble);
  wobble.skip(0.1);
  wobble.log.clear();
  wobble.s->Command(snd::Crush);
  wobble.skip(1.5);
  bool crushNoise = false;
  for (const AYWrite& w : wobble.log) crushNoise |= w.Chip == 1 && w.Reg == 6 && w.Val >= 20;
  EXPECT_TRUE(crushNoise);  // its noise darkens to long periods; the wobble's never does
}

TEST(SoundProgram, ForegroundKeepsWellInsideEachInterrupt) {
  Rig r;
  r.s->Command(snd::InPlay);
  r.s->Command(snd::Chest);
  r.s->Command(snd::Fall);
  r.s->Command(snd::Spark);
  r.run(3);
  EXPECT_GT(r.maxBusy, 0);     // the work is paid for
  EXPECT_LT(r.maxBusy, 512);   // and never runs into the next interrupt
}

// The idle stretch the background pass is working through, for the check below.
struct Stretch {
  uint64_t start = 0, end = 0;
  bool inside = false;
};
Stretch* current = nullptr;

TEST(SoundProgram, BackgroundWritesFallInTheStretchThatMakesThem) {
  Stretch st;
  current = &st;
  Program watched = kestroveSound();
  watched.runEffect = [](Seq& s, uint64_t start, int64_t length) {
    *current = {start, start + uint64_t(length), true};
    kestroveSound().runEffect(s, start, length);
    current->inside = false;
  };
  auto s = newRunning(image(), watched);
  std::vector<AYWrite> outside;
  uint64_t last = 0;
  int writes = 0;
  bool ordered = true;
  s->OnAY = [&](const AYWrite& w) {
    writes++;
    if (!current->inside || w.Cycle < current->start || w.Cycle >= current->end) outside.push_back(w);
    ordered &= w.Cycle >= last;
    last = w.Cycle;
  };
  s->Command(snd::InPlay);
  s->Command(snd::Chest);
  for (int i = 0; i < 48000 * 2; i++) {
    if (i % 9000 == 0) s->Command(snd::Spark);
    s->Run(i % 3 ? 10 : 11);  // as the synthesiser calls it
  }
  EXPECT_GT(writes, 300);
  EXPECT_TRUE(outside.empty()) << outside.size() << " writes, the first at cycle " << outside[0].Cycle;
  EXPECT_TRUE(ordered);
  current = nullptr;
}

TEST(SoundProgram, DamagedImagesNeitherHangNorWriteOutsideTheChips) {
  std::mt19937 rng(1234);
  std::vector<std::vector<uint8_t>> images;
  images.push_back(std::vector<uint8_t>(4096, 0));
  images.push_back(std::vector<uint8_t>(4096, 0xFF));
  for (int i = 0; i < 6; i++) {
    auto img = image();
    // Keep the header, scramble some of the rest.
    for (int k = 0; k < 200 * (i + 1); k++) img[16 + rng() % 4080] = uint8_t(rng());
    images.push_back(img);
  }
  for (size_t i = 0; i < images.size(); i++) {
    SCOPED_TRACE(i);
    Rig r(images[i]);
    for (int b = 0; b < 256; b++) {
      r.s->Command(uint8_t(b));
      r.skip(0.004);
    }
    r.skip(1);
    EXPECT_LT(r.s->busy, 100000);
    for (const AYWrite& w : r.log) ASSERT_TRUE(w.Chip == 0 || w.Chip == 1);
    if (i == 0) {
      EXPECT_TRUE(r.log.empty());  // a blank image: the program stays quiet
    }
  }
}

}  // namespace
}  // namespace sound
