#include "packaging/icon/icon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "packaging/icon/window_icon.h"
#include "rgba/png.h"

namespace {

const rom::Art& art() {
  static const rom::Art a = rom::readArt(KESTROVE_ROM_DIR);
  return a;
}

uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

int at(const icon::Art& a, int x, int y) { return a.V.at(static_cast<size_t>(y * a.W + x)); }

// The crystal tree is the title's 4 x 6 characters, tree_ROW_COL; pixels of the
// picture as its source file draws it in its opening comment (x outline 1,
// w white 2, c crystal 6, t tan 7).
TEST(IconArt, TreeIsTheTitleTreeRowByRow) {
  icon::Art t = icon::Tree(art());
  ASSERT_GE(t.W, 31);
  ASSERT_EQ(t.H, 48);
  struct pixel { int x, y, v; };
  for (pixel p : {pixel{7, 0, 1}, {24, 0, 1}, {7, 1, 2}, {15, 1, 1}, {0, 14, 1}, {1, 14, 2}, {2, 14, 6},
                  {10, 14, 7}, {0, 13, 0}, {15, 2, 2}}) {
    EXPECT_EQ(at(t, p.x, p.y), p.v) << "at (" << p.x << ", " << p.y << ")";
  }
}

TEST(IconArt, GemIsCutToItsVisiblePixels) {
  icon::Art g = icon::Gem(art());
  EXPECT_EQ(g.W, 14);
  EXPECT_EQ(g.H, 11);
  EXPECT_EQ(at(g, 0, 0), 0);
  EXPECT_EQ(at(g, 3, 0), 1);   // the top edge
  EXPECT_EQ(at(g, 0, 3), 1);   // the widest row
  EXPECT_EQ(at(g, 6, 10), 1);  // the point
}

TEST(IconArt, MissingArtIsAnError) {
  EXPECT_THROW(icon::Gem(rom::Art{}), std::runtime_error);
  EXPECT_THROW(icon::Tree(rom::Art{}), std::runtime_error);
  EXPECT_THROW(icon::Draw(rom::Art{}, 32), std::runtime_error);
}

// Every size: a square, transparent at the rounded corners, the tile opaque,
// and the picture's own colours on it (crystal for the gem and the tree's
// crystals, tan for the tree's trunk).
TEST(IconDraw, EverySizeIsATileWithTheArtOnIt) {
  const rgba::Color crystal{71, 222, 255, 255}, tan{255, 184, 82, 255};
  for (int size : icon::Sizes) {
    SCOPED_TRACE(size);
    rgba::Image im = icon::Draw(art(), size);
    ASSERT_EQ(im.W(), size);
    ASSERT_EQ(im.H(), size);
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
      EXPECT_EQ(im.At(x, y).A, 0) << "corner " << x << "," << y;
    }
    int crystals = 0, tans = 0, clear = 0;
    for (int y = 0; y < size; y++) {
      for (int x = 0; x < size; x++) {
        rgba::Color c = im.At(x, y);
        crystals += c == crystal;
        tans += c == tan;
        clear += c.A == 0;
      }
    }
    EXPECT_GT(crystals, size * size / 60);
    if (size > 48) {
      EXPECT_GT(tans, 0);
    }
    EXPECT_LT(clear, size * size / 5);  // the corners and a thin margin
    EXPECT_EQ(im.At(size / 2, size / 16).A, 255);  // the tile reaches near the edge
  }
}

// The picture is drawn in whole-pixel steps: at 32 pixels the gem is twice its
// size, so every visible art pixel is a 2 x 2 block of one colour.
TEST(IconDraw, SmallSizesScaleTheArtByWholePixels) {
  rgba::Image im = icon::Draw(art(), 32);
  icon::Art g = icon::Gem(art());
  int x0 = (32 - g.W * 2) / 2, y0 = (32 - g.H * 2) / 2;
  for (int y = 0; y < g.H; y++) {
    for (int x = 0; x < g.W; x++) {
      if (at(g, x, y) == 0) continue;
      rgba::Color c = im.At(x0 + 2 * x, y0 + 2 * y);
      for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
        EXPECT_EQ(im.At(x0 + 2 * x + dx, y0 + 2 * y + dy), c) << x << "," << y;
      }
    }
  }
}

