#include "sound/synth.h"

#include "sound/program/commands.h"
#include "rom/tools/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

// Counts heap allocations while armed, to show that rendering makes none.
namespace {
thread_local bool countAllocs = false;
thread_local int allocs = 0;
}  // namespace

// GCC cannot see that this pair belongs together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (countAllocs) allocs++;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace sound {
namespace {

// A synthesiser whose program image is blank: the program sets the chips
// silent at power-on and does nothing more, so a test sets the registers.
std::unique_ptr<Synth> blank() { return NewSynth({}, 48000); }

std::vector<float> render(Synth& s, size_t n) {
  std::vector<float> out(n);
  s.Render(out);
  return out;
}

// Channel A of the chip at a constant level: tone and noise off.
void constantLevel(Synth& s, int chip, uint8_t amp) {
  s.seq->AY[size_t(chip)][regMixer] = 0x3F;
  s.seq->AY[size_t(chip)][regAmp(0)] = amp;
}

TEST(Synth, SilentProgramGivesZeroSamples) {
  auto s = blank();
  for (float v : render(*s, 4800)) ASSERT_EQ(v, 0.0f);
}

TEST(Synth, ConstantMixStartsAtGainAndDecaysByTheFilter) {
  auto s = blank();
  constantLevel(*s, 0, 15);
  auto out = render(*s, 1000);
  double want = 0.4;
  for (size_t i = 0; i < out.size(); i++) {
    ASSERT_FLOAT_EQ(out[i], float(want)) << "sample " << i;
    want *= 0.995;
  }
}

TEST(Synth, ClipsTheOutputButFiltersTheUnclippedValue) {
  auto s = blank();
  for (int chip = 0; chip < 2; chip++) {
    s->seq->AY[size_t(chip)][regMixer] = 0x3F;
    s->seq->AY[size_t(chip)][regAmp(0)] = s->seq->AY[size_t(chip)][regAmp(1)] = s->seq->AY[size_t(chip)][regAmp(2)] = 15;
  }
  // A mix of 6.0: the filter starts at 2.4 and falls by 0.995 a sample.
  auto out = render(*s, 200);
  double y = 2.4;
  for (size_t i = 0; i < out.size(); i++) {
    ASSERT_EQ(out[i], y > 1.0 ? 1.0f : float(y)) << "sample " << i;
    y *= 0.995;
  }
  // Everything off: the step down of 2.4 drives the output below -1.
  for (int chip = 0; chip < 2; chip++) s->seq->AY[size_t(chip)][regAmp(0)] = s->seq->AY[size_t(chip)][regAmp(1)] = s->seq->AY[size_t(chip)][regAmp(2)] = 0;
  y = y - 2.4;
  auto after = render(*s, 3);
  for (float v : after) {
    ASSERT_EQ(v, y < -1.0 ? -1.0f : float(y));
    y *= 0.995;
  }
  EXPECT_EQ(after[0], -1.0f);
}

TEST(Synth, ClockAndStepsAdvanceExactlyWithTheRate) {
  auto s = blank();
  render(*s, 48000);
  // One second is 500 000 cycles, give or take the carry's rounding.
  EXPECT_NEAR(double(s->seq->Now) + s->cycAcc, 500000.0, 1e-6);
  EXPECT_LT(s->cycAcc, 1.0);
  // A tone of period 1000 toggles every 1000 steps: 46 or 47 times in half a
  // second only if the chips stepped 46 875 times in it.
  s->seq->AY[0][regMixer] = 0x3E;
  s->seq->AY[0][regAmp(0)] = 15;
  s->seq->AY[0][0] = 1000 & 0xFF;
  s->seq->AY[0][1] = 1000 >> 8;
  const uint64_t before = s->seq->Now;
  int toggles = 0;
  bool lvl = s->chips[0].level[0];
  for (int i = 0; i < 24000; i++) {
    render(*s, 1);
    if (s->chips[0].level[0] != lvl) toggles++, lvl = s->chips[0].level[0];
  }
  EXPECT_EQ(s->seq->Now - before, 250000u);
  EXPECT_TRUE(toggles == 46 || toggles == 47) << toggles;
}

// A program that records the command bytes it is handed, with the cycle.
std::vector<std::pair<uint8_t, uint64_t>>* handed = nullptr;
const Program commandRecorder{
    nullptr,
    [](Seq& s, uint8_t b) { handed->push_back({b, s.Now}); },
    nullptr,
    nullptr,
};

TEST(Synth, QueuedCommandsReachTheProgramInOrderBeforeTheNextSample) {
  std::vector<std::pair<uint8_t, uint64_t>> got;
  handed = &got;
  auto s = blank();
  s->seq->prog = commandRecorder;
  render(*s, 10);
  const uint64_t at = s->seq->Now;
  s->Command(3);
  s->Command(1);
  s->Command(2);
  EXPECT_TRUE(got.empty());
  render(*s, 5);
  EXPECT_EQ(got, (std::vector<std::pair<uint8_t, uint64_t>>{{3, at}, {1, at}, {2, at}}));
  EXPECT_TRUE(s->pend.empty());
  render(*s, 5);
  EXPECT_EQ(got.size(), 3u);
  handed = nullptr;
}

const Program shapeWriter{
    nullptr,
    [](Seq& s, uint8_t b) {
      s.emit(s.Now, b & 1, 13, 13);
      s.emit(s.Now, b & 1, 11, 1);
    },
    nullptr,
    nullptr,
};

TEST(Synth, ShapeWritesRestartTheEnvelopeOfTheirChip) {
  auto s = blank();
  s->seq->prog = shapeWriter;
  s->Command(1);
  render(*s, 1);
  EXPECT_EQ(s->chips[1].envShape, 13);
  EXPECT_TRUE(s->chips[1].envUp);
  EXPECT_EQ(s->chips[0].envShape, 0);
  EXPECT_EQ(s->seq->AY[1][regEnvFine], 1);
}

TEST(Synth, CommandsFromTheMainLoopMeetRenderingOnlyUnderTheLock) {
  auto s = NewSynth(rom::buildSound(KESTROVE_ROM_DIR), 48000);
  std::thread loop([&] {
    for (int i = 0; i < 2000; i++) s->Command(uint8_t(i % 2 ? sound::cmd::Coin : sound::cmd::InPlay));
  });
  std::vector<float> out(480);
  for (int i = 0; i < 200; i++) s->Render(out);
  loop.join();
  s->Render(out);
  EXPECT_TRUE(s->pend.empty());
  EXPECT_GT(s->seq->Now, 0u);
}

TEST(Synth, RenderAllocatesNothing) {
  // Our own sound ROM, playing music and effects.
  auto s = NewSynth(rom::buildSound(KESTROVE_ROM_DIR), 48000);
  std::vector<float> out(4800);
  s->Command(sound::cmd::InPlay);
  s->Command(sound::cmd::Fall);
  s->Command(sound::cmd::Chest);
  allocs = 0;
  countAllocs = true;
  s->Render(out);
  s->Render(out);
  countAllocs = false;
  EXPECT_EQ(allocs, 0);
}

TEST(Synth, QueuingAndPlayingAllocateNothing) {
  // From the first command on: the queue's storage is there before play.
  auto s = NewSynth(rom::buildSound(KESTROVE_ROM_DIR), 48000);
  std::vector<float> out(800);  // one update's worth
  allocs = 0;
  countAllocs = true;
  for (int u = 0; u < 120; u++) {
    if (u == 0) s->Command(sound::cmd::InPlay);
    if (u % 7 == 0) s->Command(sound::cmd::gem(u / 7));
    if (u == 60) {
      for (int i = 0; i < 64; i++) s->Command(sound::cmd::Spark);  // a burst, far more than a frame sends
    }
    s->Render(out);
  }
  countAllocs = false;
  EXPECT_EQ(allocs, 0);
}

// The plain algorithm of the synthesiser: every sample runs the program
// for its cycles and steps both chips k times, and the mean of their sums
// goes through the filter. No shortcut of any kind.
struct PlainSynth {
  std::unique_ptr<Seq> seq;
  std::array<ay, 2> chips{newAY(), newAY()};
  double cyc = 0, tick = 0, px = 0, py = 0;

