/*
 * Tests the small pixel font and the drawing helpers built on it by drawing into little images and
 * comparing the lit pixels with an expected set. The glyph tests pin the shapes themselves. The
 * text tests then take their expected pixels from the same glyph table through glyphPoints, so
 * they check placement, scaling and clipping rather than shapes. Rectangles, centring and line
 * breaking follow, with sizes chosen so that the results can be worked out by hand.
 */
#include "dipui/draw.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "pixels.h"

namespace dipui {
namespace {

using dipui_test::countOf;
using dipui_test::ink;
using dipui_test::paper;
using dipui_test::Points;
using dipui_test::pointsOf;

// The lit cells of glyph c placed with its top-left at (x, y) and scale 1.
Points glyphPoints(char32_t c, int64_t x, int64_t y) {
  Points out;
  // The result is used without a null check, so c must be a character the table has.
  const Glyph* g = glyphFor(c);
  for (int64_t j = 0; j < 5; j++) {
    for (int64_t k = 0; k < 3; k++) {
      if (g->Rows[j][k] == '#') out.insert({x + k, y + j});
    }
  }
  return out;
}

TEST(Glyphs, TableHoldsEachCharacterOnceWithWellFormedRows) {
  std::set<char32_t> seen;
  for (const Glyph& g : glyphs) {
    EXPECT_TRUE(seen.insert(g.Char).second) << "duplicate " << static_cast<uint32_t>(g.Char);
    for (std::string_view row : g.Rows) {
      ASSERT_EQ(row.size(), 3u);
      EXPECT_EQ(row.find_first_not_of("# "), std::string_view::npos);
    }
    // Compares addresses: the lookup must return the table's own entry, not an equal one
    // elsewhere.
    EXPECT_EQ(glyphFor(g.Char), &g);
  }
  // Adding or removing a glyph means changing this count.
  EXPECT_EQ(seen.size(), 51u);
}

TEST(Glyphs, ShapesMatchTheirBitRows) {
  // Bit 2 is the left pixel, bit 0 the right one.
  struct Case {
    char32_t c;
    std::array<int, 5> bits;
  };
  const Case cases[] = {
      {U'A', {7, 5, 7, 5, 5}}, {U'B', {6, 5, 6, 5, 6}}, {U'J', {1, 1, 1, 5, 7}},
      {U'M', {5, 7, 7, 5, 5}}, {U'Q', {7, 5, 5, 7, 1}}, {U'4', {5, 5, 7, 1, 1}},
      {U'?', {7, 1, 3, 0, 2}}, {U'%', {5, 1, 2, 4, 5}}, {U',', {0, 0, 0, 2, 4}},
      {U'\'', {2, 2, 0, 0, 0}}, {U' ', {0, 0, 0, 0, 0}},
  };
  for (const Case& tc : cases) {
    const Glyph* g = glyphFor(tc.c);
    ASSERT_NE(g, nullptr) << static_cast<uint32_t>(tc.c);
    for (int j = 0; j < 5; j++) {
      std::string want;
      // Tests the bits from left to right, so 6 gives two lit pixels and a blank one.
      for (int bit : {4, 2, 1}) want += (tc.bits[j] & bit) ? '#' : ' ';
      EXPECT_EQ(g->Rows[j], want) << static_cast<char>(tc.c) << " row " << j;
    }
  }
}

// The letter O shares its bitmap with zero and the star with the small x. That x is in the table,
// which is why it is not among the absent characters below.
TEST(Glyphs, SharedBitmapsAndAbsentLowerCase) {
  EXPECT_EQ(glyphFor(U'O')->Rows, glyphFor(U'0')->Rows);
  EXPECT_EQ(glyphFor(U'*')->Rows, glyphFor(U'x')->Rows);
  for (char32_t c : {U'a', U'o', U'z', U'w', U'#', U'é', char32_t{0xFFFD}}) {
    EXPECT_EQ(glyphFor(c), nullptr) << static_cast<uint32_t>(c);
  }
}

// A character is 3 pixels wide with a gap of 1 between neighbours and none after the last, so n
// characters take (4n - 1) * scale: RESET at scale 2 is 19 * 2 = 38. Empty text is 0, not a
// negative gap.
TEST(TextWidth, CountsCodePointsNotBytes) {
  struct Case {
    std::string text;
    int64_t scale, want;
  };
  const Case cases[] = {
      {"", 1, 0},        {"", 3, 0},           {"A", 1, 3},
      {"AB", 1, 7},      {"RESET", 2, 38},     {"DIP SWITCHES", 1, 47},
      {"\xC3\xA9", 1, 3}, {"\xFF\xFE", 1, 7},  // each invalid byte is one character
  };
  for (const Case& tc : cases) EXPECT_EQ(TextWidth(tc.text, tc.scale), tc.want) << tc.text;
}

TEST(DrawText, EmptyTextDrawsNothing) {
  rgba::Image img = rgba::New(8, 8);
  DrawText(img, 0, 0, "", ink, 1);
  EXPECT_EQ(countOf(img, ink), 0);
}

TEST(DrawText, TwoLettersLightOnlyTheirOwnCells) {
  rgba::Image img = rgba::New(12, 8);
  DrawText(img, 0, 0, "AB", ink, 1);
  Points want = glyphPoints(U'A', 0, 0);
  // B starts at x = 4, after the three columns of A and the gap.
  want.merge(glyphPoints(U'B', 4, 0));
  EXPECT_EQ(pointsOf(img, ink), want);
}

TEST(DrawText, LeavesUnlitCellsAsTheyWere) {
  rgba::Image img = rgba::New(4, 5);
  for (int64_t y = 0; y < 5; y++) {
    for (int64_t x = 0; x < 4; x++) img.Set(x, y, paper);
  }
  DrawText(img, 0, 0, "-", ink, 1);
  EXPECT_EQ(countOf(img, ink), 3);
  // The image has 4 * 5 = 20 pixels and the dash lights 3, so 17 keep the colour painted before.
  EXPECT_EQ(countOf(img, paper), 17);
}

// The texts are one to four bytes long, the last an invalid byte. The image has room for three
// cells, so drawing one mark for each byte instead of each character would show as extra ink.
TEST(DrawText, MissingCharactersDrawOneQuestionMarkEach) {
  const Points question = glyphPoints(U'?', 0, 0);
  for (std::string text : {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF"}) {
    rgba::Image img = rgba::New(12, 5);
    DrawText(img, 0, 0, text, ink, 1);
    EXPECT_EQ(pointsOf(img, ink), question) << text;
  }
  rgba::Image img = rgba::New(12, 5);
  // The literal is split because a hex escape takes in every hex digit that follows, and A is one.
  DrawText(img, 0, 0, "\xC3\xA9" "A", ink, 1);  // the accent is one cell, A follows it
  Points want = question;
  want.merge(glyphPoints(U'A', 4, 0));
  EXPECT_EQ(pointsOf(img, ink), want);
}

TEST(DrawText, ScaleTwoDoublesEveryCellAndTheAdvance) {
  rgba::Image small = rgba::New(19, 5), big = rgba::New(40, 12);
  DrawText(small, 0, 0, "RESET", ink, 1);
  DrawText(big, 0, 0, "RESET", ink, 2);
  for (int64_t y = 0; y < 12; y++) {
    for (int64_t x = 0; x < 40; x++) {
      // The big image is larger than the 38 by 10 pixels of the text, so its margin is checked
      // too. There x / 2 or y / 2 falls outside the small image, where At has to give the same
      // colour as an untouched pixel.
      EXPECT_EQ(big.At(x, y), small.At(x / 2, y / 2)) << x << "," << y;
    }
  }
  // The last lit column is the 38th: the width rule holds for the ink too.
  int64_t right = 0;
  for (const auto& [x, y] : pointsOf(big, ink)) right = std::max(right, x);
  EXPECT_EQ(right, 37);
}

TEST(DrawText, ClipsAtEveryEdgeWithoutWritingOutside) {
  // An image whose bounds do not start at the origin, so a wrong offset shows.
  rgba::Image img;
  // The upper corner is exclusive: 8 columns from x = 5 to 12 and 6 rows from y = 5 to 10, at 4
  // bytes a pixel.
  img.Rect = {{5, 5}, {13, 11}};
  img.Stride = 8 * 4;
  img.Pix.assign(8 * 6 * 4, 0);
  struct Case {
    int64_t x, y;
  };
  // The first four overlap one corner each; at (3, 3) only the glyph's last column, x = 5, and its
  // rows 5 to 7 are inside. The others lie wholly outside, some at offsets beyond 32 bits.
  const Case cases[] = {{3, 3}, {11, 9}, {3, 9}, {11, 3}, {-1000, 7}, {7, int64_t{1} << 40},
                        {-(int64_t{1} << 40), -(int64_t{1} << 40)}};
  for (const Case& tc : cases) {
    std::fill(img.Pix.begin(), img.Pix.end(), 0);
    DrawText(img, tc.x, tc.y, "8", ink, 1);
    Points want;
    for (const auto& p : glyphPoints(U'8', tc.x, tc.y)) {
      if (img.In(p.first, p.second)) want.insert(p);
    }
    EXPECT_EQ(pointsOf(img, ink), want) << tc.x << "," << tc.y;
    EXPECT_EQ(img.Pix.size(), 8u * 6 * 4);
  }
}

// From (-5, -5), a 7 by 8 rectangle reaches x = 1 and y = 2, leaving 2 * 3 = 6 pixels. A zero or
// negative side fills nothing, and neither does a rectangle that starts at the right edge or ends
// at the left one.
TEST(Fill, CoversTheRectangleClippedToTheImage) {
  struct Case {
    Rect r;
    int64_t want;
  };
  const Case cases[] = {
      {{1, 1, 3, 2}, 6},   {{0, 0, 10, 10}, 100}, {{-5, -5, 7, 8}, 6},
      {{8, 9, 10, 10}, 2}, {{2, 2, 0, 5}, 0},     {{2, 2, 5, -1}, 0},
      {{10, 0, 5, 5}, 0},  {{-3, 0, 3, 5}, 0},
  };
  for (const Case& tc : cases) {
    rgba::Image img = rgba::New(10, 10);
    Fill(img, tc.r, ink);
    EXPECT_EQ(countOf(img, ink), tc.want) << tc.r.X << "," << tc.r.Y << " " << tc.r.W << "x"
                                           << tc.r.H;
  }
}

TEST(Outline, DrawsTheBorderInsideTheRectangle) {
  rgba::Image img = rgba::New(8, 8);
  Outline(img, {1, 1, 4, 3}, ink);
  const Points want = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2},
                       {1, 3}, {2, 3}, {3, 3}, {4, 3}};
  EXPECT_EQ(pointsOf(img, ink), want);

