/*
 * The tests draw text with DebugPrint on images filled with one background colour, then read the
 * result back as sets of points, one set per colour, and compare those sets. Most of them go
 * through drawn(), which gives the lit pixels and the dark edge of a short text on a sheet large
 * enough to hold it. Layout cases are checked against single glyphs moved by whole cells, and
 * clipped images against a larger image with the same text. The last test checks the rectangle
 * from DebugExtent against the pixels that DebugPrint changed.
 */
#include "platform/debugfont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using platform::DebugCellH;
using platform::DebugCellW;
using platform::DebugPrint;
using Points = std::set<std::pair<int64_t, int64_t>>;

// The background must differ from both text colours, because a pixel counts as untouched only
// while it still equals this value.
constexpr rgba::Color paper{10, 60, 110, 255};
constexpr rgba::Color white{255, 255, 255, 255};
// Points are matched on the exact colour, alpha included, so the edge has to be stored as it is.
// Blended onto the opaque background it would no longer equal this value and would not be found.
constexpr rgba::Color edge{0, 0, 0, 128};
constexpr int64_t maxI = std::numeric_limits<int64_t>::max();
constexpr int64_t minI = std::numeric_limits<int64_t>::min();

// The image is made by size and then given r as its rectangle, so its coordinates can start
// anywhere, below zero too. Max is exclusive: {{-20, -20}, {220, 120}} makes 240 x 140 pixels.
rgba::Image sheet(rgba::Rectangle r) {
  rgba::Image im = rgba::New(r.Max.X - r.Min.X, r.Max.Y - r.Min.Y);
  im.Rect = r;
  for (int64_t y = r.Min.Y; y < r.Max.Y; y++) {
    for (int64_t x = r.Min.X; x < r.Max.X; x++) im.Set(x, y, paper);
  }
  return im;
}

// Points are in the image's own coordinates, not counted from its corner, so sets from sheets with
// different bounds can be compared directly.
Points pointsOf(const rgba::Image& im, rgba::Color c) {
  Points out;
  for (int64_t y = im.Rect.Min.Y; y < im.Rect.Max.Y; y++) {
    for (int64_t x = im.Rect.Min.X; x < im.Rect.Max.X; x++) {
      if (im.At(x, y) == c) out.insert({x, y});
    }
  }
  return out;
}

struct Drawn {
  Points lit, edges;
};

// The text drawn at (x, y) on a sheet roomy enough to hold a few lines whole.
Drawn drawn(std::string_view text, int64_t x, int64_t y) {
  // The 8 pixels of margin to the left and above catch anything drawn before the origin. To the
  // right there is room for about 33 cells of 6 pixels and below for 6 lines of 16; longer text
  // would be cut here and compare wrongly.
  rgba::Image im = sheet({{x - 8, y - 8}, {x + 200, y + 100}});
  DebugPrint(im, text, x, y);
  return {pointsOf(im, white), pointsOf(im, edge)};
}

Points shifted(const Points& p, int64_t dx, int64_t dy) {
  Points out;
  for (auto [x, y] : p) out.insert({x + dx, y + dy});
  return out;
}

// The eight neighbours of every point of p that are not in p themselves.
Points ring(const Points& p) {
  Points out;
  for (auto [x, y] : p) {
    for (int64_t dy = -1; dy <= 1; dy++) {
      for (int64_t dx = -1; dx <= 1; dx++) {
        // The middle step (0, 0) is the point itself and is dropped by the same test as its lit
        // neighbours. The set merges positions reached from several points.
        if (!p.count({x + dx, y + dy})) out.insert({x + dx, y + dy});
      }
    }
  }
  return out;
}

std::string printable() {
  std::string s;
  // The loop ends when c becomes 0x7F, which a signed char still holds, so the upper limit must
  // stay below 0x7F.
  for (char c = 0x20; c <= 0x7E; c++) s += c;
  return s;
}

