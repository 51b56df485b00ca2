// Gamepads and the two toggles through the whole program: an SDL virtual pad
// read into the board's ports, the pad's shell actions in the update, and the
// headless program leaving plus.txt and controls.txt for the next start.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/headless_run.h"
#include "files/files.h"
#include "platform/debugfont.h"
#include "platform/gamepads.h"

namespace fs = std::filesystem;

namespace {

using platform::Gamepad;
using platform::Input;
using platform::Key;

// A temporary configuration home for the program under test.
struct configHome {
  // Created by the constructor and owned by this object, which deletes it with everything in it.
  fs::path root;
  // Empty when the variable was not set at all, which the destructor has to tell apart from a
  // variable set to an empty string.
  std::optional<std::string> old;
  // The object has to exist before the program starts and outlive it, because the variable points
  // at this folder only during its lifetime. The tests therefore declare it ahead of the app, so
  // that it is destroyed after it.
  configHome() {
    std::string tmpl = (fs::temp_directory_path() / "kestrove-input-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the real path is in tmpl only after this
    // call.
    EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    // Copied into a string, as the pointer from getenv need not stay valid once setenv changes the
    // variable.
    if (const char* o = std::getenv("XDG_CONFIG_HOME")) old = o;
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  }
  ~configHome() {
    if (old) {
      ::setenv("XDG_CONFIG_HOME", old->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(root);
  }
  // The constructor makes only root, not this folder, which lets a test put something else in its
  // place.
  fs::path dir() const { return root / "kestrove"; }
  // A file that is missing or cannot be read gives nullopt, so a comparison with expected text
  // fails for it instead of seeing an empty string.
  std::optional<std::string> read(const char* name) const {
    auto text = files::ReadAll((dir() / name).string());
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }
};

// Starts the program as a command line would, with the program's name and then the ROM set. It
// reads its settings from the configuration home that is set at that moment.
std::unique_ptr<app::app> startProgram() {
  auto s = app::startUp({"kestrove", KESTROVE_ROMSET}, "");
  EXPECT_TRUE(s) << s.message();
  return std::move(s->a);
}

// Standard-layout button numbers.
constexpr int A = 0, B = 1, X = 2, Y = 3, LB = 4, RB = 5, Back = 8, Start = 9, L3 = 10, R3 = 11;
// These index Gamepad::button and are also the button numbers in the scripts that padTap writes.
// They are not SDL's numbers: Back is 8 here but 4 in SDL_GameControllerButton.
constexpr int Up = 12, Down = 13, Left = 14, Right = 15;

Gamepad padWith(std::initializer_list<int> buttons, double x = 0, double y = 0) {
  Gamepad g;
  g.standard = true;
  for (int b : buttons) g.button[static_cast<size_t>(b)] = true;
  g.axis[0] = x;
  g.axis[1] = y;
  return g;
}

// A key given here is both held and newly pressed, as in the update in which it goes down. Pads
// carry held buttons only, so the program has to find a new press by comparing updates. Nothing
// carries over between calls: leaving a button out of the next input lets it go.
Input inputWith(std::vector<Gamepad> pads, std::initializer_list<Key> pressed = {}) {
  Input in;
  in.pads = std::move(pads);
  for (Key k : pressed) in.held[k] = in.pressed[k] = true;
  return in;
}

// --- an SDL virtual pad into the board's ports -------------------------------------

class VirtualPad : public testing::Test {
 protected:
  // Built before SetUp runs, so the temporary configuration home is already in force when a test
  // starts the program.
  configHome home;
  platform::gamepads pads;
  SDL_Joystick* js = nullptr;
  SDL_Joystick* raw = nullptr;

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Opened before the virtual devices exist, so both reach it as newly attached devices through
    // the events that pump() hands on.
    ASSERT_TRUE(platform::openGamepads(pads, "", ""));
    int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    int other = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 16, 0);
    ASSERT_GE(pad, 0) << SDL_GetError();
    ASSERT_GE(other, 0) << SDL_GetError();
    // Attaching returns a device index, which can shift when devices come or go. The instance ID
    // stays with the device, so it is fetched at once and used from here on.
    SDL_JoystickID padID = SDL_JoystickGetDeviceInstanceID(pad);
    SDL_JoystickID rawID = SDL_JoystickGetDeviceInstanceID(other);
    // SDL_JoystickFromInstanceID finds only joysticks that are open, and this fixture opens none
    // itself. The attach events must therefore be handled before the two lookups below.
    pump();
    js = SDL_JoystickFromInstanceID(padID);
    raw = SDL_JoystickFromInstanceID(rawID);
    ASSERT_NE(js, nullptr);
    ASSERT_NE(raw, nullptr);
  }
  // The pads are closed while SDL still runs, since SDL_Quit shuts down the joystick subsystem
  // they belong to. GoogleTest calls this even when an assertion in SetUp fails.
  void TearDown() override {
    platform::closeGamepads(pads);
    SDL_Quit();
  }
  void pump() {
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e);) platform::handleGamepadEvent(pads, e);
  }
  // One update of the program with what the pads hold now, as the SDL runner does it.
  void update(app::app& a) {
    // Values set on a virtual joystick take effect only at SDL's next joystick update, so the
    // events are pumped before the pads are read.
    pump();
    Input in;
    in.pads = platform::readGamepads(pads);
    ASSERT_EQ(a.Update(in), platform::Step::Continue);
  }
  // Clears all 15 buttons and the four stick axes, so that the rows of a table do not add up. The
  // two remaining axes are not touched because no test moves them.
  void release() {
    for (int b = 0; b < 15; ++b) SDL_JoystickSetVirtualButton(js, b, 0);
    for (int x = 0; x < 4; ++x) SDL_JoystickSetVirtualAxis(js, x, 0);
  }
};

