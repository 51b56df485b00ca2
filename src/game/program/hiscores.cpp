// The high score table: kept in the board's battery-backed RAM so that it
// outlasts a reset and a power cut, checked at power-on, shown, and extended
// by the initials entry after a game.
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

uint16_t nvSum(const Game& g) {
  uint16_t sum = 0x4B53;  // so that a cleared memory never passes
  for (int k = 0; k < NvSum; ++k) sum = static_cast<uint16_t>(sum + g.NVRAM[k] * (k + 1));
  return sum;
}

// A table that the checksum passes is still read with suspicion: letters,
// scores the six digits can show, best first.
bool tableSound(const Game& g) {
  int64_t prev = 999990;
  for (int k = 0; k < HiEntries; ++k) {
    const int at = NvTable + HiRecord * k;
    for (int i = 0; i < 3; ++i) {
      const uint8_t c = g.NVRAM[at + i];
      if (!((c >= 'A' && c <= 'Z') || c == ' ' || c == '.')) return false;
    }
    const int64_t s = g.NVRAM[at + 3] | g.NVRAM[at + 4] << 8 | g.NVRAM[at + 5] << 16;
    if (s > prev || s % 10 != 0) return false;
    prev = s;
  }
  return true;
}

}  // namespace

bool nvValid(const Game& g) {
  if (g.NVRAM[0] != 'K' || g.NVRAM[1] != 'H' || g.NVRAM[2] != NvVersion) return false;
  if ((g.NVRAM[NvSum] | g.NVRAM[NvSum + 1] << 8) != nvSum(g)) return false;
  return tableSound(g);
}

void storeHiscores(Game& g) {
  g.NVRAM.fill(0);
  g.NVRAM[0] = 'K';
  g.NVRAM[1] = 'H';
  g.NVRAM[2] = NvVersion;
  for (int k = 0; k < HiEntries * HiRecord; ++k) g.NVRAM[NvTable + k] = g.RAM[RamHiscores + k];
  const uint16_t sum = nvSum(g);
  g.NVRAM[NvSum] = static_cast<uint8_t>(sum & 0xFF);
  g.NVRAM[NvSum + 1] = static_cast<uint8_t>(sum >> 8);
}

void loadHiscores(Game& g) {
  if (nvValid(g)) {
    for (int k = 0; k < HiEntries * HiRecord; ++k) g.RAM[RamHiscores + k] = g.NVRAM[NvTable + k];
    return;
  }
  // A new board, a flat battery or a damaged memory: the table of a fresh
  // board. The memory is left alone until the next entry writes it whole.
  const uint16_t hi = table(g, TocHiscores);
  for (int k = 0; k < HiEntries * HiRecord; ++k) g.RAM[RamHiscores + k] = g.Rom(static_cast<uint16_t>(hi + k));
}

int hiRank(const Game& g, int64_t s) {
  int rank = HiEntries;
  while (rank > 0 && s > hiscore(g, rank - 1)) --rank;
  return s > 0 ? rank : HiEntries;
}

void drawHiTable(Game& g, int firstRow, uint8_t lit) {
  for (int k = 0; k < HiEntries; ++k) {
    const int row = firstRow + 2 * k;
    const uint16_t h = static_cast<uint16_t>(RamHiscores + HiRecord * k);
    // The new entry stands out in yellow, its rank blinking.
    const bool isNew = (lit >> k) & 1;
    const int ink = isNew ? art::InkYellow : art::InkWhite;
    if (isNew && (g.RAM[RamBlink] & 16) != 0) putChar(g, 6, row, art::Blank);
    else putNumber(g, 6, row, art::InkYellow, k + 1, 1, true);
    putChar(g, 4, row, isNew ? art::text('>', art::InkRed) : art::Blank);
    for (int i = 0; i < 3; ++i) putChar(g, 9 + i, row, art::text(static_cast<char>(g.RAM[h + i]), ink));
    putNumber(g, 15, row, ink, hiscore(g, k), 7, false);
  }
}

