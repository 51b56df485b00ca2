// Small helpers for looking at drawn images as data.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "rgba/rgba.h"

namespace dipui_test {

using Points = std::set<std::pair<int64_t, int64_t>>;

inline constexpr rgba::Color ink{1, 2, 3, 4};
inline constexpr rgba::Color paper{9, 9, 9, 9};

// The pixels of img that hold colour c.
inline Points pointsOf(const rgba::Image& img, rgba::Color c) {
  Points out;
  for (int64_t y = img.Rect.Min.Y; y < img.Rect.Max.Y; y++) {
    for (int64_t x = img.Rect.Min.X; x < img.Rect.Max.X; x++) {
      if (img.At(x, y) == c) out.insert({x, y});
    }
  }
  return out;
}

inline int64_t countOf(const rgba::Image& img, rgba::Color c) {
  return static_cast<int64_t>(pointsOf(img, c).size());
}

}  // namespace dipui_test