TEST_F(VirtualPad, ButtonsAndStickReachThePlayerAndSystemPorts) {
  auto a = startProgram();
  ASSERT_TRUE(a);
  // A joystick SDL cannot map, with every button down and its stick pushed,
  // beside the real pad: it must change nothing.
  for (int b = 0; b < 16; ++b) SDL_JoystickSetVirtualButton(raw, b, 1);
  // Fully left would give 0xFD on the player ports if it counted, so the row "nothing", which
  // expects 0xFF, already shows that this joystick is ignored.
  SDL_JoystickSetVirtualAxis(raw, 0, -32768);

  // A pressed input clears its bit. On the player ports right is 0x01, left 0x02, up 0x04, down
  // 0x08 and fire 0x10, so left with A is 0xFF - 0x02 - 0x10 = 0xED. On System, Start clears 0x01
  // and X or Y clears 0x02, so Y with Start turns 0x07 into 0x04.
  const struct {
    const char* name;
    std::vector<SDL_GameControllerButton> buttons;
    std::vector<std::pair<SDL_GameControllerAxis, Sint16>> axes;
    uint8_t p1, system;
  } table[] = {
      {"nothing", {}, {}, 0xFF, 0x07},
      {"d-pad left and A", {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_A}, {}, 0xED, 0x07},
      {"d-pad up and right", {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {}, 0xFA, 0x07},
      {"d-pad down and B", {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_B}, {}, 0xE7, 0x07},
      {"stick fully left", {}, {{SDL_CONTROLLER_AXIS_LEFTX, -32768}}, 0xFD, 0x07},
      {"stick fully down", {}, {{SDL_CONTROLLER_AXIS_LEFTY, 32767}}, 0xF7, 0x07},
      {"stick exactly half left", {}, {{SDL_CONTROLLER_AXIS_LEFTX, -16384}}, 0xFF, 0x07},
      {"stick just beyond half left", {}, {{SDL_CONTROLLER_AXIS_LEFTX, -16385}}, 0xFD, 0x07},
      {"right stick is no direction", {}, {{SDL_CONTROLLER_AXIS_RIGHTX, -32768}}, 0xFF, 0x07},
      {"Start", {SDL_CONTROLLER_BUTTON_START}, {}, 0xFF, 0x06},
      {"X", {SDL_CONTROLLER_BUTTON_X}, {}, 0xFF, 0x05},
      {"Y and Start", {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START}, {}, 0xFF, 0x04},
  };
  // The two half-way rows pin the stick's threshold: -16384 is exactly half of -32768 and gives no
  // direction, while -16385, one step further, does.
  for (const auto& c : table) {
    release();
    for (auto b : c.buttons) SDL_JoystickSetVirtualButton(js, b, 1);
    for (auto [axis, v] : c.axes) SDL_JoystickSetVirtualAxis(js, axis, v);
    update(*a);
    EXPECT_EQ(a->g->P1, c.p1) << c.name;
    // One pad drives both player ports, so the same value is expected on each.
    EXPECT_EQ(a->g->P2, c.p1) << c.name;
    EXPECT_EQ(a->g->System, c.system) << c.name;
  }

  // A tap of Back is a coin when it is let go.
  release();
  update(*a);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_BACK, 1);
  // Back alone does nothing while it is down, because it may still become the quit chord with
  // Start.
  update(*a);
  EXPECT_EQ(a->g->System, 0x07);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_BACK, 0);
  update(*a);
  // Unlike the start bits, the coin bit is set when active: 0x07 + 0x40 = 0x47.
  EXPECT_EQ(a->g->System, 0x47) << "the coin bit rides on System";
}

