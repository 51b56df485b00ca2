// The landscape layouts: the board picture's middle 216 rows in a centre
// column, and the status areas that cut would lose moved into the side panels.
#include "video/landscape.h"

#include "game/contract.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// The board's rows in the centre column and the column's edges.
constexpr int64_t columnX = 72, firstRow = 16, columnRows = 216;

// The bottom status areas are shown in the panels, not in the column.
void blankBottomAreas(rgba::Image& canvas) {
  fill(canvas, bottomLeft.x + columnX, bottomLeft.y - firstRow, bottomLeft.w, bottomLeft.h, black);
  fill(canvas, bottomRight.x + columnX, bottomRight.y - firstRow, bottomRight.w, bottomRight.h, black);
}

// The centre column and its separators, the side panels left alone.
void column(rgba::Image& canvas, const rgba::Image& board) {
  blit(canvas, board, 0, firstRow, 240, columnRows, columnX, 0);
  blankBottomAreas(canvas);
  fill(canvas, 71, 0, 1, 216, separator);
  fill(canvas, 312, 0, 1, 216, separator);
}

// The centre column of a canvas that holds it for an earlier board picture,
// given the board's blocks changed since: only those are copied, in runs of
// neighbouring blocks. The separators stay as they were.
void columnChanged(rgba::Image& canvas, const rgba::Image& board, const std::array<uint32_t, 30>& changed) {
  bool blanks = false;  // a copied block may cover a bottom status area
  for (int64_t r = firstRow / 8; r < (firstRow + columnRows) / 8; r++) {
    uint32_t bits = changed[static_cast<size_t>(r)];
    if (bits == 0) continue;
    blanks = blanks || 8 * r + 8 > bottomLeft.y;
    while (bits != 0) {
      const int64_t c0 = std::countr_zero(bits);
      const int64_t n = std::countr_one(bits >> c0);
      blit(canvas, board, 8 * c0, 8 * r, 8 * n, 8, columnX + 8 * c0, 8 * r - firstRow);
      bits = n + c0 >= 32 ? 0 : bits & ~((uint32_t{1} << (c0 + n)) - 1);
    }
  }
  if (blanks) blankBottomAreas(canvas);
}

void centre(rgba::Image& canvas, const rgba::Image& board) {
  // The board's rows cover the centre column whole: only the panels are cleared.
  fill(canvas, 0, 0, 71, 216, black);
  fill(canvas, 313, 0, 71, 216, black);
  column(canvas, board);
}

}  // namespace

void fill(rgba::Image& im, int64_t x, int64_t y, int64_t w, int64_t h, rgba::Color c) { rgba::Fill(im, x, y, w, h, c); }

void blit(rgba::Image& dst, const rgba::Image& src, int64_t sx, int64_t sy, int64_t w, int64_t h,
          int64_t dx, int64_t dy) {
  // Clip the block against both images, then copy it a row at a time; source
  // pixels outside the source read as transparent black.
  for (int64_t i = 0; i < h; i++) {
    int64_t drow = dy + i, srow = sy + i;
    if (drow < dst.Rect.Min.Y || drow >= dst.Rect.Max.Y) continue;
    int64_t j0 = std::max<int64_t>(0, dst.Rect.Min.X - dx), j1 = std::min<int64_t>(w, dst.Rect.Max.X - dx);
    if (j0 >= j1) continue;
    if (srow < src.Rect.Min.Y || srow >= src.Rect.Max.Y) {
      fill(dst, dx + j0, drow, j1 - j0, 1, {});
      continue;
    }
    int64_t s0 = std::max<int64_t>(j0, src.Rect.Min.X - sx), s1 = std::min<int64_t>(j1, src.Rect.Max.X - sx);
    if (s0 > j0) fill(dst, dx + j0, drow, s0 - j0, 1, {});
    if (s1 < j1) fill(dst, dx + std::max(s1, j0), drow, j1 - std::max(s1, j0), 1, {});
    if (s0 < s1) {
      std::memcpy(&dst.Pix[static_cast<size_t>(dst.offset(dx + s0, drow))],
                  &src.Pix[static_cast<size_t>(src.offset(sx + s0, srow))], static_cast<size_t>(4 * (s1 - s0)));
    }
  }
}

