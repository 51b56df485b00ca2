// The renderer on hand-made graphics: where characters, sprites and background
// pixels land, flipping, clipping and layering.
#include "video/video.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct fixture {
  std::unique_ptr<assets::Gfx> g = std::make_unique<assets::Gfx>();
  std::unique_ptr<video::Renderer> r;
  video::State s;
  // The renderer derives its tables from the graphics when it is made, so it
  // is made after a case has drawn its graphics.
  video::Renderer& rend() {
    if (!r) r = video::New(*g);
    return *r;
  }
  fixture() {
    // Palette: register c shows a colour that tells it apart.
    for (int c = 0; c < 16; c++) s.Palette[static_cast<size_t>(c)] = static_cast<uint8_t>(~(c * 16 + c));
  }
  rgba::Color colour(int reg) const {
    auto rgb = assets::Palette(s.Palette[static_cast<size_t>(reg)]);
    return {rgb.r, rgb.g, rgb.b, 255};
  }
  // Output positions whose colour is register reg.
  std::vector<std::pair<int, int>> where(int reg) {
    auto im = rend().Image(s);
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 240; x++)
        if (im.At(x, y) == colour(reg)) out.emplace_back(x, y);
    return out;
  }
  void sprite(int rec, int code, int A, int B, uint8_t attr = 1) {
    s.VRAM[static_cast<size_t>(128 * rec)] = attr;
    s.VRAM[static_cast<size_t>(128 * rec + 32)] = static_cast<uint8_t>(code);
    s.VRAM[static_cast<size_t>(128 * rec + 64)] = static_cast<uint8_t>(A);
    s.VRAM[static_cast<size_t>(128 * rec + 96)] = static_cast<uint8_t>(B);
  }
};

using points = std::vector<std::pair<int, int>>;

TEST(Renderer, EmptyStateIsRegisterZeroEverywhere) {
  auto g = std::make_unique<assets::Gfx>();
  auto r = video::New(*g);
  video::State s;
  auto im = r->Image(s);
  ASSERT_EQ(im.W(), 240);
  ASSERT_EQ(im.H(), 240);
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 240; x += 7) ASSERT_EQ(im.At(x, y), (rgba::Color{255, 255, 255, 255}));
}

TEST(Renderer, CharacterCellsTurnAQuarterTurn) {
  struct cellCase {
    const char* name;
    int cell, row, col;
    uint8_t flip;
    points want;
  };
  const cellCase cases[] = {
      {"cell 33, stored (0,7)", 33, 0, 7, 0, {{0, 0}}},
      {"cell 33 flipped", 33, 0, 7, 1, {{239, 239}}},
      {"stored (2,0) is further down", 33, 2, 0, 0, {{2, 7}}},
      {"cell 32*2+5", 2 * 32 + 5, 0, 7, 0, {{32, 8}}},
      {"row 0 hidden", 0 * 32 + 5, 0, 7, 0, {}},
      {"row 31 hidden", 31 * 32 + 5, 0, 7, 0, {}},
      {"column 0 hidden", 5 * 32 + 0, 0, 7, 0, {}},
      {"column 31 hidden", 5 * 32 + 31, 3, 3, 0, {}},
  };
  for (const auto& c : cases) {
    fixture f;
    f.g->Chars[7][c.row][c.col] = 3;
    f.s.VRAM[static_cast<size_t>(c.cell)] = 7;
    f.s.VidCtl = c.flip;
    EXPECT_EQ(f.where(3), c.want) << c.name;
  }
}

TEST(Renderer, ColourRamGivesCodeBits8And9) {
  fixture f;
  f.g->Chars[0x234][0][7] = 5;
  f.s.VRAM[33] = 0x34;
  f.s.CRAM[33] = 0x06;  // only bits 0 and 1 count
  EXPECT_EQ(f.where(5), (points{{0, 0}}));
}

TEST(Renderer, SpritePlacementFlipAndClipping) {
  struct spriteCase {
    const char* name;
    int A, B;
    uint8_t attr, flip;
    points want;  // output pixels of stored (0, 0)
  };
  const spriteCase cases[] = {
      {"A 100 B 50", 100, 50, 1, 0, {{131, 57}}},
      {"flipped: two pixels left of a half turn", 100, 50, 1, 1, {{106, 182}}},
      {"mirror rows: left-right", 100, 50, 3, 0, {{146, 57}}},
      {"mirror columns: top-bottom", 100, 50, 5, 0, {{131, 42}}},
      {"not shown", 100, 50, 0, 0, {}},
      {"lined up with playfield cell (0,0)", 223, 24, 1, 0, {{8, 31}}},
  };
  for (const auto& c : cases) {
    fixture f;
    f.g->Sprites[9][0][0] = 6;
    f.sprite(2, 9, c.A, c.B, c.attr);
    f.s.VidCtl = c.flip;
    EXPECT_EQ(f.where(6), c.want) << c.name;
  }
}

