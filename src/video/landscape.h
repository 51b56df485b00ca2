// The 384 x 216 landscape canvas: the middle of the board picture in a centre
// column, its status areas moved into the side panels.
#pragma once

#include <cstdint>

#include "rgba/rgba.h"
#include "video/video.h"

namespace video {

void Landscape(rgba::Image& canvas, const rgba::Image& board);
void LandscapePlus(rgba::Image& canvas, const rgba::Image& board);

// The wide layouts show each player's picture upright: for a board that flips
// its picture for cocktail play (VidCtlFlip), the state an unflipped board
// would draw the same picture from (the flip bit cleared, the background
// register naming the same page). The layouts cut fixed areas from the
// picture, which only an upright one has in their places.
State Upright(const State& s);

void fill(rgba::Image& im, int64_t x, int64_t y, int64_t w, int64_t h, rgba::Color c);
void blit(rgba::Image& dst, const rgba::Image& src, int64_t sx, int64_t sy, int64_t w, int64_t h,
          int64_t dx, int64_t dy);

}  // namespace video
