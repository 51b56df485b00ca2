// The 384 x 216 landscape canvas: the middle of the board picture in a centre
// column, its status areas moved into the side panels.
#pragma once

#include <cstdint>

#include "rgba/rgba.h"

namespace video {

void Landscape(rgba::Image& canvas, const rgba::Image& board);
void LandscapePlus(rgba::Image& canvas, const rgba::Image& board);

void fill(rgba::Image& im, int64_t x, int64_t y, int64_t w, int64_t h, rgba::Color c);
void blit(rgba::Image& dst, const rgba::Image& src, int64_t sx, int64_t sy, int64_t w, int64_t h,
          int64_t dx, int64_t dy);

}  // namespace video
