// The browser's account of where a display frame's time goes: the program's
// own work (its updates and its drawing into the logical screen) against the
// whole pass of the loop (with the events, the upload and the present). The
// page reads it as Module.kestroveWork; the update count as
// Module.kestroveUpdates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/runner.h"

namespace platform {

class webTiming {
 public:
  // Wraps the program's Draw so that its time is counted.
  void wrap(Callbacks& cb);
  // Around each part of an update the pass runs (Begin, Resume).
  void beginWork() { workStart = now(); }
  void endWork() { hostNow += now() - workStart; }
  // Around one pass of the loop; the end reports to the page. A pass that
  // waited for the game's task spans the wait, in which the page's thread
  // was free.
  void beginPass();
  void endPass(int64_t updates);

 private:
  // Microseconds over the last 600 passes.
  struct times {
    std::array<double, 600> t{};
    size_t n = 0;
    void add(double us) { t[n++ % t.size()] = us; }
  };
  // Mean and 99th percentile of the last passes.
  static std::pair<double, double> spread(const times& w);
  void report() const;

  static double now();
  times host, whole;
  double hostNow = 0;    // the program's work in this pass so far, in ms
  double passStart = 0;  // when this pass began, in ms
  double workStart = 0;  // when the part of an update under way began, in ms
};

}  // namespace platform
