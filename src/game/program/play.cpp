// Play: a game of one or two players (or the demonstration), life by life,
// and within a life Wren's controls, gems and chest, the spark, the creatures
// and the boulders, one board frame at a time.
#include <array>
#include <string>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "game/program/sound_commands.h"

namespace game::kes {

namespace {

// The order settles ties. huntAt keeps the first of equally short ways, so right (2) wins over
// left (4), then up (6), then down (8). distances walks the neighbours in the same order.
constexpr std::array<uint8_t, 4> Dirs = {2, 4, 6, 8};
// The test is a strict less-than on each axis, so a creature 9 pixels off both ways catches her
// and one 10 pixels off either way does not.
constexpr int Touch = 10;  // pixels both ways at which a creature catches Wren

uint16_t cr(int i) { return static_cast<uint16_t>(RamCreatures + 16 * i); }
uint16_t bd(int k) { return static_cast<uint16_t>(RamBoulders + 16 * k); }
int opposite(int d) { return d == 2 ? 4 : d == 4 ? 2 : d == 6 ? 8 : d == 8 ? 6 : 0; }
bool vertical(int d) { return d == 6 || d == 8; }
int absi(int v) { return v < 0 ? -v : v; }
// The first sprite coordinate runs against x, so a step to the right lowers it: x 0 gives 223 and
// x 16 gives 207. spriteB runs the same way as y.
uint8_t spriteA(int x) { return static_cast<uint8_t>(223 - x); }
uint8_t spriteB(int y) { return static_cast<uint8_t>(24 + y); }
// Goes by RamLayout, which loadSpeeds sets, so loadSpeeds has to run before anything that reads
// the level record through here, rosterLen and resetActors included.
uint16_t lvRec(const Game& g) { return levelRecord(g, g.RAM[RamLayout]); }
int rosterLen(const Game& g) { return g.Rom(static_cast<uint16_t>(lvRec(g) + LvRosterLen)); }
bool frozen(const Game& g) { return g.RAM[RamFreeze] != 0; }

// ---------------------------------------------------------------- level set-up

void loadSpeeds(Game& g) {
  const int level = g.RAM[block(g) + PbLevel];
  // Levels count from 1 and the layouts from 0. Level 1 plays layout 0, and level LevelCount + 1
  // comes round to layout 0 again.
  const int layout = (level - 1) % LevelCount;
  g.RAM[RamLayout] = static_cast<uint8_t>(layout);
  // The demonstration always runs as recorded: NORMAL, creatures at normal speed.
  const bool demo = g.RAM[RamMode] == ModeDemo;
  const uint16_t head = table(g, TocSpeeds);
  const uint16_t row = speedRow(g, demo ? 1 : difficulty(g), layout);
  // Each whole pass through the layouts adds one step, so the first pass adds nothing. The cap
  // holds only this part: the bonus for fast creatures is added after it and can go beyond.
  int bonus = ((level - 1) / LevelCount) * g.Rom(static_cast<uint16_t>(head + SpRepeatBonus));
  const int cap = g.Rom(static_cast<uint16_t>(head + SpRepeatMax));
  if (bonus > cap) bonus = cap;
  if (fastCreatures(g) && !demo) bonus += g.Rom(static_cast<uint16_t>(head + SpFastBonus));
  // Speeds are sixteenths of a pixel a frame, as moveCreature spends them. The sum is stored in
  // one byte, so the table's speed and the bonus together have to stay below 256.
  g.RAM[RamSpBeetle] = static_cast<uint8_t>(g.Rom(static_cast<uint16_t>(row + SpBeetle)) + bonus);
  g.RAM[RamSpWisp] = static_cast<uint8_t>(g.Rom(static_cast<uint16_t>(row + SpWisp)) + bonus);
  g.RAM[RamSpGolem] = static_cast<uint8_t>(g.Rom(static_cast<uint16_t>(row + SpGolem)) + bonus);
  g.RAM[RamSpGap] = g.Rom(static_cast<uint16_t>(row + SpGap));
  g.RAM[RamSpWalk] = g.Rom(static_cast<uint16_t>(head + SpWrenWalk));
  g.RAM[RamSpDig] = g.Rom(static_cast<uint16_t>(head + SpWrenDig));
  g.RAM[RamSpSpark] = g.Rom(static_cast<uint16_t>(head + SpSpark));
}

void resetActors(Game& g) {
  for (int i = 0; i < CreatureSlots; ++i)
    for (int k = 0; k < 16; ++k) g.RAM[cr(i) + k] = 0;
  for (int k = 0; k < BoulderSlots; ++k) {
    const uint16_t b = bd(k);
    // Only a falling boulder has to be put back: its CellBoulder bit was taken off the map when
    // the fall began, while a wobbling one still has it. The row is rounded down, so Y 40 rests in
    // row 2. Over a gem or the den nothing is put back, and the boulder is gone.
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
  g.RAM[RamSpawnTime] = 150;  // a moment's peace at the start of a life
  g.RAM[RamWrenSub] = 0;
  g.RAM[RamWrenAnim] = 0;
  g.RAM[RamWrenDig] = 0;
  // The high half is the direction being tried and the low half the way she faces; both start as
  // 2, right.
  g.RAM[RamDir] = 0x22;
  // Creatures that were out go back into the den; the golem comes again.
  const uint16_t pb = block(g);
  // PbOut is both the count of creatures sent and the next place in the roster. With five out and
  // two of them removed it goes back to 2, so the roster goes on from its third entry, whichever
  // two were removed.
  g.RAM[pb + PbOut] = g.RAM[pb + PbRemoved];
  // PbGolem is 0 before the golem comes, 1 while it is out and 2 once it is removed. A 2 stays, so
  // a golem beaten in one life does not return in the next life on the same level.
  if (g.RAM[pb + PbGolem] == 1) g.RAM[pb + PbGolem] = 0;
  // Reads PbOut as just set back, so it has to follow that line. A waiting chest is withdrawn
  // until the last of the roster is out again; one already taken (2) stays taken.
  if (g.RAM[pb + PbChest] == 1 && g.RAM[pb + PbOut] < rosterLen(g)) g.RAM[pb + PbChest] = 0;
  clearSprites(g);
}

// ---------------------------------------------------------------- sprites

void showWren(Game& g) {
  const int facing = g.RAM[RamDir] & 15;
  // RamWrenAnim goes up only on frames in which she moved, so the walk stands still when she does.
  // Each picture lasts six such frames.
  const int frame = (g.RAM[RamWrenAnim] / 6) % art::WrenFrames;
  const bool digging = (g.RAM[RamWrenDig] & WrenDigging) != 0;
  uint8_t code = art::WrenWalkRight, attr = 1;
  switch (facing) {
    // Left has no pictures of its own: it sets the mirror bit and falls into the right-facing
    // case.
    case 4: attr |= 2; [[fallthrough]];
    default: code = digging ? art::WrenDigRight : art::WrenWalkRight; break;
    case 6: code = digging ? art::WrenDigUp : art::WrenWalkUp; break;
    case 8: code = digging ? art::WrenDigDown : art::WrenWalkDown; break;
  }
  setShadow(g, 7, attr, static_cast<uint8_t>(code + frame), 0, 0);
}

// Every score that can pop up needs a picture here. Those without a case must be whole thousands:
// 2000 asks for popThousands(2), but 400 would ask for popThousands(0).
uint8_t popFor(int points) {
  switch (points) {
    case 50: return art::Pop50;
    case 200: return Pop200;
    case 300: return Pop300;
    case 500: return art::Pop500;
    default: return art::popThousands(points / 1000);
  }
}

void showCreature(Game& g, int i) {
  const uint16_t c = cr(i);
  const int x = g.RAM[c + CrX], y = g.RAM[c + CrY], d = g.RAM[c + CrDir], kind = g.RAM[c + CrKind];
  const int anim = g.RAM[c + CrAnim];
  uint8_t code = 0, attr = 1;
  switch (g.RAM[c + CrState]) {
    case CrEmerging:
      // Bit 2 of the countdown makes it blink in runs of four frames while it comes out: hidden at
      // 47 to 44, shown at 43 to 40, and so on.
      if ((g.RAM[c + CrTime] & 4) != 0) return hideShadow(g, 1 + i);
      [[fallthrough]];
    case CrActive:
      if (kind == 1 && vertical(d)) {
        code = static_cast<uint8_t>(art::BeetleClimb + (anim / 6) % 2);
        if (d == 8) attr |= 4;
      } else if (kind == 1) {
        code = static_cast<uint8_t>(art::BeetleWalk + (anim / 6) % 3);
      } else if (kind == 2) {
        code = static_cast<uint8_t>(art::WispFloat + (anim / 8) % 4);
        // Drifting through earth it flickers like a ghost.
        if (g.RAM[c + CrDrift] != 0 && (g.RAM[RamBlink] & 2) != 0) return hideShadow(g, 1 + i);
      } else {
        // For the golem CrDrift means that its centre is in undug earth, set by moveCreature; for
        // the wisp it means drifting.
        const bool digging = g.RAM[c + CrDrift] != 0;
        code = digging ? static_cast<uint8_t>(art::GolemDig + (anim / 8) % 2)
                       : static_cast<uint8_t>(art::GolemWalk + (anim / 8) % 3);
      }
      if (d == 4) attr |= 2;
      break;
    case CrVanish:
      // Counts on the 32 frames that removeCreature sets: 32 gives picture 0, 24 gives 1, and the
      // last frame, 1, gives (32 - 1) / 8 = 3. A longer time there would make the first value
      // negative.
      code = static_cast<uint8_t>(art::Vanish + (32 - g.RAM[c + CrTime]) / 8);
      break;
    case CrCrushed:
      code = kind == 1 ? art::BeetleCrushed : kind == 2 ? art::WispCrushed : art::GolemCrushed;
      break;
    case CrPopup:
      code = g.RAM[c + CrPop];
      break;
    default:
      return hideShadow(g, 1 + i);
  }
  // The shadow slots are shared out by hand: 0 for the spark, from 1 for the creatures, from 5 for
  // the boulders and 7 for Wren. More than four creature slots or two boulder slots would run into
  // the next group.
  setShadow(g, 1 + i, attr, code, spriteA(x), spriteB(y));
}

void showBoulder(Game& g, int k) {
  const uint16_t b = bd(k);
  const int x = g.RAM[b + BdX], y = g.RAM[b + BdY], t = g.RAM[b + BdTime];
  uint8_t code = 0;
  switch (g.RAM[b + BdState]) {
    case BdWobble: code = static_cast<uint8_t>(art::BoulderWobble + (t / 5) % 2); break;
    case BdFall: code = art::Boulder; break;
    // The three breaking pictures last ten frames each, counted from the 30 that land sets: 30
    // gives 0, 20 gives 1, 10 gives 2.
    case BdCrack: code = static_cast<uint8_t>(art::BoulderBreak + (30 - t) / 10); break;
    case BdPopup: code = g.RAM[b + BdPop]; break;
    default: return hideShadow(g, 5 + k);
  }
  setShadow(g, 5 + k, 1, code, spriteA(x), spriteB(y));
}

void showSpark(Game& g) {
  if (g.RAM[RamSpark] != SparkFlying) return hideShadow(g, 0);
  const int t = g.RAM[RamSparkTime];
  if (t < 40 && (t & 2) != 0) return hideShadow(g, 0);  // fading: it flickers out
  const uint8_t code = static_cast<uint8_t>(art::Spark + (g.RAM[RamBlink] / 4) % art::SparkFrames);
  setShadow(g, 0, 1, code, spriteA(g.RAM[RamSparkX]), spriteB(g.RAM[RamSparkY]));
}

void showAll(Game& g) {
  showWren(g);
  for (int i = 0; i < CreatureSlots; ++i) showCreature(g, i);
  for (int k = 0; k < BoulderSlots; ++k) showBoulder(g, k);
  showSpark(g);
}

// A score pop-up in a free boulder slot (skipped when both are busy).
void popup(Game& g, int x, int y, uint8_t code) {
  for (int k = 0; k < BoulderSlots; ++k) {
    const uint16_t b = bd(k);
    // Pop-ups borrow the boulders' slots. While one floats for its 60 frames, a boulder that finds
    // no other slot cannot start to wobble; scanBoulders comes back to it on a later frame.
    if (g.RAM[b + BdState] != BdFree) continue;
    g.RAM[b + BdState] = BdPopup;
    g.RAM[b + BdX] = static_cast<uint8_t>(x);
    g.RAM[b + BdY] = static_cast<uint8_t>(y);
    g.RAM[b + BdTime] = 60;
    g.RAM[b + BdPop] = code;
    return;
  }
}


// ---------------------------------------------------------------- Wren

void killWren(Game& g) {
  // The boulders keep falling while she dies and can reach her again through crushUnder. Without
  // this test each such hit would set RamStateTime back to 0 and start the dying sequence and its
  // tune over.
  if (g.RAM[RamPlayState] != PlayOn) return;
  g.RAM[RamPlayState] = PlayDying;
  setRamWord(g, RamStateTime, 0);
  music(g, snd::LostLife);
}

// Puts the wanted direction in the high half of RamDir for stepWren and leaves the facing in the
// low half. Facing right (2) and trying up (6) makes 0x62; only when a step succeeds does
// wrenControl make it 0x66.
bool tryDir(Game& g, int d) {
  g.RAM[RamDir] = static_cast<uint8_t>((d << 4) | (g.RAM[RamDir] & 15));
  return stepWren(g);
}

void wrenControl(Game& g, uint8_t ctl) {
  // Both bits of a pair held together match neither side, so up with down, or left with right,
  // counts as no press on that axis.
  const int v = (ctl & 0x0C) == InUp ? 6 : (ctl & 0x0C) == InDown ? 8 : 0;
  const int h = (ctl & 0x03) == InRight ? 2 : (ctl & 0x03) == InLeft ? 4 : 0;
  const int facing = g.RAM[RamDir] & 15;
  int first = v ? v : h, second = v ? h : 0;
  // Without this the vertical part would be tried first on every diagonal. Going up a shaft with
  // up and right held, she would climb past each opening on the right; tried first, the right turn
  // is taken as soon as it is possible.
  if (v && h && vertical(facing)) {  // on a diagonal, the turn is the part that matters
    first = h;
    second = v;
  }
  if (first == 0) return;
  int moved = 0;
  // At most one of the three tries moves her. The last keeps her going the way she faces when the
  // press is across it and blocked, so a turn pressed early is made when she reaches it. If all
  // fail, facing and walk picture stay as they were.
  if (tryDir(g, first)) moved = first;
  else if (second && tryDir(g, second)) moved = second;
  else if (facing && vertical(facing) != vertical(first) && tryDir(g, facing)) moved = facing;  // on to the corner
  if (moved) {
    g.RAM[RamDir] = static_cast<uint8_t>((g.RAM[RamDir] & 0xF0) | moved);
    g.RAM[RamWrenAnim]++;
  }
}

void collect(Game& g) {
  // Adding 8 takes the cell under her centre: x 23 is still column 1, x 24 is column 2.
  const int c = (wrenX(g) + 8) / 16, r = (wrenY(g) + 8) / 16;
  const uint8_t v = cellAt(g, c, r);
  const uint16_t pb = block(g);
  // A gem in undug earth is not taken, even with her centre in its cell; the cell has to be dug
  // first.
  if ((v & CellGem) != 0 && (v & CellDug) != 0) {
    setCell(g, c, r, static_cast<uint8_t>(v & ~CellGem));
    // PbGems has to follow every gem put on or taken off the map, since check counts the field
    // each frame and stops the board on a difference.
    if (g.RAM[pb + PbGems] > 0) g.RAM[pb + PbGems]--;
    const uint16_t sc = table(g, TocScores);
    const int gap = g.Rom(static_cast<uint16_t>(sc + ScStreakGap));
    const int len = g.Rom(static_cast<uint16_t>(sc + ScStreakLen));
    // A gem within the gap of the last one carries the streak on; a later one starts it again at
    // 1. So does the gem after the 255th in a row, as the count is a byte.
    g.RAM[RamStreak] = g.RAM[RamStreakTime] <= gap && g.RAM[RamStreak] < 255 ? g.RAM[RamStreak] + 1 : 1;
    g.RAM[RamStreakTime] = 0;
    // Every len-th gem of a streak pays ScStreak in place of ScGem, not on top of it: with a
    // length of 8, the 8th and the 16th. The table's length must not be 0, since it divides here.
    const bool every = g.RAM[RamStreak] % len == 0;
    const int points = every ? scoreWord(g, ScStreak) : scoreWord(g, ScGem);
    addScore(g, points);
    emit(g, EventBonus, 0, points);
    sound(g, snd::gem(g.RAM[RamStreak] - 1));
    if (every) popup(g, 16 * c, 16 * r, popFor(points));
    drawCellAround(g, c, r);
  }
  // Only a waiting chest (1) can be taken, and taking it makes it 2, so standing on in the den
  // pays once.
  if ((v & CellDen) != 0 && g.RAM[pb + PbChest] == 1) {
    g.RAM[pb + PbChest] = 2;
    int points = scoreWord(g, ScChestStep) * g.RAM[pb + PbLevel];
    if (points > scoreWord(g, ScChestCap)) points = scoreWord(g, ScChestCap);
    addScore(g, points);
    emit(g, EventBonus, 0, points);
    sound(g, snd::Chest);
    // playFrame counts this down once a frame. Until it is 0, creatures neither move, emerge nor
    // catch her, and spawn sends nobody out, though its own countdown runs on.
    g.RAM[RamFreeze] = g.Rom(static_cast<uint16_t>(table(g, TocScores) + ScFreeze));
    popup(g, 16 * c, 16 * r, popFor(points));
    drawCell(g, c, r);
  }
}

// ---------------------------------------------------------------- creatures

void removeCreature(Game& g, int i, CreatureState how) {
  const uint16_t c = cr(i);
  g.RAM[c + CrState] = how;
  g.RAM[c + CrTime] = how == CrVanish ? 32 : 60;
  const uint16_t pb = block(g);
  // The golem is not in the roster, so it must not be counted in PbRemoved: allRemoved would take
  // it for a roster creature, and resetActors would skip an entry. Its end is kept in PbGolem
  // instead.
  if (g.RAM[c + CrKind] == 3) g.RAM[pb + PbGolem] = 2;
  else g.RAM[pb + PbRemoved]++;
}

// A creature still coming out can already be hit or crushed, though it cannot catch Wren yet. Once
// it is vanishing or crushed it no longer counts, so it is not scored twice.
bool targetable(const Game& g, int i) {
  const uint8_t s = g.RAM[cr(i) + CrState];
  return s == CrActive || s == CrEmerging;
}

int freeSlot(const Game& g) {
  for (int i = 0; i < CreatureSlots; ++i)
    if (g.RAM[cr(i) + CrState] == CrFree) return i;
  return -1;
}

bool denBusy(const Game& g) {
  for (int i = 0; i < CreatureSlots; ++i)
    if (g.RAM[cr(i) + CrState] == CrEmerging) return true;
  return false;
}

// Needs a free slot, as the result of freeSlot is used as it comes, -1 included. spawn makes sure
// of one before it calls.
void bringOut(Game& g, int kind, bool roster) {
  const int i = freeSlot(g);
  const uint16_t c = cr(i);
  const uint16_t lv = lvRec(g);
  g.RAM[c + CrState] = CrEmerging;
  g.RAM[c + CrKind] = static_cast<uint8_t>(kind);
  g.RAM[c + CrX] = static_cast<uint8_t>(16 * g.Rom(static_cast<uint16_t>(lv + LvDenCol)));
  g.RAM[c + CrY] = static_cast<uint8_t>(16 * g.Rom(static_cast<uint16_t>(lv + LvDenRow)));
  // No direction yet, so huntAt has no way back to avoid and the first move may go any way that is
  // open.
  g.RAM[c + CrDir] = 0;
  g.RAM[c + CrSub] = 0;
  g.RAM[c + CrAnim] = 0;
  g.RAM[c + CrTime] = 45;
  g.RAM[c + CrDrift] = 0;
  g.RAM[c + CrDriftLeft] = 0;
  g.RAM[c + CrRoster] = roster ? 1 : 0;
  sound(g, snd::Emerge);
}

void spawn(Game& g) {
  const uint16_t pb = block(g);
  const uint16_t lv = lvRec(g);
  // Counts on even while the den or the slots are busy, so a creature held up by them comes out as
  // soon as there is room rather than after a fresh wait.
  if (g.RAM[RamSpawnTime] > 0) g.RAM[RamSpawnTime]--;
  if (freeSlot(g) < 0 || denBusy(g) || frozen(g)) return;
  const int seconds = g.Rom(static_cast<uint16_t>(lv + LvGolem));
  // The golem goes before the roster and does not wait for RamSpawnTime. PbTime is not cleared
  // between lives, so once its time has passed, a golem set back by resetActors comes out again
  // right at the start of the next life.
  if (g.RAM[pb + PbGolem] == 0 && ramWord(g, static_cast<uint16_t>(pb + PbTime)) >= seconds * FramesPerSecond) {
    g.RAM[pb + PbGolem] = 1;
    bringOut(g, 3, false);
    music(g, snd::Hurry);
    return;
  }
  if (g.RAM[RamSpawnTime] == 0 && g.RAM[pb + PbOut] < rosterLen(g)) {
    // PbOut is read here as the roster index before it goes up, so with nobody out the first entry
    // is taken.
    bringOut(g, g.Rom(static_cast<uint16_t>(lv + LvRoster + g.RAM[pb + PbOut])), true);
    g.RAM[pb + PbOut]++;
    g.RAM[RamSpawnTime] = g.RAM[RamSpGap];
    if (g.RAM[pb + PbOut] == rosterLen(g) && g.RAM[pb + PbChest] == 0) {
      g.RAM[pb + PbChest] = 1;  // the last one is out: the chest waits at the den
      drawCell(g, g.Rom(static_cast<uint16_t>(lv + LvDenCol)), g.Rom(static_cast<uint16_t>(lv + LvDenRow)));
    }
  }
}

// Shortest tunnel distances from Wren's cell (255 where the tunnels do not reach).
void distances(const Game& g, std::array<uint8_t, FieldCells>& dist) {
  dist.fill(255);
  const int wc = (wrenX(g) + 8) / 16, wr = (wrenY(g) + 8) / 16;
  // A cell joins the queue only when it is first reached, so FieldCells places are enough. Cell
  // numbers are kept in bytes, which limits the field to 256 cells.
  std::array<uint8_t, FieldCells> queue{};
  int head = 0, tail = 0;
  const int start = wr * FieldCols + wc;
  dist[start] = 0;
  queue[tail++] = static_cast<uint8_t>(start);
  while (head < tail) {
    const int k = queue[head++];
    const int c = k % FieldCols, r = k / FieldCols;
    for (int d : Dirs) {
      int dx = 0, dy = 0;
      dirDelta(d, dx, dy);
      const int nc = c + dx, nr = r + dy;
      if (!open(g, nc, nr)) continue;
      const int n = nr * FieldCols + nc;
      // 255 also marks a cell not yet reached. The search spreads one step at a time, so the first
      // distance written is the shortest and is never written over.
      if (dist[n] != 255) continue;
      dist[n] = static_cast<uint8_t>(dist[k] + 1);
      queue[tail++] = static_cast<uint8_t>(n);
    }
  }
}

bool enterable(const Game& g, int i, int c, int r) {
  if (c < 0 || r < 0 || c >= FieldCols || r >= FieldRows) return false;
  const uint8_t v = cellAt(g, c, r);
  // A boulder stops every kind, the golem and a drifting wisp included. Past this test those two
  // may enter undug earth; the rest need a dug cell.
  if ((v & CellBoulder) != 0) return false;
  const uint16_t s = cr(i);
  if (g.RAM[s + CrKind] == 3 || g.RAM[s + CrDrift] != 0) return true;
  return (v & CellDug) != 0;
}

// Towards Wren straight across the field: the longer way first.
int straightAt(Game& g, int i, int c, int r) {
  const int wc = (wrenX(g) + 8) / 16, wr = (wrenY(g) + 8) / 16;
  const int dx = wc - c, dy = wr - r;
  const int h = dx > 0 ? 2 : dx < 0 ? 4 : 0, v = dy > 0 ? 8 : dy < 0 ? 6 : 0;
  // With Wren five columns right and two rows up, it tries right, then up; equal distances go
  // sideways first. It gives 0 when both ways are blocked or the creature is already in her cell.
  const int first = absi(dx) >= absi(dy) ? h : v, second = absi(dx) >= absi(dy) ? v : h;
  for (int d : {first, second}) {
    if (d == 0) continue;
    int ddx = 0, ddy = 0;
    dirDelta(d, ddx, ddy);
    if (enterable(g, i, c + ddx, r + ddy)) return d;
  }
  return 0;
}

// The tunnel hunter's choice at a crossing: the shortest way to Wren, now and
// then (chance in 256) any way but back.
int huntAt(Game& g, int i, int c, int r, int chance) {
  const uint16_t s = cr(i);
  const int back = opposite(g.RAM[s + CrDir]);
  std::array<int, 4> ways{};
  int n = 0;
  for (int d : Dirs) {
    int dx = 0, dy = 0;
    dirDelta(d, dx, dy);
    if (enterable(g, i, c + dx, r + dy)) ways[n++] = d;
  }
  if (n == 0) return 0;
  // A dead end: the only way is taken even if it leads back.
  if (n == 1) return ways[0];
  std::array<uint8_t, FieldCells> dist{};
  distances(g, dist);
  // Starts above the 255 of an unreached cell, so some way is held even when no tunnel leads to
  // Wren; a bestDist of exactly 255 then tells that she is cut off.
  int best = 0, bestDist = 256;
  for (int k = 0; k < n; ++k) {
    int dx = 0, dy = 0;
    dirDelta(ways[k], dx, dy);
    const int dd = dist[(r + dy) * FieldCols + c + dx];
    if (dd < bestDist) {
      bestDist = dd;
      best = ways[k];
    }
  }
  if (bestDist == 255 || random(g) < chance) {
    // Wander: any way but back.
    int pick = random(g) % n;
    // At least two ways are open here and only one can be the way back, so moving on by one is
    // enough to leave it.
    for (int t = 0; t < n && ways[pick] == back; ++t) pick = (pick + 1) % n;
    return ways[pick];
  }
  return best;
}

int chooseAt(Game& g, int i) {
  const uint16_t s = cr(i);
  const int c = g.RAM[s + CrX] / 16, r = g.RAM[s + CrY] / 16;
  switch (g.RAM[s + CrKind]) {
    case 1: return huntAt(g, i, c, r, 24);
    case 2: {
      if (g.RAM[s + CrDrift] != 0) {
        if (g.RAM[s + CrDriftLeft] > 0) g.RAM[s + CrDriftLeft]--;
        // A drift ends only in a dug cell: with the count at 0 in solid earth it goes on towards
        // Wren until it comes to a tunnel.
        if (g.RAM[s + CrDriftLeft] == 0 && open(g, c, r)) {
          g.RAM[s + CrDrift] = 0;
        } else {
          const int d = straightAt(g, i, c, r);
          if (d != 0) return d;
          g.RAM[s + CrDrift] = 0;
          // Both straight ways are blocked. In the earth the drift has to stay on, or enterable
          // would refuse every undug cell round it; a chance of 255 in 256 then sends it almost at
          // random past the boulder.
          if (!open(g, c, r)) g.RAM[s + CrDrift] = 1;  // never left stuck inside the earth
          if (g.RAM[s + CrDrift] != 0) return huntAt(g, i, c, r, 255);
        }
      } else if (random(g) < 20) {
        g.RAM[s + CrDrift] = 1;  // now and then it drifts straight through the earth
        // Gives 3 to 6, counted at the crossings after this one. With 3 the count reaches 0 at the
        // third crossing, and there the drift ends if the cell is dug.
        g.RAM[s + CrDriftLeft] = static_cast<uint8_t>(3 + random(g) % 4);
        const int d = straightAt(g, i, c, r);
        if (d != 0) return d;
        g.RAM[s + CrDrift] = 0;
      }
      return huntAt(g, i, c, r, 64);
    }
    default: {
      // The golem heads straight for Wren through earth and tunnel alike. Only with both straight
      // ways blocked does it choose like a hunter, wandering half the time.
      const int d = straightAt(g, i, c, r);
      if (d != 0) return d;
      return huntAt(g, i, c, r, 128);
    }
  }
}

void moveCreature(Game& g, int i) {
  const uint16_t s = cr(i);
  const uint8_t kind = g.RAM[s + CrKind];
  const uint8_t speed = g.RAM[kind == 1 ? RamSpBeetle : kind == 2 ? RamSpWisp : RamSpGolem];
  // Whole pixels are walked and the sixteenths left over are kept for the next frame. At speed 20
  // the first frame walks one pixel and keeps 4; four frames walk five pixels.
  int sub = g.RAM[s + CrSub] + speed;
  g.RAM[s + CrSub] = static_cast<uint8_t>(sub & 15);
  for (int steps = sub >> 4; steps > 0; --steps) {
    int x = g.RAM[s + CrX], y = g.RAM[s + CrY];
    // A new way is chosen only when exactly on a cell. The steps are single pixels so that no
    // crossing is jumped over, however fast the creature is.
    if (x % 16 == 0 && y % 16 == 0) g.RAM[s + CrDir] = static_cast<uint8_t>(chooseAt(g, i));
    int dx = 0, dy = 0;
    dirDelta(g.RAM[s + CrDir], dx, dy);
    if (dx == 0 && dy == 0) return;
    x += dx;
    y += dy;
    g.RAM[s + CrX] = static_cast<uint8_t>(x);
    g.RAM[s + CrY] = static_cast<uint8_t>(y);
    g.RAM[s + CrAnim]++;
    if (kind == 3) {
      // The golem digs its own tunnel as it goes.
      const int c = (x + 8) / 16, r = (y + 8) / 16;
      // Read before openCell can change the cell, so that showCreature still gets the digging
      // picture for earth just being opened.
      const bool earth = (cellAt(g, c, r) & CellDug) == 0;
      g.RAM[s + CrDrift] = earth ? 1 : 0;
      if (x % 16 == 8 || y % 16 == 8) openCell(g, c, r);
    }
  }
}

void creatures(Game& g) {
  spawn(g);
  const int wx = wrenX(g), wy = wrenY(g);
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    switch (g.RAM[s + CrState]) {
      case CrEmerging:
        // A freeze holds the countdown too. A creature brought out by spawn in this same frame
        // loses its first count at once, so its 45 becomes 44.
        if (!frozen(g) && --g.RAM[s + CrTime] == 0) g.RAM[s + CrState] = CrActive;
        break;
      case CrActive:
        if (!frozen(g)) moveCreature(g, i);
        // Tested after the move against where Wren stands now, as she has moved earlier in the
        // frame. A frozen creature can be walked through unharmed.
        if (!frozen(g) && absi(g.RAM[s + CrX] - wx) < Touch && absi(g.RAM[s + CrY] - wy) < Touch) killWren(g);
        break;
      case CrVanish:
        // The creature bursts, then its points float where it was.
        if (--g.RAM[s + CrTime] == 0) {
          g.RAM[s + CrState] = CrPopup;
          g.RAM[s + CrTime] = 45;
        }
        break;
      case CrCrushed:
      case CrPopup:
        if (--g.RAM[s + CrTime] == 0) g.RAM[s + CrState] = CrFree;
        break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------- the spark

void throwSpark(Game& g) {
  g.RAM[RamSpark] = SparkFlying;
  // The spark starts on the exact cell under her centre (x 20 gives 16), because it picks its way
  // only when on a cell. Started between two cells, it could run on without asking whether the way
  // is open.
  g.RAM[RamSparkX] = static_cast<uint8_t>(16 * ((wrenX(g) + 8) / 16));
  g.RAM[RamSparkY] = static_cast<uint8_t>(16 * ((wrenY(g) + 8) / 16));
  const int facing = g.RAM[RamDir] & 15;
  g.RAM[RamSparkDir] = static_cast<uint8_t>(facing ? facing : 2);
  g.RAM[RamSparkTime] = 150;
  g.RAM[RamSparkSub] = 0;
  sound(g, snd::Spark);
  if (g.RAM[RamInGame]) emit(g, EventShot, 0, 0);
}

// At a crossing the spark goes on straight, else takes a turn, else bounces back.
int sparkWay(Game& g, int c, int r, int d) {
  auto can = [&](int w) {
    int dx = 0, dy = 0;
    dirDelta(w, dx, dy);
    return open(g, c + dx, r + dy);
  };
  if (can(d)) return d;
  const int a = vertical(d) ? 2 : 6, b = vertical(d) ? 4 : 8;
  // The coin decides only which side is tried first; if that one is closed, the other is still
  // taken before the spark turns back.
  const bool swap = (random(g) & 1) != 0;
  if (can(swap ? b : a)) return swap ? b : a;
  if (can(swap ? a : b)) return swap ? a : b;
  if (can(opposite(d))) return opposite(d);
  return 0;
}

void sparkHits(Game& g) {
  const int x = g.RAM[RamSparkX], y = g.RAM[RamSparkY];
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    if (!targetable(g, i)) continue;
    if (absi(g.RAM[s + CrX] - x) >= 12 || absi(g.RAM[s + CrY] - y) >= 12) continue;
    const int kind = g.RAM[s + CrKind];
    removeCreature(g, i, CrVanish);
    // The scores are two-byte words in the order of the kinds: kind 1 is at ScHit, kind 3 at ScHit
    // + 4.
    const int points = scoreWord(g, ScHit + 2 * (kind - 1));
    g.RAM[s + CrPop] = popFor(points);
    addScore(g, points);
    emit(g, EventHit, kind, 0);
    sound(g, snd::CreatureHit);
    g.RAM[RamSpark] = SparkRecharge;
    g.RAM[RamSparkTime] = 60;
    // One spark removes one creature: of two in reach, the lower slot is hit and the other goes
    // on.
    return;
  }
}

void spark(Game& g, uint8_t ctl) {
  // Only a fresh press throws; holding the button does not throw again when the recharge ends.
  const bool fire = (ctl & InFire) != 0 && (g.RAM[RamCtlPrev] & InFire) == 0;
  switch (g.RAM[RamSpark]) {
    case SparkReady:
      if (fire) throwSpark(g);
      break;
    case SparkRecharge:
      if (--g.RAM[RamSparkTime] == 0) g.RAM[RamSpark] = SparkReady;
      return;
    default: break;
  }
  if (g.RAM[RamSpark] != SparkFlying) return;
  int sub = g.RAM[RamSparkSub] + g.RAM[RamSpSpark];
  g.RAM[RamSparkSub] = static_cast<uint8_t>(sub & 15);
  for (int steps = sub >> 4; steps > 0 && g.RAM[RamSpark] == SparkFlying; --steps) {
    int x = g.RAM[RamSparkX], y = g.RAM[RamSparkY];
    if (x % 16 == 0 && y % 16 == 0) g.RAM[RamSparkDir] = static_cast<uint8_t>(sparkWay(g, x / 16, y / 16, g.RAM[RamSparkDir]));
    int dx = 0, dy = 0;
    dirDelta(g.RAM[RamSparkDir], dx, dy);
    if (dx == 0 && dy == 0) {
      // Shut in on all sides, the spark stays where it is but still hits a creature that comes to
      // it, until its time runs out.
      sparkHits(g);
      break;
    }
    g.RAM[RamSparkX] = static_cast<uint8_t>(x + dx);
    g.RAM[RamSparkY] = static_cast<uint8_t>(y + dy);
    sparkHits(g);
  }
  // sparkHits uses RamSparkTime for the recharge, so the flight is counted down only if the spark
  // still flies after its steps.
  if (g.RAM[RamSpark] == SparkFlying && --g.RAM[RamSparkTime] == 0) {
    g.RAM[RamSpark] = SparkRecharge;
    g.RAM[RamSparkTime] = 60;
  }
}

// ---------------------------------------------------------------- boulders

bool inSlot(const Game& g, int c, int r) {
  for (int k = 0; k < BoulderSlots; ++k) {
    const uint16_t b = bd(k);
    const uint8_t st = g.RAM[b + BdState];
    // Only a wobbling boulder is both in a slot and still on the map, so it alone would be started
    // a second time. A falling one has left the map already.
    if ((st == BdWobble) && g.RAM[b + BdX] == 16 * c && g.RAM[b + BdY] == 16 * r) return true;
  }
  return false;
}

void scanBoulders(Game& g) {
  // The bottom row is left out, since a boulder there has nothing to fall into.
  for (int r = 0; r < FieldRows - 1; ++r) {
    for (int c = 0; c < FieldCols; ++c) {
      if ((cellAt(g, c, r) & CellBoulder) == 0 || !open(g, c, r + 1) || inSlot(g, c, r)) continue;
      for (int k = 0; k < BoulderSlots; ++k) {
        const uint16_t b = bd(k);
        if (g.RAM[b + BdState] != BdFree) continue;
        g.RAM[b + BdState] = BdWobble;
        g.RAM[b + BdX] = static_cast<uint8_t>(16 * c);
        g.RAM[b + BdY] = static_cast<uint8_t>(16 * r);
        g.RAM[b + BdTime] = 60;
        sound(g, snd::Wobble);
        drawCell(g, c, r);
        break;
      }
    }
  }
}

void crushUnder(Game& g, int k) {
  const uint16_t b = bd(k);
  const int x = g.RAM[b + BdX], y = g.RAM[b + BdY];
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    if (!targetable(g, i)) continue;
    const int cx = g.RAM[s + CrX], cy = g.RAM[s + CrY];
    // Reaches from level with the boulder to 11 pixels below it: at y 40, creatures from 40 to 51
    // are caught, and one at 39 is already above and spared.
    if (absi(cx - x) >= 12 || cy < y || cy - y >= 12) continue;
    removeCreature(g, i, CrCrushed);
    g.RAM[b + BdCrushed]++;
    emit(g, EventSquash, g.RAM[s + CrKind], 0);
    sound(g, snd::Crush);
  }
  const int wx = wrenX(g), wy = wrenY(g);
  if (absi(wx - x) < 12 && wy >= y && wy - y < 12) killWren(g);
}

void land(Game& g, int k) {
  const uint16_t b = bd(k);
  const int c = g.RAM[b + BdX] / 16, r = g.RAM[b + BdY] / 16;
  const int fell = (g.RAM[b + BdY] - g.RAM[b + BdFromY]) / 16;
  const int crushed = g.RAM[b + BdCrushed];
  if (crushed > 0) {
    // The table has five crush scores and the last serves for any more: seven crushed read the
    // word at ScCrush + 8. They are paid once, on landing, for the whole fall.
    const int points = scoreWord(g, ScCrush + 2 * ((crushed > 5 ? 5 : crushed) - 1));
    addScore(g, points);
    emit(g, EventDrop, 0, points);
    g.RAM[b + BdPop] = popFor(points);
  }
  // It cracks after a long fall, and also where resting would bury a gem or
  // block the den.
  if (fell > 1 || (cellAt(g, c, r) & (CellGem | CellDen)) != 0) {
    g.RAM[b + BdState] = BdCrack;
    g.RAM[b + BdTime] = 30;
    sound(g, snd::Crush);
    return;
  }
  setCell(g, c, r, static_cast<uint8_t>(cellAt(g, c, r) | CellBoulder));
  drawCell(g, c, r);
  // With something crushed the slot stays taken to show the points, though the boulder is back on
  // the map and can be scanned like any other.
  g.RAM[b + BdState] = crushed > 0 ? BdPopup : BdFree;
  g.RAM[b + BdTime] = 60;
}

void boulder(Game& g, int k) {
  const uint16_t b = bd(k);
  const int c = g.RAM[b + BdX] / 16;
  switch (g.RAM[b + BdState]) {
    case BdWobble: {
      const int r = g.RAM[b + BdY] / 16;
      if (--g.RAM[b + BdTime] != 0) return;
      if (!open(g, c, r + 1)) {  // something filled the hole meanwhile: it settles
        g.RAM[b + BdState] = BdFree;
        drawCell(g, c, r);
        return;
      }
      // The boulder leaves the map as its fall starts, and the cell it leaves counts as dug, so it
      // becomes part of the tunnels.
      setCell(g, c, r, static_cast<uint8_t>((cellAt(g, c, r) & ~CellBoulder) | CellDug));
      g.RAM[b + BdState] = BdFall;
      g.RAM[b + BdFromY] = g.RAM[b + BdY];
      g.RAM[b + BdCrushed] = 0;
      g.RAM[b + BdSub] = 0;
      drawCellAround(g, c, r);
      sound(g, snd::Fall);
      return;
    }
    case BdFall: {
      // Two pixels a frame, taken singly: crushUnder sees each position, and the test for a whole
      // cell below cannot be stepped over. Landing changes the state and so ends the loop early.
      for (int steps = 2; steps > 0 && g.RAM[b + BdState] == BdFall; --steps) {
        const int y = g.RAM[b + BdY] + 1;
        g.RAM[b + BdY] = static_cast<uint8_t>(y);
        crushUnder(g, k);
        if (y % 16 != 0) continue;
        emit(g, EventPiece, 0, 0);
        if (!open(g, c, y / 16 + 1)) land(g, k);
      }
      return;
    }
    case BdCrack:
      if (--g.RAM[b + BdTime] != 0) return;
      {
        const int r = g.RAM[b + BdY] / 16;
        const uint8_t chance = g.Rom(static_cast<uint16_t>(table(g, TocScores) + ScGemChance));
        if (random(g) < chance && (cellAt(g, c, r) & (CellGem | CellDen)) == 0) {
          setCell(g, c, r, static_cast<uint8_t>(cellAt(g, c, r) | CellGem));
          // A gem can come out of a broken boulder; it has to be counted here too, or check would
          // find one more on the field than PbGems says.
          g.RAM[block(g) + PbGems]++;
          drawCellAround(g, c, r);
        }
        g.RAM[b + BdState] = g.RAM[b + BdCrushed] > 0 ? BdPopup : BdFree;
        g.RAM[b + BdTime] = 60;
      }
      return;
    case BdPopup:
      if (--g.RAM[b + BdTime] == 0) g.RAM[b + BdState] = BdFree;
      return;
    default: return;
  }
}

void boulders(Game& g) {
  // The scan comes first, so a boulder found over a hole has its 60 already down to 59 at the end
  // of the same frame.
  scanBoulders(g);
  for (int k = 0; k < BoulderSlots; ++k) boulder(g, k);
}

// ---------------------------------------------------------------- a frame of play

void glint(Game& g) {
  const uint8_t phase = (g.RAM[RamBlink] & 32) != 0 ? 1 : 0;
  // The gems are redrawn only when the phase turns, every 32 counts of RamBlink, not on each
  // frame.
  if (phase == g.RAM[RamGlint]) return;
  g.RAM[RamGlint] = phase;
  for (int r = 0; r < FieldRows; ++r)
    for (int c = 0; c < FieldCols; ++c)
      if ((cellAt(g, c, r) & CellGem) != 0) drawCell(g, c, r);
}

bool allRemoved(const Game& g) {
  const uint16_t pb = block(g);
  const int n = rosterLen(g);
  // A golem still out holds the level open; one that has not come yet does not, so clearing the
  // roster early wins without meeting it.
  if (g.RAM[pb + PbOut] < n || g.RAM[pb + PbRemoved] < n || g.RAM[pb + PbGolem] == 1) return false;
  for (int i = 0; i < CreatureSlots; ++i)
    if (targetable(g, i)) return false;
  return true;
}

void blinkLabel(Game& g) {
  const bool two = g.RAM[RamPlayers] == 2;
  const TextId label = (g.RAM[RamPlayer] & 1) ? Tx2Up : Tx1Up;
  if (!g.RAM[RamInGame]) return;
  if ((g.RAM[RamBlink] & 16) != 0) clearText(g, label);
  else drawText(g, label);
  if (two) drawText(g, (g.RAM[RamPlayer] & 1) ? Tx1Up : Tx2Up);
}

// The game's own consistency checks: a record out of its range means a fault
// in the program, and the board stops with what was found.
void check(Game& g) {
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    const int st = g.RAM[s + CrState], kind = g.RAM[s + CrKind];
    // Takes CrPopup as the highest state, as the boulders' test does BdPopup; a state added after
    // either has to raise its limit, or the board stops.
    if (st > CrPopup) fault("creature " + std::to_string(i) + ": bad state " + std::to_string(st));
    if (st != CrFree && (kind < 1 || kind > 3)) fault("creature " + std::to_string(i) + ": bad kind " + std::to_string(kind));
    if (st != CrFree && (g.RAM[s + CrX] > 16 * (FieldCols - 1) || g.RAM[s + CrY] > 16 * (FieldRows - 1)))
      fault("creature " + std::to_string(i) + ": off the field");
  }
  for (int k = 0; k < BoulderSlots; ++k)
    if (g.RAM[bd(k) + BdState] > BdPopup) fault("boulder " + std::to_string(k) + ": bad state");
  const int x = wrenX(g), y = wrenY(g);
  if (x < 0 || x > 16 * (FieldCols - 1) || y < 0 || y > 16 * (FieldRows - 1)) fault("Wren is off the field");
  int gems = 0;
  for (int r = 0; r < FieldRows; ++r)
    for (int c = 0; c < FieldCols; ++c) gems += (cellAt(g, c, r) & CellGem) != 0 ? 1 : 0;
  if (gems != g.RAM[block(g) + PbGems])
    fault("gem count " + std::to_string(g.RAM[block(g) + PbGems]) + " but " + std::to_string(gems) + " on the field");
}

void playFrame(Game& g) {
  uint8_t ctl = g.RAM[RamCtl];
  if (g.Relaxed && g.RAM[RamInGame]) ctl = relaxInput(g, ctl);
  // The order counts: Wren moves before anything is measured against her, the spark can remove a
  // creature before it catches her, and the boulders come last, so a tunnel dug in this frame can
  // set one wobbling at once.
  wrenControl(g, ctl);
  collect(g);
  spark(g, ctl);
  creatures(g);
  boulders(g);
  const uint16_t pb = block(g);
  const uint16_t t = ramWord(g, static_cast<uint16_t>(pb + PbTime));
  // The time stops at its highest value; wrapped to 0, it would make spawn wait for the golem's
  // time all over again.
  if (t < 0xFFFF) setRamWord(g, static_cast<uint16_t>(pb + PbTime), static_cast<uint16_t>(t + 1));
  if (g.RAM[RamStreakTime] < 255) g.RAM[RamStreakTime]++;
  if (g.RAM[RamFreeze] > 0) g.RAM[RamFreeze]--;
  glint(g);
  blinkLabel(g);
  g.RAM[RamCtlPrev] = ctl;
  check(g);
  // A life lost in this frame comes before a level cleared. If she dies as she takes the last gem,
  // the life is gone, and the next life clears the level on its first frame, as PbGems is still 0.
  if (g.RAM[RamPlayState] == PlayOn && (g.RAM[pb + PbGems] == 0 || allRemoved(g))) {
    g.RAM[RamPlayState] = PlayClear;
    setRamWord(g, RamStateTime, 0);
    music(g, snd::LevelClear);
  }
}

// The dying and clearing sequences keep the boulders going but stop everything else.
void dyingFrame(Game& g) {
  boulders(g);
  const int t = ramWord(g, RamStateTime);
  const int frame = t / 15 < art::WrenDieFrames ? t / 15 : art::WrenDieFrames - 1;
  setShadow(g, 7, 1, static_cast<uint8_t>(art::WrenDie + frame), 0, 0);
}

// The level's name from its record, centred in boxed letters under "PLAYER n".
void drawLevelName(Game& g) {
  const uint16_t lv = lvRec(g);
  int n = NameLen;
  while (n > 0 && g.Rom(static_cast<uint16_t>(lv + LvName + n - 1)) == ' ') --n;
  // The screen line is 30 characters wide: a name of 8 starts at column 11. An odd one sits half a
  // place to the left.
  const int col = (30 - n) / 2;
  for (int k = 0; k < n; ++k)
    putChar(g, col + k, 12, art::text(static_cast<char>(g.Rom(static_cast<uint16_t>(lv + LvName + k))), art::InkBoxed));
}

void setFlip(Game& g) {
  const bool flip = cocktail(g) && (g.RAM[RamPlayer] & 1) != 0 && g.RAM[RamInGame] != 0;
  g.Wr(PortVidCtl, flip ? VidCtlFlip : 0);
}

// One life: the level's intro, play until Wren is lost or the level is cleared.
// Returns PlayDying or PlayClear (or PlayOn when the demonstration's script ran out).
uint8_t playLife(Game& g, bool demo) {
  const uint16_t pb = block(g);
  // PbReady stays set from one life to the next, so tunnels and gems are found as they were left;
  // runPlay clears it when the level is won.
  if (!g.RAM[pb + PbReady]) loadLevel(g);
  loadSpeeds(g);
  setFlip(g);
  clearScreen(g);
  // Has to follow loadSpeeds, for the layout, and precede drawField, as it can put a boulder
  // caught in mid-fall back on the map.
  resetActors(g);
  setPalette(g, PalPlay);
  setEarth(g, g.RAM[RamLayout]);
  showPage(g, g.Rom(static_cast<uint16_t>(lvRec(g) + LvPage)));
  g.RAM[RamGlint] = 0;
  drawField(g);
  const uint16_t lv = lvRec(g);
  placeWren(g, 16 * g.Rom(static_cast<uint16_t>(lv + LvWrenCol)), 16 * g.Rom(static_cast<uint16_t>(lv + LvWrenRow)));
  g.RAM[RamPlayState] = PlayIntro;
  drawHud(g);
  if (demo) drawText(g, TxDemo);
  drawText(g, (g.RAM[RamPlayer] & 1) ? TxPlayer2 : TxPlayer1);
  drawText(g, TxReady);
  drawLevelName(g);
  setShadow(g, 7, 1, art::WrenFront, 0, 0);
  music(g, snd::LevelStart);
  for (int t = 0; t < 120; ++t) frame(g);
  drawField(g);  // the intro's texts go
  g.RAM[RamPlayState] = PlayOn;
  music(g, g.RAM[pb + PbGolem] == 1 ? snd::Hurry : snd::InPlay);
  // A button held through the intro counts as held already, so it throws no spark on the first
  // frame.
  g.RAM[RamCtlPrev] = g.RAM[RamCtl];
  for (;;) {
    frame(g);
    switch (g.RAM[RamPlayState]) {
      case PlayOn:
        if (demo && g.RAM[RamDemoLeft] == 0 && g.Rom(ramWord(g, RamDemoPtr)) == 0) return PlayOn;
        playFrame(g);
        if (g.RAM[RamPlayState] == PlayOn) showAll(g);
        break;
      case PlayDying: {
        dyingFrame(g);
        const uint16_t t = ramWord(g, RamStateTime);
        setRamWord(g, RamStateTime, static_cast<uint16_t>(t + 1));
        for (int i = 0; i < CreatureSlots; ++i) showCreature(g, i);
        for (int k = 0; k < BoulderSlots; ++k) showBoulder(g, k);
        hideShadow(g, 0);
        if (t >= 150) return PlayDying;
        break;
      }
      default: {
        const uint16_t t = ramWord(g, RamStateTime);
        setRamWord(g, RamStateTime, static_cast<uint16_t>(t + 1));
        if (t == 0) {
          clearSprites(g);
          drawText(g, TxClear);
        }
        setShadow(g, 7, 1, art::WrenCheer, 0, 0);
        if (t >= 150) return PlayClear;
        break;
      }
    }
  }
}

void startPlayer(Game& g, int p, int lives) {
  const uint16_t b = blockOf(p);
  // Clearing the whole block also clears PbReady, which makes playLife lay out the first level.
  for (int k = 0; k < 0x100; ++k) g.RAM[b + k] = 0;
  g.RAM[b + PbLives] = static_cast<uint8_t>(lives);
  g.RAM[b + PbLevel] = 1;
}

void switchTo(Game& g, int p) {
  g.RAM[RamPlayer] = static_cast<uint8_t>(p & 1);
  setFlip(g);
}

void playerOver(Game& g) {
  // In a two-player game each player's end is told before play goes on.
  clearSprites(g);
  drawText(g, (g.RAM[RamPlayer] & 1) ? TxPlayer2 : TxPlayer1);
  drawText(g, TxGameOver);
  music(g, snd::GameOver);
  for (int t = 0; t < 150; ++t) frame(g);
}

}  // namespace

uint16_t runPlay(Game& g, bool demo) {
  const int players = demo ? 1 : g.RAM[RamPlayers];
  startPlayer(g, 0, demo ? 1 : startLives(g));
  startPlayer(g, 1, players == 2 ? startLives(g) : 0);
  g.RAM[RamLevel1] = 1;
  g.RAM[RamLevel2] = players == 2 ? 1 : 0;
  switchTo(g, 0);
  for (;;) {
    // Taken anew each round, as switchTo may have changed the player whose block this is.
    const uint16_t pb = block(g);
    const uint8_t end = playLife(g, demo);
    if (demo) return EntryAttract;
    const int p = g.RAM[RamPlayer] & 1;
    if (end == PlayClear) {
      // The level stops at 255; one more would wrap the byte to 0, and levels count from 1.
      if (g.RAM[pb + PbLevel] < 255) g.RAM[pb + PbLevel]++;
      g.RAM[pb + PbReady] = 0;
      g.RAM[p ? RamLevel2 : RamLevel1] = g.RAM[pb + PbLevel];
      continue;
    }
    if (g.RAM[pb + PbLives] > 0) g.RAM[pb + PbLives]--;
    drawLives(g);
    // After each lost life the turn passes to the other player if that one has lives left.
    // Otherwise the same player goes on, and the game ends when neither has any. Only the first to
    // run out gets playerOver; the last goes straight to EntryGameOver.
    const bool otherLeft = players == 2 && g.RAM[blockOf(p ^ 1) + PbLives] > 0;
    if (g.RAM[pb + PbLives] == 0 && otherLeft) playerOver(g);
    if (otherLeft) switchTo(g, p ^ 1);
    else if (g.RAM[pb + PbLives] == 0) return EntryGameOver;
  }
}

}  // namespace game::kes
