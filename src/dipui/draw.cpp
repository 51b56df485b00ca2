/*
 * Turns text and rectangles into pixels of an rgba::Image. The font is kept as readable pictures,
 * from which two tables are built at compile time: one from character code to glyph index, one
 * from glyph index to a mask of lit pixels. Text is decoded one code point at a time, looked up,
 * then stamped either straight into the pixel buffer or cell by cell through the clipped Fill.
 * Centring and wrapping rest on the same four-column advance that drawing uses, so a change to the
 * spacing has to be made in all of them.
 */
#include "dipui/draw.h"

#include <algorithm>
#include <cstring>

#include "utf8/utf8.h"

namespace dipui {

namespace {

// A row's position here is the index that both derived tables and glyphs share, so the order is
// free but must be the same in all three. Each string needs three characters, as the packing below
// reads columns 0 to 2.
constexpr std::array<Glyph, 51> glyphTable = {{
    {U'0', {"###", "# #", "# #", "# #", "###"}},
    {U'1', {" # ", "## ", " # ", " # ", "###"}},
    {U'2', {"###", "  #", "###", "#  ", "###"}},
    {U'3', {"###", "  #", "###", "  #", "###"}},
    {U'4', {"# #", "# #", "###", "  #", "  #"}},
    {U'5', {"###", "#  ", "###", "  #", "###"}},
    {U'6', {"###", "#  ", "###", "# #", "###"}},
    {U'7', {"###", "  #", "  #", "  #", "  #"}},
    {U'8', {"###", "# #", "###", "# #", "###"}},
    {U'9', {"###", "# #", "###", "  #", "###"}},
    {U'A', {"###", "# #", "###", "# #", "# #"}},
    {U'B', {"## ", "# #", "## ", "# #", "## "}},
    {U'C', {"###", "#  ", "#  ", "#  ", "###"}},
    {U'D', {"## ", "# #", "# #", "# #", "## "}},
    {U'E', {"###", "#  ", "## ", "#  ", "###"}},
    {U'F', {"###", "#  ", "## ", "#  ", "#  "}},
    {U'G', {"###", "#  ", "# #", "# #", "###"}},
    {U'H', {"# #", "# #", "###", "# #", "# #"}},
    {U'I', {"###", " # ", " # ", " # ", "###"}},
    {U'J', {"  #", "  #", "  #", "# #", "###"}},
    {U'K', {"# #", "# #", "## ", "# #", "# #"}},
    {U'L', {"#  ", "#  ", "#  ", "#  ", "###"}},
    {U'M', {"# #", "###", "###", "# #", "# #"}},
    {U'N', {"## ", "# #", "# #", "# #", "# #"}},
    {U'O', {"###", "# #", "# #", "# #", "###"}},
    {U'P', {"###", "# #", "###", "#  ", "#  "}},
    {U'Q', {"###", "# #", "# #", "###", "  #"}},
    {U'R', {"## ", "# #", "## ", "# #", "# #"}},
    {U'S', {"###", "#  ", "###", "  #", "###"}},
    {U'T', {"###", " # ", " # ", " # ", " # "}},
    {U'U', {"# #", "# #", "# #", "# #", "###"}},
    {U'V', {"# #", "# #", "# #", "# #", " # "}},
    {U'W', {"# #", "# #", "###", "###", "# #"}},
    {U'X', {"# #", "# #", " # ", "# #", "# #"}},
    {U'Y', {"# #", "# #", " # ", " # ", " # "}},
    {U'Z', {"###", "  #", " # ", "#  ", "###"}},
    {U':', {"   ", " # ", "   ", " # ", "   "}},
    {U'-', {"   ", "   ", "###", "   ", "   "}},
    {U'.', {"   ", "   ", "   ", "   ", " # "}},
    {U'/', {"  #", "  #", " # ", "#  ", "#  "}},
    {U'+', {"   ", " # ", "###", " # ", "   "}},
    {U',', {"   ", "   ", "   ", " # ", "#  "}},
    {U'!', {" # ", " # ", " # ", "   ", " # "}},
    {U'?', {"###", "  #", " ##", "   ", " # "}},
    {U'%', {"# #", "  #", " # ", "#  ", "# #"}},
    {U'(', {" # ", "#  ", "#  ", "#  ", " # "}},
    {U')', {" # ", "  #", "  #", "  #", " # "}},
    {U'\'', {" # ", " # ", "   ", "   ", "   "}},
    {U'*', {"   ", "# #", " # ", "# #", "   "}},
    {U'x', {"   ", "# #", " # ", "# #", "   "}},
    {U' ', {"   ", "   ", "   ", "   ", "   "}},
}};

// Every glyph but the lower-case x is ASCII below 0x80, so a direct index by
// byte finds them without a search; -1 marks a character the font lacks.
constexpr std::array<int8_t, 128> asciiIndex = [] {
  std::array<int8_t, 128> idx{};
  idx.fill(-1);
  // A Char of 128 or more would index past the array and stop the build; if a character were
  // listed twice, the later row would win.
  for (size_t i = 0; i < glyphTable.size(); i++) idx[glyphTable[i].Char] = static_cast<int8_t>(i);
  return idx;
}();

}  // namespace

const std::array<Glyph, 51> glyphs = glyphTable;

const Glyph* glyphFor(char32_t c) {
  // The range test comes first because it guards the index: U+00D7 is 215 and is refused before
  // the table is read.
  if (c >= asciiIndex.size() || asciiIndex[c] < 0) return nullptr;
  return &glyphs[static_cast<size_t>(asciiIndex[c])];
}

int64_t TextWidth(std::string_view text, int64_t scale) {
  const int64_t n = utf8::Count(text);
  // A glyph is three columns plus one blank, and the last blank is not counted: two characters
  // take 7 pixels at scale 1 and 14 at scale 2. Without the zero case, empty text would measure
  // -scale.
  return n == 0 ? 0 : scale * (4 * n - 1);
}

namespace {

// Each glyph's lit pixels as 15 bits, row by row from the top, three a row
// with the left column in the lowest bit.
constexpr std::array<uint16_t, glyphTable.size()> glyphBits = [] {
  std::array<uint16_t, glyphTable.size()> bits{};
  for (size_t i = 0; i < glyphTable.size(); i++) {
    for (size_t j = 0; j < 5; j++) {
      for (size_t k = 0; k < 3; k++) {
        // For '-' only row 2 is lit, which sets bits 6, 7 and 8 and gives 0x1C0.
        if (glyphTable[i].Rows[j][k] == '#') bits[i] |= static_cast<uint16_t>(1u << (3 * j + k));
      }
    }
  }
  return bits;
}();

void drawGlyph(rgba::Image& img, int64_t x, int64_t y, const Glyph& g, rgba::Color c,
               int64_t scale) {
  // The index comes from the address, so g must be an element of glyphs itself, as glyphFor
  // returns, and not a copy.
  const uint16_t bits = glyphBits[static_cast<size_t>(&g - glyphs.data())];
  // Two opposite corners inside a rectangular image put the whole 3 × 5 cell inside. Larger scales
  // and cells that cross an edge take the slower loop below, where Fill clips.
  if (scale == 1 && img.In(x, y) && img.In(x + 2, y + 4)) {
    // Wholly inside: the lit pixels are stored directly.
    const uint8_t px[4] = {c.R, c.G, c.B, c.A};
    uint8_t* row = img.Pix.data() + img.offset(x, y);
    for (int j = 0; j < 5; j++, row += img.Stride) {
      for (int k = 0; k < 3; k++) {
        if (bits >> (3 * j + k) & 1) std::memcpy(row + 4 * k, px, 4);
      }
    }
    return;
  }
  for (int64_t j = 0; j < 5; j++) {
    for (int64_t k = 0; k < 3; k++) {
      if (bits >> (3 * j + k) & 1) Fill(img, {x + scale * k, y + scale * j, scale, scale}, c);
    }
  }
}

}  // namespace

void DrawText(rgba::Image& img, int64_t x, int64_t y, std::string_view text, rgba::Color c,
              int64_t scale) {
  // The font contains '?', so this is never null and can stand in for a missing glyph.
  const Glyph* unknown = glyphFor(U'?');
  while (!text.empty()) {
    const utf8::Rune r = utf8::Decode(text);
    text.remove_prefix(r.Len);
    const Glyph* g = glyphFor(r.C);
    drawGlyph(img, x, y, g ? *g : *unknown, c, scale);
    // A replaced character advances like any other, which keeps the drawn width equal to
    // TextWidth.
    x += 4 * scale;
  }
}

void Fill(rgba::Image& img, Rect r, rgba::Color c) { rgba::Fill(img, r.X, r.Y, r.W, r.H, c); }

void Outline(rgba::Image& img, Rect r, rgba::Color c) {
  // The strips have a fixed thickness of 1, so a rectangle with W 0 and H 5 would otherwise still
  // get a column drawn.
  if (r.W <= 0 || r.H <= 0) return;
  Fill(img, {r.X, r.Y, r.W, 1}, c);
  Fill(img, {r.X, r.Y + r.H - 1, r.W, 1}, c);
  Fill(img, {r.X, r.Y, 1, r.H}, c);
  Fill(img, {r.X + r.W - 1, r.Y, 1, r.H}, c);
}

void Box(rgba::Image& img, Rect r, rgba::Color fill, rgba::Color line) {
  // The outline lies within the same rectangle, so it has to come after the fill or be painted
  // over.
  Fill(img, r, fill);
  Outline(img, r, line);
}

void Centred(rgba::Image& img, Rect r, std::string_view text, int64_t scale, rgba::Color c) {
  // "RESET" at scale 2 is 38 wide, so in a rectangle 112 wide it starts 37 pixels in.
  const int64_t x = r.X + (r.W - TextWidth(text, scale)) / 2;
  const int64_t y = r.Y + (r.H - 5 * scale) / 2;
  DrawText(img, x, y, text, c, scale);
}

namespace {

// The byte offset of the last space whose preceding text fits in max pixels,
// or -1 when there is none.
int64_t lastFittingSpace(std::string_view text, int64_t max) {
  int64_t best = -1;
  int64_t before = 0;  // code points before pos
  for (size_t pos = 0; pos < text.size();) {
    if (text[pos] == ' ') {
      // This is TextWidth at scale 1, kept as a running count so that the text is not measured
      // again at each space.
      const int64_t w = before == 0 ? 0 : 4 * before - 1;
      if (w > max) break;  // widths only grow from here
      best = static_cast<int64_t>(pos);
    }
    // The position moves by bytes while the width counts code points, so multi-byte characters are
    // measured as one glyph.
    pos += utf8::Decode(text.substr(pos)).Len;
    before++;
  }
  return best;
}

}  // namespace

bool lineWrap::next(std::string_view& line) {
  if (done) return false;
  if (TextWidth(rest, 1) > max) {
    const int64_t at = lastFittingSpace(rest, max);
    if (at > 0) {  // else nothing to break at, or only before the first character
      line = rest.substr(0, static_cast<size_t>(at));
      // The extra one drops the space broken at: "AB CD EF" with max 19 gives "AB CD", then "EF".
      rest.remove_prefix(static_cast<size_t>(at) + 1);
      return true;
    }
  }
  line = rest;
  rest = {};
  // The flag, not an empty rest, marks the end, so empty text still gives one empty line.
  done = true;
  return true;
}

std::vector<std::string> wrap(std::string_view text, int64_t max) {
  std::vector<std::string> lines;
  lineWrap w{text, max};
  for (std::string_view line; w.next(line);) lines.emplace_back(line);
  return lines;
}

}  // namespace dipui
