// The enemy icons are made once at start from what the contract publishes of
// the game's cast (each kind's sprite and the inks sprites are drawn in) and
// the ROM set's graphics.
#include "game/contract.h"
#include "stats/stats.h"
#include "video/video.h"

namespace stats {

static_assert(game::CastKinds == game::EnemyKinds, "an icon for every kind the statistics count");

KindIcons EnemyIcons(const assets::Gfx& gfx) {
  auto r = video::New(gfx);
  KindIcons icons;
  for (size_t k = 0; k < icons.size(); k++) icons[k] = iconFor(*r, game::castPalette(), game::CastSprites[k]);
  return icons;
}

}  // namespace stats
