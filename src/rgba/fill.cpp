// Solid rectangles, clipped to the image. The first row is written by doubling
// what is already filled, the rest are copies of it, so a fill costs a few
// block copies whatever its size.
#include <algorithm>
#include <cstring>

#include "rgba/rgba.h"

namespace rgba {

void Fill(Image& im, int64_t x, int64_t y, int64_t w, int64_t h, Color c) {
  if (w <= 0 || h <= 0) return;
  const int64_t x0 = std::max(x, im.Rect.Min.X), x1 = std::min(x + w, im.Rect.Max.X);
  const int64_t y0 = std::max(y, im.Rect.Min.Y), y1 = std::min(y + h, im.Rect.Max.Y);
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t px[4] = {c.R, c.G, c.B, c.A};
  uint8_t* first = im.Pix.data() + im.offset(x0, y0);
  const auto rowBytes = static_cast<size_t>(4 * (x1 - x0));
  std::memcpy(first, px, 4);
  for (size_t done = 4; done < rowBytes;) {
    const size_t n = std::min(done, rowBytes - done);
    std::memcpy(first + done, first, n);
    done += n;
  }
  uint8_t* row = first;
  for (int64_t r = y0 + 1; r < y1; r++) {
    row += im.Stride;
    std::memcpy(row, first, rowBytes);
  }
}

}  // namespace rgba
