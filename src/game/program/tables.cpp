// Reading the program image: little-endian words, the table of contents and
// the records it points to; and the words and scores the game keeps in RAM.
#include "game/program/kestrove.h"

namespace game::kes {

// Low byte first: the bytes 0x80, 0xB0 read as 0xB080.
uint16_t word(const Game& g, uint16_t addr) {
  return static_cast<uint16_t>(g.Rom(addr) | (g.Rom(static_cast<uint16_t>(addr + 1)) << 8));
}

uint16_t table(const Game& g, Toc slot) { return word(g, static_cast<uint16_t>(RomToc + 2 * slot)); }

// Goes through two tables: the contents give the list of levels, the list gives the record. layout
// counts from 0 and is not checked.
uint16_t levelRecord(const Game& g, int layout) {
  return word(g, static_cast<uint16_t>(table(g, TocLevels) + 2 * layout));
}

// Rows run by difficulty, then level: difficulty 1, layout 2 is row 12, which starts 14 + 12 * 5 =
// 74 bytes into the table.
uint16_t speedRow(const Game& g, int difficulty, int layout) {
  return static_cast<uint16_t>(table(g, TocSpeeds) + SpHead + (difficulty * LevelCount + layout) * SpeedRow);
}

// offset counts bytes, not words.
int scoreWord(const Game& g, int offset) { return word(g, static_cast<uint16_t>(table(g, TocScores) + offset)); }

uint16_t textRecord(const Game& g, TextId id) { return word(g, static_cast<uint16_t>(table(g, TocTexts) + 2 * id)); }

uint16_t ramWord(const Game& g, uint16_t a) { return static_cast<uint16_t>(g.RAM[a] | (g.RAM[a + 1] << 8)); }

void setRamWord(Game& g, uint16_t a, uint16_t v) {
  g.RAM[a] = static_cast<uint8_t>(v & 0xFF);
  g.RAM[a + 1] = static_cast<uint8_t>(v >> 8);
}

int64_t ramScore(const Game& g, uint16_t a) { return g.RAM[a] | g.RAM[a + 1] << 8 | g.RAM[a + 2] << 16; }

// Keeps the low 24 bits, lowest byte first, as ramScore reads them; addScore's cap of 999990 fits
// easily.
void setRamScore(Game& g, uint16_t a, int64_t v) {
  g.RAM[a] = static_cast<uint8_t>(v & 0xFF);
  g.RAM[a + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  g.RAM[a + 2] = static_cast<uint8_t>((v >> 16) & 0xFF);
}

}  // namespace game::kes
