// The enemy icons are made once at start, from the game itself: its program
// sets the in-play palette and its graphics hold the creatures.
#include "assets/gfx.h"
#include "game/program/codes.h"
#include "stats/stats.h"
#include "video/video.h"

namespace stats {

namespace {

// The sprite that stands for each enemy kind, 1 to 3.
constexpr std::array<uint8_t, 3> enemySprite{game::art::EnemyIcon1, game::art::EnemyIcon2,
                                             game::art::EnemyIcon3};

}  // namespace

std::array<std::optional<rgba::Image>, 3> EnemyIcons(const assets::ROMs& roms) {
  std::array<uint8_t, 16> palette;
  {
    // No OnEvent and the power-on switch banks: nothing of the user's reaches it.
    auto scratch = game::New(roms.Main);
    palette = scratchPalette(*scratch);
  }
  auto gfx = assets::Decode(roms);
  auto r = video::New(*gfx);
  std::array<std::optional<rgba::Image>, 3> icons;
  for (size_t k = 0; k < icons.size(); k++) icons[k] = iconFor(*r, palette, enemySprite[k]);
  return icons;
}

}  // namespace stats
