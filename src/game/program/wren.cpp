// Wren: her position in sprite record 7, her movement step (also the relaxed
// controls' probe), her controls, what she collects, being caught, her sprite.
#include "game/events.h"
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

bool tryDir(Game& g, int d) {
  g.RAM[RamDir] = static_cast<uint8_t>((d << 4) | (g.RAM[RamDir] & 15));
  return stepWren(g);
}

}  // namespace

int wrenX(const Game& g) { return 223 - g.Rd(PlayerPosA); }

int wrenY(const Game& g) { return g.Rd(PlayerPosB) - 24; }

void placeWren(Game& g, int x, int y) {
  g.Wr(PlayerPosA, static_cast<uint8_t>(223 - x));
  g.Wr(PlayerPosB, static_cast<uint8_t>(24 + y));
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
    return (cellAt(g, tc, tr) & (CellBoulder | CellRock)) != 0;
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

void killWren(Game& g) {
  if (g.RAM[RamPlayState] != PlayOn) return;
  g.RAM[RamPlayState] = PlayDying;
  setRamWord(g, RamStateTime, 0);
  music(g, snd::LostLife);
}

void wrenControl(Game& g, uint8_t ctl) {
  const int v = (ctl & (InUp | InDown)) == InUp ? DirUp : (ctl & (InUp | InDown)) == InDown ? DirDown : 0;
  const int h = (ctl & (InRight | InLeft)) == InRight ? DirRight : (ctl & (InRight | InLeft)) == InLeft ? DirLeft : 0;
  const int facing = g.RAM[RamDir] & 15;
  int first = v ? v : h, second = v ? h : 0;
  if (v && h && vertical(facing)) {  // on a diagonal, the turn is the part that matters
    first = h;
    second = v;
  }
  if (first == 0) return;
  int moved = 0;
  if (tryDir(g, first)) moved = first;
  else if (second && tryDir(g, second)) moved = second;
  else if (facing && vertical(facing) != vertical(first) && tryDir(g, facing)) moved = facing;  // on to the corner
  if (moved) {
    g.RAM[RamDir] = static_cast<uint8_t>((g.RAM[RamDir] & 0xF0) | moved);
    g.RAM[RamWrenAnim]++;
  }
}

void collect(Game& g) {
  const int c = (wrenX(g) + 8) / 16, r = (wrenY(g) + 8) / 16;
  const uint8_t v = cellAt(g, c, r);
  const uint16_t pb = block(g);
  if ((v & CellGem) != 0 && (v & CellDug) != 0) {
    setCell(g, c, r, static_cast<uint8_t>(v & ~CellGem));
    if (g.RAM[pb + PbGems] > 0) g.RAM[pb + PbGems]--;
    if (g.RAM[pb + PbGemsTaken] < 255) g.RAM[pb + PbGemsTaken]++;
    const uint16_t sc = table(g, TocScores);
    const int gap = g.Rom(static_cast<uint16_t>(sc + ScStreakGap));
    const int len = g.Rom(static_cast<uint16_t>(sc + ScStreakLen));
    g.RAM[RamStreak] = g.RAM[RamStreakTime] <= gap && g.RAM[RamStreak] < 255 ? g.RAM[RamStreak] + 1 : 1;
    g.RAM[RamStreakTime] = 0;
    const bool every = g.RAM[RamStreak] % len == 0;
    const int points = every ? scoreWord(g, ScStreak) : scoreWord(g, ScGem);
    addScore(g, points);
    emit(g, EventBonus, 0, points);
    sound(g, snd::gem(g.RAM[RamStreak] - 1));
    if (every) popup(g, 16 * c, 16 * r, popFor(points));
    drawCellAround(g, c, r);
  }
  if ((v & CellDen) != 0 && g.RAM[pb + PbChest] == ChestWaiting) {
    g.RAM[pb + PbChest] = ChestTaken;
    int points = scoreWord(g, ScChestStep) * g.RAM[pb + PbLevel];
    if (points > scoreWord(g, ScChestCap)) points = scoreWord(g, ScChestCap);
    addScore(g, points);
    emit(g, EventBonus, 0, points);
    sound(g, snd::Chest);
    g.RAM[RamFreeze] = g.Rom(static_cast<uint16_t>(table(g, TocScores) + ScFreeze));
    popup(g, 16 * c, 16 * r, popFor(points));
    drawCell(g, c, r);
  }
}

void showWren(Game& g) {
  const int facing = g.RAM[RamDir] & 15;
  const int frame = (g.RAM[RamWrenAnim] / 6) % art::WrenFrames;
  const bool digging = (g.RAM[RamWrenDig] & WrenDigging) != 0;
  uint8_t code = art::WrenWalkRight, attr = SpriteShown;
  switch (facing) {
    case DirLeft: attr |= SpriteMirrorRows; [[fallthrough]];  // facing left on screen
    default: code = digging ? art::WrenDigRight : art::WrenWalkRight; break;
    case DirUp: code = digging ? art::WrenDigUp : art::WrenWalkUp; break;
    case DirDown: code = digging ? art::WrenDigDown : art::WrenWalkDown; break;
  }
  setShadow(g, PlayerSprite, attr, static_cast<uint8_t>(code + frame), 0, 0);
}

}  // namespace game::kes
