// Decoded graphics: one byte a pixel (colour value 0-7), and the palette.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "assets/assets.h"

namespace assets {

struct Gfx {
  std::array<std::array<std::array<uint8_t, 8>, 8>, 1024> Chars{};    // [char][row][col]
  std::array<std::array<std::array<uint8_t, 16>, 16>, 256> Sprites{}; // [sprite][row][col]
  std::array<std::array<std::array<uint8_t, 16>, 16>, 64> BG{};       // [tile][row][col]
  std::array<uint8_t, 2048> BGMap{};
};

// Decodes the graphics of a loaded set (rows and columns as stored; the screen
// shows them a quarter turn round).
std::unique_ptr<Gfx> Decode(const ROMs& r);

struct RGB {
  uint8_t r, g, b;
  bool operator==(const RGB&) const = default;
};
// The colour of a palette register value (stored inverted, resistor-weighted).
RGB Palette(uint8_t v);

}  // namespace assets
