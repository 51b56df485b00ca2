// The landscape layouts: the board picture's middle 216 rows in a centre
// column, and the status areas that cut would lose moved into the side panels.
#include "video/landscape.h"

namespace video {
namespace {

constexpr rgba::Color black{0, 0, 0, 255};
constexpr rgba::Color separator{24, 36, 92, 255};

struct area {
  int64_t x, y, w, h;
};

constexpr area topLeft{16, 0, 48, 16};
constexpr area topMiddle{64, 0, 64, 16};
constexpr area topRight{192, 0, 44, 16};
constexpr area secondTop{146, 0, 46, 16};
constexpr area bottomLeft{8, 208, 20, 16};
constexpr area bottomRight{222, 216, 14, 8};

void copy(rgba::Image& canvas, const rgba::Image& board, area a, int64_t dx, int64_t dy) {
  blit(canvas, board, a.x, a.y, a.w, a.h, dx, dy);
}

void centre(rgba::Image& canvas, const rgba::Image& board) {
  fill(canvas, 0, 0, 384, 216, black);
  blit(canvas, board, 0, 16, 240, 216, 72, 0);
  // The bottom status areas are shown in the panels, not in the column.
  fill(canvas, bottomLeft.x + 72, bottomLeft.y - 16, bottomLeft.w, bottomLeft.h, black);
  fill(canvas, bottomRight.x + 72, bottomRight.y - 16, bottomRight.w, bottomRight.h, black);
  fill(canvas, 71, 0, 1, 216, separator);
  fill(canvas, 312, 0, 1, 216, separator);
}

}  // namespace

void fill(rgba::Image& im, int64_t x, int64_t y, int64_t w, int64_t h, rgba::Color c) {
  for (int64_t i = 0; i < h; i++)
    for (int64_t j = 0; j < w; j++) im.Set(x + j, y + i, c);
}

void blit(rgba::Image& dst, const rgba::Image& src, int64_t sx, int64_t sy, int64_t w, int64_t h,
          int64_t dx, int64_t dy) {
  for (int64_t i = 0; i < h; i++)
    for (int64_t j = 0; j < w; j++) dst.Set(dx + j, dy + i, src.At(sx + j, sy + i));
}

void Landscape(rgba::Image& canvas, const rgba::Image& board) {
  centre(canvas, board);
  copy(canvas, board, topLeft, 12, 12);
  copy(canvas, board, bottomLeft, 12, 40);
  copy(canvas, board, topMiddle, 315, 12);
  copy(canvas, board, topRight, 327, 40);
  copy(canvas, board, bottomRight, 335, 64);
}

void LandscapePlus(rgba::Image& canvas, const rgba::Image& board) {
  centre(canvas, board);
  copy(canvas, board, topLeft, 12, 6);
  copy(canvas, board, secondTop, 12, 24);
  copy(canvas, board, bottomLeft, 12, 44);
  copy(canvas, board, topMiddle, 315, 6);
  copy(canvas, board, topRight, 327, 28);
  copy(canvas, board, bottomRight, 335, 50);
}

}  // namespace video
