// The board video: background, characters and sprites composed in the board's
// own orientation, then read out turned a quarter turn for the side-mounted monitor.
#include "video/video.h"

#include <algorithm>

namespace video {

std::unique_ptr<Renderer> New(const assets::Gfx& g) {
  auto r = std::make_unique<Renderer>();
  r->G = &g;
  return r;
}

void Renderer::blit8(int code, int x, int y, bool flip) {
  const auto& ch = G->Chars[code & 0x3FF];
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

void Renderer::blit16(int code, int x, int y, bool mirrorCols, bool mirrorRows) {
  const auto& sp = G->Sprites[code & 0xFF];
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

void drawPage(Renderer& r, int page, int o, bool flip) {
  for (int k = 0; k < 256; k++) {
    const auto& tile = r.G->BG[r.G->BGMap[static_cast<size_t>(256 * page + k)] & 0x3F];
    int q = k >> 4, u = k & 15;
    for (int i = 0; i < 16; i++) {
      int row = flip ? 240 - 16 * u + i : 16 * u + i;
      if (row < 0 || row > 255) continue;
      for (int j = 0; j < 16; j++) {
        int col = flip ? o + 16 * q + 1 + j : 239 - o - 16 * q + j;
        if (col < 0 || col > 255) continue;
        // The background is opaque: value 0 shows register 8.
        r.buf[static_cast<size_t>(256 * row + col)] =
            static_cast<uint8_t>((flip ? tile[15 - i][15 - j] : tile[i][j]) + 8);
      }
    }
  }
}

}  // namespace

void Renderer::drawBackground(const State& s, bool flip) {
  int S = s.Scroll[0];
  int F = flip ? 1 : 0;
  int pages[4];
  for (int k = 0; k < 4; k++) pages[k] = (S & 4) | ((k + 1 - F) & 3);
  int sh = S & 3;
  for (int n = 0; n <= 4; n++) {
    int o = 256 * (n - sh);
    if (o > 256) break;
    if (o >= -256) drawPage(*this, pages[n & 3], o, flip);
  }
}

const std::array<uint8_t, 65536>& Renderer::DrawRaw(const State& s) {
  buf.fill(0);
  bool flip = (s.VidCtl & 1) != 0;
  if (s.Scroll[0] & 0x10) drawBackground(s, flip);
  for (int i = 0; i < 1024; i++) {
    int R = i >> 5, C = i & 31;
    int code = s.VRAM[static_cast<size_t>(i)] + 256 * (s.CRAM[static_cast<size_t>(i)] & 3);
    blit8(code, 8 * (flip ? R : 31 - R), 8 * (flip ? 31 - C : C), flip);
  }
  for (int sp = 0; sp < 8; sp++) {
    size_t base = static_cast<size_t>(128 * sp);
    uint8_t attr = s.VRAM[base];
    if (!(attr & 1)) continue;
    int code = s.VRAM[base + 32], A = s.VRAM[base + 64], B = s.VRAM[base + 96];
    bool mc = (attr & 4) != 0, mr = (attr & 2) != 0;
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

void Renderer::imageInto(const State& s, rgba::Image& out) {
  DrawRaw(s);
  for (size_t c = 0; c < 16; c++) {
    auto rgb = assets::Palette(s.Palette[c]);
    pal[c] = {rgb.r, rgb.g, rgb.b, 255};
  }
  for (int y = 0; y < 240; y++) {
    uint8_t* row = out.Pix.data() + out.offset(out.Rect.Min.X, out.Rect.Min.Y + y);
    int col = 247 - y;
    for (int x = 0; x < 240; x++) {
      const rgba::Color& c = pal[buf[static_cast<size_t>(256 * (x + 8) + col)]];
      row[4 * x + 0] = c.R;
      row[4 * x + 1] = c.G;
      row[4 * x + 2] = c.B;
      row[4 * x + 3] = c.A;
    }
  }
}

rgba::Image Renderer::Image(const State& s) {
  rgba::Image out = rgba::New(240, 240);
  imageInto(s, out);
  return out;
}

}  // namespace video
