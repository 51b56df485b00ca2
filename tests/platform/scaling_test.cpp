// The window's scaling as arithmetic: the whole factor of the first stage,
// the picture's place, and what a smooth second stage does at the edges
// between logical pixels.
#include "platform/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

struct scaleCase {
  const char* name;
  int64_t ww, wh, lw, lh;
  int64_t factor;
  bool smooth;
  int64_t x, y, w, h;
};

TEST(Scaling, FactorPlaceAndSize) {
  const std::vector<scaleCase> cases = {
      {"the first window, landscape", 1152, 648, 384, 216, 3, false, 0, 0, 1152, 648},
      {"1080p full screen", 1920, 1080, 384, 216, 5, false, 0, 0, 1920, 1080},
      {"1440p full screen", 2560, 1440, 384, 216, 7, true, 0, 0, 2560, 1440},
      {"4K full screen", 3840, 2160, 384, 216, 10, false, 0, 0, 3840, 2160},
      {"wider than 16:9, whole", 1200, 648, 384, 216, 3, false, 24, 0, 1152, 648},
      {"odd margin, whole", 1153, 649, 384, 216, 3, false, 0, 0, 1152, 648},
      {"within 1 % of 3x", 1160, 652, 384, 216, 3, false, 4, 2, 1152, 648},
      {"just over 1 % above 3x", 1166, 656, 384, 216, 4, true, 0, 0, 1166, 656},
      {"square window", 1000, 1000, 384, 216, 3, true, 0, 219, 1000, 563},
      {"board view in the first window", 1152, 648, 240, 240, 3, true, 252, 0, 648, 648},
      {"board view at 1080p", 1920, 1080, 240, 240, 5, true, 420, 0, 1080, 1080},
      {"tall view at 1080p", 1920, 1080, 240, 320, 4, true, 555, 0, 810, 1080},
      {"tall view, whole", 960, 1280, 240, 320, 4, false, 0, 0, 960, 1280},
      {"smaller than the screen", 300, 200, 384, 216, 1, true, 0, 16, 300, 169},
      {"the ROM problem window", 720, 720, 240, 240, 3, false, 0, 0, 720, 720},
  };
  for (const scaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Scaling s = platform::Scale(c.ww, c.wh, c.lw, c.lh);
    EXPECT_EQ(s.factor, c.factor);
    EXPECT_EQ(s.smooth, c.smooth);
    EXPECT_EQ(s.midW, c.lw * c.factor);
    EXPECT_EQ(s.midH, c.lh * c.factor);
    EXPECT_EQ(s.out.x, c.x);
    EXPECT_EQ(s.out.y, c.y);
    EXPECT_EQ(s.out.w, c.w);
    EXPECT_EQ(s.out.h, c.h);
  }
}

// Along one axis, a smooth stage from n texels to m screen pixels samples
// texel coordinate u = (p + 0.5) · n / m − 0.5 for screen pixel p and blends
// the two texels either side of u. For the logical pixels (blocks of `factor`
// texels): how many screen pixels blend two blocks at one edge, at most, and
// how many show a block alone, at least and at most.
struct edges {
  int64_t maxBlended = 0;
  int64_t minPure = 1 << 30, maxPure = 0;
};

edges along(int64_t logical, int64_t factor, int64_t screen) {
  const int64_t n = logical * factor;
  std::map<int64_t, int64_t> pure, blended;  // by block, and by edge
  for (int64_t p = 0; p < screen; p++) {
    double u = (static_cast<double>(p) + 0.5) * static_cast<double>(n) / static_cast<double>(screen) - 0.5;
    u = std::clamp(u, 0.0, static_cast<double>(n - 1));
    auto lo = static_cast<int64_t>(std::floor(u));
    int64_t hi = std::min(lo + 1, n - 1);
    bool exact = u == std::floor(u);
    if (exact || lo / factor == hi / factor) {
      pure[lo / factor]++;
    } else {
      blended[hi / factor]++;
    }
  }
  edges e;
  for (auto [edge, count] : blended) e.maxBlended = std::max(e.maxBlended, count);
  for (int64_t b = 1; b + 1 < logical; b++) {  // the outer blocks lose half a texel to the clamp
    e.minPure = std::min(e.minPure, pure[b]);
    e.maxPure = std::max(e.maxPure, pure[b]);
  }
  return e;
}

TEST(Scaling, SmoothStageBlendsOneScreenPixelAtAnEdgeAndKeepsBlocksEven) {
  struct sizeCase {
    int64_t ww, wh, lw, lh;
  };
  const std::vector<sizeCase> cases = {
      {2560, 1440, 384, 216}, {1000, 1000, 384, 216}, {1366, 768, 384, 216}, {1152, 648, 240, 240},
      {1920, 1080, 240, 320}, {800, 600, 384, 216},   {1500, 900, 384, 216}, {3440, 1440, 384, 216},
  };
  for (const sizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh << " showing " << c.lw << "x" << c.lh);
    platform::Scaling s = platform::Scale(c.ww, c.wh, c.lw, c.lh);
    ASSERT_TRUE(s.smooth);
    for (auto [logical, screen] : {std::pair{c.lw, s.out.w}, std::pair{c.lh, s.out.h}}) {
      edges e = along(logical, s.factor, screen);
      EXPECT_LE(e.maxBlended, 1);
      EXPECT_LE(e.maxPure - e.minPure, 1);
    }
  }
}

TEST(Scaling, LargestWholeFactorAloneWouldBlendTwoPixels) {
  // Why the first stage rounds up: magnifying smoothly from 2x to 2.6x blurs
  // some edges over two screen pixels.
  edges e = along(384, 2, 1000);
  EXPECT_EQ(e.maxBlended, 2);
}

}  // namespace