namespace {

// Where each layout puts the status areas in the side panels.
struct placed {
  area from;
  int64_t x, y;
};

constexpr placed plain[] = {
    {topLeft, 12, 12}, {bottomLeft, 12, 40}, {topMiddle, 315, 12}, {topRight, 327, 40}, {bottomRight, 335, 64},
};
constexpr placed packed[] = {
    {topLeft, 12, 6},     {secondTop, 12, 24}, {bottomLeft, 12, 44},
    {topMiddle, 315, 6}, {topRight, 327, 28},  {bottomRight, 335, 50},
};

// Whether the canvas shows each area's board pixels where areas places it.
template <size_t N>
bool placedAsOnBoard(const rgba::Image& canvas, const rgba::Image& board, const placed (&areas)[N]) {
  for (const placed& p : areas) {
    for (int64_t i = 0; i < p.from.h; i++) {
      const int64_t sy = p.from.y + i, dy = p.y + i;
      if (std::memcmp(&canvas.Pix[static_cast<size_t>(canvas.offset(p.x, dy))],
                      &board.Pix[static_cast<size_t>(board.offset(p.from.x, sy))], static_cast<size_t>(4 * p.from.w)) != 0) {
        return false;
      }
    }
  }
  return true;
}

// Whether any of changed's blocks (bit c of changed[r]: board rows 8 r..,
// columns 8 c..) covers a pixel of one of the areas.
template <size_t N>
bool touches(const std::array<uint32_t, 30>& changed, const placed (&areas)[N]) {
  for (const placed& p : areas) {
    const int64_t c0 = p.from.x / 8, c1 = (p.from.x + p.from.w - 1) / 8;
    const uint32_t cols = static_cast<uint32_t>(((uint64_t{1} << (c1 + 1)) - 1) & ~((uint64_t{1} << c0) - 1));
    for (int64_t r = p.from.y / 8; r <= (p.from.y + p.from.h - 1) / 8; r++) {
      if (changed[static_cast<size_t>(r)] & cols) return true;
    }
  }
  return false;
}

template <size_t N>
void layout(rgba::Image& canvas, const rgba::Image& board, const placed (&areas)[N]) {
  centre(canvas, board);
  for (const placed& p : areas) copy(canvas, board, p.from, p.x, p.y);
}

}  // namespace

State Upright(const State& s) {
  if ((s.VidCtl & game::VidCtlFlip) == 0) return s;
  State u = s;
  u.VidCtl = static_cast<uint8_t>(s.VidCtl & ~game::VidCtlFlip);
  // Flipped, page (S & set) | (S & page) shows; upright, (S & set) | ((S + 1) & page).
  const uint8_t S = s.Scroll[0];
  u.Scroll[0] = static_cast<uint8_t>((S & ~game::ScrollPage) | ((S + 3) & game::ScrollPage));
  return u;
}

void Landscape(rgba::Image& canvas, const rgba::Image& board) { layout(canvas, board, plain); }

// The same areas packed higher, with the second top area too, leaving room
// below them for the statistics panels.
void LandscapePlus(rgba::Image& canvas, const rgba::Image& board) { layout(canvas, board, packed); }

bool LandscapePlusKept(rgba::Image& canvas, const rgba::Image& board, const PlusKept& k) {
  // What is kept is used only on the canvas and board sizes the layout was
  // placed for.
  const bool sizes = canvas.Rect == rgba::Rectangle{{0, 0}, {384, 216}} && board.Rect == rgba::Rectangle{{0, 0}, {240, 240}};
  if (!k.canvas || !sizes) {
    LandscapePlus(canvas, board);
    return true;
  }
  if (k.changed != nullptr) {
    columnChanged(canvas, board, *k.changed);
  } else {
    column(canvas, board);
  }
  // The areas were as on the board in the kept picture: they still are
  // unless a changed block covers one of them.
  if (k.panels && ((k.changed != nullptr && !touches(*k.changed, packed)) || placedAsOnBoard(canvas, board, packed))) {
    return false;
  }
  fill(canvas, 0, 0, 71, 216, black);
  fill(canvas, 313, 0, 71, 216, black);
  for (const placed& p : packed) copy(canvas, board, p.from, p.x, p.y);
  return true;
}

}  // namespace video
