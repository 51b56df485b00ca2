// The present log: with KESTROVE_PRESENT_LOG naming a file, one line for each
// step of the window's start, each key press and each present, with the
// steady clock in nanoseconds, for measuring how soon an input shows
// (bench/latency reads it). Without it, nothing is written and nothing costs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "rgba/rgba.h"

namespace platform {

class PresentLog {
 public:
  PresentLog() = default;
  ~PresentLog();
  PresentLog(const PresentLog&) = delete;
  PresentLog& operator=(const PresentLog&) = delete;

  // Opens the file KESTROVE_PRESENT_LOG names, when it names one.
  void OpenFromEnvironment();
  bool Open() const { return file != nullptr; }
  void Close();

  // "WHAT CLOCK": a step of the window's start ("window", "renderer") or "key".
  void Step(const char* what);
  // "present CLOCK W H DIGEST": the clock at the present's return, the logical
  // screen's size and a digest of its pixels.
  void Present(const rgba::Image& screen);

 private:
  std::FILE* file = nullptr;
};

}  // namespace platform
