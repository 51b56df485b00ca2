#include <gtest/gtest.h>

#include <vector>

#include "assets/gfx.h"
#include "stats/stats.h"
#include "video/video.h"

namespace {

// --- cutting an icon out of a rendered sprite ------------------------------

struct IconFor : testing::Test {
  std::unique_ptr<assets::Gfx> gfx = std::make_unique<assets::Gfx>();
  std::unique_ptr<video::Renderer> r;
  std::array<uint8_t, 16> pal{};
  void SetUp() override {
    for (size_t i = 0; i < 16; i++) pal[i] = static_cast<uint8_t>(0x11 * i);
    r = video::New(*gfx);
  }
  // The renderer's colour of palette register n.
  rgba::Color colour(size_t n) const {
    assets::RGB c = assets::Palette(pal[n]);
    return {c.r, c.g, c.b, 255};
  }
  // Stored row a, column b of a sprite shows at icon-square offset (a, 15 - b).
  void dot(uint8_t code, int a, int b, uint8_t v) { gfx->Sprites[code][a][b] = v; }
};

TEST_F(IconFor, CropsToTheDrawnPixels) {
  dot(5, 2, 12, 1);  // square offset (2, 3)
  dot(5, 9, 3, 3);   // square offset (9, 12)
  dot(9, 0, 0, 4);   // another sprite, not drawn
  auto icon = stats::iconFor(*r, pal, 5);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->Rect, (rgba::Rectangle{{0, 0}, {8, 10}}));
  EXPECT_EQ(icon->At(0, 0), colour(1));
  EXPECT_EQ(icon->At(7, 9), colour(3));
  EXPECT_EQ(icon->At(1, 0), (rgba::Color{0, 0, 0, 0})) << "not drawn: fully transparent";
  EXPECT_EQ(icon->At(7, 0), (rgba::Color{0, 0, 0, 0}));
}

TEST_F(IconFor, AWholeSpriteIsSixteenSquare) {
  for (int a = 0; a < 16; a++)
    for (int b = 0; b < 16; b++) dot(7, a, b, 1 + (a + b) % 7);
  auto icon = stats::iconFor(*r, pal, 7);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->W(), 16);
  EXPECT_EQ(icon->H(), 16);
  EXPECT_EQ(icon->At(0, 0), colour(2));    // stored row 0, column 15
  EXPECT_EQ(icon->At(15, 0), colour(3));   // stored row 15, column 15
  EXPECT_EQ(icon->At(15, 15), colour(2));  // stored row 15, column 0
}

TEST_F(IconFor, PixelsInTheBackgroundColourDoNotCount) {
  pal[2] = pal[0];  // register 2 shows the same colour as the empty screen
  dot(3, 0, 0, 2);
  dot(3, 4, 10, 1);
  dot(3, 6, 10, 2);
  dot(3, 8, 10, 1);
  auto icon = stats::iconFor(*r, pal, 3);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->Rect, (rgba::Rectangle{{0, 0}, {5, 1}}));
  EXPECT_EQ(icon->At(0, 0), colour(1));
  EXPECT_EQ(icon->At(2, 0), (rgba::Color{0, 0, 0, 0})) << "background colour inside the box";
  EXPECT_EQ(icon->At(4, 0), colour(1));
}

TEST_F(IconFor, NothingDrawnOrOnlyBackgroundColourGivesNoIcon) {
  EXPECT_FALSE(stats::iconFor(*r, pal, 0).has_value());
  pal[4] = pal[0];
  dot(1, 3, 3, 4);
  EXPECT_FALSE(stats::iconFor(*r, pal, 1).has_value());
}

}  // namespace
