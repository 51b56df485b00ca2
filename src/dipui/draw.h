// The editor's drawing kit: solid rectangles, one-pixel outlines, outlined
// boxes and text in a fixed 3 × 5 pixel font at any whole scale, plus a greedy
// word wrapper measured in that font. Everything is clipped to the image's own
// bounds and nothing is blended: the four colour bytes are stored as they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rgba/rgba.h"

namespace dipui {

// Covers columns X … X+W−1 and rows Y … Y+H−1.
struct Rect {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const Rect&) const = default;
};

// One character of the font: five rows of three columns, top row first, '#'
// for a lit pixel and ' ' for an unlit one.
struct Glyph {
  char32_t Char = 0;
  std::array<std::string_view, 5> Rows;
};

// The 51 characters of the font (digits, capitals, a little punctuation, the
// lower-case x and the space).
extern const std::array<Glyph, 51> glyphs;

// The glyph of code point c, or nullptr when the font lacks it.
const Glyph* glyphFor(char32_t c);

// scale · (4n − 1) pixels for n code points, 0 for the empty text.
int64_t TextWidth(std::string_view text, int64_t scale);

// Draws text with its top-left corner at (x, y); characters the font lacks
// are drawn as '?'. Unlit cells are left as they were.
void DrawText(rgba::Image& img, int64_t x, int64_t y, std::string_view text, rgba::Color c,
              int64_t scale);

void Fill(rgba::Image& img, Rect r, rgba::Color c);
// The border lies inside r, one pixel thick.
void Outline(rgba::Image& img, Rect r, rgba::Color c);
void Box(rgba::Image& img, Rect r, rgba::Color fill, rgba::Color line);
// Text centred in r; a text wider than r spills out evenly on both sides.
void Centred(rgba::Image& img, Rect r, std::string_view text, int64_t scale, rgba::Color c);

// Splits text greedily at single spaces into lines of at most max pixels at
// scale 1. A word wider than max is never broken and stays on a line of its own.
std::vector<std::string> wrap(std::string_view text, int64_t max);

// Walks the lines wrap would make, as views of the text, without making them.
struct lineWrap {
  std::string_view rest;
  int64_t max = 0;
  bool done = false;
  // Sets line to the next line; false once the last has been given.
  bool next(std::string_view& line);
};

}  // namespace dipui
