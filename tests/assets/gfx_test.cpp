// Plane decoding and the palette, bit for bit.
#include "assets/gfx.h"

#include <gtest/gtest.h>

namespace {

struct paletteCase {
  uint8_t v;
  assets::RGB want;
};

// A cleared bit adds its weight. Bits 0 to 2 are red and 3 to 5 green, weighing 33, 71 and 151;
// bits 6 and 7 are blue, 82 and 173. 0x5A has bits 0, 2, 5 and 7 clear: red 33 + 151 = 184, green
// 151, blue 173.
TEST(Palette, InvertedResistorWeights) {
  const paletteCase cases[] = {
      {0xFF, {0, 0, 0}},       {0x00, {255, 255, 255}}, {0xFE, {33, 0, 0}},   {0xF8, {255, 0, 0}},
      {0xC7, {0, 255, 0}},     {0x3F, {0, 0, 255}},     {0x5A, {184, 151, 173}}, {0xBF, {0, 0, 82}},
  };
  for (const auto& c : cases) EXPECT_EQ(assets::Palette(c.v), c.want) << int(c.v);
}

// Every pixel of the decoded tables that is not zero, as (table, item, row, col, value).
struct lit {
  char table;
  int item, row, col, value;
  bool operator==(const lit&) const = default;
};

// Scans characters, sprites, then background tiles, each by item, row and column. The vectors are
// compared in order, so expected lists must follow the same order.
std::vector<lit> litPixels(const assets::Gfx& g) {
  std::vector<lit> out;
  for (int i = 0; i < 1024; i++)
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++)
        if (g.Chars[i][r][c]) out.push_back({'c', i, r, c, g.Chars[i][r][c]});
  for (int i = 0; i < 256; i++)
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < 16; c++)
        if (g.Sprites[i][r][c]) out.push_back({'s', i, r, c, g.Sprites[i][r][c]});
  for (int i = 0; i < 64; i++)
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < 16; c++)
        if (g.BG[i][r][c]) out.push_back({'b', i, r, c, g.BG[i][r][c]});
  return out;
}

struct decodeCase {
  const char* name;
  bool tiles;  // the byte is in BGTiles rather than Gfx
  size_t index;
  uint8_t value;
  std::vector<lit> want;
};

// Each Gfx byte shows up twice, as a character and as a sprite. Byte 8192 + 35 is in plane 1,
// value 2: character 35 / 8 = 4, row 3; sprite 35 / 32 = 1, row 3, right half. BGTiles has its
// planes reversed, the first giving 4.
TEST(Decode, SingleBitLandsOnePixel) {
  const decodeCase cases[] = {
      {"gfx byte 0, msb", false, 0, 0x80, {{'c', 0, 0, 0, 1}, {'s', 0, 0, 8, 1}}},
      {"gfx plane 2, sprite left half", false, 16384 + 16, 0x01, {{'c', 2, 0, 7, 4}, {'s', 0, 0, 7, 4}}},
      {"gfx plane 1, sprite 1 row 3", false, 8192 + 32 + 3, 0x40, {{'c', 4, 3, 1, 2}, {'s', 1, 3, 9, 2}}},
      {"tiles plane 2 first", true, 0, 0x80, {{'b', 0, 0, 8, 4}}},
      {"tiles plane 0 left half", true, 4096 + 16, 0x80, {{'b', 0, 0, 0, 1}}},
  };
  for (const auto& c : cases) {
    auto r = std::make_unique<assets::ROMs>();
    (c.tiles ? r->BGTiles[c.index] : r->Gfx[c.index]) = c.value;
    EXPECT_EQ(litPixels(*assets::Decode(*r)), c.want) << c.name;
  }
}

TEST(Decode, MapCopiedUnchanged) {
  auto r = std::make_unique<assets::ROMs>();
  // 7 is odd, so the values run through all 256 before repeating, and a shifted copy would show.
  for (size_t i = 0; i < r->BGMap.size(); i++) r->BGMap[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(assets::Decode(*r)->BGMap, r->BGMap);
}

}  // namespace
