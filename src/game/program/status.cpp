// The players' blocks and scores, and the status areas round the playfield:
// scores, the high score, the level, lives in reserve and the credits.
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

// Status areas: top-left 1UP (cells 2-7), top-middle HI-SCORE (8-15), LEVEL
// (19-23), top-right 2UP (24-28 and the narrow final zero in 29).
int64_t lastScore(const Game& g, int player) { return ramScore(g, static_cast<uint16_t>(RamLastScores + 3 * player)); }

}  // namespace

uint16_t blockOf(int player) { return static_cast<uint16_t>(RamPlayerBlock + 0x100 * (player & 1)); }

uint16_t block(const Game& g) { return blockOf(g.RAM[RamPlayer] & 1); }

int64_t score(const Game& g, int player) { return ramScore(g, static_cast<uint16_t>(blockOf(player) + PbScore)); }

int64_t hiscore(const Game& g, int rank) { return ramScore(g, static_cast<uint16_t>(RamHiscores + HiRecord * rank + 3)); }

void addScore(Game& g, int points) {
  const int p = g.RAM[RamPlayer] & 1;
  int64_t s = score(g, p) + points;
  if (s > 999990) s = 999990;  // what the six digits can show
  setRamScore(g, static_cast<uint16_t>(block(g) + PbScore), s);
  const int bonus = bonusLife(g);
  if (g.RAM[RamInGame] && bonus > 0 && s >= bonus && g.RAM[block(g) + PbExtra] == 0) {
    g.RAM[block(g) + PbExtra] = 1;
    if (g.RAM[block(g) + PbLives] < 99) g.RAM[block(g) + PbLives]++;
    sound(g, snd::ExtraLife);
    drawLives(g);
  }
  drawScores(g);
}

void keepScores(Game& g) {
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 3; ++k) g.RAM[RamLastScores + 3 * p + k] = g.RAM[blockOf(p) + PbScore + k];
}

void drawScores(Game& g) {
  const bool inGame = g.RAM[RamInGame] != 0;
  // Between games the last game's score stays up; the demonstration shows its own.
  const bool live = inGame || g.RAM[RamMode] == ModeDemo || g.RAM[RamMode] == ModeOver;
  putNumber(g, 2, 1, art::InkWhite, live ? score(g, 0) : lastScore(g, 0), 6, false);
  // A game's scores raise the high score as they pass it; a demonstration's
  // never do (the table does not take them, and the loops of the attract
  // mode must look the same from one round to the next).
  int64_t top = hiscore(g, 0);
  const bool counts = inGame || g.RAM[RamMode] == ModeOver;
  for (int p = 0; p < 2 && counts; ++p)
    if (score(g, p) > top) top = score(g, p);
  putNumber(g, 9, 1, art::InkWhite, top, 6, false);
  if (inGame && g.RAM[RamPlayers] == 2) {
    putNumber(g, 24, 1, art::InkWhite, score(g, 1) / 10, 5, false);
    putChar(g, 29, 1, static_cast<uint16_t>(art::ZeroNarrow + 256 * art::InkWhite));
  } else {
    for (int col = 24; col <= 29; ++col) putChar(g, col, 1, art::Blank);
  }
}

void drawLives(Game& g) {
  // Lives in reserve, up to four small icons in the 2 x 2 cells at the bottom left.
  const int spare = g.RAM[RamInGame] ? g.RAM[block(g) + PbLives] - 1 : 0;
  for (int k = 0; k < 4; ++k) putChar(g, 1 + (k & 1), 26 + (k >> 1), k < spare ? LifeChar : art::Blank);
}

// The drop chain as it builds, under the field: what the next drop that crushes
// will be multiplied by, once a drop of this level has scored.
void drawChain(Game& g) {
  const int drops = g.RAM[block(g) + PbDrops];
  const int cap = g.Rom(static_cast<uint16_t>(table(g, TocScores) + ScChain));
  if (drops == 0 || cap < 2) {
    clearText(g, TxHudChain);
    putChar(g, 20, 26, art::Blank);
    return;
  }
  drawText(g, TxHudChain);
  putNumber(g, 20, 26, art::InkYellow, drops + 1 < cap ? drops + 1 : cap, 1, true);
}

void drawCredits(Game& g) {
  const int c = g.RAM[RamCredits];
  putChar(g, 28, 27, freePlay(g) ? art::Blank : art::text(static_cast<char>('0' + (c > 9 ? 9 : c)), art::InkWhite));
}

void drawHud(Game& g) {
  const bool two = g.RAM[RamInGame] && g.RAM[RamPlayers] == 2;
  drawText(g, Tx1Up);
  drawText(g, TxHiScore);
  if (two) drawText(g, Tx2Up);
  else clearText(g, Tx2Up);
  if (g.RAM[RamMode] == ModePlay || g.RAM[RamMode] == ModeDemo) {
    drawText(g, TxLevel);
    putNumber(g, 21, 1, art::InkWhite, g.RAM[block(g) + PbLevel], 3, false);
  }
  drawScores(g);
  drawLives(g);
  drawCredits(g);
}

}  // namespace game::kes