TEST(Renderer, SpriteRowsWrapRoundTheFrame) {
  // A full stored row 0..15 of one column: which output columns show it.
  struct wrapCase {
    int A;
    int first, last;  // output x range of the sprite's stored rows
    int rows;         // stored rows visible
  };
  const wrapCase cases[] = {{250, 237, 239, 3}, {0, 231, 239, 9}};
  for (const auto& c : cases) {
    fixture f;
    for (int r = 0; r < 16; r++) f.g->Sprites[1][r][0] = 2;
    f.sprite(0, 1, c.A, 120);
    auto got = f.where(2);
    ASSERT_EQ(static_cast<int>(got.size()), c.rows) << c.A;
    EXPECT_EQ(got.front().first, c.first);
    EXPECT_EQ(got.back().first, c.last);
  }
}

// Sprites by the rule, pixel by pixel: over characters, at rows and columns
// across the frame and past both of its sides, in all four mirrorings and
// both flips, any pixel that is not 0 lit (values with the top bit too).
TEST(Renderer, SpritesFollowTheRuleEverywhere) {
  fixture f;
  std::mt19937 rng(21);
  for (auto& sp : f.g->Sprites)
    for (auto& row : sp)
      for (auto& px : row) px = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng() % 5 == 0 ? 0x80 | rng() : rng() % 16);
  for (auto& ch : f.g->Chars)
    for (auto& row : ch)
      for (auto& px : row) px = static_cast<uint8_t>(rng() % 8);
  for (auto& b : f.s.VRAM) b = static_cast<uint8_t>(rng());
  video::Renderer& r = f.rend();
  auto bare = std::make_unique<assets::Gfx>(*f.g);
  for (auto& sp : bare->Sprites) sp = {};
  for (int round = 0; round < 40; round++) {
    const int flip = round % 2;
    f.s.VidCtl = static_cast<uint8_t>(flip);
    for (int rec = 0; rec < 8; rec++) {
      const int A = round < 8 ? 248 + rec : static_cast<int>(rng() % 256), B = round < 16 ? 235 + rec * 3 : static_cast<int>(rng() % 256);
      f.sprite(rec, static_cast<int>(rng() % 256), A, B, static_cast<uint8_t>(1 | (rng() % 4) << 1));
    }
    // The frame with every sprite transparent, then each sprite by the rule.
    std::array<uint8_t, 65536> want = video::New(*bare)->DrawRaw(f.s);
    for (int rec = 0; rec < 8; rec++) {
      const uint8_t attr = f.s.VRAM[static_cast<size_t>(128 * rec)];
      const int code = f.s.VRAM[static_cast<size_t>(128 * rec + 32)];
      const int A = f.s.VRAM[static_cast<size_t>(128 * rec + 64)], B = f.s.VRAM[static_cast<size_t>(128 * rec + 96)];
      const bool mc = ((attr & 4) != 0) != (flip != 0), mr = ((attr & 2) != 0) != (flip != 0);
      const int P = flip ? A - 1 : 239 - A, Q = flip ? B : 240 - B;
      for (int y : {P, flip ? P - 256 : P + 256})
        for (int i = 0; i < 16; i++)
          for (int j = 0; j < 16; j++) {
            const uint8_t px = f.g->Sprites[static_cast<size_t>(code)][static_cast<size_t>(mr ? 15 - i : i)][static_cast<size_t>(mc ? 15 - j : j)];
            const int row = y + i, col = Q + j;
            if (px != 0 && row >= 0 && row < 256 && col >= 0 && col < 256) want[static_cast<size_t>(256 * row + col)] = px;
          }
    }
    ASSERT_EQ(r.DrawRaw(f.s), want) << "round " << round;
  }
}

TEST(Renderer, LaterSpriteRecordsAreOnTop) {
  fixture f;
  f.g->Sprites[1][0][0] = 2;
  f.g->Sprites[2][0][0] = 4;
  f.sprite(3, 1, 100, 50);
  f.sprite(5, 2, 100, 50);
  EXPECT_EQ(f.where(4), (points{{131, 57}}));
  EXPECT_TRUE(f.where(2).empty());
}

