// The landscape layouts: where the board picture and its status areas land.
#include "video/landscape.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// A board picture whose every pixel encodes its own position.
rgba::Image board() {
  rgba::Image im = rgba::New(240, 240);
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 240; x++) im.Set(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
  return im;
}

rgba::Color boardAt(int x, int y) { return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255}; }

constexpr rgba::Color black{0, 0, 0, 255};
constexpr rgba::Color line{24, 36, 92, 255};

struct areaCase {
  const char* name;
  int bx, by, w, h;  // board area
  int cx, cy;        // canvas position, or -1 when not shown
};

void checkAreas(void (*layout)(rgba::Image&, const rgba::Image&), const std::vector<areaCase>& cases) {
  rgba::Image canvas = rgba::New(384, 216);
  layout(canvas, board());
  for (const auto& c : cases) {
    for (int i = 0; i < c.h; i++)
      for (int j = 0; j < c.w; j++)
        ASSERT_EQ(canvas.At(c.cx + j, c.cy + i), boardAt(c.bx + j, c.by + i)) << c.name << " +" << j << "," << i;
  }
}

TEST(Landscape, StatusAreasInThePanels) {
  checkAreas(video::Landscape, {
                                   {"top-left", 16, 0, 48, 16, 12, 12},
                                   {"bottom-left", 8, 208, 20, 16, 12, 40},
                                   {"top-middle", 64, 0, 64, 16, 315, 12},
                                   {"top-right", 192, 0, 44, 16, 327, 40},
                                   {"bottom-right", 222, 216, 14, 8, 335, 64},
                               });
}

TEST(LandscapePlus, StatusAreasPackedHigher) {
  checkAreas(video::LandscapePlus, {
                                       {"top-left", 16, 0, 48, 16, 12, 6},
                                       {"second top", 146, 0, 46, 16, 12, 24},
                                       {"bottom-left", 8, 208, 20, 16, 12, 44},
                                       {"top-middle", 64, 0, 64, 16, 315, 6},
                                       {"top-right", 192, 0, 44, 16, 327, 28},
                                       {"bottom-right", 222, 216, 14, 8, 335, 50},
                                   });
}

TEST(Landscape, CentreColumnSeparatorsAndBlanks) {
  for (auto layout : {video::Landscape, video::LandscapePlus}) {
    rgba::Image canvas = rgba::New(384, 216);
    layout(canvas, board());
    EXPECT_EQ(canvas.At(72, 0), boardAt(0, 16));
    EXPECT_EQ(canvas.At(311, 215), boardAt(239, 231));
    for (int y = 0; y < 216; y++) {
      ASSERT_EQ(canvas.At(71, y), line);
      ASSERT_EQ(canvas.At(312, y), line);
    }
    for (int y = 192; y < 208; y++)
      for (int x = 80; x < 100; x++) ASSERT_EQ(canvas.At(x, y), black);
    for (int y = 200; y < 208; y++)
      for (int x = 294; x < 308; x++) ASSERT_EQ(canvas.At(x, y), black);
    EXPECT_EQ(canvas.At(0, 0), black);
    EXPECT_EQ(canvas.At(383, 215), black);
  }
}

TEST(Landscape, PlainLayoutNeverShowsTheSecondTopArea) {
  rgba::Image canvas = rgba::New(384, 216);
  video::Landscape(canvas, board());
  for (int y = 0; y < 216; y++)
    for (int x = 0; x < 384; x++) {
      rgba::Color c = canvas.At(x, y);
      bool fromArea = c.B == 7 && c.R >= 146 && c.R < 192 && c.G < 16;
      ASSERT_FALSE(fromArea) << x << "," << y;
    }
}

TEST(Landscape, RedrawsTheWholeCanvas) {
  rgba::Image canvas = rgba::New(384, 216);
  video::fill(canvas, 0, 0, 384, 216, {9, 9, 9, 9});
  video::Landscape(canvas, board());
  for (int y = 0; y < 216; y++)
    for (int x = 0; x < 384; x++) ASSERT_NE(canvas.At(x, y), (rgba::Color{9, 9, 9, 9}));
}

}  // namespace

