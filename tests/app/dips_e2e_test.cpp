// The DIP editor driven through the headless program: keys, mouse and pad as
// a script, the pictures it draws, the dips.json it leaves behind, and what
// the game does with the switches after a reset.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/headless_run.h"
#include "dipui/screen.h"
#include "files/files.h"
#include "game/program/dipspec.h"
#include "game/program/kestrove.h"
#include "platform/headless.h"
#include "rgba/rgba.h"

namespace {

namespace fs = std::filesystem;

using runResult = headless::result;

runResult runProgram(const fs::path& config, const std::string& script, int64_t updates,
                     const std::vector<int64_t>& shotsAt, bool sound = false) {
  return headless::run(config, script, updates, shotsAt, sound);
}

// --- what the editor should look like --------------------------------------------

struct editorLook {
  uint8_t dsw1 = 0x3F, dsw2 = 0xEB;            // the bytes now
  std::vector<uint8_t> boot = {0x3F, 0xEB};    // the bytes at the last reset
  int64_t focus = -1;
  int64_t frames = 0;                          // the shell's update count at the shot
};

rgba::Image editorPicture(const editorLook& l) {
  std::array<uint8_t, 2> bytes{l.dsw1, l.dsw2};
  auto s = dipui::New(
      game::DIPSpec, [&](int64_t b) { return bytes[static_cast<size_t>(b)]; },
      [&](int64_t b, uint8_t v) { bytes[static_cast<size_t>(b)] = v; });
  s->Boot = l.boot;
  s->Open = true;
  s->Focus = l.focus;
  s->Frames = l.frames;
  rgba::Image im = rgba::New(384, 216);
  s->Draw(im);
  return im;
}

// The editor's items, as the program lays them out.
std::vector<dipui::Hit> editorHits() {
  auto s = dipui::New(
      game::DIPSpec, [](int64_t) -> uint8_t { return 0; }, [](int64_t, uint8_t) {});
  return s->Hits();
}

std::string clickAt(int64_t at, const dipui::Rect& r) {
  int64_t x = r.X + r.W / 2, y = r.Y + r.H / 2;
  return std::to_string(at) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(at + 1) + " mouse down\n" + std::to_string(at + 2) + " mouse up\n";
}

std::string key(int64_t at, const char* name, int64_t holdFor = 1) {
  return std::to_string(at) + " key " + name + " down\n" + std::to_string(at + holdFor) + " key " + name +
         " up\n";
}

bool same(const rgba::Image& a, const rgba::Image& b) {
  return a.W() == b.W() && a.H() == b.H() && a.Pix == b.Pix;
}

// Pixels that differ between two pictures of the same size.
int64_t differing(const rgba::Image& a, const rgba::Image& b) {
  int64_t n = 0;
  for (int64_t y = 0; y < a.H(); y++) {
    for (int64_t x = 0; x < a.W(); x++) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return n;
}

class DipsProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "dips-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tmp = tmpl;
  }
  void TearDown() override { fs::remove_all(tmp); }

  std::optional<std::string> dipsJSON(const fs::path& config) const {
    auto text = files::ReadAll((config / "kestrove" / "dips.json").string());
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }

  fs::path tmp;
  const std::vector<dipui::Hit> hits = editorHits();
};

// --- the editor in the program --------------------------------------------------

TEST_F(DipsProgram, TabClickEscapeAndTheFile) {
  fs::path config = tmp / "config";
  const dipui::Rect sw13 = hits[2].R;  // SW1-3, the lower bit of LIVES
  std::string script = key(1, "Tab") + clickAt(4, sw13) + key(10, "Escape") + key(20, "Escape");
  runResult r = runProgram(config, script, 40, {3, 8, 12, 19, 21});
  EXPECT_EQ(r.status, 0);

  ASSERT_TRUE(r.shots.count(3));
  EXPECT_TRUE(same(r.shots.at(3), editorPicture({.frames = 3}))) << "Tab opens the editor with no focus";

  // The moving cursor took the focus, the click flipped the switch.
  ASSERT_TRUE(r.shots.count(8));
  EXPECT_TRUE(same(r.shots.at(8), editorPicture({.dsw1 = 0x3B, .focus = 2, .frames = 8})));
  EXPECT_EQ(dipsJSON(config), R"({"DSW1":59,"DSW2":235})");

  // Escape closed the editor and the program ran on; the second Escape ended it.
  ASSERT_TRUE(r.shots.count(12)) << "the first Escape must not quit";
  EXPECT_GT(differing(r.shots.at(12), editorPicture({.dsw1 = 0x3B, .focus = 2, .frames = 12})), 20000);
  EXPECT_TRUE(r.shots.count(19));
  EXPECT_FALSE(r.shots.count(21)) << "the second Escape quits";
}