TEST(DebugPrint, EveryGlyphStaysInsideItsCell) {
  // The cell is columns x+1 … x+6 and rows y … y+15; only the edge ring of
  // the leftmost column may reach back to x.
  const int64_t x = 20, y = 30;
  for (char c : printable() + "\x7F") {
    SCOPED_TRACE(testing::Message() << "char 0x" << std::hex << int(uint8_t(c)));
    const Drawn d = drawn(std::string(1, c), x, y);
    for (auto [px, py] : d.lit) {
      // Lit pixels keep to columns x+1 to x+5 and rows y+1 to y+14, which leaves one pixel on each
      // side for the ring.
      EXPECT_TRUE(px >= x + 1 && px < x + 1 + DebugCellW - 1 && py > y && py < y + DebugCellH - 1)
          << px << "," << py;
    }
    for (auto [px, py] : d.edges) {
      // The ring may use columns x to x+6. Column x+6 is also column x of the next cell, so the
      // rings of neighbours share it.
      EXPECT_TRUE(px >= x && px < x + 1 + DebugCellW && py >= y && py < y + DebugCellH)
          << px << "," << py;
    }
  }
}

TEST(DebugPrint, FullWidthGlyphsStartOneRightOfX) {
  // 'H' and '#' fill all five glyph columns, so they pin the cell's left edge.
  for (auto [x, y] : std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {7, 3}, {-40, -9}}) {
    for (std::string_view c : {"H", "#"}) {
      const Drawn d = drawn(c, x, y);
      ASSERT_FALSE(d.lit.empty());
      // The limits start at the opposite extremes so that the first pixel sets both; the check for
      // an empty set above keeps them from being compared unset.
      int64_t lo = maxI, hi = minI;
      for (auto [px, py] : d.lit) lo = std::min(lo, px), hi = std::max(hi, px);
      EXPECT_EQ(lo, x + 1) << c;
      EXPECT_EQ(hi, x + 5) << c;
    }
  }
}

// One expected cell: the glyph that `alone` draws, moved by whole cells.
struct Cell {
  // DebugPrint is trusted for one glyph at the origin here, and the case then tests only where the
  // glyphs of a longer text land.
  std::string_view alone;
  int64_t col, row;
};

struct LayoutCase {
  const char* name;
  // A std::string and not a C string, since one case holds a zero byte and needs its length given.
  std::string text;
  std::vector<Cell> cells;
};

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, CellsAdvanceSixAndLinesSixteen) {
  const LayoutCase& tc = GetParam();
  const int64_t x = 5, y = 3;
  Points lit, around;
  for (const Cell& c : tc.cells) {
    const Drawn one = drawn(c.alone, x, y);
    const int64_t dx = c.col * DebugCellW, dy = c.row * DebugCellH;
    for (auto p : shifted(one.lit, dx, dy)) lit.insert(p);
    for (auto p : shifted(one.edges, dx, dy)) around.insert(p);
  }
  // Where one glyph's ring would fall on another's lit pixel, the lit pixel wins, so such points
  // leave the expected edge.
  for (auto p : lit) around.erase(p);
  const Drawn d = drawn(tc.text, x, y);
  EXPECT_EQ(d.lit, lit);
  EXPECT_EQ(d.edges, around);
}

