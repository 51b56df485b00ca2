#include "app/pacing.h"

#include <algorithm>

namespace app {

int64_t framePeriod(const platform::Display& d) {
  double hz = d.hz > 1 ? d.hz : static_cast<double>(updatesPerSecond);
  return static_cast<int64_t>(static_cast<double>(second) / hz + 0.5);
}

int64_t pacer::due(int64_t n) const { return origin + n * second / updatesPerSecond; }

platform::Pass pacer::Next(int64_t now, const platform::Display& d) {
  const int64_t period = framePeriod(d);
  const int64_t slack = period / 2;
  if (!started) {
    started = true;
    origin = now;
    count = 0;
    nextDraw = now;
  }

  platform::Pass p;
  int64_t owed = 0;
  while (owed <= maxUpdatesPerPass && due(count + owed) <= now + slack) owed++;
  if (owed > maxUpdatesPerPass) {
    // Stalled: one update now, the schedule restarted from it.
    origin = now;
    count = 1;
    p.updates = 1;
  } else {
    count += owed;
    p.updates = owed;
  }

  if (d.vsync) {
    // The present paces the draws. Only when it stops waiting (some systems
    // do so for a hidden window) does the cap apply: two draws a display
    // frame, or 240 a second when the rate is unknown.
    p.draw = now >= nextDraw;
    if (p.draw) nextDraw = now + (d.hz > 1 ? slack : second / 240);
  } else if (now + slack >= nextDraw) {
    p.draw = true;
    nextDraw += period;
    // Far behind (after a stall): the draws keep their spacing from now on.
    if (nextDraw + slack < now) nextDraw = now + period;
  }

  if (d.vsync && p.draw) {
    p.wakeAt = now;  // the present waits for the display
  } else {
    const int64_t drawAt = d.vsync ? nextDraw : nextDraw - slack, updateAt = due(count) - slack;
    p.wakeAt = std::max(now, std::min(drawAt, updateAt));
  }
  return p;
}

}  // namespace app
