// How the logical screen is scaled to the window, crisp at any size ("sharp
// bilinear"). At a whole factor every logical pixel becomes an exact square
// block. Otherwise the picture is first scaled by the smallest whole factor at
// or above the fit, nearest-neighbour, then smoothly down to the exact fit:
// that last step shrinks by less than half, so where two logical pixels meet
// at most one screen pixel takes a blend of both, and every block is as wide
// as its neighbours to within that one pixel. A window within 1 % of a whole
// multiple shows the whole multiple, a sliver of margin being less visible
// than a softened picture.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/placement.h"

namespace platform {

struct Scaling {
  int64_t factor = 1;          // the whole factor of the nearest-neighbour stage
  int64_t midW = 0, midH = 0;  // the picture after that stage
  Placement out;               // where the picture lands in the window, and its size there
  bool smooth = false;         // a smooth stage from mid to out follows
};

inline Scaling Scale(int64_t windowW, int64_t windowH, int64_t logicalW, int64_t logicalH) {
  Scaling s;
  s.out = Place(windowW, windowH, logicalW, logicalH);
  const int64_t whole = std::min(windowW / logicalW, windowH / logicalH);
  // Within 1 %: 100 · whole size ≥ 99 · exact fit.
  if (whole >= 1 && 100 * logicalW * whole >= 99 * s.out.w && 100 * logicalH * whole >= 99 * s.out.h) {
    s.out.w = logicalW * whole;
    s.out.h = logicalH * whole;
    s.out.scale = static_cast<double>(whole);
    // The blocks sit on whole pixels, the margins split as evenly as they can be.
    s.factor = whole;
    s.out.x = (windowW - s.out.w) / 2;
    s.out.y = (windowH - s.out.h) / 2;
    s.out.ox = static_cast<double>(s.out.x);
    s.out.oy = static_cast<double>(s.out.y);
  } else {
    s.factor = std::max<int64_t>(1, whole + 1);
    s.smooth = true;
  }
  s.midW = logicalW * s.factor;
  s.midH = logicalH * s.factor;
  return s;
}

}  // namespace platform
