// Tables, switches, sound, the random generator, the screen and the status
// areas: the small services every part of the game uses.
#include <string>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "game/program/sound_commands.h"

namespace game::kes {

// Serves the rest of the program with ROM table lookups, switch decoding, sound, random numbers,
// drawing and the status areas. Tables are reached through a directory of two-byte addresses, low
// byte first, so text, palettes, scores and levels all resolve through the same word reader.
// Drawing funnels into one clipped character writer that fills video and colour RAM together.
// Scores and lives live in per-player RAM blocks, and adding points updates the current player's
// block first and then redraws the status areas from it.
uint16_t word(const Game& g, uint16_t addr) {
  return static_cast<uint16_t>(g.Rom(addr) | (g.Rom(static_cast<uint16_t>(addr + 1)) << 8));
}

// Each directory slot is a two-byte address, so slot 3 is read from RomToc + 6. The result is an
// address in ROM, not the table's contents.
uint16_t table(const Game& g, Toc slot) { return word(g, static_cast<uint16_t>(RomToc + 2 * slot)); }

uint16_t levelRecord(const Game& g, int layout) {
  return word(g, static_cast<uint16_t>(table(g, TocLevels) + 2 * layout));
}

// Rows lie behind a header of SpHead bytes, grouped by difficulty and then by layout. Difficulty 1
// with layout 2 therefore skips LevelCount + 2 rows. Neither index is range-checked here.
uint16_t speedRow(const Game& g, int difficulty, int layout) {
  return static_cast<uint16_t>(table(g, TocSpeeds) + SpHead + (difficulty * LevelCount + layout) * SpeedRow);
}

int scoreWord(const Game& g, int offset) { return word(g, static_cast<uint16_t>(table(g, TocScores) + offset)); }

uint16_t ramWord(const Game& g, uint16_t a) { return static_cast<uint16_t>(g.RAM[a] | (g.RAM[a + 1] << 8)); }

void setRamWord(Game& g, uint16_t a, uint16_t v) {
  g.RAM[a] = static_cast<uint8_t>(v & 0xFF);
  g.RAM[a + 1] = static_cast<uint8_t>(v >> 8);
}

// xorshift32 over four RAM bytes; never all zero.
uint8_t random(Game& g) {
  // The top byte is widened to unsigned before its shift, since 24 places could otherwise push a
  // bit into the sign of an int.
  uint32_t x = static_cast<uint32_t>(g.RAM[RamRng]) | g.RAM[RamRng + 1] << 8 | g.RAM[RamRng + 2] << 16 |
               static_cast<uint32_t>(g.RAM[RamRng + 3]) << 24;
  // Zero would map to itself for ever, so it is replaced by a fixed seed. From a nonzero state the
  // three shifts below cannot reach zero.
  if (x == 0) x = 0x2545F491u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  for (int i = 0; i < 4; ++i) g.RAM[RamRng + i] = static_cast<uint8_t>(x >> (8 * i));
  return static_cast<uint8_t>(x >> 11);
}

// Mixes an outside value into the lowest state byte and then steps the generator to spread it. If
// the mix happens to clear the whole state, random reseeds it.
void stir(Game& g, uint8_t v) {
  g.RAM[RamRng] ^= v;
  random(g);
}

void sound(Game& g, uint8_t cmd) {
  const uint8_t mode = g.RAM[RamMode];
  if ((mode == ModeAttract || mode == ModeDemo) && !demoSounds(g)) return;
  g.Wr(PortSound, cmd);
}

// The command is remembered even when sound then drops it because the attract or demonstration
// mode is muted.
void music(Game& g, uint8_t cmd) {
  g.RAM[RamMusic] = cmd;
  sound(g, cmd);
}

int difficulty(const Game& g) {
  switch (g.RAM[RamDsw1] & DipDifficulty) {
    case DifficultyNormal: return 1;
    case DifficultyHard: return 2;
    case DifficultyHarder: return 3;
    default: return 0;
  }
}

int startLives(const Game& g) {
  switch (g.RAM[RamDsw1] & DipLives) {
    case Lives3: return 3;
    case Lives4: return 4;
    case Lives5: return 5;
    default: return 2;
  }
}

// Zero means that no bonus life is given; addScore tests for it before comparing scores.
int bonusLife(const Game& g) {
  switch (g.RAM[RamDsw1] & DipBonusLife) {
    case Bonus10000: return 10000;
    case Bonus20000: return 20000;
    case Bonus30000: return 30000;
    default: return 0;
  }
}

bool cocktail(const Game& g) { return (g.RAM[RamDsw1] & DipCabinet) == CabinetCocktail; }
int coinage(const Game& g) { return g.RAM[RamDsw2] & DipCoinage; }
bool freePlay(const Game& g) { return coinage(g) == FreePlay; }
bool demoSounds(const Game& g) { return (g.RAM[RamDsw2] & DipDemoSounds) == DemoSoundsOn; }
bool fastCreatures(const Game& g) { return (g.RAM[RamDsw2] & DipCreatureSpeed) == CreaturesFast; }

// ---------------------------------------------------------------- screen

namespace {
// The board's map is 32 cells wide with a one-cell margin that is skipped: cell (0, 0) is index 33
// and cell (29, 29) is index 990.
int cellIndex(int col, int row) { return 32 * (row + 1) + (col + 1); }
}  // namespace

// Codes outside the 30 x 30 area are dropped, so callers may let text run over an edge. The 10-bit
// code is split in two: 608 becomes 96 in VRAM and 2 in CRAM. charAt joins them again but does no
// such range check.
void putChar(Game& g, int col, int row, uint16_t code) {
  if (col < 0 || col > 29 || row < 0 || row > 29) return;
  const int i = cellIndex(col, row);
  g.VRAM[i] = static_cast<uint8_t>(code & 0xFF);
  g.CRAM[i] = static_cast<uint8_t>((code >> 8) & 3);
}

uint16_t charAt(const Game& g, int col, int row) {
  const int i = cellIndex(col, row);
  return static_cast<uint16_t>(g.VRAM[i] | (g.CRAM[i] & 3) << 8);
}

void putText(Game& g, int col, int row, int ink, const char* s) {
  for (int k = 0; s[k] != 0; ++k) putChar(g, col + k, row, art::text(s[k], ink));
}

namespace {
uint16_t textRecord(const Game& g, TextId id) { return word(g, static_cast<uint16_t>(table(g, TocTexts) + 2 * id)); }
}  // namespace

int textLength(const Game& g, TextId id) { return g.Rom(static_cast<uint16_t>(textRecord(g, id) + 3)); }

// A text record holds column, row, ink, length and then the characters. This uses only the last
// three and takes the position from the caller, while drawText passes the record's own.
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

// Blanks the record's own position, so text placed elsewhere with drawTextAt is not erased by
// this.
void clearText(Game& g, TextId id) {
  const uint16_t t = textRecord(g, id);
  const int col = g.Rom(t), row = g.Rom(static_cast<uint16_t>(t + 1)), n = g.Rom(static_cast<uint16_t>(t + 3));
  for (int k = 0; k < n; ++k) putChar(g, col + k, row, art::Blank);
}

// Digits are written from the right, and a leading zero becomes a blank unless zeros is set. The
// last cell is exempt, so a value of 0 still shows one digit. Digits that do not fit are lost:
// 12345 in width 3 shows 345.
void putNumber(Game& g, int col, int row, int ink, int64_t v, int width, bool zeros) {
  for (int k = width - 1; k >= 0; --k) {
    const bool blank = !zeros && v == 0 && k != width - 1;
    putChar(g, col + k, row, blank ? art::Blank : art::text(static_cast<char>('0' + v % 10), ink));
    v /= 10;
  }
}

void clearScreen(Game& g) {
  for (int row = 0; row < 30; ++row)
    for (int col = 0; col < 30; ++col) putChar(g, col, row, art::Blank);
}

void setShadow(Game& g, int rec, uint8_t attr, uint8_t code, uint8_t a, uint8_t b) {
  const uint16_t s = static_cast<uint16_t>(RamShadows + 4 * rec);
  g.RAM[s] = attr;
  g.RAM[s + 1] = code;
  g.RAM[s + 2] = a;
  g.RAM[s + 3] = b;
}

void hideShadow(Game& g, int rec) { g.RAM[RamShadows + 4 * rec] = 0; }

// Clears both the shadow records and the board's own attributes, so neither copy keeps an old
// sprite.
void clearSprites(Game& g) {
  for (int rec = 0; rec < 8; ++rec) {
    hideShadow(g, rec);
    g.Wr(spriteAddr(rec, SpriteAttr), 0);
  }
}

void setPalette(Game& g, PaletteId id) {
  const uint16_t p = static_cast<uint16_t>(table(g, TocPalettes) + 16 * id);
  for (int r = 0; r < PaletteSize; ++r) g.Wr(static_cast<uint16_t>(PaletteBase + r), g.Rom(static_cast<uint16_t>(p + r)));
}

// Replaces registers 8-15 only, leaving the inks in 0-7 that characters and sprites share.
void setEarth(Game& g, int layout) {
  const uint16_t lv = levelRecord(g, layout);
  for (int r = 0; r < 8; ++r) g.Wr(static_cast<uint16_t>(PaletteBase + 8 + r), g.Rom(static_cast<uint16_t>(lv + LvEarth + r)));
}

// The scroll value is worked out from the flip bit at the moment of the call, so VidCtl must be
// set before this; a later flip change needs another call.
void showPage(Game& g, int page) { g.Wr(PortScroll, art::scrollFor(page, (g.VidCtl & VidCtlFlip) != 0)); }
void backgroundOff(Game& g) { g.Wr(PortScroll, 0); }

// ---------------------------------------------------------------- players

uint16_t blockOf(int player) { return static_cast<uint16_t>(RamPlayerBlock + 0x100 * (player & 1)); }
uint16_t block(const Game& g) { return blockOf(g.RAM[RamPlayer] & 1); }

int64_t score(const Game& g, int player) {
  const uint16_t b = static_cast<uint16_t>(blockOf(player) + PbScore);
  return g.RAM[b] | g.RAM[b + 1] << 8 | g.RAM[b + 2] << 16;
}

// A record's score starts at its fourth byte, low byte first like the players' scores.
int64_t hiscore(const Game& g, int rank) {
  const uint16_t h = static_cast<uint16_t>(RamHiscores + HiRecord * rank + 3);
  return g.RAM[h] | g.RAM[h + 1] << 8 | g.RAM[h + 2] << 16;
}

void addScore(Game& g, int points) {
  const int p = g.RAM[RamPlayer] & 1;
  int64_t s = score(g, p) + points;
  if (s > 999990) s = 999990;  // what the six digits can show
  const uint16_t b = static_cast<uint16_t>(block(g) + PbScore);
  g.RAM[b] = static_cast<uint8_t>(s & 0xFF);
  g.RAM[b + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
  g.RAM[b + 2] = static_cast<uint8_t>((s >> 16) & 0xFF);
  const int bonus = bonusLife(g);
  // PbExtra makes the award happen once per block. With a bonus at 10000, going from 9950 to 10050
  // gives a life, and later points find the flag set. RamInGame keeps scores outside a game from
  // earning one.
  if (g.RAM[RamInGame] && bonus > 0 && s >= bonus && g.RAM[block(g) + PbExtra] == 0) {
    g.RAM[block(g) + PbExtra] = 1;
    if (g.RAM[block(g) + PbLives] < 99) g.RAM[block(g) + PbLives]++;
    sound(g, snd::ExtraLife);
    drawLives(g);
  }
  drawScores(g);
}

// Status areas: top-left 1UP (cells 2-7), top-middle HI-SCORE (8-15), LEVEL
// (19-23), top-right 2UP (24-28 and the narrow final zero in 29).
namespace {
int64_t lastScore(const Game& g, int player) {
  const uint16_t b = static_cast<uint16_t>(RamLastScores + 3 * player);
  return g.RAM[b] | g.RAM[b + 1] << 8 | g.RAM[b + 2] << 16;
}
}  // namespace

// Copies both players' three score bytes aside. drawScores shows these copies when there is no
// game, demonstration or game over, so the blocks can be reused without losing the figures on
// screen.
void keepScores(Game& g) {
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 3; ++k) g.RAM[RamLastScores + 3 * p + k] = g.RAM[blockOf(p) + PbScore + k];
}

void drawScores(Game& g) {
  const bool inGame = g.RAM[RamInGame] != 0;
  // Between games the last game's score stays up; the demonstration shows its own.
  const bool live = inGame || g.RAM[RamMode] == ModeDemo || g.RAM[RamMode] == ModeOver;
  putNumber(g, 2, 1, art::InkWhite, live ? score(g, 0) : lastScore(g, 0), 6, false);
  int64_t top = hiscore(g, 0);
  // The high score on display follows a player's score as soon as it passes the table's first
  // entry; the table itself is not changed here.
  for (int p = 0; p < 2; ++p)
    if (score(g, p) > top) top = score(g, p);
  putNumber(g, 9, 1, art::InkWhite, top, 6, false);
  if (inGame && g.RAM[RamPlayers] == 2) {
    // Only five full cells are left, so the score is shown without its last digit and a narrow
    // zero stands in for it: 12340 is drawn as 1234 and then 0. This relies on scores being
    // multiples of ten.
    putNumber(g, 24, 1, art::InkWhite, score(g, 1) / 10, 5, false);
    putChar(g, 29, 1, static_cast<uint16_t>(art::ZeroNarrow + 256 * art::InkWhite));
  } else {
    for (int col = 24; col <= 29; ++col) putChar(g, col, 1, art::Blank);
  }
}

// PbLives includes the life being played, so 3 lives show two icons. They fill columns 1-2 of row
// 26 first, then row 27.
void drawLives(Game& g) {
  // Lives in reserve, up to four small icons in the 2 x 2 cells at the bottom left.
  const int spare = g.RAM[RamInGame] ? g.RAM[block(g) + PbLives] - 1 : 0;
  for (int k = 0; k < 4; ++k) putChar(g, 1 + (k & 1), 26 + (k >> 1), k < spare ? LifeChar : art::Blank);
}

// There is one cell for the count, so anything above 9 shows as 9.
void drawCredits(Game& g) {
  const int c = g.RAM[RamCredits];
  putChar(g, 28, 27, freePlay(g) ? art::Blank : art::text(static_cast<char>('0' + (c > 9 ? 9 : c)), art::InkWhite));
}

// The level is drawn only in play and in the demonstration, and is not erased in other modes;
// those need a cleared screen first.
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
