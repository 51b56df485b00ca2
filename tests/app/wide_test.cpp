// The wide layouts with our game: in cocktail play the board view shows player
// 2's picture as the board flips it and the wide layouts show it upright,
// status areas and all; the title's picture leaves the bottom status areas
// clear, so the layouts cut no holes into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <unistd.h>

#include "app/app.h"
#include "game/program/kestrove.h"

namespace fs = std::filesystem;
namespace kes = game::kes;

namespace {

struct cocktailGame {
  fs::path dir = fs::temp_directory_path() / ("kes-cocktail-" + std::to_string(::getpid()));
  std::unique_ptr<app::app> a;

  cocktailGame() {
    fs::remove_all(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
    a = std::move(s->a);
    a->g->DSW1 = 0x3F | 0x40;  // cocktail cabinet, read at power-on
  }
  ~cocktailGame() {
    a.reset();  // its writer finishes first: nothing is written into the folder as it goes
    fs::remove_all(dir);
  }

  void update(platform::Key k = platform::KeyCount, bool press = false) {
    platform::Input in;
    if (k != platform::KeyCount) {
      in.held[k] = true;
      in.pressed[k] = press;
    }
    a->Update(in);
  }
  bool until(const std::function<bool()>& cond, int limit) {
    for (int i = 0; i < limit; i++) {
      if (cond()) return true;
      update();
    }
    return cond();
  }
  bool playing(int player) {
    const auto& g = *a->g;
    return g.RAM[kes::RamMode] == kes::ModePlay && g.RAM[kes::RamPlayState] == kes::PlayOn &&
           g.RAM[kes::RamPlayer] == player;
  }
  rgba::Image draw(app::View view) {
    a->view = view;
    auto [w, h] = a->Layout(0, 0);
    rgba::Image im = rgba::New(w, h);
    a->Draw(im);
    return im;
  }
};

bool sameArea(const rgba::Image& p, const rgba::Image& q, int x, int y, int w, int h) {
  for (int i = 0; i < h; i++)
    for (int j = 0; j < w; j++)
      if (!(p.At(x + j, y + i) == q.At(x + j, y + i))) return false;
  return true;
}

bool lit(const rgba::Image& p, int x, int y, int w, int h) {
  for (int i = 0; i < h; i++)
    for (int j = 0; j < w; j++) {
      const auto c = p.At(x + j, y + i);
      if (c.R + c.G + c.B > 0) return true;
    }
  return false;
}

TEST(Cocktail, TheWideLayoutsShowPlayerTwoUpright) {
  cocktailGame t;
  ASSERT_TRUE(t.until([&] { return t.a->g->RAM[kes::RamMode] == kes::ModeAttract; }, 200));
  for (int k = 0; k < 2; k++) {
    t.update(platform::KeyDigit5, true);
    t.update();
    t.update();
  }
  for (int k = 0; k < 5; k++) t.update(platform::KeyDigit2);
  ASSERT_TRUE(t.until([&] { return t.playing(0); }, 400));
  const rgba::Image land1 = t.draw(app::View::Landscape), board1 = t.draw(app::View::Board);
  ASSERT_EQ(t.a->g->VidCtl & 1, 0);

  // A beetle on Wren ends player 1's life; player 2 plays on the flipped picture.
  auto& g = *t.a->g;
  g.RAM[kes::RamCreatures + kes::CrState] = kes::CrActive;
  g.RAM[kes::RamCreatures + kes::CrKind] = 1;
  g.RAM[kes::RamCreatures + kes::CrX] = static_cast<uint8_t>(kes::wrenX(g));
  g.RAM[kes::RamCreatures + kes::CrY] = static_cast<uint8_t>(kes::wrenY(g));
  ASSERT_TRUE(t.until([&] { return t.playing(1); }, 800));
  ASSERT_EQ(t.a->g->VidCtl & 1, 1);
  const rgba::Image land2 = t.draw(app::View::Landscape), board2 = t.draw(app::View::Board);

  // Plus layout (the default): HI-SCORE with the same best, and LEVEL 1 for
  // both players, land where they did in player 1's turn.
  EXPECT_TRUE(lit(land2, 315, 6, 64, 16));
  EXPECT_TRUE(sameArea(land1, land2, 315, 6, 64, 16)) << "top-middle status: HI-SCORE";
  EXPECT_TRUE(sameArea(land1, land2, 12, 24, 46, 16)) << "second top status: LEVEL";
  // Both are level 1 on the same field layout, untouched but for player 1's
  // start: the corners of the centre column show the same earth.
  EXPECT_TRUE(sameArea(land1, land2, 80, 0, 40, 16)) << "top-left corner of the field";
  EXPECT_TRUE(sameArea(land1, land2, 264, 176, 40, 16)) << "bottom-right corner of the field";
  // Player 2's score and the lives sit in their own panels' areas: 2UP shows
  // in the right panel, the lives in the left one, nothing upside down in the column.
  EXPECT_TRUE(lit(land2, 327, 28, 44, 16)) << "2UP";
  EXPECT_TRUE(lit(land2, 12, 44, 20, 16)) << "player 2's lives";

  // The board view turns with the hardware: player 2's HI-SCORE is at the bottom, upside down.
  EXPECT_FALSE(sameArea(board1, board2, 64, 0, 64, 16));
  bool turned = true;
  for (int y = 0; y < 16 && turned; y++)
    for (int x = 64; x < 128 && turned; x++) turned = board1.At(x, y) == board2.At(239 - x + 2, 239 - y) ||
                                                    board1.At(x, y) == board2.At(239 - x, 239 - y);
  EXPECT_TRUE(turned) << "HI-SCORE half a turn round in the board view";
}

TEST(WideLayouts, TheTitleLeavesTheBottomStatusAreasClear) {
  cocktailGame t;
  t.a->g->DSW1 = 0x3F;
  ASSERT_TRUE(t.until([&] { return t.a->g->RAM[kes::RamMode] == kes::ModeAttract; }, 200));
  for (int i = 0; i < 60; i++) t.update();
  const rgba::Image board = t.draw(app::View::Board);
  // Black but for the credit digit's white (its cell x 224-231, y 216-223).
  auto clear = [&](int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) {
        const auto c = board.At(x, y);
        const bool white = c.R > 200 && c.G > 200 && x >= 224 && x < 232 && y >= 216 && y < 224;
        if (c.R + c.G + c.B != 0 && !white) return false;
      }
    return true;
  };
  EXPECT_TRUE(clear(8, 208, 20, 16)) << "bottom-left status area";
  EXPECT_TRUE(clear(222, 216, 14, 8)) << "bottom-right status area";
}

}  // namespace