// --- the pad's shell actions inside the update --------------------------------------

TEST(PadActions, ViewAdvancesTwiceWithLAndTheRightBumperTogether) {
  configHome home;
  auto a = startProgram();
  ASSERT_TRUE(a);
  ASSERT_EQ(a->view, app::View::Landscape);
  a->Update(inputWith({padWith({RB})}, {platform::KeyL}));
  EXPECT_EQ(a->view, app::View::Tall);
  a->Update(inputWith({padWith({RB})}));  // still held: no second step
  EXPECT_EQ(a->view, app::View::Tall);
  // The button has to be seen up for one update, otherwise the next one would still count as the
  // same press.
  a->Update(inputWith({padWith({})}));
  a->Update(inputWith({padWith({RB})}));
  EXPECT_EQ(a->view, app::View::Landscape);
}

TEST(PadActions, TogglesOnceWhenKeyAndPadComeTogether) {
  const struct {
    const char* name;
    int button;
    Key key;
    // A pointer to the member lets one loop check both settings on the running program.
    bool app::app::*field;
    const char* file;
    const char* onMsg;
    const char* offMsg;
    const char* onBytes;
    const char* offBytes;
    bool startsOn;
  } table[] = {
      {"relaxed", LB, platform::KeyR, &app::app::relaxed, "controls.txt", "CONTROLS: RELAXED",
       "CONTROLS: ORIGINAL", "relaxed\n", "original\n", false},
      {"plus", R3, platform::KeyP, &app::app::plus, "plus.txt", "KESTROVE+: ON", "KESTROVE+: OFF (ORIGINAL)",
       "plus\n", "classic\n", true},
  };
  for (const auto& c : table) {
    // A new home for each row, so no file from the row before decides the state in which the
    // program starts.
    configHome home;
    auto a = startProgram();
    ASSERT_TRUE(a);
    ASSERT_EQ((*a).*c.field, c.startsOn) << c.name;
    // Key and pad in the same update: one toggle.
    a->Update(inputWith({padWith({c.button})}, {c.key}));
    // Two toggles in one update would cancel out and leave the field at startsOn, so this check
    // proves that key and pad were merged into one.
    EXPECT_EQ((*a).*c.field, !c.startsOn) << c.name;
    EXPECT_EQ(a->notice, app::noticeFrames) << c.name;
    EXPECT_EQ(a->noticeMsg, c.startsOn ? c.offMsg : c.onMsg) << c.name;
    // The file is compared only after the flush, so that a write still under way cannot make the
    // test read old content.
    a->disk.Flush();
    EXPECT_EQ(home.read(c.file), c.startsOn ? c.offBytes : c.onBytes) << c.name;
    // Held on: nothing more. Pressed again: back, with the other notice.
    a->Update(inputWith({padWith({c.button})}));
    EXPECT_EQ((*a).*c.field, !c.startsOn) << c.name;
    a->Update(inputWith({padWith({})}));
    a->Update(inputWith({padWith({c.button})}));
    EXPECT_EQ((*a).*c.field, c.startsOn) << c.name;
    EXPECT_EQ(a->noticeMsg, c.startsOn ? c.onMsg : c.offMsg) << c.name;
    a->disk.Flush();
    EXPECT_EQ(home.read(c.file), c.startsOn ? c.onBytes : c.offBytes) << c.name;
  }
}