namespace {

int textCol(const Game& g, TextId id) { return g.Rom(textRecord(g, id)); }
int textRow(const Game& g, TextId id) { return g.Rom(static_cast<uint16_t>(textRecord(g, id) + 1)); }
int textEnd(const Game& g, TextId id) { return textCol(g, id) + g.Rom(static_cast<uint16_t>(textRecord(g, id) + 3)); }

bool edge(const Game& g, uint8_t bit) { return (g.RAM[RamCtl] & bit) != 0 && (g.RAM[RamCtlPrev] & bit) == 0; }

void insertEntry(Game& g, int rank, int64_t s) {
  for (int k = HiEntries - 1; k > rank; --k)
    for (int i = 0; i < HiRecord; ++i)
      g.RAM[RamHiscores + HiRecord * k + i] = g.RAM[RamHiscores + HiRecord * (k - 1) + i];
  const uint16_t h = static_cast<uint16_t>(RamHiscores + HiRecord * rank);
  for (int i = 0; i < 3; ++i) g.RAM[h + i] = g.RAM[RamEntry + i];
  g.RAM[h + 3] = static_cast<uint8_t>(s & 0xFF);
  g.RAM[h + 4] = static_cast<uint8_t>((s >> 8) & 0xFF);
  g.RAM[h + 5] = static_cast<uint8_t>((s >> 16) & 0xFF);
  storeHiscores(g);
  // Entries of this game already in the table below the new one move down with it.
  const int below = (g.RAM[RamNewRanks] >> rank) << (rank + 1);
  const int above = g.RAM[RamNewRanks] & ((1 << rank) - 1);
  g.RAM[RamNewRanks] = static_cast<uint8_t>((below | above | (1 << rank)) & ((1 << HiEntries) - 1));
}

}  // namespace

// Initials of player p for rank: the stick turns the letter, fire (or right)
// sets it and moves on, left goes back; the table takes what stands when the
// time runs out.
void enterInitials(Game& g, int p, int rank) {
  backgroundOff(g);
  g.Wr(PortVidCtl, cocktail(g) && p == 1 ? VidCtlFlip : 0);
  clearScreen(g);
  clearSprites(g);
  setPalette(g, PalAttract);
  g.RAM[RamPlayer] = static_cast<uint8_t>(p);
  drawText(g, TxInitHead);
  drawTextAt(g, p ? TxPlayer2 : TxPlayer1, 11, 12);
  drawText(g, TxInitEnter);
  drawText(g, TxInitHelp);
  drawText(g, TxInitRank);
  putNumber(g, textEnd(g, TxInitRank) + 1, textRow(g, TxInitRank), art::InkYellow,
            rank + 1, 1, true);
  drawText(g, TxInitTime);
  putNumber(g, 12, 19, art::InkWhite, score(g, p), 6, false);
  music(g, snd::HighScore);
  const uint16_t e = RamEntry;
  g.RAM[e] = g.RAM[e + 1] = g.RAM[e + 2] = 'A';
  const int timeCol = textEnd(g, TxInitTime) + 1;
  const int limit = InitialsSeconds * FramesPerSecond;
  int pos = 0, hold = 0;
  for (int t = 0; t < limit && pos < 3; ++t) {
    putNumber(g, timeCol, textRow(g, TxInitTime), (limit - t) <= 10 * FramesPerSecond ? art::InkRed : art::InkWhite,
              (limit - t + FramesPerSecond - 1) / FramesPerSecond, 2, false);
    frame(g);
    const uint8_t ctl = g.RAM[RamCtl];
    const bool up = (ctl & InUp) != 0, down = (ctl & InDown) != 0;
    hold = (up || down) ? hold + 1 : 0;
    if (hold == 1 || (hold > 20 && hold % 6 == 0)) {
      int letter = g.RAM[e + pos] + (up ? 1 : -1);
      if (letter > 'Z') letter = 'A';
      if (letter < 'A') letter = 'Z';
      g.RAM[e + pos] = static_cast<uint8_t>(letter);
    }
    if (edge(g, InFire) || edge(g, InRight)) ++pos;
    else if (edge(g, InLeft) && pos > 0) --pos;
    g.RAM[RamCtlPrev] = ctl;
    for (int i = 0; i < 3; ++i) {
      const bool lit = i != pos || (g.RAM[RamBlink] & 8) != 0;
      putChar(g, 13 + i, 16, lit ? art::text(static_cast<char>(g.RAM[e + i]), art::InkYellow) : art::Blank);
    }
  }
  insertEntry(g, rank, score(g, p));
}

}  // namespace game::kes
