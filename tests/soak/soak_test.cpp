// One hour of game time (216,000 updates) of random play through the headless
// runner's loop and the whole program: coins, starts, the joystick and fire, F4
// resets, views, the layout and the controls toggled, the DIP editor opened,
// clicked through and closed. All the while the statistics stay valid (never
// negative, all-time figures never falling, a game's figures within the
// all-time ones, the file on disk whole and behind the live figures) and the
// program's memory stays small and flat. Run by the soak stage (label "soak").
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "platform/headless.h"
#include "stats/stats.h"

namespace {

namespace fs = std::filesystem;
using platform::Key;

constexpr int64_t updates = 216000;  // one hour at 60 a second

// Resident and peak memory of this process, in kB.
struct memory {
  int64_t rss = 0, peak = 0;
};
memory now() {
  std::ifstream f("/proc/self/status");
  memory m;
  for (std::string line; std::getline(f, line);) {
    std::istringstream in(line);
    std::string key;
    int64_t kb = 0;
    in >> key >> kb;
    if (key == "VmRSS:") m.rss = kb;
    if (key == "VmHWM:") m.peak = kb;
  }
  return m;
}

// A random player who sees whether the DIP editor is open: in play it coins
// up, starts, walks, fires, resets, steps the view and toggles the layout and
// the controls; in the editor it clicks on switches, fields and buttons,
// steps and presses, and now and then closes it. It never presses Escape.
struct randomPlayer {
  std::mt19937 rng{20261230};
  std::array<int64_t, platform::KeyCount> releaseAt{};  // 0: not held
  std::vector<dipui::Hit> hits;
  int64_t mouseX = 0, mouseY = 0, busyUntil = 0;

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
  int64_t pick(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); }
  void tap(platform::Input& in, int64_t u, Key k, int64_t hold) {
    if (releaseAt[k] != 0) return;
    in.pressed[k] = true;
    releaseAt[k] = u + hold;
  }
  void click(platform::Input& in, int64_t x, int64_t y) {
    mouseX = x;
    mouseY = y;
    in.mousePressed = true;
  }

  platform::Input next(int64_t u, bool editor) {
    platform::Input in;
    for (auto& r : releaseAt) {
      if (r != 0 && r <= u) r = 0;
    }
    if (u >= busyUntil) {
      busyUntil = u + pick(4, 40);
      const Key moves[] = {platform::KeyLeft, platform::KeyRight, platform::KeyUp, platform::KeyDown};
      if (editor) {
        const dipui::Hit& h = hits[static_cast<size_t>(pick(0, static_cast<int64_t>(hits.size()) - 1))];
        if (chance(0.6)) click(in, h.R.X + h.R.W / 2, h.R.Y + h.R.H / 2);
        if (chance(0.2)) tap(in, u, moves[pick(0, 3)], 2);
        if (chance(0.1)) tap(in, u, chance(0.5) ? platform::KeyEnter : platform::KeySpace, 2);
        if (chance(0.08)) tap(in, u, platform::KeyTab, 2);
      } else {
        int64_t roll = pick(0, 999);
        if (roll < 15) {
          tap(in, u, platform::KeyDigit5, 3);
        } else if (roll < 30) {
          tap(in, u, chance(0.7) ? platform::KeyDigit1 : platform::KeyDigit2, 4);
        } else if (roll < 31) {
          tap(in, u, platform::KeyF4, 2);
        } else if (roll < 35) {
          tap(in, u, platform::KeyL, 2);
        } else if (roll < 38) {
          tap(in, u, platform::KeyP, 2);
        } else if (roll < 40) {
          tap(in, u, platform::KeyR, 2);
        } else if (roll < 42) {
          tap(in, u, platform::KeyTab, 2);
        } else if (roll < 44) {
          click(in, app::dipButton.X + 5, app::dipButton.Y + 5);  // the launcher button, where it shows
        } else if (roll < 600) {
          tap(in, u, moves[pick(0, 3)], pick(5, 60));
          if (chance(0.4)) tap(in, u, platform::KeyZ, pick(1, 6));
        }
      }
    }
    for (size_t k = 0; k < releaseAt.size(); k++) in.held[k] = releaseAt[k] != 0;
    in.mouseX = mouseX;
    in.mouseY = mouseY;
    in.mouseHeld = in.mousePressed;
    return in;
  }
};

void expectValid(const stats::Counts& c, const char* what) {
  for (int64_t v : {c.Games, c.Steps, c.BestLevel, c.Pieces, c.Bonus, c.Shots, c.BestDrop, c.Hit[0], c.Hit[1],
                    c.Hit[2], c.Squash[0], c.Squash[1], c.Squash[2]}) {
    ASSERT_GE(v, 0) << what;
  }
}