TEST_F(DipsProgram, ARestartShowsTheSavedValueAsApplied) {
  fs::path config = tmp / "config";
  runProgram(config, key(1, "Tab") + clickAt(4, hits[2].R), 10, {});
  ASSERT_EQ(dipsJSON(config), R"({"DSW1":59,"DSW2":235})");

  runResult r = runProgram(config, key(1, "Tab"), 5, {3});
  ASSERT_TRUE(r.shots.count(3));
  const rgba::Image& shot = r.shots.at(3);
  EXPECT_TRUE(same(shot, editorPicture({.dsw1 = 0x3B, .boot = {0x3B, 0xEB}, .frames = 3})))
      << "the loaded bytes are what the board started with: no CHANGED";
  EXPECT_FALSE(same(shot, editorPicture({.dsw1 = 0x3B, .frames = 3})));
  EXPECT_EQ(dipsJSON(config), R"({"DSW1":59,"DSW2":235})") << "opening the editor writes nothing";
}

// Pixels that differ outside the rows [top, bottom).
int64_t differingOutside(const rgba::Image& a, const rgba::Image& b, int64_t top, int64_t bottom) {
  int64_t n = 0;
  for (int64_t y = 0; y < a.H(); y++) {
    if (y >= top && y < bottom) continue;
    for (int64_t x = 0; x < a.W(); x++) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return n;
}

TEST_F(DipsProgram, TheGamepadOpensDrivesAndCloses) {
  fs::path config = tmp / "config";
  std::string script =
      "1 pad 0 connect\n"
      "2 pad 0 button 10 down\n3 pad 0 button 10 up\n"  // left stick press: open on the first switch
      "6 pad 0 button 0 down\n7 pad 0 button 0 up\n"    // A flips SW1-1
      "9 pad 0 button 15 down\n10 pad 0 button 15 up\n" // D-pad right: SW1-2
      "12 pad 0 button 1 down\n13 pad 0 button 1 up\n"; // B closes
  runResult r = runProgram(config, script, 16, {4, 8, 11, 14});
  ASSERT_EQ(r.shots.size(), 4u);
  EXPECT_TRUE(same(r.shots.at(4), editorPicture({.focus = 0, .frames = 4})));
  EXPECT_TRUE(same(r.shots.at(8), editorPicture({.dsw1 = 0x3E, .focus = 0, .frames = 8})));
  EXPECT_TRUE(same(r.shots.at(11), editorPicture({.dsw1 = 0x3E, .focus = 1, .frames = 11})));
  EXPECT_GT(differing(r.shots.at(14), editorPicture({.dsw1 = 0x3E, .focus = 1, .frames = 14})), 20000);
  EXPECT_EQ(dipsJSON(config), R"({"DSW1":62,"DSW2":235})");
}

TEST_F(DipsProgram, F4InTheEditorResetsAndClearsTheMarks) {
  fs::path config = tmp / "config";
  runResult r = runProgram(config, key(1, "Tab") + clickAt(4, hits[2].R) + key(9, "F4"), 14, {8, 12});
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_TRUE(same(r.shots.at(8), editorPicture({.dsw1 = 0x3B, .focus = 2, .frames = 8})));
  // After F4 the board started with the new byte: no marks, and the notice
  // "MACHINE RESET" over the editor at (4, 182).
  rgba::Image applied = editorPicture({.dsw1 = 0x3B, .boot = {0x3B, 0xEB}, .focus = 2, .frames = 12});
  EXPECT_EQ(differingOutside(r.shots.at(12), applied, 182, 198), 0);
  EXPECT_GT(differing(r.shots.at(12), applied), 0) << "the notice is drawn";
  EXPECT_EQ(dipsJSON(config), R"({"DSW1":59,"DSW2":235})");
}

// The launcher button's pixels in a landscape shot, drawn again in the given
// state: no pixel changes when the shot already shows that state.
bool showsButton(const rgba::Image& shot, bool hot, bool disabled, bool factory = true) {
  std::array<uint8_t, 2> bytes{static_cast<uint8_t>(factory ? 0x3F : 0x3B), 0xEB};
  auto s = dipui::New(
      game::DIPSpec, [&](int64_t b) { return bytes[static_cast<size_t>(b)]; }, [](int64_t, uint8_t) {});
  rgba::Image again = shot;
  s->DrawButton(again, {3, 200, 65, 12}, hot, disabled);
  return same(again, shot);
}

TEST_F(DipsProgram, TheLauncherButtonOpensOnlyWhenNoGameIsOn) {
  // Before any game: hovering lights the button, a click opens the editor.
  fs::path idle = tmp / "idle";
  runResult r = runProgram(idle, "2 mouse 20 205\n" + clickAt(4, {20, 205, 1, 1}), 12, {3, 8});
  ASSERT_TRUE(r.shots.count(3));
  EXPECT_TRUE(showsButton(r.shots.at(3), true, false));
  EXPECT_FALSE(showsButton(r.shots.at(3), false, true));
  ASSERT_TRUE(r.shots.count(8));
  auto ed = dipui::New(
      game::DIPSpec, [](int64_t b) -> uint8_t { return b == 0 ? 0x3F : 0xEB; }, [](int64_t, uint8_t) {});
  ed->Hover(20, 205);  // the cursor moved onto the editor's picture
  EXPECT_TRUE(same(r.shots.at(8), editorPicture({.focus = ed->Focus, .frames = 8})));

  // During a game it is dimmed and a click does nothing.
  fs::path playing = tmp / "playing";
  std::string game = key(30, "Digit5") + key(60, "Digit1", 4);
  r = runProgram(playing, game + "300 mouse 20 205\n" + clickAt(302, {20, 205, 1, 1}), 320, {301, 310});
  for (int64_t u : {301, 310}) {
    SCOPED_TRACE(u);
    ASSERT_TRUE(r.shots.count(u));
    EXPECT_TRUE(showsButton(r.shots.at(u), false, true)) << "dimmed, and not lit by the cursor";
  }
  EXPECT_GT(differing(r.shots.at(310), editorPicture({.frames = 310})), 20000) << "the editor stayed closed";
  // Tab still opens it during the game.
  r = runProgram(tmp / "tab", game + key(300, "Tab"), 305, {302});
  ASSERT_TRUE(r.shots.count(302));
  EXPECT_TRUE(same(r.shots.at(302), editorPicture({.frames = 302})));
}

// --- what the game makes of each field ---------------------------------------------

// A way of playing after the editor has been used, long enough for a field's
// effect to show in the pictures or the sound.
struct scenario {
  std::string script;
  int64_t updates = 0;
  std::vector<int64_t> shots;
  bool sound = false;
};

const scenario attract{"", 1500, {40, 400, 800, 1200}, true};
const scenario onePlayer{key(30, "Digit5") + key(60, "Digit1", 4), 2400,
                         {50, 130, 400, 800, 1200, 1600, 2000, 2400}, false};
const scenario twoPlayers{key(30, "Digit5") + key(40, "Digit5") + key(60, "Digit2", 4), 4000,
                          {1600, 2000, 2400, 2800, 3200, 3600, 4000}, false};

bool sameRun(const runResult& a, const runResult& b) {
  if (a.wav != b.wav || a.shots.size() != b.shots.size()) return false;
  for (const auto& [u, im] : a.shots) {
    if (!b.shots.count(u) || !same(im, b.shots.at(u))) return false;
  }
  return true;
}

// Each field set to its second setting in the editor, applied with RESET,
// must change what the game shows or plays compared with the same run in
// which the click missed every item.
TEST_F(DipsProgram, EveryFieldChangesTheGameAfterAReset) {
  const dipui::Spec& spec = *game::DIPSpec;
  ASSERT_EQ(spec.Fields.size(), 8u);
  const size_t firstField = hits.size() - 3 - spec.Fields.size();
  const dipui::Hit& reset = hits[hits.size() - 3];
  ASSERT_EQ(reset.kind, dipui::hitReset);
  const dipui::Rect nothing{2, 2, 1, 1};
  auto probe = dipui::New(&spec, [](int64_t) -> uint8_t { return 0; }, [](int64_t, uint8_t) {});
  ASSERT_EQ(probe->At(2, 2), -1);

  auto editor = [&](const dipui::Rect& click) {
    // Then the board view: the launcher button's star and the panels are the
    // host's, not the game's.
    return key(1, "Tab") + clickAt(3, click) + clickAt(7, reset.R) + key(11, "Escape") + key(13, "L");
  };
  struct fieldCase {
    const char* name;
    const scenario* play;
  };
  const std::array<fieldCase, 8> cases{{{"DIFFICULTY", &onePlayer},
                                        {"LIVES", &onePlayer},
                                        {"BONUS LIFE", nullptr},  // needs a score: see below
                                        {"CABINET", &twoPlayers},
                                        {"COINAGE", &onePlayer},
                                        {"DEMO SOUNDS", &attract},
                                        {"CREATURE SPEED", &onePlayer},
                                        {"SERVICE MODE", &attract}}};

  // Every run is a process of its own; they run side by side.
  auto launch = [&](const std::string& dir, const dipui::Rect& click, const scenario& sc) {
    return std::async(std::launch::async, [=, this] {
      return runProgram(tmp / dir, editor(click) + sc.script, sc.updates, sc.shots, sc.sound);
    });
  };
  std::map<const scenario*, std::future<runResult>> baselines;
  for (const scenario* sc : {&attract, &onePlayer, &twoPlayers}) {
    baselines.emplace(sc, launch("base" + std::to_string(baselines.size()), nothing, *sc));
  }
  auto again = launch("again", nothing, onePlayer);
  std::vector<std::future<runResult>> runs;
  for (size_t f = 0; f < cases.size(); f++) {
    ASSERT_EQ(spec.Fields[f].Name, cases[f].name);
    ASSERT_EQ(hits[firstField + f].kind, dipui::hitField);
    if (!cases[f].play) continue;
    runs.push_back(launch("field" + std::to_string(f), hits[firstField + f].R, *cases[f].play));
  }

  std::map<const scenario*, runResult> base;
  for (auto& [sc, fut] : baselines) base.emplace(sc, fut.get());
  ASSERT_TRUE(sameRun(base.at(&onePlayer), again.get())) << "the same input must give the same game";
  for (const auto& [sc, r] : base) ASSERT_EQ(r.shots.size(), sc->shots.size());

  auto run = runs.begin();
  for (size_t f = 0; f < cases.size(); f++) {
    if (!cases[f].play) continue;
    SCOPED_TRACE(cases[f].name);
    const dipui::Field& fld = spec.Fields[f];
    std::array<uint8_t, 2> want{spec.Banks[0].Default, spec.Banks[1].Default};
    uint8_t& b = want[static_cast<size_t>(fld.Bank)];
    b = static_cast<uint8_t>((b & ~fld.Mask) | fld.Settings[1].Value);
    runResult r = (run++)->get();
    EXPECT_EQ(dipsJSON(tmp / ("field" + std::to_string(f))),
              R"({"DSW1":)" + std::to_string(want[0]) + R"(,"DSW2":)" + std::to_string(want[1]) + "}");
    EXPECT_FALSE(sameRun(r, base.at(cases[f].play))) << fld.Name << " " << fld.Settings[1].Name
                                                      << " made no difference to the game";
  }
}

// The program in this process, for checks on the game's own cells: the script
// drives it as the headless runner would, and after each update `each` may
// look at the app or stop the run by returning false.
void runHere(const fs::path& config, const std::string& script, int64_t updates,
             const std::function<bool(int64_t, app::app&)>& each) {
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  auto st = app::startUp({"kestrove", KESTROVE_ROMSET}, "");
  ASSERT_TRUE(st) << st.message();
  std::vector<platform::ScriptEvent> events;
  ASSERT_TRUE(platform::ParseScript(script, events));
  platform::scriptState devices;
  for (int64_t u = 1; u <= updates; u++) {
    st->a->Update(devices.apply(events, u));
    if (!each(u, *st->a)) return;
  }
}

// The editor's row of a field, by name.
dipui::Rect fieldRow(const std::vector<dipui::Hit>& hits, const std::string& name) {
  for (const auto& h : hits) {
    if (h.kind == dipui::hitField && game::DIPSpec->Fields[static_cast<size_t>(h.fld)].Name == name) return h.R;
  }
  ADD_FAILURE() << "no field " << name;
  return {};
}

// Tab, a click (on a field or on nothing), RESET, Escape; then a coin and a
// one-player start.
std::string editThenPlay(const std::vector<dipui::Hit>& hits, const dipui::Rect& click) {
  return key(1, "Tab") + clickAt(3, click) + clickAt(7, hits[hits.size() - 3].R) + key(11, "Escape") +
         key(30, "Digit5") + key(60, "Digit1", 4);
}

// Player 1's cells of the game.
int64_t livesOf(const app::app& a) { return a.g->RAM[game::kes::blockOf(0) + game::kes::PbLives]; }

TEST_F(DipsProgram, LivesSetInTheEditorStartTheNextGameAndSurviveARestart) {
  auto livesAt200 = [&](const fs::path& config, const std::string& script) {
    int64_t lives = -1;
    runHere(config, script, 200, [&](int64_t u, app::app& a) {
      if (u == 200) lives = livesOf(a);
      return true;
    });
    return lives;
  };
  const std::string play = key(30, "Digit5") + key(60, "Digit1", 4);
  EXPECT_EQ(livesAt200(tmp / "factory", editThenPlay(hits, {2, 2, 1, 1})), 3);
  EXPECT_EQ(livesAt200(tmp / "four", editThenPlay(hits, fieldRow(hits, "LIVES"))), 4);
  EXPECT_EQ(livesAt200(tmp / "four", play), 4) << "after a restart, with no editing";
}

// The bonus life needs a score that a scripted game does not reach, so the
// player starts a little short of the first threshold; the spark's hits take
// the score past it.
struct bonusRun {
  bool crossed = false;                     // the score went past 10,000
  int64_t livesBefore = 0, livesAfter = 0;  // in the updates before and after it did
};

bonusRun playPastTenThousand(const fs::path& config, const std::vector<dipui::Hit>& hits, bool changeBonus) {
  std::string script = editThenPlay(hits, changeBonus ? fieldRow(hits, "BONUS LIFE") : dipui::Rect{2, 2, 1, 1});
  // Up and left from Wren's start on level 1 digs to two gems.
  script += key(320, "Up", 70) + key(390, "Left", 110);
  uint8_t* score = nullptr;
  auto points = [&] { return static_cast<int64_t>(score[0] | score[1] << 8 | score[2] << 16); };
  bonusRun out;
  int64_t before = 0, was = 0;
  runHere(config, script, 3000, [&](int64_t u, app::app& a) {
    score = &a.g->RAM[game::kes::blockOf(0) + game::kes::PbScore];
    if (u == 300) {
      // 9,950 points, little endian, for the player in play: the first gem crosses 10,000.
      score[0] = 9950 & 0xFF;
      score[1] = 9950 >> 8;
      score[2] = 0;
    } else if (u > 300 && was < 10000 && points() >= 10000) {
      out = {true, before, livesOf(a)};
      return false;
    }
    before = livesOf(a);
    was = points();
    return true;
  });
  return out;
}

TEST_F(DipsProgram, TheBonusLifeFollowsItsSwitchAfterAReset) {
  bonusRun factory = playPastTenThousand(tmp / "factory", hits, false);
  bonusRun later = playPastTenThousand(tmp / "later", hits, true);
  EXPECT_EQ(dipsJSON(tmp / "factory"), std::nullopt);
  EXPECT_EQ(dipsJSON(tmp / "later"), R"({"DSW1":47,"DSW2":235})");
  ASSERT_TRUE(factory.crossed) << "the gems must score in this game";
  ASSERT_TRUE(later.crossed);
  EXPECT_EQ(factory.livesAfter, factory.livesBefore + 1) << "10000: a life at 10,000";
  EXPECT_EQ(later.livesAfter, later.livesBefore) << "20000: none yet";
}

}  // namespace