// Reads an icon file back: its directory, and each picture's header and pixels.
TEST(IconFile, HoldsEverySizeAsWindowsReadsIt) {
  std::vector<rgba::Image> images;
  for (int size : icon::Sizes) images.push_back(icon::Draw(art(), size));
  std::vector<uint8_t> ico = icon::EncodeICO(images);
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le16(ico, 0), 0u);
  EXPECT_EQ(le16(ico, 2), 1u);  // an icon
  ASSERT_EQ(le16(ico, 4), images.size());
  size_t next = 6 + 16 * images.size();
  for (size_t i = 0; i < images.size(); i++) {
    const rgba::Image& im = images[i];
    auto size = static_cast<uint32_t>(im.W());
    SCOPED_TRACE(size);
    size_t e = 6 + 16 * i;
    EXPECT_EQ(ico[e], size & 0xFF);  // 256 is written as 0
    EXPECT_EQ(ico[e + 1], size & 0xFF);
    EXPECT_EQ(le16(ico, e + 4), 1u);
    EXPECT_EQ(le16(ico, e + 6), 32u);
    uint32_t bytes = le32(ico, e + 8), offset = le32(ico, e + 12);
    ASSERT_EQ(offset, next);  // pictures follow the directory, one after another
    ASSERT_LE(offset + bytes, ico.size());
    next = offset + bytes;
    std::vector<uint8_t> pic(ico.begin() + offset, ico.begin() + offset + bytes);
    if (size == 256) {
      EXPECT_EQ(pic, rgba::EncodePNG(im));
      continue;
    }
    ASSERT_EQ(le32(pic, 0), 40u);
    EXPECT_EQ(le32(pic, 4), size);
    EXPECT_EQ(le32(pic, 8), 2 * size);  // colour rows and mask rows
    EXPECT_EQ(le16(pic, 14), 32u);
    uint32_t maskStride = (size + 31) / 32 * 4;
    ASSERT_EQ(bytes, 40 + size * size * 4 + maskStride * size);
    // Rows run bottom-up, pixels as B G R A.
    for (auto [x, y] : {std::pair<uint32_t, uint32_t>{size / 2, size / 2}, {size / 2, 1}, {1, size - 2}}) {
      rgba::Color c = im.At(x, y);
      size_t p = 40 + ((size - 1 - y) * size + x) * 4;
      EXPECT_EQ((std::array<uint8_t, 4>{pic[p], pic[p + 1], pic[p + 2], pic[p + 3]}),
                (std::array<uint8_t, 4>{c.B, c.G, c.R, c.A}))
          << x << "," << y;
    }
    // The mask marks the transparent corners and nothing on the tile.
    auto masked = [&](uint32_t x, uint32_t y) {
      size_t m = 40 + size * size * 4 + (size - 1 - y) * maskStride + x / 8;
      return (pic[m] >> (7 - x % 8) & 1) != 0;
    };
    EXPECT_TRUE(masked(0, 0));
    EXPECT_TRUE(masked(size - 1, size - 1));
    EXPECT_FALSE(masked(size / 2, size / 2));
  }
  EXPECT_EQ(next, ico.size());
}

TEST(IconFile, RejectsPicturesWindowsCannotHold) {
  EXPECT_THROW(icon::EncodeICO({rgba::New(32, 16)}), std::runtime_error);
  EXPECT_THROW(icon::EncodeICO({rgba::New(512, 512)}), std::runtime_error);
  EXPECT_THROW(icon::EncodeICO({rgba::New(0, 0)}), std::runtime_error);
}

// The window's icons compiled into the program are the pictures the tool
// draws now: the generated source is not stale and says what it was given.
TEST(WindowIcon, IsTheIconAtEachOfItsSizes) {
  for (int size : icon::WindowSizes) {
    SCOPED_TRACE(size);
    rgba::Image want = icon::Draw(art(), size);
    rgba::Image got = icon::WindowImage(size);
    ASSERT_EQ(got.W(), want.W());
    ASSERT_EQ(got.H(), want.H());
    EXPECT_EQ(got.Pix, want.Pix);
  }
  EXPECT_EQ(icon::WindowImage().W(), 64);  // the Linux build's window
  EXPECT_EQ(icon::WindowImage(48).W(), 0);
}

}  // namespace
