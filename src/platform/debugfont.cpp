#include "platform/debugfont.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "utf8/utf8.h"

namespace platform {
namespace {

// A glyph is 5 columns by 12 rows: rows 0-8 hold the capitals, with the
// baseline under row 8, and rows 9-11 the descenders. It sits 2 rows down in
// its cell so the edge ring stays inside the cell and two lines 16 pixels apart
// never touch.
constexpr int64_t glyphW = 5, glyphH = 12, glyphTop = 2;
constexpr size_t glyphCount = 96;  // the 95 printable characters, then the box
constexpr size_t boxIndex = 95;
constexpr size_t perStrip = 8, stripCount = glyphCount / perStrip;

using Strip = std::array<std::string_view, glyphH>;

// Eight glyphs side by side in code order from the space, one space between
// them; '#' lit, '.' unlit. The last glyph of all is the replacement box.
constexpr std::array<Strip, stripCount> art = {{
    // spc   '!'   '"'   '#'   '$'   '%'   '&'   '\''
    {{
        "..... ..#.. .#.#. ..... ..#.. ..... .##.. ..#..",
        "..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#..",
        "..... ..#.. .#.#. .#.#. #.#.. ##..# #..#. ..#..",
        "..... ..#.. ..... ##### #.#.. ...#. .##.. .....",
        "..... ..#.. ..... .#.#. .###. ..#.. .#... .....",
        "..... ..#.. ..... ##### ..#.# .#... #.#.# .....",
        "..... ..#.. ..... .#.#. ..#.# #..## #..#. .....",
        "..... ..... ..... .#.#. ####. #..## #..#. .....",
        "..... ..#.. ..... ..... ..#.. ..... .##.# .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
    }},
    // '('   ')'   '*'   '+'   ','   '-'   '.'   '/'
    {{
        "...#. .#... ..... ..... ..... ..... ..... ....#",
        "..#.. ..#.. ..... ..... ..... ..... ..... ....#",
        ".#... ...#. ..#.. ..#.. ..... ..... ..... ...#.",
        ".#... ...#. #.#.# ..#.. ..... ..... ..... ...#.",
        ".#... ...#. .###. ##### ..... ##### ..... ..#..",
        ".#... ...#. #.#.# ..#.. ..... ..... ..... .#...",
        ".#... ...#. ..#.. ..#.. ..... ..... ..... .#...",
        "..#.. ..#.. ..... ..... ..##. ..... ..##. #....",
        "...#. .#... ..... ..... ..##. ..... ..##. #....",
        "..... ..... ..... ..... ..#.. ..... ..... .....",
        "..... ..... ..... ..... .#... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
    }},
    // '0'   '1'   '2'   '3'   '4'   '5'   '6'   '7'
    {{
        ".###. ..#.. .###. .###. ...#. ##### ..##. #####",
        "#...# .##.. #...# #...# ..##. #.... .#... ....#",
        "#...# #.#.. ....# ....# .#.#. #.... #.... ....#",
        "#..## ..#.. ....# ....# #..#. ####. #.... ...#.",
        "#.#.# ..#.. ...#. ..##. #..#. ....# ####. ...#.",
        "##..# ..#.. ..#.. ....# ##### ....# #...# ..#..",
        "#...# ..#.. .#... ....# ...#. ....# #...# ..#..",
        "#...# ..#.. #.... #...# ...#. #...# #...# ..#..",
        ".###. ##### ##### .###. ...#. .###. .###. ..#..",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
    }},
    // '8'   '9'   ':'   ';'   '<'   '='   '>'   '?'
    {{
        ".###. .###. ..... ..... ..... ..... ..... .###.",
        "#...# #...# ..... ..... ....# ..... #.... #...#",
        "#...# #...# ..... ..... ...#. ..... .#... ....#",
        "#...# #...# ..##. ..##. ..#.. ##### ..#.. ...#.",
        ".###. .#### ..##. ..##. .#... ..... ...#. ..#..",
        "#...# ....# ..... ..... ..#.. ##### ..#.. ..#..",
        "#...# ....# ..... ..... ...#. ..... .#... ..#..",
        "#...# ...#. ..##. ..##. ....# ..... #.... .....",
        ".###. .##.. ..##. ..##. ..... ..... ..... ..#..",
        "..... ..... ..... ..#.. ..... ..... ..... .....",
        "..... ..... ..... .#... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
    }},
    // '@'   'A'   'B'   'C'   'D'   'E'   'F'   'G'
    {{
        ".###. .###. ####. .###. ###.. ##### ##### .###.",
        "#...# #...# #...# #...# #..#. #.... #.... #...#",
        "#.### #...# #...# #.... #...# #.... #.... #....",
        "#.#.# #...# #...# #.... #...# #.... #.... #....",
        "#.#.# ##### ####. #.... #...# ####. ####. #.###",
        "#.### #...# #...# #.... #...# #.... #.... #...#",
        "#.... #...# #...# #.... #...# #.... #.... #...#",
        "#.... #...# #...# #...# #..#. #.... #.... #...#",
        ".#### #...# ####. .###. ###.. ##### #.... .###.",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
    }},
    // 'H'   'I'   'J'   'K'   'L'   'M'   'N'   'O'
    {{
        "#...# .###. ..### #...# #.... #...# #...# .###.",
        "#...# ..#.. ...#. #...# #.... ##.## ##..# #...#",
        "#...# ..#.. ...#. #..#. #.... #.#.# ##..# #...#",
        "#...# ..#.. ...#. #.#.. #.... #.#.# #.#.# #...#",
        "##### ..#.. ...#. ##... #.... #...# #.#.# #...#",
        "#...# ..#.. ...#. #.#.. #.... #...# #.#.# #...#",
        "#...# ..#.. #..#. #..#. #.... #...# #..## #...#",
        "#...# ..#.. #..#. #...# #.... #...# #..## #...#",
        "#...# .###. .##.. #...# ##### #...# #...# .###.",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
    }},
    // 'P'   'Q'   'R'   'S'   'T'   'U'   'V'   'W'
    {{
        "####. .###. ####. .###. ##### #...# #...# #...#",
        "#...# #...# #...# #...# ..#.. #...# #...# #...#",
        "#...# #...# #...# #.... ..#.. #...# #...# #...#",
        "#...# #...# #...# #.... ..#.. #...# #...# #...#",
        "####. #...# ####. .###. ..#.. #...# #...# #.#.#",
        "#.... #...# #.#.. ....# ..#.. #...# .#.#. #.#.#",
        "#.... #.#.# #..#. ....# ..#.. #...# .#.#. #.#.#",
        "#.... #..#. #...# #...# ..#.. #...# ..#.. ##.##",
        "#.... .##.# #...# .###. ..#.. .###. ..#.. #...#",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
    }},
    // 'X'   'Y'   'Z'   '['   '\\'  ']'   '^'   '_'
    {{
        "#...# #...# ##### .###. #.... .###. ..#.. .....",
        "#...# #...# ....# .#... #.... ...#. .#.#. .....",
        ".#.#. .#.#. ...#. .#... .#... ...#. #...# .....",
        ".#.#. .#.#. ...#. .#... .#... ...#. ..... .....",
        "..#.. ..#.. ..#.. .#... ..#.. ...#. ..... .....",
        ".#.#. ..#.. .#... .#... ...#. ...#. ..... .....",
        ".#.#. ..#.. .#... .#... ...#. ...#. ..... .....",
        "#...# ..#.. #.... .#... ....# ...#. ..... .....",
        "#...# ..#.. ##### .###. ....# .###. ..... .....",
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... ..... ..... ..... #####",
        "..... ..... ..... ..... ..... ..... ..... .....",
    }},
    // '`'   'a'   'b'   'c'   'd'   'e'   'f'   'g'
    {{
        ".#... ..... #.... ..... ....# ..... ..##. .....",
        "..#.. ..... #.... ..... ....# ..... .#..# .....",
        "..... ..... #.... ..... ....# ..... .#... .....",
        "..... .###. #.##. .###. .##.# .###. ####. .####",
        "..... ....# ##..# #...# #..## #...# .#... #...#",
        "..... .#### #...# #.... #...# ##### .#... #...#",
        "..... #...# #...# #.... #...# #.... .#... #...#",
        "..... #...# ##..# #...# #..## #...# .#... #..##",
        "..... .#### #.##. .###. .##.# .###. .#... .##.#",
        "..... ..... ..... ..... ..... ..... ..... ....#",
        "..... ..... ..... ..... ..... ..... ..... #...#",
        "..... ..... ..... ..... ..... ..... ..... .###.",
    }},
    // 'h'   'i'   'j'   'k'   'l'   'm'   'n'   'o'
    {{
        "#.... ..... ..... #.... .##.. ..... ..... .....",
        "#.... ..#.. ...#. #.... ..#.. ..... ..... .....",
        "#.... ..... ..... #.... ..#.. ..... ..... .....",
        "#.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###.",
        "##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...#",
        "#...# ..#.. ...#. ##... ..#.. #.#.# #...# #...#",
        "#...# ..#.. ...#. #.#.. ..#.. #.#.# #...# #...#",
        "#...# ..#.. ...#. #..#. ..#.. #.#.# #...# #...#",
        "#...# .###. ...#. #...# .###. #.#.# #...# .###.",
        "..... ..... ...#. ..... ..... ..... ..... .....",
        "..... ..... #..#. ..... ..... ..... ..... .....",
        "..... ..... .##.. ..... ..... ..... ..... .....",
    }},
    // 'p'   'q'   'r'   's'   't'   'u'   'v'   'w'
    {{
        "..... ..... ..... ..... ..... ..... ..... .....",
        "..... ..... ..... ..... .#... ..... ..... .....",
        "..... ..... ..... ..... .#... ..... ..... .....",
        "#.##. .##.# #.##. .#### ####. #...# #...# #...#",
        "##..# #..## ##..# #.... .#... #...# #...# #...#",
        "#...# #...# #.... .###. .#... #...# #...# #.#.#",
        "#...# #...# #.... ....# .#... #...# .#.#. #.#.#",
        "##..# #..## #.... ....# .#..# #..## .#.#. #.#.#",
        "#.##. .##.# #.... ####. ..##. .##.# ..#.. .#.#.",
        "#.... ....# ..... ..... ..... ..... ..... .....",
        "#.... ....# ..... ..... ..... ..... ..... .....",
        "#.... ....# ..... ..... ..... ..... ..... .....",
    }},
    // 'x'   'y'   'z'   '{'   '|'   '}'   '~'   box
    {{
        "..... ..... ..... ...## ..#.. ##... ..... #####",
        "..... ..... ..... ..#.. ..#.. ..#.. ..... #...#",
        "..... ..... ..... ..#.. ..#.. ..#.. ..... #...#",
        "#...# #...# ##### ..#.. ..#.. ..#.. .#... #...#",
        ".#.#. #...# ...#. .#... ..#.. ...#. #.#.# #...#",
        "..#.. #...# ..#.. ..#.. ..#.. ..#.. ...#. #...#",
        "..#.. #...# .#... ..#.. ..#.. ..#.. ..... #...#",
        ".#.#. #..## #.... ..#.. ..#.. ..#.. ..... #...#",
        "#...# .##.# ##### ...## ..#.. ##... ..... #...#",
        "..... ....# ..... ..... ..#.. ..... ..... #...#",
        "..... #...# ..... ..... ..#.. ..... ..... #...#",
        "..... .###. ..... ..... ..... ..... ..... #####",
    }},
}};

constexpr size_t stripWidth = perStrip * (glyphW + 1) - 1;

constexpr bool artIsWellFormed() {
  for (const Strip& s : art) {
    for (std::string_view row : s) {
      if (row.size() != stripWidth) return false;
      for (size_t i = 0; i < row.size(); i++) {
        const bool gap = i % (glyphW + 1) == glyphW;
        if (gap ? row[i] != ' ' : row[i] != '#' && row[i] != '.') return false;
      }
    }
  }
  return true;
}
static_assert(artIsWellFormed(), "every strip row is eight 5-column glyphs split by spaces");

// Each row as a bit mask, bit 4 the leftmost column.
using Glyph = std::array<uint8_t, glyphH>;

constexpr std::array<Glyph, glyphCount> packGlyphs() {
  std::array<Glyph, glyphCount> out{};
  for (size_t g = 0; g < glyphCount; g++) {
    const Strip& s = art[g / perStrip];
    const size_t left = g % perStrip * (glyphW + 1);
    for (size_t r = 0; r < glyphH; r++) {
      uint8_t bits = 0;
      for (size_t c = 0; c < glyphW; c++) bits = uint8_t(bits << 1 | (s[r][left + c] == '#'));
      out[g][r] = bits;
    }
  }
  return out;
}
constexpr std::array<Glyph, glyphCount> glyphs = packGlyphs();

constexpr bool lit(const Glyph& g, int64_t col, int64_t row) {
  return (g[row] >> (glyphW - 1 - col) & 1) != 0;
}

// Each glyph's edge ring: every pixel within one step (diagonals too) of a lit
// one, as glyphH + 2 rows from row -1, each with bit 6 for column -1 down to
// bit 0 for column glyphW. Drawn once a pixel instead of once a neighbour.
using Ring = std::array<uint8_t, glyphH + 2>;

constexpr std::array<Ring, glyphCount> ringGlyphs() {
  std::array<Ring, glyphCount> out{};
  for (size_t g = 0; g < glyphCount; g++) {
    std::array<uint8_t, glyphH + 2> wide{};  // lit pixels spread sideways
    for (size_t r = 0; r < glyphH; r++) {
      const unsigned b = glyphs[g][r];
      wide[r + 1] = uint8_t(b | b << 1 | b << 2);
    }
    for (size_t r = 0; r < glyphH + 2; r++) {
      out[g][r] = uint8_t(wide[r] | (r > 0 ? wide[r - 1] : 0) | (r + 1 < glyphH + 2 ? wide[r + 1] : 0));
    }
  }
  return out;
}
constexpr std::array<Ring, glyphCount> rings = ringGlyphs();

// Calls f(glyph, left, top) for every drawn cell of the text.
template <class F>
void eachCell(std::string_view text, int64_t x, int64_t y, F&& f) {
  int64_t left = x + 1, top = y;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = uint8_t(text[i]);
    // A whole UTF-8 character costs one cell; anything malformed, one a byte.
    i += utf8::Decode(text.substr(i)).Len;
    if (b == '\n') {
      left = x + 1;
      top += DebugCellH;
      continue;
    }
    f(glyphs[b >= 0x20 && b <= 0x7E ? b - 0x20 : boxIndex], left, top);
    left += DebugCellW;
  }
}

// Whether any pixel of the cell, its edge ring included, falls in the image.
bool touches(const rgba::Image& im, int64_t left, int64_t top) {
  const rgba::Rectangle& r = im.Rect;
  return left - 1 < r.Max.X && left + glyphW + 1 > r.Min.X && top + glyphTop - 1 < r.Max.Y &&
         top + glyphTop + glyphH + 1 > r.Min.Y;
}


constexpr rgba::Color white{255, 255, 255, 255};
constexpr rgba::Color edge{0, 0, 0, 128};

// Whether the cell, its edge ring included, lies wholly inside the image.
bool inside(const rgba::Image& im, int64_t left, int64_t top) {
  const rgba::Rectangle& r = im.Rect;
  return left - 1 >= r.Min.X && left + glyphW + 1 <= r.Max.X && top + glyphTop - 1 >= r.Min.Y &&
         top + glyphTop + glyphH + 1 <= r.Max.Y;
}

// Sets the pixels of bits (bit n - 1 the leftmost) from p on to c.
inline void setBits(uint8_t* p, unsigned bits, int n, rgba::Color c) {
  uint32_t px;
  const uint8_t b[4] = {c.R, c.G, c.B, c.A};
  std::memcpy(&px, b, 4);
  while (bits != 0) {
    const int k = std::countr_zero(bits);
    std::memcpy(p + 4 * (n - 1 - k), &px, 4);
    bits &= bits - 1;
  }
}

void drawEdge(rgba::Image& im, const Glyph& g, int64_t left, int64_t top) {
  const Ring& ring = rings[static_cast<size_t>(&g - glyphs.data())];
  if (inside(im, left, top)) {
    uint8_t* row = im.Pix.data() + im.offset(left - 1, top + glyphTop - 1);
    for (size_t r = 0; r < glyphH + 2; r++, row += im.Stride) setBits(row, ring[r], glyphW + 2, edge);
    return;
  }
  for (int64_t r = 0; r < glyphH + 2; r++) {
    for (int64_t c = 0; c < glyphW + 2; c++) {
      if (ring[static_cast<size_t>(r)] >> (glyphW + 1 - c) & 1) im.Set(left + c - 1, top + glyphTop + r - 1, edge);
    }
  }
}

void drawLit(rgba::Image& im, const Glyph& g, int64_t left, int64_t top) {
  if (inside(im, left, top)) {
    uint8_t* row = im.Pix.data() + im.offset(left, top + glyphTop);
    for (size_t r = 0; r < glyphH; r++, row += im.Stride) setBits(row, g[r], glyphW, white);
    return;
  }
  for (int64_t r = 0; r < glyphH; r++) {
    for (int64_t c = 0; c < glyphW; c++) {
      if (lit(g, c, r)) im.Set(left + c, top + glyphTop + r, white);
    }
  }
}

}  // namespace