// Every counter of a is at most the same counter of b.
bool within(const stats::Counts& a, const stats::Counts& b) {
  auto le = [](const std::array<int64_t, 3>& x, const std::array<int64_t, 3>& y) {
    return x[0] <= y[0] && x[1] <= y[1] && x[2] <= y[2];
  };
  return a.Games <= b.Games && a.Steps <= b.Steps && a.BestLevel <= b.BestLevel && a.Pieces <= b.Pieces &&
         a.Bonus <= b.Bonus && a.Shots <= b.Shots && a.BestDrop <= b.BestDrop && le(a.Hit, b.Hit) &&
         le(a.Squash, b.Squash);
}

TEST(Soak, OneHourOfRandomPlay) {
  std::string tmpl = (fs::temp_directory_path() / "kestrove-soak-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  fs::path dir = tmpl;
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

  auto s = app::startUp({"kestrove", KESTROVE_ROMSET}, "");
  ASSERT_TRUE(s) << s.message();
  app::app& a = *s->a;
  randomPlayer player;
  player.hits = a.dip->Hits();

  platform::Callbacks inner = app::callbacks(a);
  platform::Callbacks cb = inner;
  std::array<stats::Counts, 2> lastLife{};
  stats::Counts onDisk{};
  std::vector<memory> samples;
  int64_t u = 0, games = 0, resets = 0, editorUpdates = 0, saves = 0;
  const game::Game* board = nullptr;
  bool ok = true;
  cb.Update = [&](const platform::Input&) {
    platform::Step step = inner.Update(player.next(u + 1, a.dip->Open));
    u++;
    const stats::Tracker& t = *a.tr;
    for (size_t i = 0; i < 2 && ok; i++) {
      expectValid(t.LifeP[i], "all time");
      expectValid(t.GameP[i], "this game");
      if (!within(lastLife[i], t.LifeP[i])) ADD_FAILURE() << "all-time figures fell at update " << u;
      if (!within(t.GameP[i], t.LifeP[i])) ADD_FAILURE() << "a game's figures passed the all-time ones at update " << u;
      ok = !testing::Test::HasFailure();
    }
    games += t.LifeP[0].Games - lastLife[0].Games;
    lastLife = t.LifeP;
    if (a.g.get() != board) resets++;
    board = a.g.get();
    if (a.dip->Open) editorUpdates++;
    if (a.trFrames == 0) {
      // A periodic save just went to the writer: once written, the file is whole
      // and holds no more than the live figures, and no less than before.
      saves++;
      a.disk.Flush();
      auto file = stats::decode(files::ReadAll(app::statsFile()).value_or(""));
      if (!file) ADD_FAILURE() << "stats.json is not whole at update " << u;
      if (file && (!within(onDisk, file->Life) || !within(file->Life, t.LifeP[0]))) {
        ADD_FAILURE() << "stats.json is out of step at update " << u;
      }
      if (file) onDisk = file->Life;
      ok = !testing::Test::HasFailure();
    }
    if (u % 3600 == 0) samples.push_back(now());
    return ok ? step : platform::Step::Quit;
  };

  platform::HeadlessOptions opt;
  opt.updates = updates;
  ASSERT_EQ(platform::RunHeadless(cb, opt), 0);
  a.saveStats();
  a.disk.Flush();
  ASSERT_EQ(u, updates) << "the run ended early";

  memory end = now();
  ASSERT_GE(samples.size(), 20u);
  for (const memory& m : samples) end.peak = std::max({end.peak, m.peak, m.rss});
  int64_t early = std::max_element(samples.begin(), samples.begin() + 5, [](auto x, auto y) { return x.rss < y.rss; })->rss;
  int64_t late = std::max_element(samples.end() - 5, samples.end(), [](auto x, auto y) { return x.rss < y.rss; })->rss;
  std::printf("soak: %lld updates, %lld games, %lld resets, %lld updates in the editor, %lld saves\n",
              static_cast<long long>(u), static_cast<long long>(games), static_cast<long long>(resets),
              static_cast<long long>(editorUpdates), static_cast<long long>(saves));
  std::printf("soak: resident memory %lld kB after 5 minutes, %lld kB in the last 5, peak %lld kB\n",
              static_cast<long long>(early), static_cast<long long>(late), static_cast<long long>(end.peak));
  std::printf("soak: resident memory every 10 minutes (kB):");
  for (size_t i = 9; i < samples.size(); i += 10) std::printf(" %lld", static_cast<long long>(samples[i].rss));
  std::printf("\n");
  EXPECT_GT(games, 10) << "the random hour plays games";
  EXPECT_GT(resets, 5);
  EXPECT_GT(editorUpdates, 1000);
  EXPECT_LT(end.peak, 60 * 1024) << "peak memory under 60 MB";
  EXPECT_LE(late - early, 2 * 1024) << "memory stays flat";
  auto file = stats::decode(files::ReadAll(app::statsFile()).value_or(""));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Life, a.tr->LifeP[0]);
  EXPECT_EQ(file->Life2, a.tr->LifeP[1]);
  fs::remove_all(dir);
}

}  // namespace
