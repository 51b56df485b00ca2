/*
 * The tests attach SDL virtual joysticks, set their buttons and axes, and check what readGamepads
 * lists for them. A value set on a joystick reaches the game's side only through pump(), which
 * lets SDL update and passes its events to handleGamepadEvent. The fixture's g holds the open pads
 * and is shared by the helpers. SDL must be running before a joystick is attached, and the pads
 * are closed before SDL quits.
 */
#include "platform/gamepads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// SDL's virtual joysticks stand in for real pads. A virtual "game controller"
// comes with SDL's own mapping: button n is SDL_GameControllerButton n, axes
// 0-3 the sticks, 4-5 the triggers.
class Gamepads : public testing::Test {
 protected:
  platform::gamepads g;
  fs::path tmp;

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
    std::string tmpl = (fs::temp_directory_path() / "kestrove-pads-XXXXXX").string();
    // mkdtemp writes the final name over the X's in tmpl, so tmp can be set only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    tmp = tmpl;
  }
  void TearDown() override {
    // Pads are closed while SDL still runs, as quitting takes their handles away. The mapping file
    // test has already closed g by this point, so closing must also work on a closed list.
    platform::closeGamepads(g);
    SDL_Quit();
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }

  // The runner's part: pump SDL and hand every event over.
  void pump() {
    // SDL applies the values set on a virtual joystick during this update, so a test that reads
    // without pumping still sees the old state.
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e);) platform::handleGamepadEvent(g, e);
  }

  static SDL_JoystickID attach(SDL_JoystickType type, int axes, int buttons) {
    int index = SDL_JoystickAttachVirtual(type, axes, buttons, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    // The device index shifts as joysticks come and go, while the instance id stays the same for
    // the whole connection, so tests keep the id.
    return SDL_JoystickGetDeviceInstanceID(index);
  }
  // Six axes are the two sticks and two triggers; 15 buttons cover SDL's numbers 0 to 14, A to
  // D-pad right.
  static SDL_JoystickID attachController() { return attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15); }
  static SDL_JoystickID attachUnmapped() { return attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4); }

  static void detach(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }

  // Every listed pad with this id (one, when all is well).
  std::vector<platform::Gamepad> read(SDL_JoystickID id) {
    std::vector<platform::Gamepad> out;
    for (const auto& p : platform::readGamepads(g)) {
      if (p.id == id) out.push_back(p);
    }
    return out;
  }

  static std::string guidAt(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) != id) continue;
      // The GUID is written as 32 hex digits and a closing zero, which fits with room to spare.
      char s[64];
      SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), s, sizeof s);
      return s;
    }
    return "";
  }

  // A mapping line for the unmapped virtual joystick: a from button `aButton`,
  // D-pad left from button 0. As in published mapping files, the GUID carries
  // no checksum of the device name (its bytes 2 and 3 are zero).
  static std::string mapping(std::string guid, int aButton) {
    // Each byte is two hex digits, so bytes 2 and 3 are the characters 4 to 7.
    guid.replace(4, 4, "0000");
    return guid + ",Test Pad,a:b" + std::to_string(aButton) + ",dpleft:b0,leftx:a0,lefty:a1,platform:" +
           SDL_GetPlatform() + ",";
  }

  std::vector<int> pressed(SDL_JoystickID id) {
    auto pads = read(id);
    std::vector<int> on;
    // No button has the number -1, so a pad that is missing or listed twice fails every
    // comparison, the one with an empty list too.
    if (pads.size() != 1) return {-1};
    // Buttons are collected in rising order, so expected lists must be written sorted.
    for (int n = 0; n < 17; ++n) {
      if (pads[0].button[n]) on.push_back(n);
    }
    return on;
  }
};

