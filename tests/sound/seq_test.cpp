#include "sound/seq.h"

#include <gtest/gtest.h>

#include <vector>

namespace sound {
namespace {

// A sound program that only records what the host does to it.
struct Call {
  char what;  // 'c' command, 'n' interrupt, 'b' background
  uint64_t now, nextNMI;
  // The first idle cycle for 'b', but the command byte for 'c'.
  uint64_t start = 0;
  int64_t length = 0;
  // The debt on entry, before the callback adds its own cost.
  int64_t busy = 0;
  bool operator==(const Call&) const = default;
};

struct Recorder {
  std::vector<Call> calls;
  // Cycles that a callback adds to busy; at 0 the idle stretches show the bare timing.
  int64_t nmiCost = 0;
  int64_t commandCost = 0;
};
Recorder* rec = nullptr;  // the recording of the test running now

const Program recording{
    [](Seq& s) { s.emit(s.Now, 1, 13, 9); },
    [](Seq& s, uint8_t b) {
      rec->calls.push_back({'c', s.Now, s.nextNMI, b, 0, s.busy});
      s.busy += rec->commandCost;
    },
    [](Seq& s) {
      rec->calls.push_back({'n', s.Now, s.nextNMI, 0, 0, s.busy});
      s.busy += rec->nmiCost;
    },
    [](Seq& s, uint64_t start, int64_t length) {
      rec->calls.push_back({'b', s.Now, s.nextNMI, start, length, s.busy});
    },
};

class SeqTest : public ::testing::Test {
 protected:
  // Must come before a callback that logs, since those follow rec without a null check.
  void SetUp() override { rec = &r; }
  void TearDown() override { rec = nullptr; }
  std::vector<Call> only(char what) const {
    std::vector<Call> out;
    for (const Call& c : r.calls)
      if (c.what == what) out.push_back(c);
    return out;
  }
  Recorder r;
};

TEST_F(SeqTest, CreationCopiesTheImageAndPowersOnWithoutTheWriteCallback) {
  std::vector<uint8_t> shortImage = {1, 2, 3};
  auto s = newRunning(shortImage, recording);
  EXPECT_EQ(s->rom[0], 1);
  EXPECT_EQ(s->rom[2], 3);
  EXPECT_EQ(s->rom[3], 0);
  EXPECT_EQ(s->rom[4095], 0);
  EXPECT_EQ(s->Now, 0u);
  EXPECT_EQ(s->nextNMI, 512u);
  EXPECT_EQ(s->busy, 0);
  EXPECT_EQ(s->AY[1][regEnvShape], 9);  // the power-on write, in the mirror only

  std::vector<uint8_t> longImage(5000, 7);
  // Different values on either side of the 4096-byte limit show where the copy ends.
  longImage[4095] = 8;
  longImage[4096] = 9;
  auto l = newRunning(longImage, recording);
  EXPECT_EQ(l->rom[4095], 8);
}

TEST_F(SeqTest, FirstInterruptAtCycle512) {
  auto s = newRunning({}, recording);
  // Stops one cycle short, to show that the interrupt comes as soon as the clock reaches 512, even
  // with no cycles left to run. By then nextNMI has already moved on to 1024.
  s->Run(511);
  EXPECT_TRUE(only('n').empty());
  EXPECT_EQ(s->Now, 511u);
  s->Run(1);
  ASSERT_EQ(only('n').size(), 1u);
  EXPECT_EQ(only('n')[0].now, 512u);
  EXPECT_EQ(only('n')[0].nextNMI, 1024u);
  // The idle cycles before it, each exactly once.
  EXPECT_EQ(only('b'), (std::vector<Call>{{'b', 0, 512, 0, 511, 0}, {'b', 511, 512, 511, 1, 0}}));
}

TEST_F(SeqTest, OneRunDeliversEveryInterruptOnItsOwnCycle) {
  auto s = newRunning({}, recording);
  s->Run(2000);
  std::vector<uint64_t> at;
  for (const Call& c : only('n')) at.push_back(c.now);
  EXPECT_EQ(at, (std::vector<uint64_t>{512, 1024, 1536}));
  std::vector<std::pair<uint64_t, int64_t>> idle;
  for (const Call& c : only('b')) idle.push_back({c.start, c.length});
  // 2000 is 3 × 512 + 464: the run is split at the interrupts, and the rest goes to the last
  // stretch.
  EXPECT_EQ(idle, (std::vector<std::pair<uint64_t, int64_t>>{{0, 512}, {512, 512}, {1024, 512}, {1536, 464}}));
  EXPECT_EQ(s->Now, 2000u);
  EXPECT_EQ(s->nextNMI, 2048u);
}

TEST_F(SeqTest, BusyIsPaidBeforeTheBackgroundGetsAnything) {
  r.nmiCost = 25;
  auto s = newRunning({}, recording);
  s->Run(472);  // the interrupt is 40 cycles ahead
  r.calls.clear();
  s->busy = 100;
  s->Run(60);
  EXPECT_TRUE(only('b').empty());
  ASSERT_EQ(only('n').size(), 1u);
  EXPECT_EQ(only('n')[0].busy, 60);  // 40 paid before the interrupt
  // Of the 60 cycles, 40 go before the interrupt and 20 after it: 100 - 60 leaves 40, plus the 25
  // that the interrupt cost.
  EXPECT_EQ(s->busy, 40 + 25);
  EXPECT_EQ(s->Now, 532u);
}

TEST_F(SeqTest, CommandCostDelaysTheBackgroundByExactlyThatMuch) {
  r.commandCost = 30;
  auto s = newRunning({}, recording);
  s->Run(100);
  r.calls.clear();
  s->Command(0x42);
  s->Run(100);
  ASSERT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[0], (Call{'c', 100, 512, 0x42, 0, 0}));
  // The command came at cycle 100 and cost 30, so the background starts at 130 and gets 70 of the
  // 100 cycles.
  EXPECT_EQ(r.calls[1].start, 130u);
  EXPECT_EQ(r.calls[1].length, 70);
  EXPECT_EQ(s->busy, 0);
}

TEST_F(SeqTest, RunZeroDoesNothing) {
  auto s = newRunning({}, recording);
  s->Run(0);
  // Not even a background call of length 0.
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(s->Now, 0u);
}

TEST_F(SeqTest, EmitLandsOnTheRegisterNumberAndFifteen) {
  auto s = newRunning({}, recording);
  std::vector<AYWrite> seen;
  s->OnAY = [&](const AYWrite& w) { seen.push_back(w); };
  // 0x17 & 15 is 7, the mixer. The write carries the cycle passed in, 77, although the clock still
  // stands at 0.
  s->emit(77, 0, 0x17, 0xAB);
  s->emit(78, 1, 3, 0xCD);
  EXPECT_EQ(s->AY[0][regMixer], 0xAB);
  EXPECT_EQ(s->AY[1][3], 0xCD);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Cycle, 77u);
  EXPECT_EQ(seen[0].Chip, 0);
  EXPECT_EQ(seen[0].Reg, 7);
  EXPECT_EQ(seen[0].Val, 0xAB);
  EXPECT_EQ(seen[1].Chip, 1);
}

}  // namespace
}  // namespace sound