TEST(PadActions, UnwritableConfigStillTogglesAndTellsSo) {
  configHome home;
  // An ordinary file at the folder's path makes saving fail for every user. Taking away write
  // permission would not stop a test that runs as root.
  std::ofstream(home.dir()) << "a file where the folder should be";
  auto a = startProgram();
  ASSERT_TRUE(a);
  a->Update(inputWith({}, {platform::KeyP}));
  EXPECT_FALSE(a->plus);
  EXPECT_EQ(a->noticeMsg, "KESTROVE+: OFF (ORIGINAL)");
  a->Update(inputWith({padWith({LB})}));
  EXPECT_TRUE(a->relaxed);
  EXPECT_TRUE(a->g->Relaxed) << "the board follows the setting that could not be saved";
  EXPECT_EQ(a->noticeMsg, "CONTROLS: RELAXED");
  // The failed saves must not have replaced or changed what was in the way.
  EXPECT_EQ(files::ReadAll(home.dir().string()), "a file where the folder should be");
}

TEST(PadActions, QuitChordEndsTheRunInItsSixtiethPoll) {
  for (bool editorOpen : {false, true}) {
    configHome home;
    auto a = startProgram();
    ASSERT_TRUE(a);
    if (editorOpen) {
      a->Update(inputWith({}, {platform::KeyTab}));
      ASSERT_TRUE(a->dip->Open);
    }
    // Polls 1 to 59 must go on and the 60th must end the run. X is held as well, to show that a
    // further button does not break the chord and that its own start stays suppressed.
    for (int i = 1; i < 60; ++i) {
      ASSERT_EQ(a->Update(inputWith({padWith({Back, Start, X})})), platform::Step::Continue)
          << "poll " << i << (editorOpen ? ", editor open" : "");
      // With the editor open the idle value would prove nothing about the chord, since the editor
      // keeps the pad from the board anyway.
      if (!editorOpen) {
        EXPECT_EQ(a->g->System, 0x07) << "neither start while the chord is held, poll " << i;
      }
    }
    EXPECT_EQ(a->Update(inputWith({padWith({Back, Start})})), platform::Step::Quit)
        << (editorOpen ? "editor open" : "editor closed");
  }
}

TEST(PadActions, PadHeldWhileTheEditorIsOpenDoesNotReachTheBoard) {
  configHome home;
  auto a = startProgram();
  ASSERT_TRUE(a);
  a->Update(inputWith({}, {platform::KeyTab}));
  ASSERT_TRUE(a->dip->Open);
  for (int i = 0; i < 3; ++i) {
    // By the port table above, this input would otherwise give 0xFF - 0x02 - 0x10 - 0x04 = 0xE9
    // for left, A and stick up, and 0x04 on System. Repeating it also covers buttons that stay
    // held after the first update.
    a->Update(inputWith({padWith({Left, A, Start, X}, 0, -1)}));
    EXPECT_EQ(a->g->P1, 0xFF);
    EXPECT_EQ(a->g->P2, 0xFF);
    EXPECT_EQ(a->g->System, 0x07);
  }
}

// --- the headless program across restarts --------------------------------------------

using run = headless::result;

// The configuration folder is left as the program wrote it, so a second call with the same folder
// acts as a restart.
run runHeadless(const fs::path& config, const std::string& script, int64_t updates,
                const std::vector<int64_t>& shotsAt) {
  return headless::run(config, script, updates, shotsAt);
}

// True when the shot already shows this notice at the landscape position:
// drawing it once more changes no pixel.
bool showsNotice(const run& r, int64_t at, const std::string& text) {
  auto it = r.shots.find(at);
  if (it == r.shots.end()) return false;
  // Drawn on a copy, so the shot itself stays as it was for further checks.
  rgba::Image again = it->second;
  platform::DebugPrint(again, text, 4, 182);
  return again.Pix == it->second.Pix;
}