namespace {

// The kept plus layout against a fresh one after each change of the board:
// the side panels stay as they are (shown by a mark in each) unless a status
// area changed, their overlay is not the same or the canvas is not kept; the
// centre column takes the changed blocks the caller names, or all of it.
TEST(LandscapePlus, KeptCanvasEqualsAFreshOne) {
  struct Step {
    const char* what;
    int x, y;  // the board pixel changed, or -1
    bool canvasKept, panelsSame, named;  // named: its block is given as changed (else no blocks are)
    bool redraws;
  };
  const Step steps[] = {
      {"first, not kept", -1, -1, false, false, false, true},
      {"nothing changed", -1, -1, true, true, true, false},
      {"the centre", 120, 100, true, true, true, false},
      {"the centre, blocks unknown", 121, 100, true, true, false, false},
      {"the centre's top row", 5, 16, true, true, true, false},
      {"the centre's last row", 200, 231, true, true, true, false},
      {"the column's right edge", 239, 120, true, true, true, false},
      {"top left area", 20, 3, true, true, true, true},
      {"second top area", 150, 15, true, true, true, true},
      {"top right area", 235, 0, true, true, true, true},
      {"top middle area", 64, 8, true, true, true, true},
      {"bottom left area", 27, 223, true, true, true, true},
      {"bottom left area, in the column's blank", 8, 208, true, true, true, true},
      {"bottom right area", 222, 216, true, true, true, true},
      {"beside the areas", 140, 5, true, true, true, false},
      {"the panels' overlay changed", 100, 50, true, false, true, true},
      {"not kept", -1, -1, false, true, true, true},
  };
  rgba::Image b = board();
  rgba::Image kept = rgba::New(384, 216);
  const rgba::Color mark{1, 2, 3, 255};
  uint8_t n = 0;
  for (const Step& st : steps) {
    std::array<uint32_t, 30> changed{};
    if (st.x >= 0) {
      b.Set(st.x, st.y, {n, static_cast<uint8_t>(n + 1), 9, 255});
      changed[static_cast<size_t>(st.y / 8)] |= uint32_t{1} << (st.x / 8);
    }
    n = static_cast<uint8_t>(n + 2);
    kept.Set(2, 190, mark);  // stand-ins for what is drawn over the panels
    kept.Set(380, 190, mark);
    const video::PlusKept k{st.canvasKept, st.panelsSame, st.named ? &changed : nullptr};
    EXPECT_EQ(video::LandscapePlusKept(kept, b, k), st.redraws) << st.what;
    rgba::Image fresh = rgba::New(384, 216);
    video::LandscapePlus(fresh, b);
    if (!st.redraws) {
      EXPECT_EQ(kept.At(2, 190), mark) << st.what;
      EXPECT_EQ(kept.At(380, 190), mark) << st.what;
      fresh.Set(2, 190, mark);
      fresh.Set(380, 190, mark);
    }
    EXPECT_EQ(kept.Pix, fresh.Pix) << st.what;
  }
  // Only the named blocks are copied: a change elsewhere stays unseen.
  b.Set(60, 60, {200, 1, 1, 255});
  const std::array<uint32_t, 30> none{};
  EXPECT_FALSE(video::LandscapePlusKept(kept, b, {true, true, &none}));
  EXPECT_EQ(kept.At(60 + 72, 60 - 16), boardAt(60, 60));
  // A canvas of another size is drawn whole, as LandscapePlus draws it.
  rgba::Image small = rgba::New(200, 100), want = rgba::New(200, 100);
  EXPECT_TRUE(video::LandscapePlusKept(small, b, {true, true, &none}));
  video::LandscapePlus(want, b);
  EXPECT_EQ(small.Pix, want.Pix);
}

}  // namespace