// The text "\x7F" draws the replacement box, so it stands for a box in the expected cells. A
// well-formed UTF-8 sequence takes one box however many bytes it has; a malformed one takes a box
// for each byte, so E0 80 AF gives three and z lands in column 3. The character after a hex escape
// must not be a hex digit, or the compiler reads it as part of the escape. Names become test
// names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    DebugPrint, Layout,
    testing::Values(
        LayoutCase{"Advance", "AB", {{"A", 0, 0}, {"B", 1, 0}}},
        LayoutCase{
            "NewlineReturnsToX", "ABC\nD", {{"A", 0, 0}, {"B", 1, 0}, {"C", 2, 0}, {"D", 0, 1}}},
        LayoutCase{"EmptyLines", "\nA\n\nB", {{"A", 0, 1}, {"B", 0, 3}}},
        LayoutCase{"TrailingNewline", "g\n", {{"g", 0, 0}}},
        LayoutCase{"SpaceAdvancesOnly", "a  b", {{"a", 0, 0}, {"b", 3, 0}}},
        LayoutCase{"ControlByteIsABox", "A\tB", {{"A", 0, 0}, {"\x7F", 1, 0}, {"B", 2, 0}}},
        LayoutCase{"NulIsABox", std::string("A\0B", 3), {{"A", 0, 0}, {"\x7F", 1, 0}, {"B", 2, 0}}},
        LayoutCase{"CarriageReturnIsABox", "A\r\nB", {{"A", 0, 0}, {"\x7F", 1, 0}, {"B", 0, 1}}},
        LayoutCase{"TwoByteUtf8IsOneBox",
                   "Zo\xC3\xAB!",
                   {{"Z", 0, 0}, {"o", 1, 0}, {"\x7F", 2, 0}, {"!", 3, 0}}},
        LayoutCase{"ThreeByteUtf8IsOneBox", "\xE2\x82\xAC!", {{"\x7F", 0, 0}, {"!", 1, 0}}},
        LayoutCase{"FourByteUtf8IsOneBox", "\xF0\x9F\x98\x80x", {{"\x7F", 0, 0}, {"x", 1, 0}}},
        LayoutCase{"StrayContinuationBytesAreABoxEach",
                   "\x80\xBFz",
                   {{"\x7F", 0, 0}, {"\x7F", 1, 0}, {"z", 2, 0}}},
        LayoutCase{
            "CutSequenceIsOneBoxAByte", "\xE2\x82z", {{"\x7F", 0, 0}, {"\x7F", 1, 0}, {"z", 2, 0}}},
        LayoutCase{"LeadByteAtTheEnd", "a\xC3", {{"a", 0, 0}, {"\x7F", 1, 0}}},
        LayoutCase{"InvalidByte", "\xFFz", {{"\x7F", 0, 0}, {"z", 1, 0}}},
        LayoutCase{"OverlongSequenceIsOneBoxAByte", "\xE0\x80\xAFz",
                   {{"\x7F", 0, 0}, {"\x7F", 1, 0}, {"\x7F", 2, 0}, {"z", 3, 0}}},
        LayoutCase{"SurrogateIsOneBoxAByte", "\xED\xA0\x80z",
                   {{"\x7F", 0, 0}, {"\x7F", 1, 0}, {"\x7F", 2, 0}, {"z", 3, 0}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(DebugPrint, EdgeIsExactlyTheRingAroundLitPixels) {
  // Every character, packed into lines, so neighbours' rings meet and overlap.
  const std::string all = printable() + "\x7F";
  std::string text;
  for (size_t i = 0; i < all.size(); i++) {
    // The 96 characters make three lines of 32. They end near x = 2 + 32 * 6 = 194 and y = 1 + 3 *
    // 16 = 49, inside the 210 x 60 sheet.
    if (i > 0 && i % 32 == 0) text += '\n';
    text += all[i];
  }
  rgba::Image im = sheet({{0, 0}, {210, 60}});
  DebugPrint(im, text, 2, 1);
  const Points lit = pointsOf(im, white), edges = pointsOf(im, edge);
  EXPECT_EQ(edges, ring(lit));
  const size_t total = size_t(im.W() * im.H());
  EXPECT_EQ(pointsOf(im, paper).size(), total - lit.size() - edges.size()) << "no background box";
}

struct ClipCase {
  const char* name;
  rgba::Rectangle bounds;
  int64_t x, y;
};

class Clip : public testing::TestWithParam<ClipCase> {};

TEST_P(Clip, ShowsTheSamePixelsAsAnUnclippedImage) {
  const ClipCase& tc = GetParam();
  const std::string text = "Kestrove: 0123\nmachine reset!\n" + std::string(150, 'W');
  // This sheet must contain the bounds of each case. The 150 letters of the last line are 900
  // pixels wide, so starting at -800 they still cross columns 0 to 39, and from y = -30 that third
  // line starts at row 2.
  rgba::Image whole = sheet({{-1100, -100}, {300, 200}});
  DebugPrint(whole, text, tc.x, tc.y);
  rgba::Image im = sheet(tc.bounds);
  DebugPrint(im, text, tc.x, tc.y);
  size_t drawnPixels = 0;
  for (int64_t y = tc.bounds.Min.Y; y < tc.bounds.Max.Y; y++) {
    for (int64_t x = tc.bounds.Min.X; x < tc.bounds.Max.X; x++) {
      ASSERT_EQ(im.At(x, y), whole.At(x, y)) << x << "," << y;
      drawnPixels += im.At(x, y) != paper;
    }
  }
  // Two blank images would also agree, so the case must have put something inside the bounds.
  EXPECT_GT(drawnPixels, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    DebugPrint, Clip,
    testing::Values(ClipCase{"TopLeft", {{0, 0}, {40, 40}}, -3, -5},
                    ClipCase{"RightEdge", {{0, 0}, {40, 40}}, 30, 2},
                    ClipCase{"BottomEdge", {{0, 0}, {40, 40}}, 2, 30},
                    ClipCase{"OnlyTheEdgeRingShows", {{0, 0}, {40, 40}}, -6, 0},
                    ClipCase{"LongLineFromFarLeft", {{0, 0}, {40, 40}}, -800, -30},
                    ClipCase{"OffsetBounds", {{100, 50}, {130, 70}}, 97, 45}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(DebugPrint, TextStartingOutsideTheImageDrawsNothing) {
  struct Far {
    int64_t x, y;
    std::string_view text;
  };
  const std::string_view lines = "Wg|\nWg|\nWg|";
  // The near cases miss by a pixel or so: at x = -7 the cell ends in column -1, and at y = -15 the
  // g must leave its bottom row empty. The extreme ones leave no room to add a cell's offset in 64
  // bits, so a position that wrapped round could land in the image.
  const std::vector<Far> cases = {{40, 0, lines},
                                  {0, 40, lines},
                                  {-7, 0, "W"},
                                  {0, -15, "g"},
                                  {maxI, 0, lines},
                                  {0, maxI, lines},
                                  {maxI, maxI, lines},
                                  {minI, minI, lines},
                                  {minI, 0, lines},
                                  {0, minI, lines},
                                  {-1000000000000, 3, lines},
                                  {1000000000000, 3, lines}};
  for (const Far& f : cases) {
    rgba::Image im = sheet({{0, 0}, {40, 40}});
    DebugPrint(im, f.text, f.x, f.y);
    EXPECT_EQ(pointsOf(im, paper).size(), 40u * 40u) << f.x << "," << f.y;
  }
}

TEST(DebugPrint, EveryPrintableCharacterHasItsOwnShape) {
  // Shapes are compared as point sets, so each glyph is drawn at the same origin. emplace keeps
  // the first character with a shape, which the message then names.
  std::map<Points, char> seen;
  const Points box = drawn("\x7F", 0, 0).lit;
  EXPECT_FALSE(box.empty());
  for (char c : printable()) {
    SCOPED_TRACE(testing::Message() << "'" << c << "'");
    const Points lit = drawn(std::string(1, c), 0, 0).lit;
    if (c == ' ') {
      EXPECT_TRUE(lit.empty());
      EXPECT_TRUE(drawn(" ", 0, 0).edges.empty());
      continue;
    }
    EXPECT_FALSE(lit.empty());
    EXPECT_NE(lit, box) << "looks like the replacement box";
    auto [it, fresh] = seen.emplace(lit, c);
    EXPECT_TRUE(fresh) << "same shape as '" << it->second << "'";
  }
}

}  // namespace

namespace {

// DebugExtent holds every pixel the text writes, on lines of any length, with
// descenders, boxes and an empty line, and is empty for the empty text.
TEST(DebugExtent, HoldsEveryPixelTheTextWrites) {
  const std::vector<std::string_view> texts = {
      "W", "gjpqy|", "MACHINE RESET", "short\nA LONGER SECOND LINE\n\nlast", "caf\xC3\xA9 \xFF", "trailing\n"};
  for (std::string_view text : texts) {
    rgba::Image im = sheet({{-20, -20}, {220, 120}});
    DebugPrint(im, text, 3, 5);
    // Only containment is checked: the extent may be larger than the pixels drawn.
    const rgba::Rectangle e = platform::DebugExtent(text, 3, 5);
    size_t drawnPixels = 0;
    for (int64_t y = im.Rect.Min.Y; y < im.Rect.Max.Y; y++)
      for (int64_t x = im.Rect.Min.X; x < im.Rect.Max.X; x++) {
        if (im.At(x, y) == paper) continue;
        drawnPixels++;
        ASSERT_TRUE(x >= e.Min.X && x < e.Max.X && y >= e.Min.Y && y < e.Max.Y) << text << ": " << x << "," << y;
      }
    EXPECT_GT(drawnPixels, 0u) << text;
  }
  const rgba::Rectangle none = platform::DebugExtent("", 3, 5);
  // Equal corners mean an empty rectangle; where it lies is left open.
  EXPECT_EQ(none.Min, none.Max);
}

}  // namespace
