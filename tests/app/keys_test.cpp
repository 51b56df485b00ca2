// keys.txt against the bindings it makes: moved keys, damaged lines, a key
// bound twice, unknown actions, and the default table wherever the file is silent.
#include "app/keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using app::Action;
using platform::Key;
namespace p = platform;

// One keys.txt with all that parsing it must give. An action absent from changed keeps its
// defaults, while one listed with an empty vector has lost its last key. Problems are compared as
// exact texts in order.
struct keysCase {
  const char* name;
  std::string file;
  std::map<Action, std::vector<Key>> changed;  // actions whose keys differ from the defaults
  std::vector<std::string> problems;
};

TEST(KeysFile, BindingsAndProblems) {
  // The rows fix these rules. A valid line replaces all defaults of its action, and further lines
  // add to it. A refused line changes nothing, so after "UP W" and "FIRE W" Fire still has Z and
  // Space. A default key given to another action is taken from an action the file does not name,
  // and this is reported. When both actions are named, as in the swap of P and L, there is no
  // conflict. Line numbers count from 1.
  const std::vector<keysCase> cases = {
      {"empty file: the default table", "", {}, {}},
      {"comments and blank lines only", "# my keys\n\n   \n\t# more\n", {}, {}},
      {"arrows to WASD, fire to Ctrl",
       "UP W\nLEFT A\nDOWN S\nRIGHT D\nFIRE Left Ctrl\n",
       {{Action::Up, {p::KeyW}},
        {Action::Left, {p::KeyA}},
        {Action::Down, {p::KeyS}},
        {Action::Right, {p::KeyD}},
        {Action::Fire, {p::KeyLeftCtrl}}},
       {}},
      {"two keys for one action, in file order; case and CR LF ignored",
       "fire right ctrl\r\nFire SPACE # the big one\r\n",
       {{Action::Fire, {p::KeyRightCtrl, p::KeySpace}}},
       {}},
      {"a damaged line leaves its action on the defaults",
       "UP W\nLEFT\nDOWN Hyper\n\x01\xff\xfe garbage\nRIGHT D\n",
       {{Action::Up, {p::KeyW}}, {Action::Right, {p::KeyD}}},
       {"KEYS.TXT LINE 2: NO KEY", "KEYS.TXT LINE 3: UNKNOWN KEY", "KEYS.TXT LINE 4: UNKNOWN ACTION"}},
      {"an unknown action is skipped",
       "JUMP Space\nCOIN C\n",
       {{Action::Coin, {p::KeyC}}},
       {"KEYS.TXT LINE 1: UNKNOWN ACTION"}},
      {"a key bound twice stays with the first action",
       "UP W\nFIRE W\n",
       {{Action::Up, {p::KeyW}}},
       {"KEYS.TXT LINE 2: W IS ALREADY UP"}},
      {"the same key twice for one action is one binding",
       "UP W\nUP w\n",
       {{Action::Up, {p::KeyW}}},
       {}},
      {"a default key the file gives away leaves the silent action",
       "FIRE R\n",
       {{Action::Fire, {p::KeyR}}, {Action::Relaxed, {}}},
       {"KEYS.TXT LINE 1: R IS NO LONGER RELAXED"}},
      {"giving away one of two default keys keeps the other",
       "START1 Space\n",
       {{Action::Start1, {p::KeySpace}}, {Action::Fire, {p::KeyZ}}},
       {"KEYS.TXT LINE 1: SPACE IS NO LONGER FIRE"}},
      {"swapping two defaults through the file",
       "VIEW P\nPLUS L\n",
       {{Action::View, {p::KeyP}}, {Action::Plus, {p::KeyL}}},
       {}},
      {"the names the shell's own keys have",
       "PAUSE F10\nSCREENSHOT Keypad *\nQUIT Backspace\n",
       {{Action::Pause, {p::KeyF10}}, {Action::Screenshot, {p::KeyPadMultiply}}, {Action::Quit, {p::KeyBackspace}}},
       {}},
      {"no final line feed", "DOWN S", {{Action::Down, {p::KeyS}}}, {}},
      {"a comment straight after the key", "DOWN S#down\n", {{Action::Down, {p::KeyS}}}, {}},
      {"a UTF-8 byte-order mark before line 1", "\xEF\xBB\xBFUP W\n", {{Action::Up, {p::KeyW}}}, {}},
  };
  const app::keyBindings defaults = app::defaultKeys();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::keysRead got = app::parseKeys(c.file);
    // Goes through every action, not only the changed ones, so a line that disturbs some other
    // action fails as well.
    for (int a = 0; a < app::actionCount; a++) {
      auto action = static_cast<Action>(a);
      auto it = c.changed.find(action);
      const std::vector<Key>& want = it == c.changed.end() ? defaults.of(action) : it->second;
      EXPECT_EQ(got.bindings.of(action), want) << app::actions[a].name;
    }
    EXPECT_EQ(got.problems, c.problems);
  }
}

