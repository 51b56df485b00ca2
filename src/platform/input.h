// What a runner hands the program each update: keys, pointer, touches and the
// raw state of every connected gamepad. The program never sees the library.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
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
  // The rest of the keyboard, for keys a player moves in keys.txt.
  KeyPause,
  KeyF12,
  KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyM, KeyN, KeyO,
  KeyQ, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY,
  KeyDigit0, KeyDigit3, KeyDigit4, KeyDigit6, KeyDigit7, KeyDigit8, KeyDigit9,
  KeyF1, KeyF2, KeyF3, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10,
  KeyLeftCtrl, KeyRightCtrl, KeyLeftShift, KeyRightShift, KeyLeftAlt, KeyRightAlt,
  KeyBackspace, KeyInsert, KeyDelete, KeyHome, KeyEnd, KeyPageUp, KeyPageDown,
  KeyMinus, KeyEquals, KeyLeftBracket, KeyRightBracket, KeyBackslash, KeySemicolon,
  KeyApostrophe, KeyGrave, KeyComma, KeyPeriod, KeySlash, KeyCapsLock,
  KeyPad0, KeyPad1, KeyPad2, KeyPad3, KeyPad4, KeyPad5, KeyPad6, KeyPad7, KeyPad8, KeyPad9,
  KeyPadPlus, KeyPadMinus, KeyPadMultiply, KeyPadDivide, KeyPadPeriod,
  KeyCount
};

// SDL's name of a key (its scancode's name on a US layout: "Left Ctrl", "W",
// "Return", "Keypad 8"); KeyCount has the empty name.
const char* KeyName(Key k);
// The key of an SDL key name, ignoring case; KeyCount when there is none.
Key KeyByName(std::string_view name);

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
