// The DIP editor inside the shell: dips.json, the hooks onto the board that is
// running now, and the rules for opening, closing and driving the editor.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "game/game.h"
#include "game/program.h"
#include "stats/stats.h"

namespace {

namespace fs = std::filesystem;
using app::padState;
using platform::Key;

// A game program that only waits for the next frame, so that the shell's
// updates can run board frames without any ROM.
uint16_t idle(game::Game& g) {
  // The loop has no exit, so the function needs no return statement despite its result type.
  for (;;) game::vblankWork(g);
}
// The entry's 0x100 and the 0x100 passed to idleProg below have to stay the same, since that is
// how the program names its one routine.
const std::array<game::Entry, 1> idleEntries{{{0x100, idle}}};
const game::Program idleProg{idleEntries, 0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// An app with what the editor needs (board, ROM regions for resets, tracker,
// editor) and a configuration directory of its own.
class Dips : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the template has to be a writable string and not a
    // literal. The finished name is then copied into tmp.
    std::string tmpl = (fs::temp_directory_path() / "dips-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tmp = tmpl;
    // Set before any app exists, because the path of dips.json is worked out from the environment.
    // The config directory is only named here, not created;
    // SavingWritesCompactBytesWithTheDirectories relies on that.
    setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
    path = (tmp / "config" / "kestrove" / "dips.json").string();
    // noConfigDir() blanks HOME for the whole process, so the value found here is kept for
    // TearDown to put back.
    const char* h = std::getenv("HOME");
    home = h ? std::optional<std::string>(h) : std::nullopt;
  }
  void TearDown() override {
    // The app is destroyed while its directory still exists, and only then is the directory
    // removed.
    a.reset();
    fs::remove_all(tmp);
    if (home) setenv("HOME", home->c_str(), 1);
  }

  // Neither XDG_CONFIG_HOME nor HOME: no configuration directory.
  void noConfigDir() {
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "", 1);
  }

  // The app as start-up makes it: the board, the saved switches, the editor.
  void start(bool idleBoard = false) {
    // Calling start() again in the same test replaces the app but leaves tmp alone, which is how a
    // restart with the saved file is played out.
    a = std::make_unique<app::app>();
    a->roms = std::make_unique<assets::ROMs>();
    // Tests that call Update() need the idle board, because Update() runs board frames; the others
    // call the editor's functions directly and can use the plain board.
    a->g = idleBoard ? game::newWith(a->roms->Main, idleProg) : game::New(a->roms->Main);
    // The switches have to be loaded before the editor is made: the editor takes its Boot snapshot
    // from the board, and loading later would make the saved bytes look like a pending change.
    app::loadDips(*a->g);
    a->dip = app::newDIPScreen(*a);
    a->tr = stats::New(*a->g);
    // The app holds a pointer to the fixture's input, so tests change that object in place between
    // calls and the app sees the new state.
    a->in = &input;
  }