// A tap spans two updates: keyTap(1, "P") writes "1 key P down" and "2 key P up".
std::string keyTap(int64_t at, const char* name) {
  return std::to_string(at) + " key " + name + " down\n" + std::to_string(at + 1) + " key " + name + " up\n";
}
// Pad 0 must already be connected by an earlier script line.
std::string padTap(int64_t at, int button) {
  std::string b = std::to_string(button);
  return std::to_string(at) + " pad 0 button " + b + " down\n" + std::to_string(at + 1) + " pad 0 button " + b +
         " up\n";
}

// The variable XDG_CONFIG_HOME of the test process is not changed here; headless::run sets it for
// the child alone. Its work folders lie beside the configuration folders, so they are inside tmp
// too.
class Restart : public testing::Test {
 protected:
  fs::path tmp;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kestrove-restart-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    tmp = tmpl;
  }
  void TearDown() override { fs::remove_all(tmp); }
  std::optional<std::string> file(const fs::path& config, const char* name) {
    auto text = files::ReadAll((config / "kestrove" / name).string());
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }
};

TEST_F(Restart, TogglesShowTheirNoticesAndTheNextStartBeginsFromThem) {
  fs::path config = tmp / "config";

  // First run, keyboard: plus off, relaxed on.
  run first = runHeadless(config, keyTap(1, "P") + keyTap(3, "R"), 6, {2, 4});
  ASSERT_EQ(first.status, 0);
  EXPECT_TRUE(showsNotice(first, 2, "KESTROVE+: OFF (ORIGINAL)"));
  // Checks that showsNotice can also say no; otherwise the line above would prove little.
  EXPECT_FALSE(showsNotice(first, 2, "KESTROVE+: ON"));
  EXPECT_TRUE(showsNotice(first, 4, "CONTROLS: RELAXED"));
  EXPECT_EQ(file(config, "plus.txt"), "classic\n");
  EXPECT_EQ(file(config, "controls.txt"), "relaxed\n");

  // Second run, gamepad: each toggle starts from the saved state, so the
  // notices are the opposite ones and the files flip back.
  std::string pad = "1 pad 0 connect\n" + padTap(2, R3) + padTap(4, LB);
  run second = runHeadless(config, pad, 7, {3, 5});
  ASSERT_EQ(second.status, 0);
  EXPECT_TRUE(showsNotice(second, 3, "KESTROVE+: ON"));
  EXPECT_TRUE(showsNotice(second, 5, "CONTROLS: ORIGINAL"));
  EXPECT_EQ(file(config, "plus.txt"), "plus\n");
  EXPECT_EQ(file(config, "controls.txt"), "original\n");
}

// The saved layout is the one on screen after a restart: the picture of a run
// that starts from plus.txt = classic is that of a run switched off by hand.
TEST_F(Restart, SavedLayoutIsTheLayoutOnScreen) {
  constexpr int64_t at = 200;  // the notice is gone by then
  fs::path saved = tmp / "saved", byHand = tmp / "byhand", fresh = tmp / "fresh";
  // This run exists only to leave plus.txt behind for the restarted one.
  ASSERT_EQ(runHeadless(saved, keyTap(1, "P"), 3, {}).status, 0);
  ASSERT_EQ(file(saved, "plus.txt"), "classic\n");

  run restarted = runHeadless(saved, "", at, {at});
  run switched = runHeadless(byHand, keyTap(1, "P"), at, {at});
  run untouched = runHeadless(fresh, "", at, {at});
  // Stops the test when a shot is missing, since at() below would throw.
  ASSERT_TRUE(restarted.shots.count(at) && switched.shots.count(at) && untouched.shots.count(at));
  EXPECT_EQ(restarted.shots.at(at).Pix, switched.shots.at(at).Pix);
  EXPECT_NE(restarted.shots.at(at).Pix, untouched.shots.at(at).Pix) << "the plus layout looks different";
  EXPECT_EQ(file(saved, "plus.txt"), "classic\n") << "a run without toggles rewrites nothing";
  EXPECT_FALSE(file(fresh, "plus.txt")) << "nor does it create the file";
}

}  // namespace
