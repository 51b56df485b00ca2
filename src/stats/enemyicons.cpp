// The enemy icons are made once at start, from the game itself: its program
// sets the in-play palette and its graphics hold the creatures.
#include "game/program/creatures.h"
#include "stats/stats.h"
#include "video/video.h"

namespace stats {

KindIcons EnemyIcons(const assets::ROMs& roms, const assets::Gfx& gfx) {
  std::array<uint8_t, 16> palette;
  {
    // No OnEvent and the power-on switch banks: nothing of the user's reaches it.
    auto scratch = game::New(roms.Main);
    palette = scratchPalette(*scratch);
  }
  auto r = video::New(gfx);
  KindIcons icons;
  // Each enemy kind stands in its first walking frame.
  for (size_t k = 0; k < icons.size(); k++) icons[k] = iconFor(*r, palette, game::kes::CreatureKinds[k].walk);
  return icons;
}

}  // namespace stats
