// The views over our game, drawn as the runners draw them, into a logical
// screen kept from one draw to the next, against the same frames drawn into a
// new screen every time: the layouts and the editor that redraw only what
// changed, and the notice line taken off again before the next draw, leave
// nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "platform/debugfont.h"

namespace fs = std::filesystem;

namespace {

struct game {
  fs::path dir;
  std::unique_ptr<app::app> a;
  explicit game(const std::string& name)
      : dir(fs::temp_directory_path() / ("kes-views-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
    if (s) a = std::move(s->a);
  }
  ~game() { fs::remove_all(dir); }
};

// Update u's input: a coin, a start, a player going round, and the keys that
// change the view, the layout and the editor at fixed points.
platform::Input input(int u) {
  platform::Input in;
  auto press = [&in](platform::Key k) { in.pressed[k] = in.held[k] = true; };
  if (u == 620) press(platform::KeyDigit5);
  if (u == 680) press(platform::KeyDigit1);
  constexpr platform::Key dirs[] = {platform::KeyRight, platform::KeyDown, platform::KeyLeft, platform::KeyUp};
  if (u > 700) in.held[dirs[(u / 40) % 4]] = true;
  if (u == 1000 || u == 1300) press(platform::KeyP);       // the plain layout and back
  if (u == 1400 || u == 1500 || u == 1600) press(platform::KeyL);  // the board, tall and wide views
  if (u == 1700 || u == 1800) press(platform::KeyTab);     // the editor, open and closed
  if (u > 1700 && u < 1800 && u % 10 == 0) press(platform::KeyDown);
  if (u == 1755) press(platform::KeyEnter);  // a switch changed: the button's star
  // The pointer over the DIP button for a while, then away.
  const bool over = (u >= 800 && u < 900) || (u >= 1850 && u < 1870);
  in.mouseX = over ? 20 : 200;
  in.mouseY = over ? 205 : 100;
  return in;
}

// A digest of the screen's bytes.
uint64_t digest(const rgba::Image& im) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(im.Pix.data()), im.Pix.size()));
}

// The screens of a run, one digest an update: drawn into one screen kept
// from draw to draw, or into a new one every time. Each run has a
// configuration folder of its own for all of its time.
std::vector<uint64_t> screens(bool keptScreen) {
  game g(keptScreen ? "kept" : "fresh");
  EXPECT_TRUE(g.a) << "no ROM set";
  std::vector<uint64_t> out;
  if (!g.a) return out;
  rgba::Image screen, last;
  for (int u = 0; u < 1900; u++) {
    // Notices of several lengths, one running into the next, one over the editor.
    if (u % 170 == 600 % 170 || u == 1750) g.a->say(u % 340 ? "A NOTICE" : "A LONGER NOTICE THAN THE LAST ONE WAS");
    g.a->Update(input(u));
    auto [w, h] = g.a->Layout(0, 0);
    if (keptScreen) {
      if (screen.W() != w || screen.H() != h) screen = rgba::New(w, h);
      g.a->Draw(screen);
      out.push_back(digest(screen));
    } else {
      // A new screen while the last is still alive, so never at its place.
      rgba::Image now = rgba::New(w, h);
      g.a->Draw(now);
      out.push_back(digest(now));
      last = std::move(now);
    }
  }
  return out;
}

TEST(Views, AKeptScreenShowsWhatANewOneShows) {
  const std::vector<uint64_t> kept = screens(true), fresh = screens(false);
  ASSERT_EQ(kept.size(), fresh.size());
  for (size_t u = 0; u < kept.size(); u++) ASSERT_EQ(kept[u], fresh[u]) << "update " << u;
}

// The notice line's stamp draws what DebugPrint draws, over any picture, at
// places where the image cuts it on each side, as its text and place change.
TEST(Views, TheNoticeStampDrawsWhatDebugPrintDraws) {
  struct place {
    const char* text;
    int64_t x, y;
  };
  const place places[] = {{"CONTROLS: RELAXED", 4, 182},  {"CONTROLS: RELAXED", 4, 182},
                          {"KESTROVE+: OFF (ORIGINAL)", 4, 182}, {"AT THE RIGHT EDGE", 300, 20},
                          {"OVER THE TOP", -3, -6},       {"TWO\nLINES, THE BOTTOM", 40, 200},
                          {"", 10, 10},                   {"FAR OUTSIDE", 500, 500}};
  std::mt19937 rng(3);
  app::noticeStamp stamp;
  for (const place& p : places) {
    rgba::Image want = rgba::New(384, 216);
    for (auto& b : want.Pix) b = static_cast<uint8_t>(rng());
    rgba::Image got = want;
    platform::DebugPrint(want, p.text, p.x, p.y);
    stamp.draw(got, p.text, p.x, p.y);
    EXPECT_EQ(got.Pix, want.Pix) << p.text << " at " << p.x << "," << p.y;
  }
}

}  // namespace
