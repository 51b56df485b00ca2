// Where the logical screen sits in a window: scaled by the same factor on
// both axes, the largest that fits, and centred; the margins stay black.
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

struct Placement {
  double scale = 1;
  double ox = 0, oy = 0;      // top-left corner in window pixels
  int64_t x = 0, y = 0, w = 0, h = 0;  // the same, rounded, and the scaled size
};

inline Placement Place(int64_t windowW, int64_t windowH, int64_t logicalW, int64_t logicalH) {
  Placement p;
  p.scale = std::min(static_cast<double>(windowW) / static_cast<double>(logicalW),
                     static_cast<double>(windowH) / static_cast<double>(logicalH));
  double w = static_cast<double>(logicalW) * p.scale, h = static_cast<double>(logicalH) * p.scale;
  p.ox = (static_cast<double>(windowW) - w) / 2;
  p.oy = (static_cast<double>(windowH) - h) / 2;
  p.x = static_cast<int64_t>(p.ox + 0.5);
  p.y = static_cast<int64_t>(p.oy + 0.5);
  p.w = static_cast<int64_t>(w + 0.5);
  p.h = static_cast<int64_t>(h + 0.5);
  return p;
}

}  // namespace platform
