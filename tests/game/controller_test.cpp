// The execution model, on small game programs of the tests' own. Each program
// keeps its trace in board RAM, the way a real one keeps its state.
#include <dirent.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/program.h"

namespace {

using game::Game;

// RAM cells the test programs use.
constexpr uint16_t kRuns = 0x10;      // main-line passes
constexpr uint16_t kCoins = 0x11;     // coin interrupts taken
constexpr uint16_t kVideo = 0x12;     // first per-frame routine runs
constexpr uint16_t kInputs = 0x13;    // second per-frame routine runs
constexpr uint16_t kAfter = 0x14;     // set by code that must not run after a long jump
constexpr uint16_t kTarget = 0x15;    // entries of the jump target
constexpr uint16_t kPowerOn = 0x16;   // power-on ran
constexpr uint16_t kArg = 0x17;       // count handed to waitFrames / pauseWait
constexpr uint16_t kDone = 0x18;      // waits completed
constexpr uint16_t kJumpOnCoin = 0x19;

void countVideo(Game& g) { g.RAM[kVideo]++; }
void countInputs(Game& g) { g.RAM[kInputs]++; }
void powerOn(Game& g) { g.RAM[kPowerOn] = 1; }
void coin(Game& g) {
  g.RAM[kCoins]++;
  if (g.RAM[kJumpOnCoin]) game::JumpTo(0x300);
}

uint16_t loop(Game& g) {
  for (;;) {
    g.RAM[kRuns]++;
    game::vblankWork(g);
  }
}

void deep3(Game& g) {
  game::JumpTo(0x300);
  g.RAM[kAfter] = 1;
}
void deep2(Game& g) {
  deep3(g);
  g.RAM[kAfter] = 2;
}
uint16_t jumper(Game& g) {
  game::vblankWork(g);
  deep2(g);
  g.RAM[kAfter] = 3;
  return 0x100;
}
uint16_t target(Game& g) {
  g.RAM[kTarget]++;
  game::vblankWork(g);
  return 0x300;
}
uint16_t waiter(Game& g) {
  for (;;) {
    game::waitFrames(g, g.RAM[kArg]);
    g.RAM[kDone]++;
  }
}
uint16_t pauser(Game& g) {
  for (;;) {
    game::pauseWait(g, g.RAM[kArg]);
    g.RAM[kDone]++;
  }
}
uint16_t toBad(Game& g) {
  game::vblankWork(g);
  return 0x999;
}

const std::array<game::Entry, 2> loopEntries{{{0x100, loop}, {0x300, target}}};
const game::Program loopProg{loopEntries, 0x100, powerOn, coin, countVideo, countInputs, nullptr, nullptr};

const std::array<game::Entry, 2> jumpEntries{{{0x100, jumper}, {0x300, target}}};
const game::Program jumpProg{jumpEntries, 0x100, nullptr, coin, countVideo, countInputs, nullptr, nullptr};

const std::array<game::Entry, 1> waitEntries{{{0x100, waiter}}};
const game::Program waitProg{waitEntries, 0x100, nullptr, nullptr, countVideo, countInputs, nullptr, nullptr};

const std::array<game::Entry, 1> pauseEntries{{{0x100, pauser}}};
const game::Program pauseProg{pauseEntries, 0x100, nullptr, nullptr, countVideo, countInputs, nullptr, nullptr};

const std::array<game::Entry, 1> badEntries{{{0x100, toBad}}};
const game::Program badProg{badEntries, 0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

std::unique_ptr<Game> run(const game::Program& p) { return game::newRunning({}, p); }

TEST(Frame, FirstCallRunsPowerOnToFirstYield) {
  auto g = run(loopProg);
  g->Frame();
  EXPECT_TRUE(g->started);
  EXPECT_EQ(g->RAM[kPowerOn], 1);
  EXPECT_EQ(g->RAM[kRuns], 1);
  EXPECT_EQ(g->Frames, 0);
  EXPECT_EQ(g->RAM[kVideo], 0) << "the per-frame routines run after the hand-off";
  g->Frame();
  EXPECT_EQ(g->Frames, 1);
  EXPECT_EQ(g->RAM[kRuns], 2);
  EXPECT_EQ(g->RAM[kVideo], 1);
  EXPECT_EQ(g->RAM[kInputs], 1);
}

// A main line that hands each frame's port P1 back in RAM, after its yield.
constexpr uint16_t kEcho = 0x20;
uint16_t echo(Game& g) {
  for (;;) {
    game::vblankWork(g);
    g.RAM[kEcho] = g.P1;
    g.RAM[kRuns]++;
  }
}
const std::array<game::Entry, 1> echoEntries{{{0x100, echo}}};
const game::Program echoProg{echoEntries, 0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A batch board (host and task spinning for each other) alternates as
// strictly as a live one: every Frame returns after exactly one frame of the
// program, which saw what the host set before it, whether the board is batch
// throughout, live throughout, or switched between frames.
TEST(Frame, BatchBoardsAlternateStrictly) {
  struct mode {
    const char* name;
    bool (*batch)(int);
  };
  const mode modes[] = {
      {"live", [](int) { return false; }},
      {"batch", [](int) { return true; }},
      {"switched every few frames", [](int i) { return (i / 7) % 2 == 0; }},
  };
  for (const mode& m : modes) {
    auto g = run(echoProg);
    g->Frame();  // up to the first yield
    for (int i = 0; i < 3000; i++) {
      g->Batch = m.batch(i);
      g->P1 = static_cast<uint8_t>(i * 37);
      g->Frame();
      ASSERT_EQ(g->RAM[kRuns], static_cast<uint8_t>(i + 1)) << m.name << ", frame " << i;
      ASSERT_EQ(g->RAM[kEcho], static_cast<uint8_t>(i * 37)) << m.name << ", frame " << i;
    }
    g->Batch = m.batch(0);  // dropped while the task may still be waiting for a next frame
  }
}

TEST(Frame, TwoCoinRequestsAreOneInterrupt) {
  auto g = run(loopProg);
  g->Frame();
  g->Coin();
  g->Coin();
  g->Frame();
  EXPECT_EQ(g->RAM[kCoins], 1);
  EXPECT_FALSE(g->coinIRQ);
  g->Frame();
  EXPECT_EQ(g->RAM[kCoins], 1);
}

struct waitCase {
  const char* name;
  const game::Program* prog;
  uint8_t n;
  int frames;  // board frames until the wait returns
  int inputs;  // second per-frame routine runs meanwhile
};

TEST(Frame, WaitCounts) {
  const waitCase cases[] = {
      {"waitFrames(1)", &waitProg, 1, 1, 1},
      {"waitFrames(3)", &waitProg, 3, 3, 3},
      {"waitFrames(0) is 256", &waitProg, 0, 256, 256},
      {"pauseWait(2) is light", &pauseProg, 2, 2, 0},
      {"pauseWait(0) is 256", &pauseProg, 0, 256, 0},
  };
  for (const auto& c : cases) {
    auto g = run(*c.prog);
    g->RAM[kArg] = c.n;
    g->Frame();  // power-on up to the first yield inside the wait
    for (int i = 1; i < c.frames; i++) g->Frame();
    EXPECT_EQ(g->RAM[kDone], 0) << c.name;
    g->Frame();
    EXPECT_EQ(g->RAM[kDone], 1) << c.name;
    // The counters are board bytes: 256 runs read as 0.
    EXPECT_EQ(g->RAM[kInputs], static_cast<uint8_t>(c.inputs)) << c.name;
    EXPECT_EQ(g->RAM[kVideo], static_cast<uint8_t>(c.frames)) << c.name;
    EXPECT_EQ(g->Frames, c.frames) << c.name;
  }
}

TEST(JumpTo, AbandonsEveryRoutineUpToTheDispatcher) {
  auto g = run(jumpProg);
  g->Frame();
  EXPECT_EQ(g->RAM[kTarget], 0);
  g->Frame();  // returns from the yield, jumps three deep, runs the target to its yield
  EXPECT_EQ(g->RAM[kAfter], 0);
  EXPECT_EQ(g->RAM[kTarget], 1) << "the target entry runs within the same board frame";
  g->Frame();
  EXPECT_EQ(g->RAM[kTarget], 2);
  EXPECT_EQ(g->RAM[kAfter], 0);
}

TEST(JumpTo, FromTheCoinInterrupt) {
  auto g = run(loopProg);
  g->RAM[kJumpOnCoin] = 1;
  g->Frame();
  uint8_t runs = g->RAM[kRuns];
  g->Coin();
  g->Frame();
  EXPECT_EQ(g->RAM[kCoins], 1);
  EXPECT_EQ(g->RAM[kRuns], runs) << "the interrupted routine does not continue";
  EXPECT_EQ(g->RAM[kTarget], 1);
  EXPECT_EQ(g->RAM[kVideo], 0) << "the per-frame routines of the abandoned yield point do not run";
}

TEST(ControllerDeath, UnknownEntryIsBadEntry) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto g = run(badProg);
        g->Frame();
        g->Frame();
      },
      testing::ExitedWithCode(2), "bad entry");
}

int threadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') n++;
    }
    closedir(d);
  }
  return n;
}

TEST(Frame, DroppedBoardsReleaseTheirTasks) {
  {
    // A first board lets the runtime start any helper threads of its own
    // (the thread sanitizer does) before the count is taken.
    auto warm = run(loopProg);
    warm->Frame();
  }
  int before = threadCount();
  for (int i = 0; i < 1000; i++) {
    auto g = run(loopProg);
    g->Frame();
    g->Frame();
    EXPECT_EQ(g->RAM[kRuns], 2);
  }
  // A board that was never run has no task to release.
  { auto g = run(loopProg); }
  EXPECT_EQ(threadCount(), before);
}

// A frame in parts, as a host that may not wait runs it: Start, then Done
// polled (or the word of Sleeper watched) until the task is back. Each frame
// is back once; the board is as after Frame.
TEST(Frame, InPartsRunsAsFrameDoes) {
  auto whole = run(loopProg);
  auto parts = run(loopProg);
  for (int f = 0; f < 50; f++) {
    if (f == 20) {
      whole->Coin();
      parts->Coin();
    }
    whole->Frame();
    parts->Start();
    if (const int* word = parts->Sleeper()) {
      // Until the hand-back the word says a waiter is to be woken.
      while (__atomic_load_n(word, __ATOMIC_ACQUIRE) == -1) std::this_thread::yield();
    }
    while (!parts->Done()) std::this_thread::yield();
    EXPECT_FALSE(parts->Done()) << "a frame came back twice, at frame " << f;
    ASSERT_EQ(parts->RAM, whole->RAM) << "at frame " << f;
  }
  EXPECT_EQ(parts->RAM[kCoins], 1);
}

// A board dropped while its frame is still on the task releases the task.
TEST(Frame, ABoardDroppedMidFrameReleasesItsTask) {
  {
    auto warm = run(loopProg);
    warm->Frame();
  }
  int before = threadCount();
  for (int i = 0; i < 200; i++) {
    auto g = run(loopProg);
    g->Frame();
    g->Start();
  }
  EXPECT_EQ(threadCount(), before);
}

TEST(Frame, ProbeCopiesCarryNoTask) {
  auto g = run(loopProg);
  g->Frame();
  {
    Game copy = *g;
    EXPECT_EQ(copy.RAM, g->RAM);
    EXPECT_EQ(copy.run.t, nullptr);
  }
  g->Frame();  // the original still runs after the copy is gone
  EXPECT_EQ(g->RAM[kRuns], 2);
}

}  // namespace
