// The enemy icons made from the real ROM set and our game program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "assets/assets.h"
#include "assets/gfx.h"
#include "game/game.h"
#include "game/program/codes.h"
#include "rgba/png.h"
#include "stats/stats.h"

namespace {

std::unique_ptr<assets::ROMs> romSet() {
  auto loaded = assets::LoadMulti({KESTROVE_ROMSET});
  if (!loaded) {
    ADD_FAILURE() << KESTROVE_ROMSET << ": " << loaded.err->Message();
    return nullptr;
  }
  return std::move(loaded.roms);
}

TEST(RomSet, TheScratchRunEndsInPlayWithALevelPalette) {
  auto roms = romSet();
  ASSERT_TRUE(roms);
  auto g = game::New(roms->Main);
  auto pal = stats::scratchPalette(*g);
  EXPECT_NE(g->RAM[0x1B], 0) << "no game in progress after 500 frames";
  EXPECT_EQ(g->RAM[0x21], 0) << "a one-player start";
  const auto& levels = game::art::LevelPalettes;
  EXPECT_NE(std::find(levels.begin(), levels.end(), pal), levels.end())
      << "not an in-play palette";
}

TEST(RomSet, EveryEnemyKindHasAnIcon) {
  auto roms = romSet();
  ASSERT_TRUE(roms);
  auto icons = stats::EnemyIcons(*roms, *assets::Decode(*roms));
  for (size_t k = 0; k < icons.size(); k++) {
    ASSERT_TRUE(icons[k].has_value()) << "kind " << k + 1 << " would show a \"?\"";
    const auto& im = *icons[k];
    EXPECT_EQ(im.Rect.Min, (rgba::Point{0, 0}));
    EXPECT_GE(im.W(), 1);
    EXPECT_LE(im.W(), 16);
    EXPECT_LE(im.H(), 16);
    // Cropped: some pixel of the first and last row and column is drawn.
    bool top = false, bottom = false, left = false, right = false;
    for (int64_t i = 0; i < im.W(); i++) {
      top |= im.At(i, 0).A != 0;
      bottom |= im.At(i, im.H() - 1).A != 0;
    }
    for (int64_t i = 0; i < im.H(); i++) {
      left |= im.At(0, i).A != 0;
      right |= im.At(im.W() - 1, i).A != 0;
    }
    EXPECT_TRUE(top && bottom && left && right) << "kind " << k + 1;
  }

  // For eyes: the panels with the real icons.
  game::Game board;
  auto t = stats::New(board);
  t->Icons = icons;
  rgba::Image canvas = rgba::New(384, 216);
  for (int64_t y = 0; y < 216; y++)
    for (int64_t x = 0; x < 384; x++) canvas.Set(x, y, {16, 16, 32, 255});
  stats::DrawPanels(canvas, *t);
  std::string path = std::filesystem::absolute("kestrove-panels-icons.png").string();  // in the build's folder
  EXPECT_TRUE(rgba::WritePNG(path, canvas));
  std::cout << "panels: " << path << "\n";
}

}  // namespace
