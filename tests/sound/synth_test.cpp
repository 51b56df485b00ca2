#include "sound/synth.h"

#include "sound/program/commands.h"
#include "rom/tools/sound.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace sound
