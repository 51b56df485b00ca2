// The enemy icons made from the real ROM set and our game program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "assets/assets.h"
#include "assets/gfx.h"
#include "game/game.h"
#include "game/contract.h"
#include "video/video.h"
#include "rgba/png.h"
#include "stats/stats.h"

namespace {

std::unique_ptr<assets::ROMs> romSet() {
  auto loaded = assets::LoadMulti({KESTROVE_ROMSET});
  if (!loaded) {
    ADD_FAILURE() << KESTROVE_ROMSET << ": " << loaded.error().Message();
    return nullptr;
  }
  return std::move(*loaded);
}

// The cast the contract publishes is what the game draws: a game started on
// the real ROM set shows the contract's inks in play, and each kind's icon cut
// from the play palette is the icon made from the contract's.
TEST(RomSet, TheContractsCastIsWhatTheGameShowsInPlay) {
  auto roms = romSet();
  ASSERT_TRUE(roms);
  auto g = game::New(roms->Main);
  for (int i = 0; i < 500; i++) {
    if (i == 60) g->coinIRQ = true;
    g->System = static_cast<uint8_t>(i >= 60 && i < 63 ? game::SysIdle | game::SysCoin : game::SysIdle);
    if (i >= 100 && i <= 103) g->System &= static_cast<uint8_t>(~game::SysStart1);
    g->Frame();
    g->SndCmds.clear();
  }
  ASSERT_NE(g->RAM[game::CellInGame], 0) << "no game in progress after 500 frames";
  for (int r = 0; r < 8; r++) EXPECT_EQ(g->Palette[r], game::SpriteInks[r]) << "register " << r;
  auto gfx = assets::Decode(*roms);
  auto icons = stats::EnemyIcons(*gfx);
  auto r = video::New(*gfx);
  for (size_t k = 0; k < icons.size(); k++) {
    auto inPlay = stats::iconFor(*r, g->Palette, game::CastSprites[k]);
    ASSERT_EQ(inPlay.has_value(), icons[k].has_value()) << "kind " << k + 1;
    if (!inPlay) continue;
    ASSERT_EQ(inPlay->W(), icons[k]->W());
    ASSERT_EQ(inPlay->H(), icons[k]->H());
    for (int64_t y = 0; y < inPlay->H(); y++)
      for (int64_t x = 0; x < inPlay->W(); x++) ASSERT_EQ(inPlay->At(x, y), icons[k]->At(x, y)) << "kind " << k + 1;
  }
}

TEST(RomSet, EveryEnemyKindHasAnIcon) {
  auto roms = romSet();
  ASSERT_TRUE(roms);
  auto icons = stats::EnemyIcons(*assets::Decode(*roms));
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