  void writeFile(const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text can be read back straight away. Binary mode keeps the bytes exactly as given.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Reads the path fixed in SetUp rather than asking app::dipsFile(), so it still finds the file
  // after noConfigDir(). An empty result means there was nothing to read.
  std::optional<std::string> fileBytes() const { return files::ReadAll(path); }

  // A fresh update's input: nothing pressed, the cursor where it was.
  void next() {
    // Keys, clicks and touches start out empty, but the cursor is carried over: a jump back to (0,
    // 0) would count as movement and could disturb the focus.
    platform::Input fresh;
    fresh.mouseX = input.mouseX;
    fresh.mouseY = input.mouseY;
    input = fresh;
  }
  void press(Key k) {
    // Sets both the press and the held state, as in the update in which a key goes down. Call
    // next() first, or keys from the previous update are still down.
    input.pressed[k] = true;
    input.held[k] = true;
  }
  void point(int64_t x, int64_t y) {
    input.mouseX = x;
    input.mouseY = y;
  }
  // The middle of item i of the editor.
  std::pair<int64_t, int64_t> centre(int64_t i) const {
    // Items are numbered as Focus numbers them, so centre(5) is the point that gives focus 5. The
    // index is not checked, and start() must have run.
    dipui::Rect r = a->dip->Hits()[static_cast<size_t>(i)].R;
    return {r.X + r.W / 2, r.Y + r.H / 2};
  }

  fs::path tmp;
  std::string path;
  std::optional<std::string> home;
  // Declared before a, so it outlives the app that points to it: members are destroyed in reverse
  // order.
  platform::Input input;
  std::unique_ptr<app::app> a;
};

// --- dips.json ------------------------------------------------------------

TEST_F(Dips, LoadingTheFile) {
  struct testCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file at all
    uint8_t dsw1, dsw2;
  };
  // There are two outcomes. An accepted file sets both bytes, with 0 for an absent member; a
  // rejected file leaves both factory bytes, even if one member was fine, as with DSW1 1 beside
  // DSW2 1.5. Numbers are cut to 8 bits: 319 is 0x13F and gives 0x3F, 256 is 0x100 and gives 0,
  // -255 gives 0x01. 18446744073709551616 is 2 to the 64th, one more than 64 bits can hold.
  const testCase cases[] = {
      {"no file keeps the factory bytes", std::nullopt, 0x3F, 0xEB},
      {"both members", R"({"DSW1":12,"DSW2":34})", 12, 34},
      {"an absent member is 0", R"({"DSW1":63})", 0x3F, 0x00},
      {"an empty object zeroes both", "{}", 0, 0},
      {"null counts as absent", R"({"DSW1":null,"DSW2":7})", 0, 7},
      {"only the low 8 bits", R"({"DSW1":319,"DSW2":256})", 0x3F, 0x00},
      {"negative numbers wrap", R"({"DSW1":-1,"DSW2":-255})", 0xFF, 0x01},
      {"names in any case", R"({"dsw1":1,"Dsw2":2})", 1, 2},
      {"the last spelling wins", R"({"DSW1":1,"dsw1":9,"DSW2":2})", 9, 2},
      {"other members are ignored, whatever their type", R"({"x":"y","DSW1":5,"DSW12":[],"DSW2":6})", 5, 6},
      {"whitespace and order do not matter", " {\n \"DSW2\" : 8 ,\n \"DSW1\" : 4\n}\n", 4, 8},
      {"a string member ignores the file", R"({"DSW1":"63","DSW2":1})", 0x3F, 0xEB},
      {"a fraction ignores the file", R"({"DSW1":1,"DSW2":1.5})", 0x3F, 0xEB},
      {"a boolean ignores the file", R"({"DSW1":true})", 0x3F, 0xEB},
      {"an object member ignores the file", R"({"DSW2":{"v":1}})", 0x3F, 0xEB},
      {"a number beyond 64 bits ignores the file", R"({"DSW1":18446744073709551616})", 0x3F, 0xEB},
      {"malformed JSON", R"({"DSW1":12,)", 0x3F, 0xEB},
      {"trailing garbage", R"({"DSW1":12}x)", 0x3F, 0xEB},
      {"not an object", "[63,235]", 0x3F, 0xEB},
      {"an empty file", "", 0x3F, 0xEB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file, so that a case without a file really has none.
    fs::remove_all(tmp / "config");
    if (c.file) writeFile(*c.file);
    game::Game g;
    app::loadDips(g);
    EXPECT_EQ(g.DSW1, c.dsw1);
    EXPECT_EQ(g.DSW2, c.dsw2);
  }
}

TEST_F(Dips, PathFollowsTheConfigurationDirectory) {
  EXPECT_EQ(app::dipsFile(), path);
  noConfigDir();
  EXPECT_EQ(app::dipsFile(), "");
}

TEST_F(Dips, SavingWritesCompactBytesWithTheDirectories) {
  start();
  EXPECT_FALSE(fs::exists(tmp / "config")) << "nothing is written before a change";
  a->saveDips();
  // 63 is 0x3F and 235 is 0xEB, the factory bytes, written in decimal without spaces.
  EXPECT_EQ(fileBytes(), R"({"DSW1":63,"DSW2":235})");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // read for the rest.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  a->g->DSW1 = 0;
  a->g->DSW2 = 0xFF;
  a->saveDips();
  EXPECT_EQ(fileBytes(), R"({"DSW1":0,"DSW2":255})");
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
    (void)e;
    entries++;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(Dips, SavedBytesComeBackAtTheNextStart) {
  start();
  a->g->DSW1 = 0x12;
  a->g->DSW2 = 0x80;
  a->saveDips();
  // A second app on the same directory; the bytes can only have come from the file.
  start();
  EXPECT_EQ(a->g->DSW1, 0x12);
  EXPECT_EQ(a->g->DSW2, 0x80);
  // The editor's start-up snapshot holds the loaded bytes: nothing is pending.
  EXPECT_EQ(a->dip->Boot, (std::vector<uint8_t>{0x12, 0x80}));
  EXPECT_FALSE(a->dip->Pending());
}

TEST_F(Dips, AFailedWriteIsQuietAndTheNextChangeTriesAgain) {
  // A plain file where the directory should be.
  fs::create_directories(tmp / "config");
  // With a plain file of that name, the directory for dips.json cannot be created and the save has
  // to fail.
  std::ofstream(tmp / "config" / "kestrove") << "in the way";
  start();
  a->g->DSW1 = 1;
  a->saveDips();
  // A failed save does not roll the switch back.
  EXPECT_EQ(a->g->DSW1, 1);
  fs::remove(tmp / "config" / "kestrove");
  // Nothing is changed in between: the same call now creates the directory and writes the byte
  // that is still on the board.
  a->saveDips();
  EXPECT_EQ(fileBytes(), R"({"DSW1":1,"DSW2":235})");
}

TEST_F(Dips, NoConfigurationDirectoryMeansNoFile) {
  writeFile(R"({"DSW1":1,"DSW2":2})");  // out of reach without the variable
  noConfigDir();
  start();
  // The factory value, not the 1 in the file, shows that the file was not read.
  EXPECT_EQ(a->g->DSW1, 0x3F);
  a->dip->Click(a->dip->Hits()[0]);  // the editor still works
  EXPECT_EQ(a->g->DSW1, 0x3E);
  // The file still holds its first contents, so the click above changed the board only.
  EXPECT_EQ(fileBytes(), R"({"DSW1":1,"DSW2":2})");
}

// --- the hooks ------------------------------------------------------------

TEST_F(Dips, HooksFollowTheBoardAcrossResets) {
  start();
  a->g->DSW1 = 0x30;
  a->dip->Reset();  // what F4 and RESET do
  // Taken after the reset, to check below that a click keeps this board instead of making another
  // one.
  const game::Game* fresh = a->g.get();
  EXPECT_EQ(fresh->DSW1, 0x30) << "the switches survive a reset";
  a->g->DSW1 = 0x20;  // the editor reads the new board, not a copy
  EXPECT_EQ(a->dip->Get(0), 0x20);
  // Puts back the value the click below starts from: 0x30 with bit 0 flipped is 0x31, which is 49
  // in the file.
  a->g->DSW1 = 0x30;
  EXPECT_EQ(a->notice, 150);
  EXPECT_EQ(a->noticeMsg, "MACHINE RESET");

  // A switch click after the reset reaches the new board and the file.
  a->dip->Click(a->dip->Hits()[0]);  // SW1-1: bank 0, bit 0
  EXPECT_EQ(a->g.get(), fresh);
  EXPECT_EQ(a->g->DSW1, 0x31);
  EXPECT_EQ(fileBytes(), R"({"DSW1":49,"DSW2":235})");

  a->dip->Reset();
  // Bank 1 is DSW2. After a second reset, this write has to land on the newest board.
  a->dip->Set(1, 0x55);
  EXPECT_EQ(a->g->DSW2, 0x55);
  EXPECT_EQ(a->dip->Get(1), 0x55);
}

TEST_F(Dips, DefaultsSaveOnceAndSayFactorySettings) {
  start();
  a->g->DSW1 = 0;
  a->g->DSW2 = 0;
  std::vector<dipui::Hit> hits = a->dip->Hits();
  // The button is found by its kind, so the test does not depend on how many switches come before
  // it.
  for (const auto& h : hits) {
    if (h.kind == dipui::hitDefaults) a->dip->Click(h);
  }
  EXPECT_EQ(a->g->DSW1, 0x3F);
  EXPECT_EQ(a->g->DSW2, 0xEB);
  EXPECT_EQ(fileBytes(), R"({"DSW1":63,"DSW2":235})");
  EXPECT_EQ(a->noticeMsg, "FACTORY SETTINGS");
  EXPECT_EQ(a->notice, 150);
}

// --- opening ----------------------------------------------------------------

TEST_F(Dips, TabAndTheStickOpenInEveryViewAndDuringAGame) {
  struct testCase {
    int64_t view;
    bool playing;
    bool tab, stick;
    // The expected focus: Tab opens the editor with none (-1), the stick on the first switch (0).
    // When both come together, the stick decides.
    int64_t focus;
  };
  const testCase cases[] = {
      {0, false, true, false, -1}, {1, false, true, false, -1}, {2, true, true, false, -1},
      {0, true, false, true, 0},   {2, false, false, true, 0},  {1, true, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " playing " << c.playing << " tab "
                                    << c.tab << " stick " << c.stick);
    start();
    a->view = c.view;
    a->tr->Playing = c.playing;
    next();
    if (c.tab) press(platform::KeyTab);
    padState p;
    p.dips = c.stick;
    a->dipOpenInput(p);
    EXPECT_TRUE(a->dip->Open);
    EXPECT_EQ(a->dip->Focus, c.focus);
  }
}

TEST_F(Dips, TheLauncherButton) {
  struct testCase {
    const char* name;
    int64_t view;
    bool playing;
    int64_t x, y;
    bool click;
    bool touch;
    bool open, hover;
  };
  // The edge cases fix the button's extent: x 67 is inside and 68 outside, y 211 is inside and 212
  // outside, and (3, 200) is its top-left corner. It works only in view 0 and while no game is
  // playing.
  const testCase cases[] = {
      {"a click on the button", 0, false, 10, 205, true, false, true, true},
      {"top-left corner is inside", 0, false, 3, 200, true, false, true, true},
      {"bottom-right corner is inside", 0, false, 67, 211, true, false, true, true},
      {"right of it", 0, false, 68, 205, true, false, false, false},
      {"below it", 0, false, 10, 212, true, false, false, false},
      {"hovering alone", 0, false, 10, 205, false, false, false, true},
      {"during a game", 0, true, 10, 205, true, false, false, false},
      {"in the board view", 1, false, 10, 205, true, false, false, false},
      {"in the tall view", 2, false, 10, 205, true, false, false, false},
      {"a touch on it", 0, false, 10, 205, false, true, true, false},
      {"a touch during a game", 0, true, 10, 205, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    a->view = c.view;
    a->tr->Playing = c.playing;
    // Starting from true makes the cases that expect false prove that the flag is worked out anew.
    a->hoverBtn = true;  // stale from an earlier update
    next();
    if (c.touch) {
      input.touchesBegan.push_back({1, c.x, c.y});
      // The cursor is kept away from the button, so the touch alone has to open the editor and no
      // hover is expected.
      point(300, 100);
    } else {
      point(c.x, c.y);
    }
    input.mousePressed = c.click;
    a->dipOpenInput(padState{});
    EXPECT_EQ(a->dip->Open, c.open);
    EXPECT_EQ(a->hoverBtn, c.hover);
    if (c.open) {
      EXPECT_EQ(a->dip->Focus, -1);
    }
  }
}

// --- closing ----------------------------------------------------------------

TEST_F(Dips, WhatClosesTheEditorDoesNothingElse) {
  struct testCase {
    const char* name;
    std::optional<Key> key;
    bool stick, b;
  };
  const testCase cases[] = {
      {"Escape", platform::KeyEscape, false, false},
      {"Tab", platform::KeyTab, false, false},
      {"the stick", std::nullopt, true, false},
      {"B held", std::nullopt, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    a->openDips(false);
    // Gives Enter a switch to act on; without a focus the check on DSW1 would prove less.
    a->dip->Focus = 0;
    next();
    if (c.key) press(*c.key);
    press(platform::KeyEnter);  // would toggle SW1-1 if the editor kept going
    press(platform::KeyRight);
    // A click on item 3 is added as well, so key, focus and mouse all have something to do if
    // closing does not end the update.
    auto [x, y] = centre(3);
    point(x, y);
    input.mousePressed = true;
    padState p;
    p.dips = c.stick;
    p.b = c.b;
    a->updateDips(p);
    EXPECT_FALSE(a->dip->Open);
    EXPECT_EQ(a->g->DSW1, 0x3F);
    EXPECT_EQ(a->dip->Focus, 0);
    EXPECT_EQ(a->dipMX, 0) << "the cursor is not taken either";
    EXPECT_FALSE(fileBytes());
  }
}

TEST_F(Dips, HoldingBWhileOpeningWithTheStickClosesInTheNextUpdate) {
  start();
  padState p;
  p.dips = true;
  p.b = true;
  // B is already down in the previous state, so it is no new press. The editor closes all the
  // same: B counts while held, unlike A and the directions.
  a->pad.last = p;
  a->dipOpenInput(p);
  ASSERT_TRUE(a->dip->Open);
  // The stick is let go, so that B is the only thing left that can close the editor.
  p.dips = false;
  a->updateDips(p);
  EXPECT_FALSE(a->dip->Open);
}

TEST_F(Dips, EscapeClosesTheEditorAndALaterEscapeQuits) {
  start(true);
  next();
  press(platform::KeyTab);
  EXPECT_EQ(a->Update(input), platform::Step::Continue);
  ASSERT_TRUE(a->dip->Open);
  next();
  press(platform::KeyEscape);
  EXPECT_EQ(a->Update(input), platform::Step::Continue) << "Escape only closes the editor";
  EXPECT_FALSE(a->dip->Open);
  // An update without Escape separates the two presses, as when the key is released.
  next();
  EXPECT_EQ(a->Update(input), platform::Step::Continue);
  next();
  press(platform::KeyEscape);
  EXPECT_EQ(a->Update(input), platform::Step::Quit);
}

// --- driving the open editor --------------------------------------------------

TEST_F(Dips, HeldPadButtonsActOnlyWhenPressedAgain) {
  start();
  padState held;
  held.right = true;
  held.a = true;
  held.dips = true;
  // Makes Right and A count as already down when the editor opens.
  a->pad.last = held;
  a->dipOpenInput(held);
  ASSERT_EQ(a->dip->Focus, 0);

  // Left set, this would close the editor.
  held.dips = false;
  a->updateDips(held);  // still held from before the editor opened
  EXPECT_EQ(a->dip->Focus, 0);
  EXPECT_EQ(a->g->DSW1, 0x3F);

  // The released state becomes the previous one, so the next Right is a new press.
  a->updateDips(padState{});  // released
  padState right;
  right.right = true;
  a->updateDips(right);
  EXPECT_EQ(a->dip->Focus, 1);
  a->updateDips(right);  // holding does not repeat
  EXPECT_EQ(a->dip->Focus, 1);

  padState fire;
  fire.a = true;
  a->updateDips(fire);  // SW1-2: bank 0, bit 1
  // 0x3F with bit 1 cleared is 0x3D. The repeat below would bring back 0x3F if holding A toggled
  // again.
  EXPECT_EQ(a->g->DSW1, 0x3D);
  a->updateDips(fire);
  EXPECT_EQ(a->g->DSW1, 0x3D);
}

TEST_F(Dips, OneStepAtMostPerUpdate) {
  struct testCase {
    const char* name;
    std::vector<Key> keys;
    padState pad;
    padState before;  // the pad at the previous update
    int64_t focus;    // from 2
  };
  padState left, right, up, down, leftRight;
  left.left = true;
  right.right = true;
  up.up = true;
  down.down = true;
  leftRight.left = leftRight.right = true;
  // Keys and pad are merged into one step per update, and back wins over forward. On the pad only
  // new presses count: with Left held from before and Right new, the focus goes from 2 to 3.
  const testCase cases[] = {
      {"Left", {platform::KeyLeft}, {}, {}, 1},
      {"Up", {platform::KeyUp}, {}, {}, 1},
      {"Right", {platform::KeyRight}, {}, {}, 3},
      {"Down", {platform::KeyDown}, {}, {}, 3},
      {"Left and Right: back only", {platform::KeyLeft, platform::KeyRight}, {}, {}, 1},
      {"Up and Down keys", {platform::KeyDown, platform::KeyUp}, {}, {}, 1},
      {"pad left", {}, left, {}, 1},
      {"pad up", {}, up, {}, 1},
      {"pad right", {}, right, {}, 3},
      {"pad down", {}, down, {}, 3},
      {"pad left and right", {}, leftRight, {}, 1},
      {"pad left held, right new", {}, leftRight, left, 3},
      {"key and pad together", {platform::KeyRight}, down, {}, 3},
      {"pad still held", {}, down, down, 2},
      {"nothing", {}, {}, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    a->openDips(false);
    a->updateDips(c.before);
    // Set after the earlier pad state has been fed in, because that update may itself move the
    // focus.
    a->dip->Focus = 2;
    next();
    for (Key k : c.keys) press(k);
    a->updateDips(c.pad);
    EXPECT_EQ(a->dip->Focus, c.focus);
  }
}

TEST_F(Dips, TheFirstStepFocusesTheFirstSwitch) {
  start();
  next();
  press(platform::KeyTab);
  a->dipOpenInput(padState{});
  ASSERT_EQ(a->dip->Focus, -1);
  // Drops Tab, which would otherwise close the editor again.
  next();
  press(platform::KeyDown);
  a->updateDips(padState{});
  EXPECT_EQ(a->dip->Focus, 0);
}

TEST_F(Dips, EnterSpaceAndNewAActivate) {
  struct testCase {
    const char* name;
    std::optional<Key> key;
    bool padA;
    bool aBefore;
    uint8_t dsw1;
  };
  // Each activation flips bit 0, from 0x3F to 0x3E. Two in one update would cancel out, so 0x3E
  // for Enter with A shows that they act once.
  const testCase cases[] = {
      {"Enter", platform::KeyEnter, false, false, 0x3E},
      {"Space", platform::KeySpace, false, false, 0x3E},
      {"A pressed", std::nullopt, true, false, 0x3E},
      {"A held", std::nullopt, true, true, 0x3F},
      {"Enter and A together act once", platform::KeyEnter, true, false, 0x3E},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    a->openDips(true);  // focus on SW1-1
    padState before;
    before.a = c.aBefore;
    a->updateDips(before);
    EXPECT_EQ(a->g->DSW1, 0x3F);
    next();
    if (c.key) press(*c.key);
    padState p;
    p.a = c.padA;
    a->updateDips(p);
    EXPECT_EQ(a->g->DSW1, c.dsw1);
  }
}

TEST_F(Dips, OnlyAMovingCursorTakesTheFocus) {
  start();
  auto [x5, y5] = centre(5);
  point(x5, y5);
  // Keeps the cursor on item 5 but clears the rest, so it is already there when the editor opens.
  next();
  press(platform::KeyTab);
  a->dipOpenInput(padState{});
  next();
  a->updateDips(padState{});
  EXPECT_EQ(a->dip->Focus, 5) << "the cursor moved from (0, 0) onto item 5";
  EXPECT_EQ(a->dipMX, x5);
  EXPECT_EQ(a->dipMY, y5);

  next();
  // The focus steps from 5 to 6 while the cursor still rests on item 5.
  press(platform::KeyRight);
  a->updateDips(padState{});
  next();
  a->updateDips(padState{});
  EXPECT_EQ(a->dip->Focus, 6) << "a still cursor leaves the focus to the keys";

  next();
  point(0, 0);  // moved, but over nothing
  a->updateDips(padState{});
  EXPECT_EQ(a->dip->Focus, 6);

  auto [x2, y2] = centre(2);
  next();
  point(x2, y2);
  a->updateDips(padState{});
  EXPECT_EQ(a->dip->Focus, 2);
}

TEST_F(Dips, ClicksAndTouchesToggleAndSaveAtOnce) {
  start();
  a->openDips(false);
  auto [x0, y0] = centre(0);  // SW1-1
  next();
  point(x0, y0);
  input.mousePressed = true;
  a->updateDips(padState{});
  EXPECT_EQ(a->g->DSW1, 0x3E);
  EXPECT_EQ(fileBytes(), R"({"DSW1":62,"DSW2":235})");
  EXPECT_TRUE(a->dip->Pending()) << "the game sees it only after a reset";

  // Two touches in one update: each one clicks.
  auto [x1, y1] = centre(1);  // SW1-2
  auto [x7, y7] = centre(7);  // SW2-1
  // Clears the mouse press, or the cursor still lying on SW1-1 would click it again.
  next();
  input.touchesBegan = {{1, x1, y1}, {2, x7, y7}};
  a->updateDips(padState{});
  // 0x3E with bit 1 flipped is 0x3C, or 60; item 7 flips bit 0 of the second bank, 0xEB to 0xEA,
  // or 234.
  EXPECT_EQ(a->g->DSW1, 0x3C);
  EXPECT_EQ(a->g->DSW2, 0xEA);
  EXPECT_EQ(fileBytes(), R"({"DSW1":60,"DSW2":234})");

  // A click on nothing changes nothing.
  next();
  point(1, 1);
  input.mousePressed = true;
  a->updateDips(padState{});
  EXPECT_EQ(fileBytes(), R"({"DSW1":60,"DSW2":234})");
  // A click beside the items does not close the editor either.
  EXPECT_TRUE(a->dip->Open);
}

}  // namespace
