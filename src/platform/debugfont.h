// The program's own text for notices and the ROM problem window: a fixed 6 × 16
// cell font, white glyphs ringed by a half-transparent black edge so they read
// over any picture, with no background box.
#pragma once

#include <cstdint>
#include <string_view>

#include "rgba/rgba.h"

namespace platform {

inline constexpr int64_t DebugCellW = 6, DebugCellH = 16;

// Draws text with the first cell's left edge at x + 1 and its top at y; each
// character advances 6 pixels and '\n' returns to x + 1, 16 pixels lower.
// Glyph pixels are (255,255,255,255); every pixel next to one (the eight
// neighbours) that is not itself a glyph pixel becomes (0,0,0,128). Other
// pixels are left as they were, and pixels outside the image are skipped.
// Anything outside printable ASCII draws a replacement box in its cell: one
// box for each whole UTF-8 sequence, one for every other byte.
void DebugPrint(rgba::Image& im, std::string_view text, int64_t x, int64_t y);

// A rectangle holding every pixel DebugPrint(im, text, x, y) may write,
// whatever the image: the smallest round its characters' cells and edge rings;
// empty (Min == Max) for the empty text.
rgba::Rectangle DebugExtent(std::string_view text, int64_t x, int64_t y);

}  // namespace platform
