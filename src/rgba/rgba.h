// RGBA raster shared by the renderer, the landscape canvas, the editor and the
// panels: 4 bytes a pixel (R, G, B, A), row by row, with a stride and a bounding
// rectangle. Writes outside the bounds are skipped; alpha is stored, never blended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rgba {

struct Color {
  uint8_t R = 0, G = 0, B = 0, A = 0;
  bool operator==(const Color&) const = default;
};

struct Point {
  int64_t X = 0, Y = 0;
  bool operator==(const Point&) const = default;
};

// Min inclusive, Max exclusive.
struct Rectangle {
  Point Min, Max;
  bool operator==(const Rectangle&) const = default;
};

struct Image {
  std::vector<uint8_t> Pix;
  int64_t Stride = 0;
  Rectangle Rect;

  int64_t W() const { return Rect.Max.X - Rect.Min.X; }
  int64_t H() const { return Rect.Max.Y - Rect.Min.Y; }

  bool In(int64_t x, int64_t y) const {
    return x >= Rect.Min.X && x < Rect.Max.X && y >= Rect.Min.Y && y < Rect.Max.Y;
  }
  int64_t offset(int64_t x, int64_t y) const {
    return (y - Rect.Min.Y) * Stride + (x - Rect.Min.X) * 4;
  }
  void Set(int64_t x, int64_t y, Color c) {
    if (!In(x, y)) return;
    uint8_t* p = &Pix[offset(x, y)];
    p[0] = c.R;
    p[1] = c.G;
    p[2] = c.B;
    p[3] = c.A;
  }
  Color At(int64_t x, int64_t y) const {
    if (!In(x, y)) return {};
    const uint8_t* p = &Pix[offset(x, y)];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Sets every pixel of the rectangle (x, y, w, h) that lies inside the image.
void Fill(Image& im, int64_t x, int64_t y, int64_t w, int64_t h, Color c);

// A w × h image at the origin, every byte 0.
inline Image New(int64_t w, int64_t h) {
  Image im;
  im.Pix.assign(static_cast<size_t>(w * h * 4), 0);
  im.Stride = w * 4;
  im.Rect = {{0, 0}, {w, h}};
  return im;
}

}  // namespace rgba
