// Counts the program's own heap traffic: every operator new and delete of the
// binary that links this library is counted, so a benchmark can say how many
// allocations a frame made and how much memory was live at its peak.
#pragma once

#include <cstdint>

namespace benchalloc {

struct Totals {
  uint64_t allocs = 0;  // operator new calls since the start
  // Of those, the calls made on the program's background threads, the file
  // writer's and a state load's ("kestrove-disk", "kestrove-load" on Linux):
  // work the update never waits for. The rest are the update thread's and the
  // game task's.
  uint64_t background = 0;
  uint64_t bytes = 0;   // bytes they asked for
  int64_t live = 0;     // bytes allocated and not yet freed
  int64_t peak = 0;     // the largest live ever seen
};

Totals Now();
// Forgets the peak so far: the next Now().peak is the largest live from here on.
void ResetPeak();
// While on, every allocation also writes its call stack to the standard error
// stream (to find where a frame allocates).
void Trace(bool on);

}  // namespace benchalloc
