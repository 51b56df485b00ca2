// The window's first size and place, and a saved one checked against the
// displays there are now, over a table of displays.
#include "platform/fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Area;
using platform::DisplayArea;
using platform::FitWindow;
using platform::WindowPlace;

// An empty saved place means a first run. Sizes are in the display's own units, with its scale as
// the second value of DisplayArea.
struct fitCase {
  const char* name;
  std::vector<DisplayArea> displays;
  WindowPlace saved;
  Area want;
};

WindowPlace at(int64_t x, int64_t y, int64_t w, int64_t h) { return {true, {x, y, w, h}, false}; }

TEST(FitWindow, TableOfDisplays) {
  const DisplayArea fullHD{{0, 0, 1920, 1040}, 1};  // 1920 x 1080 with a taskbar
  const DisplayArea second{{1920, 0, 1280, 1024}, 1};
  // In the first case 3 x 384 by 3 x 216 gives 1152 x 648. A 32 pixel title bar is taken off the
  // height before centring: x = (1920 - 1152) / 2 = 384 and y = 32 + (1040 - 32 - 648) / 2 = 212.
  // With a scale of 1.5 the same 1152 x 648 pixels become 768 x 432 points. A saved window that is
  // placed afresh is centred by the same sum, 1000 x 600 landing at 460, 236.
  const std::vector<fitCase> cases = {
      // First runs: a whole multiple that leaves room, centred below its title bar.
      {"1920 x 1080: 3x", {fullHD}, {}, {384, 212, 1152, 648}},
      {"1920 x 1080 without a taskbar: still 3x", {{{0, 0, 1920, 1080}, 1}}, {}, {384, 232, 1152, 648}},
      {"1366 x 768: 2x", {{{0, 0, 1366, 728}, 1}}, {}, {299, 164, 768, 432}},
      {"1024 x 600 netbook: 2x, title bar on the screen", {{{0, 0, 1024, 560}, 1}}, {}, {128, 80, 768, 432}},
      {"1920 x 1080 at 150 %, in points: 3x in pixels", {{{0, 0, 1280, 693}, 1.5}}, {}, {256, 146, 768, 432}},
      {"4K at 200 %, in points", {{{0, 0, 1920, 1040}, 2}}, {}, {288, 158, 1344, 756}},
      {"4K at 100 %", {{{0, 0, 3840, 2100}, 1}}, {}, {576, 310, 2688, 1512}},
      {"640 x 480: 1x", {{{0, 0, 640, 480}, 1}}, {}, {128, 148, 384, 216}},
      {"smaller than the picture: its shape, as large as fits", {{{0, 0, 320, 240}, 1}}, {}, {0, 46, 320, 180}},
      {"a primary display left of the origin", {{{-1280, 0, 1280, 1024}, 1}, fullHD}, {}, {-1024, 312, 768, 432}},
      // Saved places.
      {"saved on the primary display: kept", {fullHD}, at(100, 200, 800, 450), {100, 200, 800, 450}},
      {"saved on the second display: kept", {fullHD, second}, at(2000, 100, 1000, 600), {2000, 100, 1000, 600}},
      {"saved on a display that has gone: centred on the primary, its size kept",
       {fullHD}, at(2000, 100, 1000, 600), {460, 236, 1000, 600}},
      {"saved larger than its display now: made to fit", {{{0, 0, 1366, 728}, 1}}, at(50, 40, 1536, 864),
       {0, 32, 1366, 696}},
      {"title bar above the screen's top: moved down", {fullHD}, at(100, 10, 800, 450), {100, 32, 800, 450}},
      {"only a sliver of the title bar shows: placed afresh", {fullHD}, at(1900, 100, 800, 450), {560, 311, 800, 450}},
      {"saved with no size: a first window", {fullHD}, at(100, 100, 0, 0), {384, 212, 1152, 648}},
  };
  for (const auto& c : cases) {
    WindowPlace got = FitWindow(c.displays, c.saved, 384, 216);
    EXPECT_TRUE(got.known) << c.name;
    EXPECT_EQ(got.at.x, c.want.x) << c.name;
    EXPECT_EQ(got.at.y, c.want.y) << c.name;
    EXPECT_EQ(got.at.w, c.want.w) << c.name;
    EXPECT_EQ(got.at.h, c.want.h) << c.name;
  }
}

// The windowed size has to survive full screen, so that there is a place to return to. With
// nothing saved the window starts windowed.
TEST(FitWindow, FullScreenIsKeptWithTheWindowedPlace) {
  const std::vector<DisplayArea> d = {{{0, 0, 1920, 1040}, 1}};
  WindowPlace saved = at(100, 200, 800, 450);
  saved.fullscreen = true;
  WindowPlace got = FitWindow(d, saved, 384, 216);
  EXPECT_TRUE(got.fullscreen);
  EXPECT_EQ(got.at.w, 800);
  EXPECT_FALSE(FitWindow(d, {}, 384, 216).fullscreen);
}

// With no display to measure against, a first window is three times the picture, 3 x 384 = 1152,
// and a saved position is passed through unchanged.
TEST(FitWindow, NoDisplayKnown) {
  EXPECT_EQ(FitWindow({}, {}, 384, 216).at.w, 1152);
  EXPECT_EQ(FitWindow({}, at(5, 6, 700, 400), 384, 216).at.x, 5);
}

}  // namespace