TEST_F(Gamepads, HotPluggedControllerReadsInTheStandardLayout) {
  // Empty folder names leave out the mapping files. The pad is attached after this call, so it can
  // be listed only through the event that pump() delivers.
  ASSERT_TRUE(platform::openGamepads(g, "", ""));
  SDL_JoystickID id = attachController();
  pump();
  ASSERT_EQ(read(id).size(), 1u) << "the pad connected after start is listed once";
  EXPECT_TRUE(read(id)[0].standard);
  SDL_Joystick* js = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(js, nullptr);

  // SDL's numbers differ from the standard ones: the left shoulder is 9 in SDL and 4 here, the
  // guide button 5 and 16. Numbers 6 and 7 are absent because SDL reports the triggers as axes.
  const struct {
    SDL_GameControllerButton sdl;
    int standard;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, 0},           {SDL_CONTROLLER_BUTTON_B, 1},
      {SDL_CONTROLLER_BUTTON_X, 2},           {SDL_CONTROLLER_BUTTON_Y, 3},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
      {SDL_CONTROLLER_BUTTON_BACK, 8},        {SDL_CONTROLLER_BUTTON_START, 9},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 10},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 11},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 12},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 13},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 14},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 15},
      {SDL_CONTROLLER_BUTTON_GUIDE, 16},
  };
  for (auto [sdl, standard] : buttons) {
    SDL_JoystickSetVirtualButton(js, sdl, 1);
    pump();
    EXPECT_EQ(pressed(id), std::vector<int>{standard}) << SDL_GameControllerGetStringForButton(sdl);
    // Released again before the next round, which expects exactly one button down.
    SDL_JoystickSetVirtualButton(js, sdl, 0);
    pump();
    EXPECT_EQ(pressed(id), std::vector<int>{});
  }

  // The D-pad and A together, as a player holding left and fire.
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
  pump();
  EXPECT_EQ(pressed(id), (std::vector<int>{0, 14}));
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 0);

  // Both ends must come out exact. Dividing by 32768 gives -16384 its -0.5 but would leave 32767
  // just short of 1.0, so the two directions cannot share one plain divisor.
  const struct {
    SDL_GameControllerAxis sdl;
    Sint16 value;
    int axis;
    double want;
  } axes[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, 0, -1.0},  {SDL_CONTROLLER_AXIS_LEFTX, 32767, 0, 1.0},
      {SDL_CONTROLLER_AXIS_LEFTX, 0, 0, 0.0},        {SDL_CONTROLLER_AXIS_LEFTY, -16384, 1, -0.5},
      {SDL_CONTROLLER_AXIS_LEFTY, 32767, 1, 1.0},    {SDL_CONTROLLER_AXIS_RIGHTX, -32768, 2, -1.0},
      {SDL_CONTROLLER_AXIS_RIGHTY, 32767, 3, 1.0},
  };
  for (auto [sdl, value, axis, want] : axes) {
    SDL_JoystickSetVirtualAxis(js, sdl, value);
    pump();
    auto p = read(id);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(p[0].axis[axis], want) << SDL_GameControllerGetStringForAxis(sdl) << " " << value;
    for (int other = 0; other < 4; ++other) {
      if (other != axis) {
        EXPECT_EQ(p[0].axis[other], 0.0) << "axis " << other;
      }
    }
    SDL_JoystickSetVirtualAxis(js, sdl, 0);
  }

  // Triggers are the standard layout's buttons 6 and 7, pressed beyond half way.
  // (The virtual pad's trigger axes span the joystick's whole range.)
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  // The lowest value is a released trigger. At 0 it would stand in the middle of its travel, too
  // close to the threshold to test.
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  pump();
  EXPECT_EQ(pressed(id), std::vector<int>{6});

  detach(id);
  pump();
  EXPECT_TRUE(read(id).empty()) << "an unplugged pad is no longer listed";
}

TEST_F(Gamepads, JoystickWithoutMappingIsListedButNotStandard) {
  ASSERT_TRUE(platform::openGamepads(g, "", ""));
  SDL_JoystickID id = attachUnmapped();
  pump();
  auto p = read(id);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_FALSE(p[0].standard);
  SDL_Joystick* js = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(js, nullptr);
  // Everything is pressed and the first axis pushed to its end, yet the pad must read as idle:
  // without a mapping there is no telling which button is which.
  for (int b = 0; b < 4; ++b) SDL_JoystickSetVirtualButton(js, b, 1);
  SDL_JoystickSetVirtualAxis(js, 0, -32768);
  pump();
  p = read(id);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_FALSE(p[0].standard);
  EXPECT_EQ(pressed(id), std::vector<int>{});
  EXPECT_EQ(p[0].axis[0], 0.0);

  detach(id);
  pump();
  EXPECT_TRUE(read(id).empty());
}

