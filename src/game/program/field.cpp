// The playfield: 14 x 12 cells of earth or open tunnel held in the current
// player's block, drawn as 2 x 2 characters each.
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"

namespace game::kes {

namespace {

// Keeps the field as one byte of flags per cell, in the block of whichever player is current, and
// draws it. Reads and writes by column and row ignore places off the field, so callers may ask
// about neighbours at the edges. setCell changes only the byte; the picture follows when drawCell
// or one of its wrappers runs, and openCell does both.
bool onField(int c, int r) { return c >= 0 && r >= 0 && c < FieldCols && r < FieldRows; }

// A boulder that left its cell as a sprite (wobbling) is drawn by its sprite.
bool boulderSprite(const Game& g, int c, int r) {
  for (int k = 0; k < BoulderSlots; ++k) {
    const uint16_t b = bd(k);
    if (g.RAM[b + BdState] == BdWobble && g.RAM[b + BdX] == 16 * c && g.RAM[b + BdY] == 16 * r) return true;
  }
  return false;
}

void putBlock(Game& g, int c, int r, uint16_t base) {
  for (int q = 0; q < 4; ++q) putChar(g, 1 + 2 * c + (q & 1), 2 + 2 * r + (q >> 1), static_cast<uint16_t>(base + q));
}

}  // namespace

void setCell(Game& g, int c, int r, uint8_t v) {
  // Cells lie row by row: column 2 of row 1 is byte 14 * 1 + 2 = 16.
  if (onField(c, r)) g.RAM[block(g) + PbCells + FieldCols * r + c] = v;
}

uint8_t cellAt(const Game& g, int c, int r) {
  if (!onField(c, r)) return 0;
  return g.RAM[block(g) + PbCells + FieldCols * r + c];
}

bool dug(const Game& g, int c, int r) { return (cellAt(g, c, r) & CellDug) != 0; }

bool open(const Game& g, int c, int r) {
  const uint8_t v = cellAt(g, c, r);
  return (v & CellDug) != 0 && (v & CellBoulder) == 0;
}

void drawCell(Game& g, int c, int r) {
  if (!onField(c, r)) return;
  const uint8_t v = cellAt(g, c, r);
  // The first flag that matches decides the picture. Once the boulder wobbles as a sprite, the
  // tests below draw what else the cell holds.
  if ((v & CellBoulder) != 0 && !boulderSprite(g, c, r)) return putBlock(g, c, r, art::BoulderBlock);
  if ((v & CellGem) != 0) return putBlock(g, c, r, g.RAM[RamGlint] ? art::GemB : art::GemA);
  if ((v & CellRock) != 0) return putBlock(g, c, r, RockBlock);
  if ((v & CellDen) != 0) {
    const bool chest = g.RAM[block(g) + PbChest] == ChestWaiting;
    return putBlock(g, c, r, chest ? art::ChestBlock : art::DenBlock);
  }
  const bool self = (v & CellDug) != 0;
  for (int q = 0; q < 4; ++q) {
    const int sc = (q & 1) ? c + 1 : c - 1;
    const int vr = (q < 2) ? r - 1 : r + 1;
    // Each quarter looks at the neighbours on its own side: q = 3, bottom right, takes the cells
    // right, below and diagonally between.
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
  setCell(g, c, r, static_cast<uint8_t>((cellAt(g, c, r) & ~CellRock) | CellDug));  // the golem breaks rock
  // Neighbours choose their tunnel pieces by this cell too, diagonals included, so they are
  // redrawn after the new byte is stored.
  drawCellAround(g, c, r);
}

}  // namespace game::kes
