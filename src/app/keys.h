// The player's keys: what each key does, the table the program starts from,
// and keys.txt in the configuration directory, which moves them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace app {

// What a key can do. The DIP editor's own keys (arrows, Return, Space,
// Escape and Tab while it is open) stay where they are.
enum class Action : int {
  Right,
  Left,
  Up,
  Down,
  Fire,
  Start1,
  Start2,
  Coin,
  Quit,
  View,
  Relaxed,
  Plus,
  Dips,
  Reset,
  Fullscreen,
  Pause,
  Screenshot,
  Save,         // the game as a recording, to load again
  Load,
  ReplayPause,  // while a recording plays back
  ReplayFast,
  VolumeDown,
  VolumeUp,
  Mute,
  SoundDevice,  // the next sound output
  Submit,       // a game just over to the rankings, when offered
  Count
};
inline constexpr int actionCount = static_cast<int>(Action::Count);

struct actionInfo {
  Action action;
  const char* name;                  // as written in keys.txt
  std::array<platform::Key, 2> keys;  // the default keys; KeyCount for none
  const char* what;                  // for --help
};

// One row per action, in the order of Action.
extern const std::array<actionInfo, actionCount> actions;

// The keys of every action.
struct keyBindings {
  std::array<std::vector<platform::Key>, actionCount> keys;

  const std::vector<platform::Key>& of(Action a) const { return keys[static_cast<int>(a)]; }
  bool held(Action a, const platform::Input& in) const;
  bool pressed(Action a, const platform::Input& in) const;
};

keyBindings defaultKeys();

// What keys.txt made of the default table, and what in it was not taken.
struct keysRead {
  keyBindings bindings;
  std::vector<std::string> problems;  // one line each, in capitals, for the notice line
};

// Reads keys.txt: one "ACTION KEY" a line (action names ignore case, key
// names are SDL's, ignoring case), '#' starts a comment. An action the file
// names takes the file's keys instead of its defaults (several lines add
// several keys); an action the file is silent on keeps its defaults. A line
// that cannot be read is skipped. A key the file binds to two actions stays
// with the first; a default key the file gives to another action leaves the
// silent action. Both are reported.
keysRead parseKeys(std::string_view text);

// keys.txt in the configuration directory; empty when that is unknown.
std::string keysFile();
// The bindings from keys.txt, the defaults when it is absent.
keysRead loadKeys();

// The --help text of an action table: one line per action with its keys.
std::string keysHelp(const keyBindings& k);

}  // namespace app
