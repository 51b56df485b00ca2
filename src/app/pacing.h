// When the run loop updates and draws, decided from clock readings alone.
//
// Updates keep 60 a second on average: update n is due at origin + n / 60 s,
// and a pass runs those due by half a display frame from now, so a pass on a
// display's refresh takes the updates nearest to it. Two at most run in one
// pass, which lets a 59.94 Hz or 50 Hz display keep the average; when more are
// owed the loop has stalled (a dragged window, a suspended laptop), and the
// missed time is dropped: one update runs and the schedule starts again from
// now, so no catch-up burst ever runs.
//
// Draws follow the display: with vsync every pass draws (its present waits for
// the refresh); without it draws are spaced at the display's period, 60 a
// second when the rate is unknown. Either way a draw comes after the updates of
// its pass, so an update shows in the next present.
#pragma once

#include <cstdint>

#include "platform/runner.h"

namespace app {

inline constexpr int64_t second = 1'000'000'000;  // clock readings are nanoseconds
inline constexpr int64_t updatesPerSecond = 60;
inline constexpr int64_t maxUpdatesPerPass = 2;

struct pacer {
  bool started = false;
  int64_t origin = 0;    // when update 0 of the current schedule was due
  int64_t count = 0;     // updates run since origin
  int64_t nextDraw = 0;  // when the next draw is due (with vsync: the earliest it may come)

  platform::Pass Next(int64_t now, const platform::Display& d);

  // When update n of the current schedule is due.
  int64_t due(int64_t n) const;
};

// The display's frame period in nanoseconds; a 60 Hz one when the rate is unknown.
int64_t framePeriod(const platform::Display& d);

}  // namespace app
