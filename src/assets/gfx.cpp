// Three-plane graphics to one byte a pixel, and palette bytes to colours.
#include "assets/gfx.h"

namespace assets {
namespace {

int bit(uint8_t byte, int c) { return (byte >> (7 - (c % 8))) & 1; }

// Byte within a plane of row r, column c of 16 x 16 item i: the first 16 bytes
// hold the right half, the next 16 the left half.
size_t half(int i, int r, int c) { return static_cast<size_t>(32 * i + (c < 8 ? 16 : 0) + r); }

}  // namespace

std::unique_ptr<Gfx> Decode(const ROMs& r) {
  auto g = std::make_unique<Gfx>();
  const uint8_t* p0 = r.Gfx.data();
  const uint8_t* p1 = p0 + 8192;
  const uint8_t* p2 = p0 + 16384;
  for (int i = 0; i < 1024; i++) {
    for (int row = 0; row < 8; row++) {
      size_t k = static_cast<size_t>(8 * i + row);
      for (int c = 0; c < 8; c++) {
        g->Chars[i][row][c] = static_cast<uint8_t>(bit(p2[k], c) * 4 + bit(p1[k], c) * 2 + bit(p0[k], c));
      }
    }
  }
  for (int i = 0; i < 256; i++) {
    for (int row = 0; row < 16; row++) {
      for (int c = 0; c < 16; c++) {
        size_t k = half(i, row, c);
        g->Sprites[i][row][c] = static_cast<uint8_t>(bit(p2[k], c) * 4 + bit(p1[k], c) * 2 + bit(p0[k], c));
      }
    }
  }
  // Background planes are stored most significant first.
  const uint8_t* b2 = r.BGTiles.data();
  const uint8_t* b1 = b2 + 2048;
  const uint8_t* b0 = b2 + 4096;
  for (int i = 0; i < 64; i++) {
    for (int row = 0; row < 16; row++) {
      for (int c = 0; c < 16; c++) {
        size_t k = half(i, row, c);
        g->BG[i][row][c] = static_cast<uint8_t>(bit(b2[k], c) * 4 + bit(b1[k], c) * 2 + bit(b0[k], c));
      }
    }
  }
  g->BGMap = r.BGMap;
  return g;
}

RGB Palette(uint8_t v) {
  uint8_t w = static_cast<uint8_t>(~v);
  auto b = [w](int k) { return (w >> k) & 1; };
  return {static_cast<uint8_t>(33 * b(0) + 71 * b(1) + 151 * b(2)),
          static_cast<uint8_t>(33 * b(3) + 71 * b(4) + 151 * b(5)),
          static_cast<uint8_t>(82 * b(6) + 173 * b(7))};
}

}  // namespace assets