void DebugPrint(rgba::Image& im, std::string_view text, int64_t x, int64_t y) {
  // Text only grows right and down from (x, y + 1), so a start past the image
  // draws nothing; leaving here also keeps the cell arithmetic from overflowing.
  if (x >= im.Rect.Max.X || y >= im.Rect.Max.Y) return;
  // Every edge first, then every glyph pixel, so no edge ring ever covers a lit
  // pixel of its own character or of a neighbour.
  eachCell(text, x, y, [&](const Glyph& g, int64_t left, int64_t top) {
    if (touches(im, left, top)) drawEdge(im, g, left, top);
  });
  eachCell(text, x, y, [&](const Glyph& g, int64_t left, int64_t top) {
    if (touches(im, left, top)) drawLit(im, g, left, top);
  });
}

rgba::Rectangle DebugExtent(std::string_view text, int64_t x, int64_t y) {
  rgba::Rectangle r;
  bool any = false;
  eachCell(text, x, y, [&](const Glyph&, int64_t left, int64_t top) {
    const rgba::Rectangle cell{{left - 1, top + glyphTop - 1}, {left + glyphW + 1, top + glyphTop + glyphH + 1}};
    if (!any) {
      r = cell;
      any = true;
      return;
    }
    r.Min = {std::min(r.Min.X, cell.Min.X), std::min(r.Min.Y, cell.Min.Y)};
    r.Max = {std::max(r.Max.X, cell.Max.X), std::max(r.Max.Y, cell.Max.Y)};
  });
  return r;
}

}  // namespace platform
