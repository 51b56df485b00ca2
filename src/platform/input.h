// What a runner hands the program each update: keys, pointer, touches and the
// raw state of every connected gamepad. The program never sees the library.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

enum Key : int {
  KeyRight,
  KeyLeft,
  KeyUp,
  KeyDown,
  KeyZ,
  KeySpace,
  KeyDigit1,
  KeyDigit2,
  KeyDigit5,
  KeyEscape,
  KeyL,
  KeyR,
  KeyP,
  KeyTab,
  KeyF4,
  KeyF11,
  KeyEnter,
  KeyF5,  // save state
  KeyF6,  // pause a playback
  KeyF7,  // fast-forward a playback while held
  KeyF9,  // load state
  KeyCount
};

// One gamepad in the standard layout: buttons 0 A, 1 B, 2 X, 3 Y, 4/5 bumpers,
// 6/7 triggers, 8 Back, 9 Start, 10/11 stick presses, 12-15 D-pad up, down,
// left, right, 16 guide; axes 0/1 left stick (negative = left/up), 2/3 right stick.
struct Gamepad {
  int64_t id = 0;
  bool standard = false;  // false: the pad has no standard-layout mapping
  std::array<bool, 17> button{};
  std::array<double, 4> axis{};
};

struct Touch {
  int64_t id = 0;
  int64_t x = 0, y = 0;  // logical screen coordinates
};

struct Input {
  std::array<bool, KeyCount> held{};     // down in this update
  std::array<bool, KeyCount> pressed{};  // went down since the previous update
  int64_t mouseX = 0, mouseY = 0;        // logical screen coordinates
  bool mouseHeld = false;
  bool mousePressed = false;             // left button went down since the previous update
  std::vector<Touch> touchesBegan;       // touches that began since the previous update
  std::vector<Gamepad> pads;             // in the order the library lists them
};

}  // namespace platform
