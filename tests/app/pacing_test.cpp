// The run loop's pacing, driven by simulated clocks: a display refreshing at
// its own rate (with vsync a present returns at the next refresh, a little
// late), or a loop that sleeps until the time the pacer asks for.
#include "app/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int64_t ms = 1'000'000;
constexpr int64_t second = app::second;

struct clockSim {
  double displayHz = 60;       // what the display really does
  double reportedHz = 60;      // what the runner was told (0: unknown)
  bool vsync = true;
  bool presentWaits = true;    // false: a present returns at once despite vsync
  double seconds = 60;
  double stallAt = -1;         // seconds; the loop stops for stallFor there
  double stallFor = 0;
  int64_t workPerUpdate = 150'000;  // 0.15 ms
};

struct tally {
  int64_t updates = 0, draws = 0, passes = 0, maxPerPass = 0;
  int64_t afterStall = -1;           // updates of the first pass after the stall
  int64_t worstShowDelay = 0;        // from an update to the draw that shows it
  std::vector<int64_t> perPass;      // updates of every pass that ran some
};

// A small deterministic jitter, 0 to 1 ms.
int64_t jitter(int64_t k) { return static_cast<int64_t>((k * 7919 % 1000) * 1000); }

tally simulate(const clockSim& c) {
  const int64_t base = 1'000 * second;  // the clock does not start at 0
  const double refresh = static_cast<double>(second) / c.displayHz;
  const int64_t end = base + static_cast<int64_t>(c.seconds * static_cast<double>(second));
  const platform::Display d{c.reportedHz, c.vsync};
  app::pacer p;
  tally t;
  bool stalled = false, justStalled = false;
  int64_t now = base, pendingSince = -1;
  for (int64_t k = 0; now < end; k++) {
    if (!stalled && c.stallAt >= 0 && now >= base + static_cast<int64_t>(c.stallAt * static_cast<double>(second))) {
      stalled = justStalled = true;
      now += static_cast<int64_t>(c.stallFor * static_cast<double>(second));
    }
    platform::Pass pass = p.Next(now, d);
    t.passes++;
    if (justStalled) {
      t.afterStall = pass.updates;
      justStalled = false;
    }
    EXPECT_LE(pass.updates, app::maxUpdatesPerPass);
    t.updates += pass.updates;
    t.maxPerPass = std::max(t.maxPerPass, pass.updates);
    if (pass.updates > 0) {
      t.perPass.push_back(pass.updates);
      if (pendingSince < 0) pendingSince = now;
    }
    now += pass.updates * c.workPerUpdate;
    if (pass.draw) {
      t.draws++;
      if (c.vsync && c.presentWaits) {
        // The present returns at the next refresh, plus a little scheduling delay.
        double r = std::floor(static_cast<double>(now - base) / refresh) + 1;
        now = base + static_cast<int64_t>(r * refresh) + jitter(k) / 4;
      }
      if (pendingSince >= 0) t.worstShowDelay = std::max(t.worstShowDelay, now - pendingSince);
      pendingSince = -1;
    }
    if (!(c.vsync && c.presentWaits && pass.draw)) {
      // The loop sleeps until the pacer's time, waking up to a millisecond late.
      EXPECT_GE(pass.wakeAt, now - c.workPerUpdate * pass.updates);
      now = std::max(now + 20'000, pass.wakeAt + jitter(k));
    }
  }
  return t;
}

struct rateCase {
  std::string name;
  clockSim sim;
  double wantDrawsPerSecond;
  int64_t wantMaxPerPass;
};

TEST(Pacing, SixtyUpdatesASecondAndDrawsAtTheDisplaysRate) {
  const std::vector<rateCase> cases = {
      {"60 Hz with vsync", {.displayHz = 60, .reportedHz = 60}, 60, 1},
      {"59.94 Hz with vsync, reported as 59", {.displayHz = 59.94, .reportedHz = 59}, 59.94, 2},
      {"59.94 Hz with vsync, reported as 60", {.displayHz = 59.94, .reportedHz = 60}, 59.94, 2},
      {"120 Hz with vsync", {.displayHz = 120, .reportedHz = 120}, 120, 1},
      {"144 Hz with vsync", {.displayHz = 144, .reportedHz = 144}, 144, 1},
      {"144 Hz with vsync, rate unknown", {.displayHz = 144, .reportedHz = 0}, 144, 1},
      {"no vsync, rate unknown", {.displayHz = 75, .reportedHz = 0, .vsync = false}, 60, 1},
      {"no vsync, 60 Hz", {.displayHz = 60, .reportedHz = 60, .vsync = false}, 60, 1},
      {"no vsync, 144 Hz", {.displayHz = 144, .reportedHz = 144, .vsync = false}, 144, 1},
  };
  for (const rateCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    tally t = simulate(tc.sim);
    EXPECT_NEAR(static_cast<double>(t.updates), 60 * tc.sim.seconds, 2);
    EXPECT_NEAR(static_cast<double>(t.draws) / tc.sim.seconds, tc.wantDrawsPerSecond,
                tc.wantDrawsPerSecond * 0.01);
    EXPECT_EQ(t.maxPerPass, tc.wantMaxPerPass);
    // An update is shown by the present that follows it, within a display frame.
    double frame = static_cast<double>(second) / std::min(tc.sim.displayHz, tc.wantDrawsPerSecond);
    EXPECT_LE(static_cast<double>(t.worstShowDelay), frame + 2.0 * ms);
  }
}

TEST(Pacing, ASlightlySlowDisplayRunsTwoUpdatesInAPassOnlyNowAndThen) {
  // 59.94 Hz falls one refresh behind 60 updates every 16.7 seconds.
  tally t = simulate({.displayHz = 59.94, .reportedHz = 60, .seconds = 100});
  int64_t doubles = std::count(t.perPass.begin(), t.perPass.end(), 2);
  EXPECT_GE(doubles, 5);
  EXPECT_LE(doubles, 10);  // a refresh's jitter may split one crossing in two
}

struct stallCase {
  std::string name;
  clockSim sim;
};

TEST(Pacing, AStallRunsOneUpdateAndDropsTheMissedTime) {
  const std::vector<stallCase> cases = {
      {"60 Hz with vsync", {.displayHz = 60, .seconds = 10, .stallAt = 5, .stallFor = 2}},
      {"144 Hz with vsync", {.displayHz = 144, .reportedHz = 144, .seconds = 10, .stallAt = 5, .stallFor = 2}},
      {"59.94 Hz with vsync", {.displayHz = 59.94, .reportedHz = 60, .seconds = 10, .stallAt = 5, .stallFor = 2}},
      {"no vsync", {.reportedHz = 0, .vsync = false, .seconds = 10, .stallAt = 5, .stallFor = 2}},
      {"a 50 ms hitch", {.displayHz = 60, .seconds = 10, .stallAt = 5, .stallFor = 0.05}},
  };
  for (const stallCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    tally t = simulate(tc.sim);
    EXPECT_EQ(t.afterStall, 1);
    EXPECT_LE(t.maxPerPass, tc.sim.displayHz < 60 ? 2 : 1);
    // The stalled time is gone, not made up for.
    EXPECT_NEAR(static_cast<double>(t.updates), 60 * (tc.sim.seconds - tc.sim.stallFor), 3);
  }
}

TEST(Pacing, APresentThatDoesNotWaitStillCapsTheDraws) {
  // Some systems stop waiting for a hidden or minimised window's present.
  tally t = simulate({.displayHz = 60, .reportedHz = 60, .presentWaits = false, .seconds = 10});
  EXPECT_NEAR(static_cast<double>(t.updates), 600, 2);
  EXPECT_LE(t.draws, 2 * 60 * 10 + 1);
  // A few passes a display frame (each draw, each update, one idle look after a
  // draw), not the thousands a loop that never sleeps would make.
  EXPECT_LE(t.passes, 5 * 60 * 10);
}

TEST(Pacing, TheFirstPassUpdatesAndDrawsAtOnce) {
  for (bool vsync : {true, false}) {
    app::pacer p;
    platform::Pass pass = p.Next(123 * second, {60, vsync});
    EXPECT_EQ(pass.updates, 1) << vsync;
    EXPECT_TRUE(pass.draw) << vsync;
  }
}

TEST(Pacing, FramePeriodFallsBackToSixtyHertz) {
  struct periodCase {
    double hz;
    int64_t want;
  };
  for (periodCase tc : std::vector<periodCase>{{0, 16'666'667}, {60, 16'666'667}, {144, 6'944'444},
                                               {59.94, 16'683'350}, {-5, 16'666'667}}) {
    EXPECT_EQ(app::framePeriod({tc.hz, true}), tc.want) << tc.hz;
  }
}

}  // namespace