  rgba::Image thin = rgba::New(8, 8);
  Outline(thin, {2, 2, 1, 1}, ink);
  EXPECT_EQ(pointsOf(thin, ink), (Points{{2, 2}}));
  // With no width nothing is added, so the one pixel from the call before is still the only one.
  Outline(thin, {0, 0, 0, 4}, ink);
  EXPECT_EQ(countOf(thin, ink), 1);
}

TEST(Box, FillsTheInteriorAndOutlinesTheBorder) {
  rgba::Image img = rgba::New(12, 7);
  Box(img, {0, 0, 10, 5}, paper, ink);
  // The border takes one pixel on each side of the 10 by 5 box, leaving 8 by 3 inside and 50 - 24
  // = 26 for the border itself.
  EXPECT_EQ(countOf(img, paper), 24);  // 8 × 3
  EXPECT_EQ(countOf(img, ink), 26);
  EXPECT_EQ(img.At(1, 1), paper);
  EXPECT_EQ(img.At(8, 3), paper);
  EXPECT_EQ(img.At(9, 4), ink);
  EXPECT_EQ(img.At(10, 0), rgba::Color{});
}

// The leftmost and topmost lit pixel of what Centred drew.
std::pair<int64_t, int64_t> centredCorner(Rect r, std::string_view text, int64_t scale) {
  rgba::Image img = rgba::New(60, 60);
  Centred(img, r, text, scale, ink);
  int64_t x0 = 1000, y0 = 1000;
  // The two minima are taken separately, so the corner need not be a lit pixel itself. A result of
  // 1000 would mean that nothing was drawn.
  for (const auto& [x, y] : pointsOf(img, ink)) x0 = std::min(x0, x), y0 = std::min(y0, y);
  return {x0, y0};
}

// The offset is half the spare room: AB is 7 by 5, so in a 20 by 9 rectangle at (10, 10) it starts
// at 10 + 13 / 2 = 16 and 10 + 4 / 2 = 12. When the text is larger the room is negative and the
// text begins before the rectangle.
TEST(Centred, PlacesTextInTheMiddleAndSpillsEvenly) {
  struct Case {
    Rect r;
    std::string text;
    int64_t scale, x, y;
  };
  // "AB" and "RESET" are lit in their first column and first row.
  const Case cases[] = {
      {{10, 10, 20, 9}, "AB", 1, 16, 12},
      {{10, 10, 4, 9}, "AB", 1, 9, 12},     // -3 / 2 truncates to -1
      {{10, 10, 4, 2}, "AB", 1, 9, 9},      // taller text spills upwards too
      {{10, 10, 7, 5}, "AB", 1, 10, 10},
      {{0, 20, 50, 18}, "RESET", 2, 6, 24},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(centredCorner(tc.r, tc.text, tc.scale), std::make_pair(tc.x, tc.y)) << tc.text;
  }
}

// The limit is in pixels and may be met exactly: 9 characters are 35 wide and stay on one line at
// 35. At 23 six characters fit, so the break falls after AB CD. A leading space is no place to
// break, as it would leave an empty line.
TEST(Wrap, BreaksGreedilyAtSingleSpaces) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    int64_t max;
    Lines want;
  };
  const Case cases[] = {
      {"ABCD EFGH", 20, {"ABCD", "EFGH"}},
      {"ABCD EFGH", 35, {"ABCD EFGH"}},
      {"ABCDEFGHIJ", 20, {"ABCDEFGHIJ"}},
      {" ABCDEF", 10, {" ABCDEF"}},
      {"", 10, {""}},
      {"AB CD EF GH", 23, {"AB CD", "EF GH"}},         // the last space that fits wins
      // Once nothing fits, the rest stays whole, later spaces and all.
      {"AB CDEFGHIJKL MN", 20, {"AB", "CDEFGHIJKL MN"}},
      {"AB  CD", 7, {"AB", " CD"}},  // only the one space at the break goes
      {"\xC3\xA9\xC3\xA9 AB", 7, {"\xC3\xA9\xC3\xA9", "AB"}},  // measured in code points
  };
  for (const Case& tc : cases) EXPECT_EQ(wrap(tc.text, tc.max), tc.want) << tc.text;
}

}  // namespace
}  // namespace dipui
