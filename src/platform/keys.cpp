// Key names: SDL's names of the scancodes the runner reads, so that keys.txt
// and the headless runner's scripts use the names a player finds in SDL's docs.
#include <array>
#include <utility>

#include "platform/input.h"

namespace platform {
namespace {

constexpr std::array<const char*, KeyCount> names = {
    "Right", "Left", "Up", "Down", "Z", "Space", "1", "2", "5", "Escape", "L", "R", "P", "Tab", "F4", "F11",
    "Return",
    "Pause", "F12",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "M", "N", "O", "Q", "S", "T", "U", "V", "W", "X", "Y",
    "0", "3", "4", "6", "7", "8", "9",
    "F1", "F2", "F3", "F5", "F6", "F7", "F8", "F9", "F10",
    "Left Ctrl", "Right Ctrl", "Left Shift", "Right Shift", "Left Alt", "Right Alt",
    "Backspace", "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "-", "=", "[", "]", "\\", ";", "'", "`", ",", ".", "/", "CapsLock",
    "Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6", "Keypad 7",
    "Keypad 8", "Keypad 9", "Keypad +", "Keypad -", "Keypad *", "Keypad /", "Keypad .",
};

// Other names the runner reads as one of the keys above: the keypad's Enter is
// the Return key, and the names the headless scripts have always used.
constexpr std::array<std::pair<const char*, Key>, 5> aliases = {{
    {"Keypad Enter", KeyEnter},
    {"Enter", KeyEnter},
    {"Digit1", KeyDigit1},
    {"Digit2", KeyDigit2},
    {"Digit5", KeyDigit5},
}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

const char* KeyName(Key k) { return k >= 0 && k < KeyCount ? names[k] : ""; }

Key KeyByName(std::string_view name) {
  if (name.empty()) return KeyCount;
  for (size_t i = 0; i < names.size(); i++) {
    if (sameName(name, names[i])) return static_cast<Key>(i);
  }
  for (const auto& [alias, k] : aliases) {
    if (sameName(name, alias)) return k;
  }
  return KeyCount;
}

}  // namespace platform