TEST(Renderer, BackgroundPagesAndOpacity) {
  struct pageCase {
    uint8_t scroll, flip;
    int page;  // the page whose tile shows
  };
  const pageCase cases[] = {{0x10, 0, 1}, {0x13, 0, 0}, {0x17, 0, 4}, {0x11, 0, 2}, {0x10, 1, 0}, {0x12, 1, 2}};
  for (const auto& c : cases) {
    fixture f;
    // Page p is filled with tile p, whose every pixel has value 1 except
    // the pixel value 0 that tile 0 keeps (showing register 8).
    for (int p = 0; p < 8; p++)
      for (int k = 0; k < 256; k++) f.g->BGMap[static_cast<size_t>(256 * p + k)] = static_cast<uint8_t>(p);
    for (int t = 1; t < 8; t++)
      for (auto& row : f.g->BG[static_cast<size_t>(t)]) row.fill(static_cast<uint8_t>(t));
    f.s.Scroll[0] = c.scroll;
    f.s.VidCtl = c.flip;
    auto im = f.rend().Image(f.s);
    EXPECT_EQ(im.At(120, 120), f.colour(8 + c.page)) << int(c.scroll) << " flip " << int(c.flip);
  }
}

TEST(Renderer, BackgroundTileLandsOnePixelAboveTheGrid) {
  fixture f;
  f.g->BG[3][0][15] = 5;  // stored (0, 15): the tile's top-left pixel on screen
  f.g->BGMap[256 * 1 + 16 * 2 + 4] = 3;  // visible page 1 (S = 0x10), q = 2, u = 4
  f.s.Scroll[0] = 0x10;
  EXPECT_EQ(f.where(13), (points{{16 * 4 - 8, 16 * 2 - 7}}));
}

TEST(Renderer, CharactersCoverBackgroundWithTheirLitPixelsOnly) {
  fixture f;
  for (auto& row : f.g->BG[0]) row.fill(2);
  f.g->Chars[1][0][7] = 3;
  f.s.VRAM[33] = 1;
  f.s.Scroll[0] = 0x10;
  auto im = f.rend().Image(f.s);
  EXPECT_EQ(im.At(0, 0), f.colour(3));
  EXPECT_EQ(im.At(1, 0), f.colour(10));
}

}  // namespace

namespace {

// The kept picture brought up to date frame by frame is the picture drawn
// afresh: through characters written and cleared, sprites moving, hidden and
// at the frame's edges, the
// background switched and scrolled, the palette changed and the picture
// flipped, and after a change of image; the same as a new renderer draws.
TEST(Renderer, KeptPictureEqualsAFreshOne) {
  fixture f;
  std::mt19937 rng(5);
  for (auto& ch : f.g->Chars)
    for (auto& row : ch)
      for (auto& px : row) px = static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 16 : 0);
  for (auto& sp : f.g->Sprites)
    for (auto& row : sp)
      for (auto& px : row) px = static_cast<uint8_t>(rng() % 2 == 0 ? rng() % 16 : 0);
  for (auto& t : f.g->BG)
    for (auto& row : t)
      for (auto& px : row) px = static_cast<uint8_t>(rng() % 8);
  for (auto& m : f.g->BGMap) m = static_cast<uint8_t>(rng());
  video::Renderer& r = f.rend();
  rgba::Image kept = rgba::New(240, 240), other = rgba::New(240, 240);
  for (int frame = 0; frame < 120; frame++) {
    for (int k = 0; k < 6; k++) {
      const size_t cell = rng() % 1024;
      f.s.VRAM[cell] = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
      f.s.CRAM[cell] = static_cast<uint8_t>(rng());
    }
    f.sprite(frame % 8, frame, 40 + frame, 200 - frame, static_cast<uint8_t>(1 | (frame & 6)));
    if (frame % 7 == 3) f.s.VRAM[static_cast<size_t>(128 * ((frame + 3) % 8))] = 0;  // one hidden
    if (frame % 11 == 5) f.sprite((frame + 5) % 8, frame, -3 + frame % 4, 250);      // at the edges
    if (frame % 30 == 10) f.s.Scroll[0] = static_cast<uint8_t>(0x10 | (frame / 30));
    if (frame % 30 == 20) f.s.Scroll[0] = 0;
    if (frame % 25 == 0) f.s.Palette[rng() % 16] = static_cast<uint8_t>(rng());
    if (frame % 40 == 39) f.s.VidCtl ^= 1;
    rgba::Image& out = frame % 50 == 49 ? other : kept;
    rgba::Image copy = out;  // a copy of the last picture, brought up to date by the blocks named changed
    r.keep(f.s, out);
    const rgba::Image fresh = video::New(*f.g)->Image(f.s);  // a renderer that has drawn nothing before
    ASSERT_EQ(out.Pix, fresh.Pix) << "frame " << frame;
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 240; x++)
        if (r.changed[static_cast<size_t>(y / 8)] >> (x / 8) & 1) copy.Set(x, y, out.At(x, y));
    ASSERT_EQ(copy.Pix, out.Pix) << "frame " << frame;
  }
}

}  // namespace
