// All connected gamepads merged into one set of logical buttons, with presses,
// releases and chords turned into one-update events.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input.h"

namespace app {

// One poll's logical buttons.
struct padState {
  bool left = false, right = false, up = false, down = false;  // held on any pad
  bool fire = false;     // A or B held
  bool a = false;        // A held (the editor's activate)
  bool b = false;        // B held (the editor's close)
  bool dips = false;     // left stick pressed in this poll
  bool coin = false;     // a short press of Back ended in this poll
  bool start1 = false;   // Start held alone
  bool start2 = false;   // X or Y held
  bool view = false;     // right bumper pressed in this poll
  bool relaxed = false;  // left bumper pressed in this poll
  bool plus = false;     // right stick pressed in this poll
  bool quit = false;     // Back and Start held together for 60 polls
  bool pause = false;    // guide pressed in this poll
};

struct padTracker {
  int64_t selHeld = 0;    // polls Back has been held in the current press
  bool selUsed = false;   // the current Back press took part in the Back + Start chord
  int64_t bothHeld = 0;   // consecutive polls with Back and Start both held
  bool prevSel = false;
  bool prevView = false;
  bool prevLB = false;
  bool prevR3 = false;
  bool prevL3 = false;
  bool prevGuide = false;
  padState last;
  bool connected = false;  // the last poll found a standard-layout pad

  // Reads every pad once (pads without a standard mapping are skipped).
  padState poll(const std::vector<platform::Gamepad>& pads);
  // The Back/Start chord step: coin, start1 and quit from the two merged levels.
  void buttons(bool back, bool start, padState& s);
};

}  // namespace app
