// The board video: background, characters and sprites composed in the board's
// own orientation, then read out turned a quarter turn for the side-mounted monitor.
#include "video/video.h"

#include "game/contract.h"
#include "video/turn.h"

#include <algorithm>
#include <cstring>

namespace video {

using game::SpriteAttr, game::SpriteCode, game::SpritePosA, game::SpritePosB;

namespace {

// The map index is masked with bgTiles - 1, so this must stay a power of two; bgRows is sized by
// it and the masked index cannot run past the end.
constexpr int bgTiles = 64;  // background tiles the map can name

// Copying keeps the pixels in memory order, and blit8 loads and stores its words the same way, so
// the result does not depend on byte order.
uint64_t pack(const uint8_t* bytes) {
  uint64_t v;
  std::memcpy(&v, bytes, 8);
  return v;
}

// Index f is the orientation: 0 as stored, 1 with rows and columns both reversed, a half turn.
// Needs r.G set, so New assigns it first.
void derive(Renderer& r) {
  const assets::Gfx& g = *r.G;
  // Every code starts as blank and its first non-zero pixel clears the mark, so blit8 can leave at
  // once for the empty ones.
  r.charBlank.assign(game::CharCodes, 1);
  for (int f = 0; f < 2; f++) {
    r.charRows[f].resize(game::CharCodes);
    r.charMasks[f].resize(game::CharCodes);
    r.bgRows[f].resize(bgTiles);
  }
  for (int c = 0; c < game::CharCodes; c++) {
    for (int f = 0; f < 2; f++) {
      for (int i = 0; i < 8; i++) {
        uint8_t px[8], mask[8];
        for (int j = 0; j < 8; j++) {
          px[j] = g.Chars[c][f ? 7 - i : i][f ? 7 - j : j];
          mask[j] = px[j] ? 0xFF : 0;
          if (px[j]) r.charBlank[static_cast<size_t>(c)] = 0;
        }
        r.charRows[f][c][i] = pack(px);
        r.charMasks[f][c][i] = pack(mask);
      }
    }
  }
  for (int t = 0; t < bgTiles; t++)
    for (int i = 0; i < 16; i++)
      for (int j = 0; j < 16; j++) {
        // The offset is baked in here so that drawPage can copy tile rows straight into the frame.
        r.bgRows[0][t][i][j] = static_cast<uint8_t>(g.BG[t][i][j] + game::BackgroundRegisters);
        r.bgRows[1][t][i][j] = static_cast<uint8_t>(g.BG[t][15 - i][15 - j] + game::BackgroundRegisters);
      }
}

}  // namespace

// The renderer keeps a pointer to g, not a copy, and reads characters, sprites and the map through
// it while drawing, so g must outlive it.
std::unique_ptr<Renderer> New(const assets::Gfx& g) {
  auto r = std::make_unique<Renderer>();
  r->G = &g;
  derive(*r);
  return r;
}

void Renderer::blit8(int code, int x, int y, bool flip) {
  code &= game::CharCodes - 1;
  if (charBlank[static_cast<size_t>(code)]) return;
  const auto& ch = G->Chars[code];
  if (x >= 0 && x <= 248 && y >= 0 && y <= 248) {
    // Wholly inside the frame, as every character cell is: one masked word a row.
    uint8_t* dst = buf.data() + 256 * y + x;
    const auto& rows = charRows[flip][static_cast<size_t>(code)];
    const auto& masks = charMasks[flip][static_cast<size_t>(code)];
    for (int i = 0; i < 8; i++, dst += 256) {
      uint64_t d;
      std::memcpy(&d, dst, 8);
      // Where a mask byte is 0xFF the character's pixel replaces the frame's; where it is 0 the
      // row byte is 0 too, so the OR leaves what lies beneath.
      d = (d & ~masks[static_cast<size_t>(i)]) | rows[static_cast<size_t>(i)];
      std::memcpy(dst, &d, 8);
    }
    return;
  }
  for (int i = 0; i < 8; i++) {
    int row = y + i;
    if (row < 0 || row > 255) continue;
    for (int j = 0; j < 8; j++) {
      int col = x + j;
      uint8_t px = ch[flip ? 7 - i : i][flip ? 7 - j : j];
      if (px != 0 && col >= 0 && col <= 255) buf[static_cast<size_t>(256 * row + col)] = px;
    }
  }
}

// Value 0 is transparent and pixels off the frame are dropped, not wrapped; callers draw a second
// copy a frame's height away to get the wrap in rows.
void Renderer::blit16(int code, int x, int y, bool mirrorCols, bool mirrorRows) {
  const auto& sp = G->Sprites[code & (game::SpriteCodes - 1)];
  for (int i = 0; i < 16; i++) {
    int row = y + i;
    if (row < 0 || row > 255) continue;
    for (int j = 0; j < 16; j++) {
      int col = x + j;
      uint8_t px = sp[mirrorRows ? 15 - i : i][mirrorCols ? 15 - j : j];
      if (px != 0 && col >= 0 && col <= 255) buf[static_cast<size_t>(256 * row + col)] = px;
    }
  }
}

namespace {

// Draws one page of 16 x 16 tiles, shifted by o columns. The high four bits of k step across the
// frame, leftwards unless flipped, and the low four step along the rows.
void drawPage(Renderer& r, int page, int o, bool flip) {
  for (int k = 0; k < 256; k++) {
    const auto& tile = r.bgRows[flip][r.G->BGMap[static_cast<size_t>(256 * page + k)] & (bgTiles - 1)];
    int q = k >> 4, u = k & 15;
    int col0 = flip ? o + 16 * q + 1 : 239 - o - 16 * q;
    // Only tile columns j0 to j1 - 1 land on the frame. Unflipped with o = 0, q = 15 gives col0 =
    // -1, so j0 = 1 and 15 pixels are copied; with o = -256 the same tile gives col0 = 255 and one
    // pixel is copied.
    int j0 = std::max(0, -col0), j1 = std::min(16, 256 - col0);
    if (j0 >= j1) continue;  // the whole tile is off the frame
    for (int i = 0; i < 16; i++) {
      int row = flip ? 240 - 16 * u + i : 16 * u + i;
      if (row < 0 || row > 255) continue;
      // The background is opaque: value 0 shows its first register.
      uint8_t* dst = &r.buf[static_cast<size_t>(256 * row + col0 + j0)];
      const uint8_t* from = &tile[static_cast<size_t>(i)][static_cast<size_t>(j0)];
      if (j1 - j0 == 16) {
        std::memcpy(dst, from, 16);  // the whole tile row: one fixed-size copy
      } else {
        std::memcpy(dst, from, static_cast<size_t>(j1 - j0));
      }
    }
  }
}

}  // namespace

// Lays pages side by side, 256 columns apart. As drawPage places tiles one column off the page
// edge, the page at o = -256 still supplies one edge column: 255 unflipped, 0 flipped.
void Renderer::drawBackground(const State& s, bool flip) {
  int S = s.Scroll[0];
  int F = flip ? 1 : 0;
  int pages[4];
  for (int k = 0; k < 4; k++) pages[k] = (S & game::ScrollPageSet) | ((k + 1 - F) & game::ScrollPage);
  int sh = S & game::ScrollPage;
  for (int n = 0; n <= 4; n++) {
    int o = 256 * (n - sh);
    if (o > 256) break;
    if (o >= -256) drawPage(*this, pages[n & 3], o, flip);
  }
}

// Composes the whole frame in the order background, characters, sprites, each covering the one
// before. The reference returned is to buf itself, so the next composition overwrites what it
// shows.
const std::array<uint8_t, 65536>& Renderer::DrawRaw(const State& s) {
  // A full redraw breaks the link between buf and kept, so the next keep may not rely on dirty
  // alone.
  bufIsKept = false;
  composed = s;
  composedValid = true;
  bool flip = (s.VidCtl & game::VidCtlFlip) != 0;
  if (s.Scroll[0] & game::ScrollBackground) {
    // The background layer depends on the page registers and the flip alone.
    const int key = (s.Scroll[0] & (game::ScrollPageSet | game::ScrollPage)) | (flip ? 8 : 0);
    if (key != bgKey) {
      buf.fill(0);
      drawBackground(s, flip);
      // Saved before any character is drawn, because compose restores single blocks from this
      // clean layer.
      bgLayer = buf;
      bgKey = key;
    } else {
      buf = bgLayer;
    }
  } else {
    buf.fill(0);
  }
  for (int i = 0; i < game::CellRows * game::CellCols; i++) {
    int R = i / game::CellCols, C = i % game::CellCols;
    int code = s.VRAM[static_cast<size_t>(i)] + 256 * (s.CRAM[static_cast<size_t>(i)] & game::CramCodeBank);
    blit8(code, 8 * (flip ? R : 31 - R), 8 * (flip ? 31 - C : C), flip);
  }
  for (int sp = 0; sp < game::SpriteCount; sp++) {
    auto byte = [&](int k) { return s.VRAM[game::spriteCell(sp, k)]; };
    uint8_t attr = byte(SpriteAttr);
    if (!(attr & game::SpriteShown)) continue;
    int code = byte(SpriteCode), A = byte(SpritePosA), B = byte(SpritePosB);
    bool mc = (attr & game::SpriteMirrorCols) != 0, mr = (attr & game::SpriteMirrorRows) != 0;
    // A = 250 unflipped gives P = -11: the last 5 sprite rows show at the top, and the copy at 245
    // shows the first 11 at the bottom.
    int P = flip ? A - 1 : 239 - A;
    int Q = flip ? B : 240 - B;
    if (flip) {
      mc = !mc;
      mr = !mr;
    }
    blit16(code, Q, P, mc, mr);
    // Rows wrap round the 256-row frame; columns do not.
    blit16(code, Q, flip ? P - 256 : P + 256, mc, mr);
  }
  return buf;
}

namespace {

constexpr uint8_t backgroundBits = game::ScrollBackground | game::ScrollPageSet | game::ScrollPage;

struct spriteAt {
  bool shown;
  int code, x, y, y2;  // y2: the copy a frame's height away
  bool mc, mr;
};

// Must place and mirror a sprite exactly as DrawRaw does, or a partly composed frame would differ
// from a full one.
spriteAt spriteOf(const State& s, int sp, bool flip) {
  auto byte = [&](int k) { return s.VRAM[game::spriteCell(sp, k)]; };
  const uint8_t attr = byte(SpriteAttr);
  spriteAt o{};
  o.shown = (attr & game::SpriteShown) != 0;
  o.code = byte(SpriteCode);
  const int A = byte(SpritePosA), B = byte(SpritePosB);
  o.mc = ((attr & game::SpriteMirrorCols) != 0) != flip;
  o.mr = ((attr & game::SpriteMirrorRows) != 0) != flip;
  o.y = flip ? A - 1 : 239 - A;
  o.x = flip ? B : 240 - B;
  o.y2 = flip ? o.y - 256 : o.y + 256;
  return o;
}

// Comparing codes rather than raw bytes means that a change in the other CRAM bits costs no
// redraw.
int cellCode(const State& s, size_t i) { return s.VRAM[i] + 256 * (s.CRAM[i] & game::CramCodeBank); }

}  // namespace

// Compares s with composed, marks the blocks that differ, rebuilds those from background and
// character, then draws the sprites over them. The palette plays no part, since buf holds indexes;
// keep checks it separately.
bool Renderer::compose(const State& s) {
  const bool flip = (s.VidCtl & game::VidCtlFlip) != 0;
  if (!composedValid || flip != ((composed.VidCtl & game::VidCtlFlip) != 0) ||
      (s.Scroll[0] & backgroundBits) != (composed.Scroll[0] & backgroundBits) ||
      ((s.Scroll[0] & game::ScrollBackground) != 0 && bgKey != ((s.Scroll[0] & 7) | (flip ? 8 : 0)))) {
    DrawRaw(s);
    // dirty is not updated on this path, so a false answer means that the caller must not use it.
    return false;
  }
  // Bit bx of dirty[by]: the 8 x 8 block of frame rows 8 by.., columns 8 bx.. is composed again.
  dirty.fill(0);
  bool any = false;
  auto set = [&](int by, int bx) {
    dirty[static_cast<size_t>(by)] |= uint32_t{1} << bx;
    any = true;
  };
  // Clips the rectangle to the frame and rounds outwards to whole blocks: x = 5, w = 16 ends at 21
  // and marks block columns 0, 1 and 2.
  auto mark = [&](int x, int y, int w, int h) {
    const int x0 = std::max(0, x), x1 = std::min(256, x + w), y0 = std::max(0, y), y1 = std::min(256, y + h);
    for (int by = y0 >> 3; by < ((y1 + 7) >> 3) && y0 < y1; by++)
      for (int bx = x0 >> 3; bx < ((x1 + 7) >> 3) && x0 < x1; bx++) set(by, bx);
  };
  for (int i = 0; i < game::CellRows * game::CellCols; i++) {
    if (cellCode(s, static_cast<size_t>(i)) == cellCode(composed, static_cast<size_t>(i))) continue;
    const int R = i / game::CellCols, C = i % game::CellCols;
    set(flip ? 31 - C : C, flip ? R : 31 - R);
  }
  spriteAt now[game::SpriteCount];
  for (int sp = 0; sp < game::SpriteCount; sp++) {
    now[sp] = spriteOf(s, sp, flip);
    const spriteAt was = spriteOf(composed, sp, flip);
    const spriteAt* both[] = {&was, &now[sp]};
    // y2 needs no test, as it follows from y and the flip, and the flip is the same in both states
    // here.
    if (was.shown == now[sp].shown && (!was.shown || (was.code == now[sp].code && was.x == now[sp].x &&
                                                       was.y == now[sp].y && was.mc == now[sp].mc &&
                                                       was.mr == now[sp].mr)))
      continue;
    // The old place is marked to erase the sprite and the new one to draw it.
    for (const spriteAt* o : both) {
      if (!o->shown) continue;
      mark(o->x, o->y, game::SpriteSize, game::SpriteSize);
      mark(o->x, o->y2, game::SpriteSize, game::SpriteSize);
    }
  }
  // Only now may the old state go, since the comparisons above read it. It is replaced even when
  // nothing was marked, and dirty is then all zero.
  composed = s;
  if (!any) return true;
  const bool bg = (s.Scroll[0] & game::ScrollBackground) != 0;
  for (int by = 0; by < 32; by++) {
    for (int bx = 0; bx < 32; bx++) {
      if ((dirty[static_cast<size_t>(by)] >> bx & 1) == 0) continue;
      for (int i = 0; i < 8; i++) {
        const size_t at = static_cast<size_t>(256 * (8 * by + i) + 8 * bx);
        if (bg) {
          std::memcpy(&buf[at], &bgLayer[at], 8);
        } else {
          std::memset(&buf[at], 0, 8);
        }
      }
      // The cell drawn in this block: x = 8 (flip ? R : 31 - R), y = 8 (flip ? 31 - C : C).
      const int R = flip ? bx : 31 - bx, C = flip ? 31 - by : by;
      // R and C undo the cell placement used for marking. Each cell fills exactly one block, so a
      // single character completes it.
      blit8(cellCode(s, static_cast<size_t>(R * game::CellCols + C)), 8 * bx, 8 * by, flip);
    }
  }
  // All shown sprites are drawn again, because a rebuilt block may have wiped part of an unchanged
  // one. In the other blocks this changes nothing: the same sprites land there in the same order.
  for (int sp = 0; sp < game::SpriteCount; sp++) {
    const spriteAt& o = now[sp];
    if (!o.shown) continue;
    blit16(o.code, o.x, o.y, o.mc, o.mr);
    blit16(o.code, o.x, o.y2, o.mc, o.mr);
  }
  return true;
}

namespace {

void colours(const State& s, std::array<rgba::Color, 16>& pal) {
  for (size_t c = 0; c < 16; c++) {
    auto rgb = assets::Palette(s.Palette[c]);
    pal[c] = {rgb.r, rgb.g, rgb.b, 255};
  }
}

// Goes through offset so that an image whose rectangle does not start at 0, 0 works too.
uint8_t* topOf(rgba::Image& out) { return out.Pix.data() + out.offset(out.Rect.Min.X, out.Rect.Min.Y); }

}  // namespace

// Leaves kept alone, but DrawRaw clears bufIsKept, so a keep after this compares every block.
void Renderer::pictureInto(const State& s, rgba::Image& out) {
  DrawRaw(s);
  colours(s, pal);
  turn(buf.data(), pal, topOf(out), out.Stride);
}

void Renderer::keep(const State& s, rgba::Image& out) {
  // Only the blocks just composed can differ from kept, when buf was kept's.
  const bool wasKept = bufIsKept;
  // wasKept has to be read before this call, as compose may fall back to DrawRaw, which clears the
  // flag.
  const bool part = compose(s);
  colours(s, pal);
  uint8_t* top = topOf(out);
  bufIsKept = true;
  // kept records indexes, not colours, so a new palette would go unnoticed by the block
  // comparison; it forces a full turn, as does another pixel buffer or stride.
  if (top == keptPix && out.Stride == keptStride && pal == keptPal) {
    // Without a usable dirty, null makes turnChanged compare all visible blocks with kept. It also
    // updates kept, which makes bufIsKept true.
    turnChanged(buf.data(), kept.data(), pal, top, out.Stride, part && wasKept ? dirty.data() : nullptr);
    return;
  }
  turn(buf.data(), pal, top, out.Stride);
  kept = buf;
  keptPal = pal;
  keptPix = top;
  keptStride = out.Stride;
}

rgba::Image Renderer::Image(const State& s) {
  rgba::Image out = rgba::New(240, 240);
  pictureInto(s, out);
  return out;
}

}  // namespace video