TEST_F(Gamepads, PadsConnectedBeforeStartAreListedOnce) {
  SDL_JoystickID pad = attachController();
  SDL_JoystickID raw = attachUnmapped();
  ASSERT_TRUE(platform::openGamepads(g, "", ""));
  EXPECT_EQ(read(pad).size(), 1u) << "listed before any event is handled";
  EXPECT_EQ(read(raw).size(), 1u);
  // The added events queued by attaching are still waiting, so the handler must recognise pads
  // that openGamepads has already listed.
  pump();  // SDL now announces both devices again as added
  EXPECT_EQ(read(pad).size(), 1u);
  EXPECT_EQ(read(raw).size(), 1u);
  EXPECT_EQ(platform::readGamepads(g).size(), g.pads.size());
}

TEST_F(Gamepads, MappingFilesBesideTheProgramAndInTheConfigFolder) {
  const struct {
    const char* name;
    std::optional<int> exeA, configA;  // the button each file maps to A; none: no file
    int want;                          // the joystick button that reads as A
  } table[] = {
      {"beside the program", 2, std::nullopt, 2},
      {"in the configuration folder", std::nullopt, 3, 3},
      {"the configuration folder wins", 2, 3, 3},
  };
  for (const auto& c : table) {
    // SDL keeps added mappings until it quits, so without a restart the file of one row would
    // still act in the next.
    SDL_Quit();
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0);
    // Nothing is lost by overwriting g, which is new in the first round and closed at the end of
    // the others.
    g = {};
    SDL_JoystickID id = attachUnmapped();
    std::string guid = guidAt(id);
    fs::path exeDir = tmp / "bin", configDir = tmp / "config";
    // Cleared so that a row without a file does not find the one written by an earlier row.
    fs::remove_all(exeDir);
    fs::remove_all(configDir);
    fs::create_directories(exeDir);
    fs::create_directories(configDir);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // openGamepads reads it.
    if (c.exeA) std::ofstream(exeDir / "gamecontrollerdb.txt") << mapping(guid, *c.exeA) << "\n";
    if (c.configA) std::ofstream(configDir / "gamecontrollerdb.txt") << mapping(guid, *c.configA) << "\n";

    ASSERT_TRUE(platform::openGamepads(g, exeDir.string(), configDir.string())) << c.name;
    pump();
    auto p = read(id);
    ASSERT_EQ(p.size(), 1u) << c.name;
    EXPECT_TRUE(p[0].standard) << c.name;
    SDL_Joystick* js = SDL_JoystickFromInstanceID(id);
    SDL_JoystickSetVirtualButton(js, c.want, 1);
    // Button 0 is D-pad left in both files, standard button 14. With files for 2 and 3, pressing 3
    // gives A only if the configuration folder's line is in force; otherwise 14 would be read
    // alone.
    SDL_JoystickSetVirtualButton(js, 0, 1);
    pump();
    EXPECT_EQ(pressed(id), (std::vector<int>{0, 14})) << c.name;
    platform::closeGamepads(g);
  }
}

TEST_F(Gamepads, MissingOrBrokenMappingFilesAreHarmless) {
  fs::create_directories(tmp / "broken");
  std::ofstream(tmp / "broken" / "gamecontrollerdb.txt") << "not,a mapping\n\x01\x02garbage\n";
  // A folder with the mapping file's name exists but cannot be read as a file.
  fs::create_directories(tmp / "folder" / "gamecontrollerdb.txt");
  SDL_JoystickID pad = attachController();
  ASSERT_TRUE(platform::openGamepads(g, (tmp / "broken").string(), (tmp / "folder").string()));
  ASSERT_EQ(read(pad).size(), 1u);
  EXPECT_TRUE(read(pad)[0].standard);
  // Opened a second time without closing first, and with a folder that does not exist.
  ASSERT_TRUE(platform::openGamepads(g, (tmp / "nowhere").string(), ""));
  EXPECT_EQ(read(pad).size(), 1u) << "opening again lists each pad once";
}

}  // namespace
