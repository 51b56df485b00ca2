// The playfield: 14 x 12 cells of earth or open tunnel held in the current
// player's block, drawn as 2 x 2 characters each, and Wren's movement step.
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"

namespace game::kes {

namespace {
bool onField(int c, int r) { return c >= 0 && r >= 0 && c < FieldCols && r < FieldRows; }
}  // namespace

void setCell(Game& g, int c, int r, uint8_t v) {
  if (onField(c, r)) g.RAM[block(g) + PbCells + FieldCols * r + c] = v;
}

uint8_t cellAt(const Game& g, int c, int r) {
  if (!onField(c, r)) return 0;
  return g.RAM[block(g) + PbCells + FieldCols * r + c];
}

bool open(const Game& g, int c, int r) {
  const uint8_t v = cellAt(g, c, r);
  return (v & CellDug) != 0 && (v & CellBoulder) == 0;
}

namespace {

bool dug(const Game& g, int c, int r) { return (cellAt(g, c, r) & CellDug) != 0; }

// A boulder that left its cell as a sprite (wobbling) is drawn by its sprite.
bool boulderSprite(const Game& g, int c, int r) {
  for (int k = 0; k < BoulderSlots; ++k) {
    const uint16_t b = static_cast<uint16_t>(RamBoulders + 16 * k);
    if (g.RAM[b + BdState] == BdWobble && g.RAM[b + BdX] == 16 * c && g.RAM[b + BdY] == 16 * r) return true;
  }
  return false;
}

void putBlock(Game& g, int c, int r, uint16_t base) {
  for (int q = 0; q < 4; ++q) putChar(g, 1 + 2 * c + (q & 1), 2 + 2 * r + (q >> 1), static_cast<uint16_t>(base + q));
}

}  // namespace

void drawCell(Game& g, int c, int r) {
  if (!onField(c, r)) return;
  const uint8_t v = cellAt(g, c, r);
  if ((v & CellBoulder) != 0 && !boulderSprite(g, c, r)) return putBlock(g, c, r, art::BoulderBlock);
  if ((v & CellGem) != 0) return putBlock(g, c, r, g.RAM[RamGlint] ? art::GemB : art::GemA);
  if ((v & CellDen) != 0) {
    const bool chest = g.RAM[block(g) + PbChest] == 1;
    return putBlock(g, c, r, chest ? art::ChestBlock : art::DenBlock);
  }
  const bool self = (v & CellDug) != 0;
  for (int q = 0; q < 4; ++q) {
    const int sc = (q & 1) ? c + 1 : c - 1;
    const int vr = (q < 2) ? r - 1 : r + 1;
    const uint16_t piece = art::tunnelPiece(self, q, dug(g, sc, r), dug(g, c, vr), dug(g, sc, vr));
    putChar(g, 1 + 2 * c + (q & 1), 2 + 2 * r + (q >> 1), piece);
  }
}

void drawCellAround(Game& g, int c, int r) {
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) drawCell(g, c + dc, r + dr);
}

void drawField(Game& g) {
  for (int r = 0; r < FieldRows; ++r)
    for (int c = 0; c < FieldCols; ++c) drawCell(g, c, r);
}

void openCell(Game& g, int c, int r) {
  if (!onField(c, r) || dug(g, c, r)) return;
  setCell(g, c, r, static_cast<uint8_t>(cellAt(g, c, r) | CellDug));
  drawCellAround(g, c, r);
}

void loadLevel(Game& g) {
  const uint16_t b = block(g);
  const int level = g.RAM[b + PbLevel];
  const int layout = (level - 1) % LevelCount;
  const uint16_t lv = levelRecord(g, layout);
  for (int k = 0; k < FieldCells; ++k) g.RAM[b + PbCells + k] = g.Rom(static_cast<uint16_t>(lv + LvCells + k));
  g.RAM[b + PbGems] = g.Rom(static_cast<uint16_t>(lv + LvGems));
  g.RAM[b + PbOut] = 0;
  g.RAM[b + PbRemoved] = 0;
  g.RAM[b + PbChest] = 0;
  g.RAM[b + PbGolem] = 0;
  setRamWord(g, static_cast<uint16_t>(b + PbTime), 0);
  g.RAM[b + PbReady] = 1;
}

int wrenX(const Game& g) { return 223 - g.Rd(PlayerPosA); }
int wrenY(const Game& g) { return g.Rd(PlayerPosB) - 24; }

void placeWren(Game& g, int x, int y) {
  g.Wr(PlayerPosA, static_cast<uint8_t>(223 - x));
  g.Wr(PlayerPosB, static_cast<uint8_t>(24 + y));
}

void dirDelta(int d, int& dx, int& dy) {
  dx = d == 2 ? 1 : d == 4 ? -1 : 0;
  dy = d == 8 ? 1 : d == 6 ? -1 : 0;
}

// One step of Wren in the direction of the high nibble of RamDir. She turns
// only where she is lined up with the grid, cannot enter a boulder's cell or
// leave the field, walks open tunnel at the walking speed and digs earth at the
// slower digging speed; a cell opens once half of her is in it. Answers whether
// she could move (a step that the sub-pixel carry rounds to no pixel counts).
bool stepWren(Game& g) {
  int dx = 0, dy = 0;
  dirDelta(g.RAM[RamDir] >> 4, dx, dy);
  if (dx == 0 && dy == 0) return false;
  int x = wrenX(g), y = wrenY(g);
  if (x < 0 || x > 16 * (FieldCols - 1) || y < 0 || y > 16 * (FieldRows - 1)) return false;
  if ((dx != 0 && y % 16 != 0) || (dy != 0 && x % 16 != 0)) return false;
  auto blocked = [&](int nx, int ny) {
    if (nx < 0 || nx > 16 * (FieldCols - 1) || ny < 0 || ny > 16 * (FieldRows - 1)) return true;
    const int tc = dx > 0 ? (nx + 15) / 16 : nx / 16;
    const int tr = dy > 0 ? (ny + 15) / 16 : ny / 16;
    return (cellAt(g, tc, tr) & CellBoulder) != 0;
  };
  if (blocked(x + dx, y + dy)) return false;
  const int tc = dx > 0 ? (x + dx + 15) / 16 : (x + dx) / 16;
  const int tr = dy > 0 ? (y + dy + 15) / 16 : (y + dy) / 16;
  // Walking or digging is decided as she sets off from a cell (or turns back),
  // and holds for the whole way into the next one.
  const int d = g.RAM[RamDir] >> 4;
  uint8_t transit = g.RAM[RamWrenDig];
  const bool setOff = (dx != 0 && x % 16 == 0) || (dy != 0 && y % 16 == 0);
  if (setOff || (transit & 0x0F) != d) transit = static_cast<uint8_t>((dug(g, tc, tr) ? 0 : WrenDigging) | d);
  g.RAM[RamWrenDig] = transit;
  const bool walking = (transit & WrenDigging) == 0;
  int sub = g.RAM[RamWrenSub] + g.RAM[walking ? RamSpWalk : RamSpDig];
  int steps = sub >> 4;
  g.RAM[RamWrenSub] = static_cast<uint8_t>(sub & 15);
  for (; steps > 0 && !blocked(x + dx, y + dy); --steps) {
    x += dx;
    y += dy;
    openCell(g, (x + 8) / 16, (y + 8) / 16);
  }
  placeWren(g, x, y);
  return true;
}

}  // namespace game::kes
