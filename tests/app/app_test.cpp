// The shell's update: pacing, the coin pulse, the editor releasing the
// controls, views and their sizes, the notice, the machine reset and the
// periodic statistics save. Most cases run a small recording game program.
#include "app/app.h"
#include "app/usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <fstream>

#include "assets/gfx.h"
#include "files/files.h"
#include "game/program.h"
#include "game/program/kestrove.h"
#include "replay/format.h"
#include "replay/resim.h"
#include "replay/session.h"
#include "replay/round.h"
#include "platform/debugfont.h"

namespace fs = std::filesystem;

namespace {

using platform::Input;
using platform::Key;

// The recording program: a 16-bit frame count at RAM 0x100, then per board
// frame n the System and P1 bytes it saw at 0x200 + 2n and 0x201 + 2n, and the
// coin interrupts taken at RAM 0x102 (with the frame of the last one at 0x103).
constexpr uint16_t kCount = 0x100, kCoins = 0x102, kCoinAt = 0x103, kLog = 0x200;

int count(const game::Game& g) { return g.RAM[kCount] | (g.RAM[kCount + 1] << 8); }

void coinRoutine(game::Game& g) {
  g.RAM[kCoins]++;
  g.RAM[kCoinAt] = static_cast<uint8_t>(count(g));
}

uint16_t recorder(game::Game& g) {
  for (;;) {
    game::vblankWork(g);
    int n = count(g);
    if (n < 0x2FF) {
      g.RAM[static_cast<size_t>(kLog + 2 * n)] = g.Rd(0x4002);
      g.RAM[static_cast<size_t>(kLog + 2 * n + 1)] = g.Rd(0x4000);
    }
    n++;
    g.RAM[kCount] = static_cast<uint8_t>(n);
    g.RAM[kCount + 1] = static_cast<uint8_t>(n >> 8);
  }
}

const std::array<game::Entry, 1> entries{{{0x100, recorder}}};
const game::Program recordProg{entries, 0x100, nullptr, coinRoutine, nullptr, nullptr, nullptr, nullptr};

struct configHome {
  fs::path dir = fs::temp_directory_path() / ("kes-app-" + std::to_string(::getpid()));
  configHome() {
    fs::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  ~configHome() { fs::remove_all(dir); }
};

struct fixture {
  configHome home;
  std::unique_ptr<app::app> a = std::make_unique<app::app>();
  fixture() {
    a->roms = std::make_unique<assets::ROMs>();
    a->g = game::newRunning(a->roms->Main, recordProg);
    a->gfx = assets::Decode(*a->roms);
    a->r = video::New(*a->gfx);
    a->dip = app::newDIPScreen(*a);
    a->tr = stats::New(*a->g);
    a->synth = sound::NewSynth(a->roms->Sound, 48000);
    a->audio.s = a->synth.get();
  }
  platform::Step update(std::initializer_list<Key> held = {}, std::initializer_list<Key> pressed = {}) {
    Input in;
    for (Key k : held) in.held[k] = true;
    for (Key k : pressed) {
      in.held[k] = true;
      in.pressed[k] = true;
    }
    return a->Update(in);
  }
  int frames() const { return count(*a->g); }
  uint8_t systemAt(int n) const { return a->g->RAM[static_cast<size_t>(kLog + 2 * n)]; }
  uint8_t p1At(int n) const { return a->g->RAM[static_cast<size_t>(kLog + 2 * n + 1)]; }
};

TEST(Pacing, NineHundredFiftySevenBoardFramesInAThousandUpdates) {
  fixture f;
  std::vector<int> idle;  // updates that ran no board frame
  // The first board frame runs power-on up to the first yield; the recorder
  // counts from the second, so frames() lags the board frames by one.
  int boardFrames = 0;
  for (int u = 1; u <= 1000; u++) {
    int before = f.a->g->started ? f.frames() + 1 : 0;
    f.update();
    int after = f.a->g->started ? f.frames() + 1 : 0;
    boardFrames += after - before;
    if (after == before && idle.size() < 6) idle.push_back(u);
  }
  EXPECT_EQ(boardFrames, 957);
  EXPECT_EQ(idle, (std::vector<int>{1, 24, 47, 71, 94, 118}));
}

TEST(CoinPulse, InterruptBeforeTheFrameAndThreeFramesOfTheBit) {
  fixture f;
  for (int i = 0; i < 3; i++) f.update();  // update 1 runs no frame; 2 and 3 do
  int n = f.frames();
  f.update({}, {platform::KeyDigit5});
  EXPECT_EQ(f.a->g->RAM[kCoins], 1);
  EXPECT_EQ(f.a->g->RAM[kCoinAt], n) << "taken at the yield point that starts the frame";
  for (int i = 0; i < 5; i++) f.update();
  for (int k = 0; k < 6; k++) {
    bool up = (f.systemAt(n + k) & 0x40) != 0;
    EXPECT_EQ(up, k < 3) << "board frame " << k << " after the coin";
  }
  EXPECT_EQ(f.a->g->RAM[kCoins], 1);
}

TEST(CoinPulse, ASecondCoinRestartsThePulse) {
  fixture f;
  for (int i = 0; i < 3; i++) f.update();
  int n = f.frames();
  f.update({}, {platform::KeyDigit5});
  f.update();
  f.update({}, {platform::KeyDigit5});  // two frames into the pulse
  for (int i = 0; i < 6; i++) f.update();
  EXPECT_EQ(f.a->g->RAM[kCoins], 2);
  for (int k = 0; k < 7; k++) EXPECT_EQ((f.systemAt(n + k) & 0x40) != 0, k < 5) << k;
}

TEST(CoinPulse, ACoinInAnUpdateWithoutABoardFrameIsNotLost) {
  fixture f;
  for (int i = 0; i < 23; i++) f.update();  // update 24 runs no board frame
  int n = f.frames();
  f.update({}, {platform::KeyDigit5});
  EXPECT_EQ(f.frames(), n);
  EXPECT_EQ(f.a->g->RAM[kCoins], 0);
  f.update();
  EXPECT_EQ(f.a->g->RAM[kCoins], 1) << "taken on the next board frame";
  for (int i = 0; i < 5; i++) f.update();
  EXPECT_EQ(f.a->g->RAM[kCoins], 1);
  for (int k = 0; k < 5; k++) EXPECT_EQ((f.systemAt(n + k) & 0x40) != 0, k < 3) << k;
}

TEST(CoinPulse, ACarriedCoinDoesNotOutliveTheEditor) {
  // A coin in an update that runs no board frame carries its interrupt to the
  // next board frame; when the editor opens in that update or the next one,
  // the carried interrupt is cancelled: none while the editor is open, and
  // none after it closes.
  struct testCase {
    const char* name;
    bool tab, click;  // how the editor opens
    bool later;       // in the update after the coin's, not in the coin's own
  };
  const testCase cases[] = {
      {"Tab with the coin", true, false, false},
      {"a click on the button with the coin", false, true, false},
      {"Tab in the next update", true, false, true},
      {"a click in the next update", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture f;
    for (int i = 0; i < 23; i++) f.update();  // update 24 runs no board frame
    Input coin;
    coin.pressed[platform::KeyDigit5] = coin.held[platform::KeyDigit5] = true;
    Input open = c.later ? Input{} : coin;
    open.pressed[platform::KeyTab] = open.held[platform::KeyTab] = c.tab;
    open.mouseX = app::dipButton.X + 1;
    open.mouseY = app::dipButton.Y + 1;
    open.mousePressed = c.click;
    int n = f.frames();
    if (c.later) f.a->Update(coin);
    f.a->Update(open);
    ASSERT_EQ(f.frames(), n + (c.later ? 1 : 0)) << "the coin's update ran no board frame";
    ASSERT_TRUE(f.a->dip->Open);
    for (int i = 0; i < 10; i++) f.update();
    EXPECT_EQ(f.a->g->RAM[kCoins], 0) << "no coin interrupt while the editor is open";
    f.update({}, {platform::KeyEscape});
    ASSERT_FALSE(f.a->dip->Open);
    for (int i = 0; i < 5; i++) f.update();
    EXPECT_EQ(f.a->g->RAM[kCoins], 0) << "the carried interrupt was cancelled";
  }
}

TEST(Keys, PlayerAndSystemBytes) {
  struct keyCase {
    std::initializer_list<Key> held;
    uint8_t p1, system;
  };
  const keyCase cases[] = {
      {{}, 0xFF, 0x07},
      {{platform::KeyRight}, 0xFE, 0x07},
      {{platform::KeyLeft, platform::KeyUp}, 0xF9, 0x07},
      {{platform::KeyDown, platform::KeySpace}, 0xE7, 0x07},
      {{platform::KeyZ}, 0xEF, 0x07},
      {{platform::KeyDigit1}, 0xFF, 0x06},
      {{platform::KeyDigit2}, 0xFF, 0x05},
  };
  for (const auto& c : cases) {
    fixture f;
    f.update();
    f.update(c.held);
    EXPECT_EQ(f.a->g->P1, c.p1);
    EXPECT_EQ(f.a->g->P2, c.p1);
    EXPECT_EQ(f.a->g->System, c.system);
  }
}

TEST(Editor, BoardRunsWithReleasedControls) {
  fixture f;
  f.update();
  f.update({}, {platform::KeyTab});
  ASSERT_TRUE(f.a->dip->Open);
  int n = f.frames();
  f.update({platform::KeyLeft, platform::KeyZ, platform::KeyDigit1}, {platform::KeyDigit5});
  f.update({platform::KeyLeft, platform::KeyZ, platform::KeyDigit1});
  EXPECT_GT(f.frames(), n);
  EXPECT_EQ(f.p1At(n), 0xFF);
  EXPECT_EQ(f.systemAt(n), 0x07);
  EXPECT_EQ(f.a->g->P2, 0xFF);
  EXPECT_EQ(f.a->g->RAM[kCoins], 0) << "no coin while the editor is open";
  EXPECT_EQ(f.update({}, {platform::KeyEscape}), platform::Step::Continue) << "Escape closes the editor";
  EXPECT_FALSE(f.a->dip->Open);
  EXPECT_EQ(f.update({}, {platform::KeyEscape}), platform::Step::Quit);
}

TEST(Views, LayoutFollowsViewAndEditor) {
  fixture f;
  EXPECT_EQ(f.a->Layout(1152, 648), (std::pair<int64_t, int64_t>{384, 216}));
  f.update({}, {platform::KeyL});
  EXPECT_EQ(f.a->Layout(1, 1), (std::pair<int64_t, int64_t>{240, 240}));
  f.update({}, {platform::KeyL});
  EXPECT_EQ(f.a->Layout(1, 1), (std::pair<int64_t, int64_t>{240, 320}));
  f.a->dip->Open = true;
  EXPECT_EQ(f.a->Layout(1, 1), (std::pair<int64_t, int64_t>{384, 216}));
  f.a->dip->Open = false;
  f.update({}, {platform::KeyL});
  EXPECT_EQ(f.a->view, app::View::Landscape);
}

// A window or page turned taller than wide shows the tall view, and turned
// back the view it had; a view the player picks meanwhile stays, and a view
// a turn chose is not remembered as the player's.
TEST(Views, ATallOutsideShowsTheTallView) {
  fixture f;
  struct step {
    int64_t w, h;
    bool pressL;  // the player steps the view first
    std::pair<int64_t, int64_t> logical;
  };
  const step steps[] = {
      {1152, 648, false, {384, 216}},  // wide, the saved view
      {390, 520, false, {240, 320}},   // a phone in portrait
      {390, 520, false, {240, 320}},   // no turn, no change
      {844, 390, false, {384, 216}},   // landscape again: the view it had
      {390, 520, false, {240, 320}},
      {390, 520, true, {384, 216}},    // the player's pick, tall as the outside is
      {844, 390, false, {384, 216}},   // stays through the turn
      {0, 0, false, {384, 216}},       // no size: nothing to follow
  };
  for (const step& s : steps) {
    if (s.pressL) f.update({}, {platform::KeyL});
    EXPECT_EQ(f.a->Layout(s.w, s.h), s.logical) << s.w << " x " << s.h;
  }
  f.a->Layout(390, 520);
  f.update({}, {});
  EXPECT_EQ(f.a->view, app::View::Tall);
  EXPECT_NE(f.a->desk.view, std::optional<app::View>(app::View::Tall)) << "the turn's view was kept as the player's";
  f.a->dip->Open = true;
  EXPECT_EQ(f.a->Layout(390, 520), (std::pair<int64_t, int64_t>{384, 216})) << "the editor replaces every view";
  EXPECT_TRUE(f.a->Editing());
}

// The notice alone, drawn where it should be, for comparison.
rgba::Image noticeAt(int64_t w, int64_t h, const std::string& msg, int64_t x, int64_t y) {
  rgba::Image im = rgba::New(w, h);
  platform::DebugPrint(im, msg, x, y);
  return im;
}

void expectNotice(const rgba::Image& drawn, const rgba::Image& alone) {
  for (int64_t y = 0; y < alone.H(); y++)
    for (int64_t x = 0; x < alone.W(); x++)
      if (alone.At(x, y).A == 255) {
        ASSERT_EQ(drawn.At(x, y), alone.At(x, y)) << x << "," << y;
      }
}

TEST(Views, BoardViewTallViewAndNoticePositions) {
  fixture f;
  f.a->g->Palette[0] = 0x3F;  // register 0 blue: the picture is all blue
  f.a->say("MACHINE RESET");
  f.a->view = app::View::Board;
  rgba::Image board = rgba::New(240, 240);
  f.a->Draw(board);
  EXPECT_EQ(board.At(200, 200), (rgba::Color{0, 0, 255, 255}));
  expectNotice(board, noticeAt(240, 240, "MACHINE RESET", 2, 2));
  f.a->view = app::View::Tall;
  rgba::Image tall = rgba::New(240, 320);
  f.a->Draw(tall);
  EXPECT_EQ(tall.At(239, 319), (rgba::Color{0, 0, 255, 255}));
  expectNotice(tall, noticeAt(240, 320, "MACHINE RESET", 2, 2));
  f.a->view = app::View::Landscape;
  rgba::Image land = rgba::New(384, 216);
  f.a->Draw(land);
  expectNotice(land, noticeAt(384, 216, "MACHINE RESET", 4, 182));
  EXPECT_EQ(f.a->notice, app::noticeFrames - 3);
}

TEST(Views, NoticeCountsDrawnFrames) {
  fixture f;
  f.a->say("CONTROLS: RELAXED");
  rgba::Image im = rgba::New(384, 216);
  for (int i = 0; i < 150; i++) f.a->Draw(im);
  EXPECT_EQ(f.a->notice, 0);
  rgba::Image clean = rgba::New(384, 216);
  f.a->Draw(clean);
  EXPECT_EQ(clean.At(10, 190), (rgba::Color{0, 0, 0, 255})) << "gone after 150 draws";
}

TEST(StatsSave, FirstChangeAfterQuietUpdatesIsSavedThatUpdate) {
  fixture f;
  for (int i = 0; i < 700; i++) f.update();
  std::string path = app::statsFile();
  f.a->disk.Flush();
  EXPECT_FALSE(fs::exists(path));
  f.a->tr->Dirty = true;
  f.update();
  f.a->disk.Flush();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(f.a->tr->Dirty);
  EXPECT_EQ(f.a->trFrames, 0);
}

// With the real ROM set and our game: F4 replaces the board.
TEST(MachineReset, FreshBoardKeepsSwitchesAndCancelsTheCoin) {
  configHome home;
  std::string zip = std::string(KESTROVE_BIN_DIR) + "/kestrove.zip";
  auto s = app::startUp({"kestrove", zip, "--classic"}, "");
  ASSERT_TRUE(s) << s.message();
  app::app& a = *s->a;
  EXPECT_EQ(a.view, app::View::Board);
  EXPECT_FALSE(a.plus);
  Input none;
  for (int i = 0; i < 120; i++) a.Update(none);
  a.g->DSW1 = 0x33;
  a.g->DSW2 = 0xE3;
  Input coin;
  coin.pressed[platform::KeyDigit5] = coin.held[platform::KeyDigit5] = true;
  a.Update(coin);
  const game::Game* old = a.g.get();
  Input reset;
  reset.pressed[platform::KeyF4] = reset.held[platform::KeyF4] = true;
  a.Update(reset);
  EXPECT_NE(a.g.get(), old);
  EXPECT_EQ(a.g->DSW1, 0x33);
  EXPECT_EQ(a.g->DSW2, 0xE3);
  EXPECT_EQ(a.coin, 0);
  EXPECT_FALSE(a.tr->Playing);
  EXPECT_EQ(a.noticeMsg, "MACHINE RESET");
  EXPECT_EQ(a.dip->Boot, (std::vector<uint8_t>{0x33, 0xE3}));
  EXPECT_TRUE(a.g->started) << "the reset update ran the new board's first frame";
}

}  // namespace

namespace {

TEST(Pause, OnlyPauseQuitFullscreenAndScreenshotActWhilePaused) {
  struct pausedCase {
    const char* name;
    Key key;
  };
  const pausedCase cases[] = {
      {"Tab opens no editor", platform::KeyTab}, {"L changes no view", platform::KeyL},
      {"P keeps the layout", platform::KeyP},    {"R keeps the controls", platform::KeyR},
      {"F4 resets nothing", platform::KeyF4},    {"5 inserts no coin", platform::KeyDigit5},
      {"Z fires nothing", platform::KeyZ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture f;
    for (int u = 0; u < 30; u++) f.update();
    f.update({}, {platform::KeyPause});
    ASSERT_TRUE(f.a->paused);
    ASSERT_TRUE(f.a->audio.Paused);
    const game::Game* board = f.a->g.get();
    const int frames = f.frames();
    const double acc = f.a->acc;
    f.update({}, {c.key});
    for (int u = 0; u < 40; u++) f.update({c.key});
    EXPECT_EQ(f.a->g.get(), board);
    EXPECT_EQ(f.frames(), frames);
    EXPECT_EQ(f.a->acc, acc);
    EXPECT_FALSE(f.a->dip->Open);
    EXPECT_EQ(f.a->view, app::View::Landscape);
    EXPECT_TRUE(f.a->plus);
    EXPECT_FALSE(f.a->relaxed);
    EXPECT_EQ(f.a->coin, 0);
    EXPECT_EQ(f.update({}, {platform::KeyEscape}), platform::Step::Quit) << "quit still acts";
  }
}

TEST(Pause, PausedStaysOnTheNoticeLineUntilResumed) {
  fixture f;
  f.update();
  f.update({}, {platform::KeyPause});
  rgba::Image im = rgba::New(384, 216);
  for (int u = 0; u < 400; u++) {  // far longer than a notice lasts
    f.update();
    f.a->Draw(im);
  }
  EXPECT_EQ(f.a->noticeMsg, "PAUSED");
  EXPECT_GT(f.a->notice, 0);
  // Another notice shows for its time and gives the line back.
  f.a->say("SCREENSHOT SAVED");
  f.update();
  EXPECT_EQ(f.a->noticeMsg, "SCREENSHOT SAVED");
  for (int u = 0; u < app::noticeFrames + 1; u++) {
    f.a->Draw(im);
    f.update();
  }
  EXPECT_EQ(f.a->noticeMsg, "PAUSED");
  // Resuming takes it away at once, and that update runs the board again.
  const int frames = f.frames();
  for (int u = 0; u < 3; u++) f.update();
  f.update({}, {platform::KeyPause});
  EXPECT_FALSE(f.a->paused);
  EXPECT_FALSE(f.a->audio.Paused);
  EXPECT_EQ(f.a->notice, 0);
  f.update();
  f.update();
  EXPECT_GT(f.frames(), frames);
}

TEST(Pause, TheGuideButtonPausesAndResumesToo) {
  fixture f;
  platform::Input in;
  platform::Gamepad pad;
  pad.standard = true;
  pad.button[16] = true;
  in.pads = {pad};
  f.a->Update(in);
  EXPECT_TRUE(f.a->paused);
  f.a->Update(in);  // still held: no second press
  EXPECT_TRUE(f.a->paused);
  f.update();
  f.a->Update(in);
  EXPECT_FALSE(f.a->paused);
}

TEST(Pause, AMovedPauseKeyPausesAndTheOldOneDoesNot) {
  fixture f;
  f.a->keys = app::parseKeys("PAUSE P\n").bindings;
  f.update({}, {platform::KeyPause});
  EXPECT_FALSE(f.a->paused);
  f.update({}, {platform::KeyP});
  EXPECT_TRUE(f.a->paused);
  EXPECT_TRUE(f.a->plus) << "P now pauses instead of toggling the layout";
}

}  // namespace

namespace {

// One configuration folder, one writer: a second copy on the same folder
// refuses to start and says why; once the first has gone, a copy starts.
TEST(SingleCopy, ASecondCopyOnTheSameFolderRefuses) {
  configHome home;
  std::string zip = std::string(KESTROVE_BIN_DIR) + "/kestrove.zip";
  auto first = app::startUp({"kestrove", zip}, "");
  ASSERT_TRUE(first) << first.message();
  auto second = app::startUp({"kestrove", zip}, "");
  EXPECT_FALSE(second);
  EXPECT_EQ(second.message(), app::alreadyRunning(files::ConfigDir()));
  EXPECT_EQ(second.kind(), result::Kind::Refused);
  first->a.reset();
  auto third = app::startUp({"kestrove", zip}, "");
  EXPECT_TRUE(third) << third.message();
}

}  // namespace

namespace {

// A long attract mode is not kept: the recording of an idle machine stays
// within a minute, the fresh board's run to its still picture and one round
// of the attract loop (the round measured on the ROM set), however long the
// machine idles, and what it holds re-runs. The takeovers are unseen: the
// demonstrations keep their turns across them, all of them in the ROM's order.
TEST(QuietRestart, AnIdleMachinesRecordingStaysWithinARoundAndTheDemonstrationsTakeTurns) {
  configHome home;
  std::string zip = std::string(KESTROVE_BIN_DIR) + "/kestrove.zip";
  auto s = app::startUp({"kestrove", zip, "--classic"}, "");
  ASSERT_TRUE(s) << s.message();
  app::app& a = *s->a;
  const rounds::Round round = rounds::attractRound(*a.roms, replay::FreshLimit + 8 * replay::RestartAfter);
  ASSERT_GT(round.frames, 0) << "an idle board never showed the fresh board's picture twice";
  // Frames the recording may reach before a takeover: a minute, the fresh
  // board's run (FreshPerStep frames an update, an update 0.96 board frames or
  // more) and a round to the picture.
  const int64_t bound = replay::RestartAfter + round.fresh / replay::FreshPerStep + 2 + round.frames;

  namespace kes = game::kes;
  const uint16_t demos = kes::table(*a.g, kes::TocDemo);
  const int count = a.g->Rom(demos);
  ASSERT_GE(count, 2);
  std::vector<int> order;
  for (int k = 0; k < count; k++)
    order.push_back(a.g->Rom(static_cast<uint16_t>(demos + 1 + kes::DemoRecord * k + kes::DmLevel)));

  Input none;
  int64_t longest = 0, frames = 0;
  int takeovers = 0;
  std::vector<int> shown;  // the level of each demonstration as it starts
  bool inDemo = false;
  // Three rounds after the first minute (two takeovers or more), and two
  // turns of every demonstration.
  const int64_t updates = (replay::RestartAfter + 3 * round.frames) * 60 / 57 + 600;
  for (int64_t u = 0; (u < updates || shown.size() <= size_t(2 * count)) && u < 4 * updates; u++) {
    a.Update(none);
    const int64_t now = int64_t(a.session.rec.Frames.size());
    if (now < frames) takeovers++;
    frames = now;
    longest = std::max(longest, now);
    const bool demo = a.g->RAM[kes::RamMode] == kes::ModeDemo;
    if (demo && !inDemo) shown.push_back(a.g->RAM[kes::blockOf(0) + kes::PbLevel]);
    inDemo = demo;
  }
  EXPECT_GE(takeovers, 2);
  EXPECT_LE(longest, bound) << "a round is " << round.frames << " frames";
  EXPECT_LE(frames, bound);
  ASSERT_GE(shown.size(), size_t(2 * count));
  for (size_t k = 0; k < shown.size(); k++) EXPECT_EQ(shown[k], order[k % count]) << "demonstration " << k;
  replay::Verdict v = replay::Verify(*a.roms, a.session.Snapshot(*a.g, a.synth.get()));
  EXPECT_TRUE(v.match);
}

}  // namespace

namespace {

// What a kill left of a write is cleaned up at start, in every folder of
// ours, for our own names only.
TEST(StartUp, TheTemporariesOfOurFilesGoAndNothingElse) {
  configHome home;
  const fs::path k = home.dir / "kestrove";
  fs::create_directories(k / "replays");
  fs::create_directories(k / "screenshots");
  const std::vector<fs::path> ours = {k / ".state.krec.AbC123", k / ".kestrove.log.Zz9Yy8",
                                      k / "replays" / ".20261230-101010.krec.XyZ123",
                                      k / "replays" / ".20261230-101010-2.krec.a1B2c3",
                                      k / "screenshots" / ".kestrove-20261230-101010.png.Q1w2E3"};
  const std::vector<fs::path> others = {k / "replays" / ".my-run.krec.AbC123", k / "replays" / "20261230-101010.krec",
                                        k / "screenshots" / ".holiday.png.AbC123", k / ".state.krec.toolong1"};
  for (const auto& p : ours) std::ofstream(p) << "x";
  for (const auto& p : others) std::ofstream(p) << "x";
  auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
  ASSERT_TRUE(s) << s.message();
  for (const auto& p : ours) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : others) EXPECT_TRUE(fs::exists(p)) << p;
}

// A file the writer could not write is said on the notice line and logged.
TEST(StartUp, AFailedWriteIsSaid) {
  configHome home;
  auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
  ASSERT_TRUE(s) << s.message();
  fs::create_directories(home.dir / "kestrove" / "plus.txt" / "inside");  // no file can replace a full folder
  Input plus;
  plus.pressed[platform::KeyP] = plus.held[platform::KeyP] = true;
  s->a->Update(plus);
  s->a->disk.Flush();
  s->a->Update(Input{});
  EXPECT_EQ(s->a->noticeMsg, "PLUS.TXT NOT SAVED");
  auto log = files::ReadAll((home.dir / "kestrove" / "kestrove.log").string());
  ASSERT_TRUE(log);
  EXPECT_NE(log->find("plus.txt: cannot write the file"), std::string::npos) << *log;
}

// The notice line names what was lost by the error's detail, not its words:
// a file by its name, a finished game as a recording (whatever file its cause names).
TEST(StartUp, EachLossIsSaidByWhatWasLost) {
  configHome home;
  auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
  ASSERT_TRUE(s) << s.message();
  const std::string dips = (home.dir / "kestrove" / "dips.json").string();
  result::Error unwritten =
      result::Fail(result::Kind::Unwritable, dips + ": cannot write the file (the old one stays)", files::Unwritten{dips});
  result::Error notKept{result::Kind::Unwritable, "replays: the recording of the game could not be kept",
                        std::make_shared<const result::Error>(unwritten), replay::NotKept{"replays"}};
  struct lossCase {
    result::Error lost;
    std::string notice;
  };
  for (const lossCase& c : {lossCase{unwritten, "DIPS.JSON NOT SAVED"}, lossCase{notKept, "RECORDING NOT KEPT"}}) {
    s->a->disk.Fail(c.lost);
    s->a->Update(Input{});
    EXPECT_EQ(s->a->noticeMsg, c.notice) << c.lost.Message();
  }
}

}  // namespace

namespace {

Input pressing(platform::Key k) {
  Input in;
  in.pressed[k] = in.held[k] = true;
  return in;
}

// A game under way: a coin, a start and some frames of play.
void startAGame(app::app& a) {
  for (int i = 0; i < 60; i++) a.Update(Input{});
  a.Update(pressing(platform::KeyDigit5));
  for (int i = 0; i < 40; i++) a.Update(Input{});
  a.Update(pressing(platform::KeyDigit1));
  for (int i = 0; i < 400; i++) a.Update(Input{});
  ASSERT_TRUE(replay::InGame(*a.g));
}

// F8 never holds the update thread for its re-run: the game goes on with a
// notice, and the state takes over in a later update.
TEST(LoadBeside, ALongLoadRunsBesideTheGame) {
  configHome home;
  auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
  ASSERT_TRUE(s) << s.message();
  app::app& a = *s->a;
  startAGame(a);
  a.Update(pressing(platform::KeyF5));
  ASSERT_EQ(a.noticeMsg, "STATE SAVED");
  a.loadWait = std::chrono::milliseconds(0);
  const game::Game* before = a.g.get();
  a.Update(pressing(platform::KeyF8));
  EXPECT_EQ(a.noticeMsg, "LOADING STATE");
  EXPECT_EQ(a.g.get(), before) << "the game stood still for the load";
  for (int i = 0; i < 2000 && a.noticeMsg != "STATE LOADED"; i++) {
    a.Update(Input{});
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(a.noticeMsg, "STATE LOADED");
  EXPECT_NE(a.g.get(), before);
}

// F8 on a state that cannot be loaded says why on the notice line, by the
// kind of the error, and the game goes on.
TEST(LoadBeside, AStateThatCannotBeLoadedSaysWhy) {
  configHome home;
  auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
  ASSERT_TRUE(s) << s.message();
  app::app& a = *s->a;
  a.loadWait = std::chrono::hours(1);
  replay::Recording ours;
  ours.ROMs = a.romID;
  std::string damaged = replay::Encode(ours);
  damaged[damaged.size() / 2] ^= 0x20;
  replay::Recording theirs = ours;
  theirs.ROMs[0] ^= 1;
  struct stateCase {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no state.krec
    std::string notice;
  };
  const stateCase cases[] = {
      {"no saved state", std::nullopt, "NO SAVED STATE"},
      {"not a recording", "a note of my own\n", "NOT A KESTROVE RECORDING"},
      {"damaged", damaged, "DAMAGED RECORDING"},
      {"another ROM set", replay::Encode(theirs), "RECORDING OF ANOTHER ROM SET"},
  };
  const fs::path state = home.dir / "kestrove" / "state.krec";
  for (const auto& c : cases) {
    fs::remove(state);
    if (c.bytes) std::ofstream(state, std::ios::binary) << *c.bytes;
    const game::Game* before = a.g.get();
    a.Update(pressing(platform::KeyF8));
    EXPECT_EQ(a.noticeMsg, c.notice) << c.name;
    EXPECT_EQ(a.g.get(), before) << c.name << ": the game goes on";
  }
}

// The update in parts, as the browser's pass runs it (Begin, then Resume once
// the board's task is back, found by polling), runs the same board frames on
// the same inputs as the whole Update: the same recording, the same board.
TEST(UpdateInParts, RunsTheBoardAsTheWholeUpdateDoes) {
  auto play = [](bool inParts) {
    configHome home;
    auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
    EXPECT_TRUE(s) << s.message();
    app::app& a = *s->a;
    int waited = 0;
    for (int u = 0; u < 700; u++) {
      Input in;
      if (u == 60) in = pressing(platform::KeyDigit5);
      if (u == 100) in = pressing(platform::KeyDigit1);
      if (u >= 500 && u < 540) in.held[platform::KeyRight] = true;
      if (u >= 560 && u < 600) in.held[platform::KeyZ] = in.pressed[platform::KeyZ] = true;
      if (!inParts) {
        EXPECT_EQ(a.Update(in), platform::Step::Continue);
        continue;
      }
      platform::Step st = a.Begin(in);
      while (st == platform::Step::Waiting) {
        while (!a.BoardDone()) std::this_thread::yield();
        EXPECT_TRUE(a.BoardDone()) << "once back, the frame stays back until Resume";
        EXPECT_EQ(a.BoardSleeper(), nullptr) << "nothing to wait on for a frame that is back";
        st = a.Resume();
        waited++;
      }
      EXPECT_EQ(st, platform::Step::Continue);
      EXPECT_TRUE(a.BoardDone()) << "no board frame in flight between updates";
    }
    if (inParts) {
      EXPECT_GT(waited, 600) << "the board frames did not go through the parts";
    }
    EXPECT_TRUE(replay::InGame(*a.g));
    return std::make_pair(replay::Encode(a.session.rec), a.g->RAM);
  };
  const auto whole = play(false);
  const auto parts = play(true);
  EXPECT_EQ(parts.first, whole.first) << "the recordings differ";
  EXPECT_EQ(parts.second, whole.second) << "the boards differ";
}

// The quiet restart's fresh board runs in parts too: in the browser's pass
// no update waits for any board's task, the live one's or the fresh one's.
// Through the first takeover the parts run what the whole Update runs: the
// fresh board's frames, the takeover in the same update, the same recording.
TEST(UpdateInParts, TheQuietRestartsFreshBoardRunsInPartsAndTakesOverAsInTheWholeUpdate) {
  struct run {
    int64_t takenAt = -1;  // the update of the first takeover
    int64_t freshFrames = 0;
    std::string rec;
  };
  auto play = [](bool inParts) -> run {
    configHome home;
    auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
    EXPECT_TRUE(s) << s.message();
    app::app& a = *s->a;
    run out;
    const int64_t limit = replay::RestartAfter + replay::FreshLimit / replay::FreshPerStep + 20000;
    for (int64_t u = 0; u < limit && (out.takenAt < 0 || u < out.takenAt + 10); u++) {
      const size_t before = a.session.rec.Frames.size();
      const int64_t freshBefore = a.restart.FreshFrames();
      int waited = 0;
      if (!inParts) {
        EXPECT_EQ(a.Update(Input{}), platform::Step::Continue);
      } else {
        platform::Step st = a.Begin(Input{});
        while (st == platform::Step::Waiting) {
          while (!a.BoardDone()) std::this_thread::yield();
          st = a.Resume();
          waited++;
        }
        EXPECT_EQ(st, platform::Step::Continue);
        EXPECT_TRUE(a.BoardDone()) << "no board frame in flight between updates";
      }
      const int64_t ran = a.restart.FreshFrames() - freshBefore;
      if (inParts && ran > 0 && waited < 1 + ran) {
        ADD_FAILURE() << "update " << u << ": " << ran << " fresh board frames ran, the update waited " << waited
                      << " times: the page's thread blocked on the fresh board";
        break;
      }
      out.freshFrames = std::max(out.freshFrames, a.restart.FreshFrames());
      if (out.takenAt < 0 && a.session.rec.Frames.size() < before) out.takenAt = u;
    }
    out.rec = replay::Encode(a.session.rec);
    return out;
  };
  const run whole = play(false);
  const run parts = play(true);
  ASSERT_GE(whole.takenAt, replay::RestartAfter) << "no takeover in the whole updates";
  EXPECT_EQ(parts.takenAt, whole.takenAt);
  EXPECT_EQ(parts.freshFrames, whole.freshFrames);
  EXPECT_EQ(parts.rec, whole.rec) << "the recordings differ";
}

// Quitting in the middle of a game keeps it in the replays folder.
TEST(QuitInAGame, KeepsItsRecording) {
  configHome home;
  auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
  ASSERT_TRUE(s) << s.message();
  startAGame(*s->a);
  EXPECT_EQ(s->a->Update(pressing(platform::KeyEscape)), platform::Step::Quit);
  s->a->disk.Flush();
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(home.dir / "kestrove" / "replays")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  replay::Decoded d = replay::ReadFile(kept[0].string());
  ASSERT_TRUE(d) << d.message();
  EXPECT_GT(d->GameStart, 0);
}

}  // namespace
// --- The desktop: window.txt, sound.txt, the volume keys, away from the window ---

TEST(DesktopPrefs, RoundTripAndWhatCannotBeRead) {
  app::windowPrefs w;
  w.place = {true, {-1200, 35, 1000, 563}, true};
  w.view = app::View::Tall;
  w.pauseWhenAway = false;
  app::windowPrefs back = app::parseWindowPrefs(app::formatWindowPrefs(w));
  EXPECT_TRUE(back.place.known);
  EXPECT_EQ(back.place.at.x, -1200);
  EXPECT_EQ(back.place.at.y, 35);
  EXPECT_EQ(back.place.at.w, 1000);
  EXPECT_EQ(back.place.at.h, 563);
  EXPECT_TRUE(back.place.fullscreen);
  EXPECT_EQ(back.view, app::View::Tall);
  EXPECT_FALSE(back.pauseWhenAway);

  app::soundPrefs s{30, true, "USB Audio Device, Analog"};
  app::soundPrefs sb = app::parseSoundPrefs(app::formatSoundPrefs(s));
  EXPECT_EQ(sb.volume, 30);
  EXPECT_TRUE(sb.muted);
  EXPECT_EQ(sb.device, "USB Audio Device, Analog");

  struct bad {
    const char* name;
    const char* text;
  };
  for (const bad& c : std::vector<bad>{
           {"a place without its height", "x 1\ny 2\nwidth 300\n"},
           {"a size of zero", "x 1\ny 2\nwidth 0\nheight 200\n"},
           {"not a number", "x one\ny 2\nwidth 300\nheight 200\n"},
           {"a number beyond any display", "x 1\ny 2\nwidth 99999999\nheight 200\n"},
       }) {
    EXPECT_FALSE(app::parseWindowPrefs(c.text).place.known) << c.name;
  }
  app::windowPrefs odd = app::parseWindowPrefs("# mine\r\nview sideways\r\npause-when-away maybe\r\nfullscreen yes\r\n");
  EXPECT_FALSE(odd.view) << "an unknown view";
  EXPECT_TRUE(odd.pauseWhenAway) << "an unreadable setting keeps its default";
  EXPECT_TRUE(odd.place.fullscreen) << "CR LF lines";
  EXPECT_EQ(app::parseSoundPrefs("volume 150\n").volume, 100) << "out of range: the default";
  EXPECT_EQ(app::parseSoundPrefs("volume 75\n").volume, 70) << "to the step below";
  EXPECT_EQ(app::parseSoundPrefs("").device, "");
}

TEST(DesktopPrefs, FilesInTheConfigurationDirectory) {
  configHome home;
  files::Writer w;
  app::windowPrefs p;
  p.place = {true, {10, 40, 768, 432}, false};
  p.view = app::View::Board;
  app::saveWindowPrefs(p, w);
  app::saveSoundPrefs({40, false, ""}, w);
  w.Flush();
  EXPECT_EQ(app::loadWindowPrefs().place.at.w, 768);
  EXPECT_EQ(app::loadWindowPrefs().view, app::View::Board);
  EXPECT_EQ(app::loadSoundPrefs().volume, 40);
  EXPECT_EQ(app::windowFile(), (home.dir / "kestrove" / "window.txt").string());
}

TEST(Desktop, VolumeKeysSetTheLevelSayItAndKeepIt) {
  fixture f;
  using app::soundLevel;
  f.update({}, {Key::KeyMinus});
  EXPECT_EQ(f.a->audioPrefs.volume, 90);
  EXPECT_EQ(f.a->noticeMsg, "VOLUME 90%");
  EXPECT_FLOAT_EQ(f.a->audio.Volume.load(), 0.81f);
  for (int i = 0; i < 12; i++) f.update({}, {Key::KeyPadMinus});
  EXPECT_EQ(f.a->audioPrefs.volume, 0);
  EXPECT_EQ(f.a->noticeMsg, "SOUND OFF");
  f.update({}, {Key::KeyEquals});
  f.update({}, {Key::KeyM});
  EXPECT_TRUE(f.a->audioPrefs.muted);
  EXPECT_EQ(f.a->audio.Volume.load(), 0.0f);
  EXPECT_EQ(f.a->noticeMsg, "SOUND OFF");
  f.update({}, {Key::KeyM});
  EXPECT_EQ(f.a->noticeMsg, "VOLUME 10%");
  f.a->disk.Flush();
  EXPECT_EQ(app::loadSoundPrefs().volume, 10);
  EXPECT_FALSE(app::loadSoundPrefs().muted);

  // The level scales the samples; at 100 % they are exactly as rendered.
  std::array<uint8_t, 4 * 64> loud{}, quiet{};
  auto s2 = sound::NewSynth(f.a->roms->Sound, 48000);
  app::pcm full;
  full.s = s2.get();
  full.Read(loud);
  auto s3 = sound::NewSynth(f.a->roms->Sound, 48000);
  app::pcm half;
  half.s = s3.get();
  half.Volume = 0.25f;
  half.Read(quiet);
  for (size_t i = 0; i < loud.size(); i += 4) {
    auto l = static_cast<int16_t>(loud[i] | loud[i + 1] << 8), q = static_cast<int16_t>(quiet[i] | quiet[i + 1] << 8);
    EXPECT_NEAR(q, l / 4, 1) << i;
  }
}

TEST(Desktop, AwayFromTheWindowPausesAndComingBackResumes) {
  fixture f;
  for (int i = 0; i < 10; i++) f.update();
  int before = f.frames();
  f.a->away(true);
  EXPECT_TRUE(f.a->paused);
  EXPECT_TRUE(f.a->audio.Paused.load());
  for (int i = 0; i < 10; i++) f.update();
  EXPECT_EQ(f.frames(), before) << "the board ran while away";
  f.a->away(false);
  EXPECT_FALSE(f.a->paused);
  f.update();
  f.update();
  EXPECT_GT(f.frames(), before);

  // A pause of the player's own outlasts going away and coming back.
  f.update({}, {Key::KeyPause});
  ASSERT_TRUE(f.a->paused);
  f.a->away(true);
  f.a->away(false);
  EXPECT_TRUE(f.a->paused);
  f.update({}, {Key::KeyPause});

  // The editor's board stands still too.
  f.update({}, {Key::KeyTab});
  ASSERT_TRUE(f.a->dip->Open);
  before = f.frames();
  f.a->away(true);
  for (int i = 0; i < 5; i++) f.update();
  EXPECT_EQ(f.frames(), before);
  f.a->away(false);

  // "pause-when-away no" plays on.
  f.a->desk.pauseWhenAway = false;
  f.a->away(true);
  EXPECT_FALSE(f.a->paused);
}

TEST(Desktop, TheViewIsRememberedButNotInClassicMode) {
  fixture f;
  f.update({}, {Key::KeyL});
  f.a->disk.Flush();
  EXPECT_EQ(app::loadWindowPrefs().view, app::View::Board);
  app::app b;
  app::loadDesktop(b, false);
  EXPECT_EQ(b.view, app::View::Board);
  app::app c;
  c.view = app::View::Board;
  app::loadDesktop(c, true);
  c.view = app::View::Tall;
  c.keepView();
  c.disk.Flush();
  EXPECT_EQ(app::loadWindowPrefs().view, app::View::Board) << "a classic run changed the remembered view";
}

TEST(Options, UnknownOnesRecordingsAndHelp) {
  using V = std::vector<std::string>;
  EXPECT_EQ(app::checkOptions({"kestrove", "--bogus"}).message(), "unknown option --bogus (see --help)");
  EXPECT_EQ(app::checkOptions({"kestrove", "-x", "roms.zip"}).message(), "unknown option -x (see --help)");
  EXPECT_EQ(app::checkOptions({"kestrove", "--replay"}).kind(), result::Kind::Invalid);
  EXPECT_EQ(app::checkOptions({"kestrove", "--replay"}).message(), "--replay needs a file");
  EXPECT_TRUE(app::checkOptions({"kestrove", "a.zip", "-classic", "--replay", "-odd.krec", "--classic"}));
  EXPECT_TRUE(app::wantsHelp({"kestrove", "-h"}));
  EXPECT_FALSE(app::wantsHelp({"kestrove", "h"}));
  EXPECT_EQ(app::recordingsAsReplay({"kestrove", "C:\\Users\\Zoë\\game 1.KREC"}),
            (V{"kestrove", "--replay", "C:\\Users\\Zoë\\game 1.KREC"}));
  EXPECT_EQ(app::recordingsAsReplay({"kestrove", "kestrove.zip", "--replay", "a.krec", "b.zip"}),
            (V{"kestrove", "kestrove.zip", "--replay", "a.krec", "b.zip"}));
  EXPECT_EQ(app::recordingsAsReplay({"kestrove", "krec.zip"}), (V{"kestrove", "krec.zip"}));
}

TEST(RomProblem, StartedFromInsideTheZip) {
  struct c {
    const char* dir;
    bool inside;
  };
  for (const c& k : std::vector<c>{
           {"C:\\Users\\Zoë\\AppData\\Local\\Temp\\Temp1_kestrove-1.0-windows-x86_64.zip\\kestrove-1.0-windows-x86_64", true},
           {"C:\\Users\\a\\AppData\\Local\\Temp\\7zO4C2A1B3E", true},
           {"C:\\Users\\a\\AppData\\Local\\Temp\\Rar$EXa1234.5678", true},
           {"C:\\Games\\kestrove-1.0-windows-x86_64", false},
           {"/usr/games", false},
           {"", false},
       }) {
    EXPECT_EQ(!app::insideZipNote(k.dir).empty(), k.inside) << k.dir;
  }
  for (const auto& line : {std::string(app::insideZipNote("x.zip"))}) {
    size_t start = 0;
    while (start < line.size()) {
      size_t end = line.find('\n', start);
      EXPECT_LE(end - start, 33u) << line.substr(start, end - start);
      start = end + 1;
    }
  }
}

TEST(RomProblem, EscapeOrReturnClosesTheWindow) {
  app::errApp e{"x"};
  Input in;
  EXPECT_EQ(e.Update(in), platform::Step::Continue);
  in.pressed[Key::KeyEscape] = true;
  EXPECT_EQ(e.Update(in), platform::Step::Quit);
  in = Input{};
  in.pressed[Key::KeyEnter] = true;
  EXPECT_EQ(e.Update(in), platform::Step::Quit);
}

namespace {

// "--replay --verify" lacks its file: the option is never taken for one.
TEST(ReplayArg, AnOptionIsNoFile) {
  struct argCase {
    std::vector<std::string> args;
    std::string path, err;
    std::vector<std::string> left;
  };
  const std::vector<argCase> cases = {
      {{"kestrove", "--replay", "game.krec", "-classic"}, "game.krec", "", {"kestrove", "-classic"}},
      {{"kestrove", "--replay", "--verify"}, "", "--replay needs a file", {"kestrove", "--verify"}},
      {{"kestrove", "--replay"}, "", "--replay needs a file", {"kestrove"}},
      {{"kestrove", "--replay", "./--verify"}, "./--verify", "", {"kestrove"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    result::Of<std::string> r = app::takeReplayArg(args);
    EXPECT_EQ(r.value_or(""), c.path);
    EXPECT_EQ(r.message(), c.err);
    EXPECT_EQ(args, c.left);
  }
}

}  // namespace
