// A level and a life's start: the layout into the player's block, the speeds of
// the level, the actors cleared, and the level's name.
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"

namespace game::kes {

uint16_t lvRec(const Game& g) { return levelRecord(g, g.RAM[RamLayout]); }

int golemSeconds(const Game& g) {
  int seconds = g.Rom(static_cast<uint16_t>(lvRec(g) + LvGolem));
  // Past level 10 the golem comes no later than on level 10.
  if (g.RAM[block(g) + PbLevel] > LevelCount) {
    const int last = g.Rom(static_cast<uint16_t>(levelRecord(g, LevelCount - 1) + LvGolem));
    if (last < seconds) seconds = last;
  }
  return seconds;
}

int levelPass(const Game& g) { return (g.RAM[block(g) + PbLevel] - 1) / LevelCount; }

// From the speed table's pass on, a second golem follows the first.
int golems(const Game& g) {
  const int from = g.Rom(static_cast<uint16_t>(table(g, TocSpeeds) + SpSecondGolem));
  return from != 0 && levelPass(g) + 1 >= from ? 2 : 1;
}

int golemCell(int k) { return k == 0 ? PbGolem : PbGolem2; }

bool golemOut(const Game& g) {
  for (int k = 0; k < GolemsMax; ++k)
    if (g.RAM[block(g) + golemCell(k)] == GolemOut) return true;
  return false;
}

// A player who comes round again meets each field the other way about:
// every pass after the first plays the layouts mirrored left to right.
bool fieldMirrored(const Game& g) { return levelPass(g) > 0; }

static int playedCol(const Game& g, int c) { return fieldMirrored(g) ? FieldCols - 1 - c : c; }

int denCol(const Game& g) { return playedCol(g, g.Rom(static_cast<uint16_t>(lvRec(g) + LvDenCol))); }
int denRow(const Game& g) { return g.Rom(static_cast<uint16_t>(lvRec(g) + LvDenRow)); }
int startCol(const Game& g) { return playedCol(g, g.Rom(static_cast<uint16_t>(lvRec(g) + LvWrenCol))); }
int startRow(const Game& g) { return g.Rom(static_cast<uint16_t>(lvRec(g) + LvWrenRow)); }

static int rosterBase(const Game& g) { return g.Rom(static_cast<uint16_t>(lvRec(g) + LvRosterLen)); }

// Each pass after the first sends more wisps after the level's own roster.
int rosterLen(const Game& g) {
  const int base = rosterBase(g);
  const int extra = levelPass(g) * g.Rom(static_cast<uint16_t>(table(g, TocSpeeds) + SpPassWisps));
  return base + extra > RosterMax ? RosterMax : base + extra;
}

Creature rosterKind(const Game& g, int k) {
  if (k < rosterBase(g)) return static_cast<Creature>(g.Rom(static_cast<uint16_t>(lvRec(g) + LvRoster + k)));
  return Creature::Wisp;
}

void loadLevel(Game& g) {
  const uint16_t b = block(g);
  const int level = g.RAM[b + PbLevel];
  const int layout = (level - 1) % LevelCount;
  const uint16_t lv = levelRecord(g, layout);
  const bool mirror = fieldMirrored(g);
  for (int r = 0; r < FieldRows; ++r)
    for (int c = 0; c < FieldCols; ++c) {
      const int from = r * FieldCols + (mirror ? FieldCols - 1 - c : c);
      g.RAM[b + PbCells + r * FieldCols + c] = g.Rom(static_cast<uint16_t>(lv + LvCells + from));
    }
  g.RAM[b + PbGems] = g.Rom(static_cast<uint16_t>(lv + LvGems));
  g.RAM[b + PbOut] = 0;
  g.RAM[b + PbRemoved] = 0;
  g.RAM[b + PbChest] = ChestNotYet;
  for (int k = 0; k < GolemsMax; ++k) g.RAM[b + golemCell(k)] = GolemNotOut;
  setRamWord(g, static_cast<uint16_t>(b + PbGolemAt), 0);
  g.RAM[b + PbGemsTaken] = 0;
  g.RAM[b + PbCrushes] = 0;
  g.RAM[b + PbDrops] = 0;
  setRamWord(g, static_cast<uint16_t>(b + PbTime), 0);
  g.RAM[b + PbReady] = 1;
}

void loadSpeeds(Game& g) {
  const int level = g.RAM[block(g) + PbLevel];
  const int layout = (level - 1) % LevelCount;
  g.RAM[RamLayout] = static_cast<uint8_t>(layout);
  // The demonstration always runs as recorded: NORMAL, creatures at normal speed.
  const bool demo = g.RAM[RamMode] == ModeDemo;
  const uint16_t head = table(g, TocSpeeds);
  // The climb never eases: past level 10 the creatures keep level 10's pace
  // and every pass adds to it.
  const int band = level > LevelCount ? LevelCount - 1 : layout;
  const uint16_t row = speedRow(g, demo ? 1 : difficulty(g), band);
  int bonus = ((level - 1) / LevelCount) * g.Rom(static_cast<uint16_t>(head + SpRepeatBonus));
  const int cap = g.Rom(static_cast<uint16_t>(head + SpRepeatMax));
  if (bonus > cap) bonus = cap;
  if (fastCreatures(g) && !demo) bonus += g.Rom(static_cast<uint16_t>(head + SpFastBonus));
  for (const CreatureKind& k : CreatureKinds)
    g.RAM[k.speed] = static_cast<uint8_t>(g.Rom(static_cast<uint16_t>(row + k.speedColumn)) + bonus);
  int gap = g.Rom(static_cast<uint16_t>(row + SpGap)), first = g.Rom(static_cast<uint16_t>(row + SpFirst));
  if (fastCreatures(g) && !demo) {
    const int less = g.Rom(static_cast<uint16_t>(head + SpFastGap));
    gap = gap - less < 32 ? 32 : gap - less;
    first = first - less / 2 < 32 ? 32 : first - less / 2;
  }
  if (level > LevelCount) first = first / 2 < 16 ? 16 : first / 2;  // later passes: no time to settle in
  g.RAM[RamSpGap] = static_cast<uint8_t>(gap);
  g.RAM[RamSpFirst] = static_cast<uint8_t>(first);
  g.RAM[RamSpWalk] = g.Rom(static_cast<uint16_t>(head + SpWrenWalk));
  g.RAM[RamSpDig] = g.Rom(static_cast<uint16_t>(head + SpWrenDig));
  g.RAM[RamSpSpark] = g.Rom(static_cast<uint16_t>(head + SpSpark));
}

void resetActors(Game& g) {
  for (int i = 0; i < CreatureSlots; ++i)
    for (int k = 0; k < 16; ++k) g.RAM[cr(i) + k] = 0;
  for (int k = 0; k < BoulderSlots; ++k) {
    const uint16_t b = bd(k);
    if (g.RAM[b + BdState] == BdFall) {
      // Caught mid-fall by the end of a life: it rests where it is and the
      // next scan lets it fall on.
      const int c = g.RAM[b + BdX] / 16, r = g.RAM[b + BdY] / 16;
      if ((cellAt(g, c, r) & (CellGem | CellDen)) == 0)
        setCell(g, c, r, static_cast<uint8_t>(cellAt(g, c, r) | CellDug | CellBoulder));
    }
    g.RAM[b + BdState] = BdFree;
  }
  g.RAM[RamSpark] = SparkReady;
  g.RAM[RamFreeze] = 0;
  g.RAM[RamStreak] = 0;
  g.RAM[RamStreakTime] = 255;
  // A moment's peace at the start of a life, the level's own.
  g.RAM[RamSpawnTime] = g.RAM[RamSpFirst];
  g.RAM[RamWrenSub] = 0;
  g.RAM[RamWrenAnim] = 0;
  g.RAM[RamWrenDig] = 0;
  // Facing right, or left on a mirrored field, so that she starts as its layout was drawn.
  const int facing = fieldMirrored(g) ? DirLeft : DirRight;
  g.RAM[RamDir] = static_cast<uint8_t>((facing << 4) | facing);
  // Creatures that were out go back into the den; a golem that was out comes again.
  const uint16_t pb = block(g);
  g.RAM[pb + PbOut] = g.RAM[pb + PbRemoved];
  for (int k = 0; k < GolemsMax; ++k)
    if (g.RAM[pb + golemCell(k)] == GolemOut) g.RAM[pb + golemCell(k)] = GolemNotOut;
  if (g.RAM[pb + PbChest] == ChestWaiting && g.RAM[pb + PbOut] < rosterLen(g)) g.RAM[pb + PbChest] = ChestNotYet;
  clearSprites(g);
}

// The level's name from its record, centred in boxed letters under "PLAYER n".
void drawLevelName(Game& g) {
  const uint16_t lv = lvRec(g);
  int n = NameLen;
  while (n > 0 && g.Rom(static_cast<uint16_t>(lv + LvName + n - 1)) == ' ') --n;
  const int col = (30 - n) / 2;
  for (int k = 0; k < n; ++k)
    putChar(g, col + k, 12, art::text(static_cast<char>(g.Rom(static_cast<uint16_t>(lv + LvName + k))), art::InkBoxed));
}

}  // namespace game::kes