// A keys.txt that is there but cannot be read is said, not silently ignored.
TEST(KeysFile, AnUnreadableFileIsSaid) {
  // The process ID keeps test processes that run at the same time out of each other's folder; a
  // leftover from an earlier process with the same ID is removed first.
  fs::path dir = fs::temp_directory_path() / ("kestrove-keys-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "kestrove" / "keys.txt");  // a folder where the file should be
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  // A folder cannot be read as text even by root, so the failure does not depend on who runs the
  // test. The bindings must still be usable, which the check of Up stands for.
  app::keysRead got = app::loadKeys();
  EXPECT_EQ(got.problems, std::vector<std::string>{"KEYS.TXT CANNOT BE READ: DEFAULT KEYS"});
  EXPECT_EQ(got.bindings.of(Action::Up), app::defaultKeys().of(Action::Up));
  // Now nothing is at that path, which is the normal state of a player without a keys.txt and must
  // stay silent.
  fs::remove_all(dir / "kestrove" / "keys.txt");
  EXPECT_TRUE(app::loadKeys().problems.empty()) << "no file is no problem";
  ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(dir);
}

TEST(KeysFile, DefaultsAreTheTableOfTheGame) {
  const app::keyBindings k = app::defaultKeys();
  // Written out by hand instead of taken from app::actions, so a changed default fails here until
  // it is changed in both places. The order within an action counts, as vectors are compared: Z
  // comes before Space.
  const std::vector<std::pair<Action, std::vector<Key>>> want = {
      {Action::Right, {p::KeyRight}},  {Action::Left, {p::KeyLeft}},
      {Action::Up, {p::KeyUp}},        {Action::Down, {p::KeyDown}},
      {Action::Fire, {p::KeyZ, p::KeySpace}},
      {Action::Start1, {p::KeyDigit1}}, {Action::Start2, {p::KeyDigit2}},
      {Action::Coin, {p::KeyDigit5}},  {Action::Quit, {p::KeyEscape}},
      {Action::View, {p::KeyL}},       {Action::Relaxed, {p::KeyR}},
      {Action::Plus, {p::KeyP}},       {Action::Dips, {p::KeyTab}},
      {Action::Reset, {p::KeyF4}},     {Action::Fullscreen, {p::KeyF11}},
      {Action::Pause, {p::KeyPause}},  {Action::Screenshot, {p::KeyF12}},
      {Action::Save, {p::KeyF5}},      {Action::Load, {p::KeyF8}},
      {Action::ReplayPause, {p::KeyF6}}, {Action::ReplayFast, {p::KeyF7}},
  };
  // Runs over the list above, so a new action is checked only once it has a row there.
  for (const auto& [a, keys] : want) EXPECT_EQ(k.of(a), keys) << app::actions[static_cast<int>(a)].name;
}

TEST(KeysFile, HeldAndPressedGoThroughTheBindings) {
  // Both lines are for Fire, so it ends up with Left Ctrl and X, and neither Z nor Space fires any
  // more.
  app::keysRead r = app::parseKeys("FIRE Left Ctrl\nFIRE X\n");
  platform::Input in;
  in.held[p::KeyZ] = true;  // the default, moved away
  EXPECT_FALSE(r.bindings.held(Action::Fire, in));
  in.held[p::KeyX] = true;
  EXPECT_TRUE(r.bindings.held(Action::Fire, in));
  // held and pressed are separate arrays: X being down does not count as a new press.
  EXPECT_FALSE(r.bindings.pressed(Action::Fire, in));
  // The first of the two keys this time, so either key of an action is enough.
  in.pressed[p::KeyLeftCtrl] = true;
  EXPECT_TRUE(r.bindings.pressed(Action::Fire, in));
}

TEST(KeysFile, HelpListsEveryActionWithItsKeys) {
  // Fire's keys must appear in the order of the file, joined by a comma and a space.
  std::string help = app::keysHelp(app::parseKeys("FIRE Left Ctrl\nFIRE Space\n").bindings);
  for (const auto& row : app::actions) EXPECT_NE(help.find(row.name), std::string::npos) << row.name;
  EXPECT_NE(help.find("Left Ctrl, Space"), std::string::npos) << help;
  // The search respects case, so an action name in capitals cannot satisfy it; it has to be the
  // key's name, shown for an action that the file leaves on its default.
  EXPECT_NE(help.find("Pause"), std::string::npos) << help;
}

}  // namespace