  explicit PlainSynth(std::unique_ptr<Seq> q) : seq(std::move(q)) {
    seq->OnAY = [this](const AYWrite& w) {
      if (w.Reg == regEnvShape) chips[size_t(w.Chip & 1)].restartEnv(w.Val);
    };
  }
  float sample() {
    const double a = cyc + 500000.0 / 48000;
    const int64_t n = int64_t(a);
    cyc = a - double(n);
    seq->Run(n);
    const double b = tick + 93750.0 / 48000;
    const int64_t k = int64_t(b);
    tick = b - double(k);
    double sum = 0;
    for (int64_t i = 0; i < k; i++) sum += chips[0].step(seq->AY[0]) + chips[1].step(seq->AY[1]);
    const double x = mixGain * (sum / double(k));
    const double y = x - px + highPass * py;
    px = x;
    py = y;
    return float(std::clamp(y, -1.0, 1.0));
  }
};

// Renders blocks of odd sizes from both, the script's commands (block,
// byte) before their blocks, and counts the samples that differ in any bit.
size_t differences(Synth& fast, PlainSynth& plain, std::span<const std::array<uint8_t, 2>> script, int blocks) {
  size_t next = 0, diff = 0;
  for (int block = 0; block < blocks; block++) {
    for (; next < script.size() && script[next][0] == block; next++) {
      fast.Command(script[next][1]);
      plain.seq->Command(script[next][1]);
    }
    std::vector<float> got(size_t(97 + 131 * (block % 7)));
    fast.Render(got);
    for (float g : got) {
      const float want = plain.sample();
      if (std::memcmp(&want, &g, sizeof g) != 0 && diff++ < 5) {
        ADD_FAILURE() << "block " << block << ": " << g << " against " << want;
      }
    }
  }
  return diff;
}

// Our music and effects must come out of the shortcuts to the last bit as
// plain stepping gives them.
TEST(Synth, RendersExactlyWhatPlainSteppingGives) {
  const auto image = rom::buildSound(KESTROVE_ROM_DIR);
  auto fast = NewSynth(image, 48000);
  PlainSynth plain(New(image));
  const std::array<uint8_t, 2> script[] = {
      {0, sound::cmd::InPlay},   {20, sound::cmd::Fall},        {25, sound::cmd::Chest},  {40, sound::cmd::ExtraLife},
      {41, sound::cmd::gem(3)},  {60, sound::cmd::Spark},       {61, sound::cmd::CreatureHit},
      {80, sound::cmd::Wobble},  {90, sound::cmd::Crush},       {100, sound::cmd::Hurry}, {110, sound::cmd::Emerge},
      {130, sound::cmd::StopEffects}, {140, sound::cmd::Title}, {170, sound::cmd::StopAll},
  };
  EXPECT_EQ(differences(*fast, plain, script, 200), 0u);
}

// A program that restarts fast envelopes from its interrupt, with no other
// write before them, in the middle of stretches the synthesiser would
// otherwise skip through in one go.
void envReinit(Seq& s) {
  for (int chip = 0; chip < 2; chip++) {
    for (int ch = 0; ch < 3; ch++) {  // counters that seldom reload, as ours set them
      s.emit(s.Now, chip, regToneFine(ch), 0xFF);
      s.emit(s.Now, chip, regToneCoarse(ch), 0x0F);
    }
    s.emit(s.Now, chip, regNoise, 31);
    s.emit(s.Now, chip, regMixer, mixAllOff);
    s.emit(s.Now, chip, regAmp(0), ampUseEnv);
    s.emit(s.Now, chip, regEnvFine, uint8_t(2 + chip));
  }
}
void envNMI(Seq& s) {
  if (s.nextNMI % 1536 == 0) s.emit(s.Now, 1, regEnvShape, 0x0E);
  if (s.nextNMI % 2560 == 0) s.emit(s.Now, 0, regEnvShape, 0x0A);
}

TEST(Synth, EnvelopeRestartsLandOnTheirStepThroughTheShortcut) {
  static constexpr Program prog{envReinit, nullptr, envNMI, nullptr};
  auto fast = NewSynth({}, 48000);
  auto hook = std::move(fast->seq->OnAY);
  fast->seq = newRunning({}, prog);
  fast->seq->OnAY = std::move(hook);
  PlainSynth plain(newRunning({}, prog));
  EXPECT_EQ(differences(*fast, plain, {}, 60), 0u);
}

}  // namespace
}  // namespace sound
