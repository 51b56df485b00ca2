/*
 * Renders a single sprite through the video renderer, finds the pixels that differ from the
 * background, and returns just their bounding box as an image.
 */
#include <algorithm>

#include "assets/gfx.h"
#include "game/contract.h"
#include "stats/stats.h"
#include "video/video.h"

namespace stats {

namespace {

// Where the renderer puts a sprite with both position bytes at 140.
constexpr uint8_t iconPos = 140;
constexpr int64_t squareX = 91, squareY = 132;
static_assert(game::spriteCell(0, game::SpriteAttr) == 0 && game::spriteCell(0, game::SpritePosB) == 96);

}  // namespace

std::optional<rgba::Image> iconFor(video::Renderer& r, const std::array<uint8_t, 16>& palette,
                                   uint8_t code) {
  video::State s;
  s.Palette = palette;
  s.VRAM[game::spriteCell(0, game::SpriteAttr)] = game::SpriteShown;  // not mirrored
  s.VRAM[game::spriteCell(0, game::SpriteCode)] = code;
  s.VRAM[game::spriteCell(0, game::SpritePosA)] = iconPos;
  s.VRAM[game::spriteCell(0, game::SpritePosB)] = iconPos;
  rgba::Image board = r.Image(s);
  // The corner lies outside the 16 x 16 square read below, which starts at (91, 132), so it serves
  // as the background sample.
  rgba::Color bg = board.At(0, 0);

  rgba::Image square = rgba::New(16, 16);
  // The bounds start inverted, so the first differing pixel sets all four.
  int64_t minX = 16, minY = 16, maxX = -1, maxY = -1;
  for (int64_t i = 0; i < 16; i++) {
    for (int64_t j = 0; j < 16; j++) {
      rgba::Color px = board.At(squareX + j, squareY + i);
      if (px == bg) continue;
      square.Set(j, i, px);
      minX = std::min(minX, j);
      maxX = std::max(maxX, j);
      minY = std::min(minY, i);
      maxY = std::max(maxY, i);
    }
  }
  // Testing one bound is enough, as all four move together.
  if (maxX < 0) return std::nullopt;

  // Both bounds are inclusive: columns 3 to 12 give a width of 10.
  rgba::Image icon = rgba::New(maxX - minX + 1, maxY - minY + 1);
  for (int64_t i = 0; i < icon.H(); i++) {
    for (int64_t j = 0; j < icon.W(); j++) icon.Set(j, i, square.At(minX + j, minY + i));
  }
  return icon;
}

}  // namespace stats
