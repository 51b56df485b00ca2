// The screen: characters and text in the 30 x 30 cells, numbers, the sprite
// shadows, the palette and the background page.
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"

namespace game::kes {

namespace {

// The maps are 32 cells wide and the text area starts one row and one column in, so cell (0, 0) is
// index 33 and (29, 29) is 990.
int cellIndex(int col, int row) { return 32 * (row + 1) + (col + 1); }

}  // namespace

// Cells off the screen are dropped, so a text may run past the edge. Without the test, column 32
// would land in the next row.
void putChar(Game& g, int col, int row, uint16_t code) {
  if (col < 0 || col > 29 || row < 0 || row > 29) return;
  const int i = cellIndex(col, row);
  // The code is split over two maps: 0x2A5 puts 0xA5 in VRAM and 2 in CRAM. Bits above the tenth
  // are lost.
  g.VRAM[i] = static_cast<uint8_t>(code & 0xFF);
  g.CRAM[i] = static_cast<uint8_t>((code >> 8) & 3);
}

uint16_t charAt(const Game& g, int col, int row) {
  if (col < 0 || col > 29 || row < 0 || row > 29) return art::Blank;
  const int i = cellIndex(col, row);
  return static_cast<uint16_t>(g.VRAM[i] | (g.CRAM[i] & 3) << 8);
}

void putText(Game& g, int col, int row, int ink, const char* s) {
  for (int k = 0; s[k] != 0; ++k) putChar(g, col + k, row, art::text(s[k], ink));
}

// Ink and length come from bytes 2 and 3 of the record. Its own column and row are ignored here;
// drawText passes them in.
void drawTextAt(Game& g, TextId id, int col, int row) {
  const uint16_t t = textRecord(g, id);
  const int ink = g.Rom(static_cast<uint16_t>(t + 2));
  const int n = g.Rom(static_cast<uint16_t>(t + 3));
  for (int k = 0; k < n; ++k) putChar(g, col + k, row, art::text(static_cast<char>(g.Rom(static_cast<uint16_t>(t + 4 + k))), ink));
}

void drawText(Game& g, TextId id) {
  const uint16_t t = textRecord(g, id);
  drawTextAt(g, id, g.Rom(t), g.Rom(static_cast<uint16_t>(t + 1)));
}

// Blanks the record's own position only, so a text that drawTextAt put elsewhere stays up.
void clearText(Game& g, TextId id) {
  const uint16_t t = textRecord(g, id);
  const int col = g.Rom(t), row = g.Rom(static_cast<uint16_t>(t + 1)), n = g.Rom(static_cast<uint16_t>(t + 3));
  for (int k = 0; k < n; ++k) putChar(g, col + k, row, art::Blank);
}

// Works from the last digit leftwards: 50 in width 4 gives 0, then 5, then two blanks. Digits that
// don't fit the width are lost at the left. v must not be negative.
void putNumber(Game& g, int col, int row, int ink, int64_t v, int width, bool zeros) {
  for (int k = width - 1; k >= 0; --k) {
    // The last column is never blank, so zero still shows one 0.
    const bool blank = !zeros && v == 0 && k != width - 1;
    // A boxed number's leading blanks are boxed too, so the box stays solid.
    const uint16_t space = ink == art::InkBoxed ? art::text(' ', ink) : art::Blank;
    putChar(g, col + k, row, blank ? space : art::text(static_cast<char>('0' + v % 10), ink));
    v /= 10;
  }
}

void clearScreen(Game& g) {
  for (int row = 0; row < 30; ++row)
    for (int col = 0; col < 30; ++col) putChar(g, col, row, art::Blank);
}

void setShadow(Game& g, int rec, uint8_t attr, uint8_t code, uint8_t a, uint8_t b) {
  g.RAM[shadowAddr(rec, SpriteAttr)] = attr;
  g.RAM[shadowAddr(rec, SpriteCode)] = code;
  g.RAM[shadowAddr(rec, SpritePosA)] = a;
  g.RAM[shadowAddr(rec, SpritePosB)] = b;
}

void hideShadow(Game& g, int rec) { g.RAM[shadowAddr(rec, SpriteAttr)] = 0; }

// Clears the attribute in the RAM shadow and at the sprite's own address, so neither keeps an old
// sprite.
void clearSprites(Game& g) {
  for (int rec = 0; rec < SpriteCount; ++rec) {
    hideShadow(g, rec);
    g.Wr(spriteAddr(rec, SpriteAttr), 0);
  }
}

void setPalette(Game& g, PaletteId id) {
  const uint16_t p = static_cast<uint16_t>(table(g, TocPalettes) + 16 * id);
  for (int r = 0; r < PaletteSize; ++r) g.Wr(static_cast<uint16_t>(PaletteBase + r), g.Rom(static_cast<uint16_t>(p + r)));
}

// Overwrites registers 8-15, so it has to follow setPalette, which loads those registers too.
void setEarth(Game& g, int layout) {
  const uint16_t lv = levelRecord(g, layout);
  for (int r = 0; r < 8; ++r) g.Wr(static_cast<uint16_t>(PaletteBase + 8 + r), g.Rom(static_cast<uint16_t>(lv + LvEarth + r)));
}

// The scroll value depends on the flip bit as it stands at this call.
void showPage(Game& g, int page) { g.Wr(PortScroll, art::scrollFor(page, (g.VidCtl & VidCtlFlip) != 0)); }

void backgroundOff(Game& g) { g.Wr(PortScroll, 0); }  // no ScrollBackground

}  // namespace game::kes
