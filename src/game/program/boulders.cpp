// Boulders on the move: one wobbles when the earth under it is dug away, falls
// through open tunnel crushing creatures (and Wren), scores the drop, cracks or
// comes to rest. Score pop-ups borrow the boulders' sprite slots.
#include "game/events.h"
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

// Runs each moving boulder as a small state machine in a RAM slot: wobble, fall, then crack,
// pop-up or free. Resting boulders are only a flag in the field's cells; each frame a scan gives a
// slot to those with open tunnel below, and then every slot advances one step. The cell flag stays
// set during the wobble, so the scan must check the slots to avoid starting the same boulder
// twice. It is cleared when the fall begins and set again if the boulder comes to rest.
bool inSlot(const Game& g, int c, int r) {
  for (int k = 0; k < BoulderSlots; ++k) {
    const uint16_t b = bd(k);
    const uint8_t st = g.RAM[b + BdState];
    if ((st == BdWobble) && g.RAM[b + BdX] == 16 * c && g.RAM[b + BdY] == 16 * r) return true;
  }
  return false;
}

// Leaves out the last row, which has no row below it to fall into. When no slot is free the
// boulder simply stays in its cell and is found again by a later scan.
void scanBoulders(Game& g) {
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

// Runs after every pixel of the fall, so kills add up in BdCrushed until land scores them
// together.
void crushUnder(Game& g, int k) {
  const uint16_t b = bd(k);
  const int x = g.RAM[b + BdX], y = g.RAM[b + BdY];
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    if (!targetable(g, i)) continue;
    const int cx = g.RAM[s + CrX], cy = g.RAM[s + CrY];
    // Hits creatures less than 12 pixels to either side and from level with the boulder to 11
    // below. For a boulder at y 32, a creature at 43 is caught, but those at 31 and 44 are not.
    if (absi(cx - x) >= 12 || cy < y || cy - y >= 12) continue;
    // Noted before removeCreature is handed the crushed state, since the stun decides a multiplier
    // in land.
    if (g.RAM[s + CrState] == CrStunned) g.RAM[b + BdStunned] = 1;
    removeCreature(g, i, CrCrushed);
    g.RAM[b + BdCrushed]++;
    emit(g, EventSquash, static_cast<int64_t>(kindAt(g, i).kind), 0);
    if (g.RAM[block(g) + PbCrushes] < 255) g.RAM[block(g) + PbCrushes]++;
    sound(g, snd::Crush);
  }
  const int wx = wrenX(g), wy = wrenY(g);
  if (absi(wx - x) < 12 && wy >= y && wy - y < 12) killWren(g);
}

void land(Game& g, int k) {
  const uint16_t b = bd(k);
  const int c = g.RAM[b + BdX] / 16, r = g.RAM[b + BdY] / 16;
  // Counted in whole cells from the height saved when the wobble ended. A drop from row 2 to row 3
  // gives 1 and can rest; reaching row 4 gives 2 and cracks.
  const int fell = (g.RAM[b + BdY] - g.RAM[b + BdFromY]) / 16;
  const int crushed = g.RAM[b + BdCrushed];
  if (crushed > 0) {
    // The base is one of five words, chosen by the number crushed: three creatures read the word
    // at ScCrush + 4, and more than five use the fifth.
    int points = scoreWord(g, ScCrush + 2 * ((crushed > 5 ? 5 : crushed) - 1));
    const uint16_t sc = table(g, TocScores);
    if (g.RAM[b + BdStunned]) points *= g.Rom(static_cast<uint16_t>(sc + ScStunned));
    // Only drops that crush something count. The count goes up before it multiplies, so the first
    // such drop is worth its plain value.
    uint8_t& drops = g.RAM[block(g) + PbDrops];
    if (drops < 255) ++drops;
    // The count is capped by the table's byte. With a cap of 3, the drops score times 1, 2, 3 and
    // then stay at 3.
    points *= drops < g.Rom(static_cast<uint16_t>(sc + ScChain)) ? drops : g.Rom(static_cast<uint16_t>(sc + ScChain));
    drawChain(g);
    addScore(g, points);
    emit(g, EventDrop, 0, points);
    g.RAM[b + BdPop] = popFor(points);
  }
  // Landing on hard rock breaks it: the rock under it turns to earth and the
  // boulder cracks.
  const bool rock = (cellAt(g, c, r + 1) & CellRock) != 0;
  if (rock) {
    setCell(g, c, r + 1, static_cast<uint8_t>(cellAt(g, c, r + 1) & ~CellRock));
    drawCellAround(g, c, r + 1);
  }
  // It cracks after a long fall, and also where resting would bury a gem or
  // block the den.
  if (rock || fell > 1 || (cellAt(g, c, r) & (CellGem | CellDen)) != 0) {
    g.RAM[b + BdState] = BdCrack;
    g.RAM[b + BdTime] = 30;
    sound(g, snd::Crush);
    return;
  }
  // Putting the flag back lets scanBoulders find this boulder again if the earth below is dug
  // later.
  setCell(g, c, r, static_cast<uint8_t>(cellAt(g, c, r) | CellBoulder));
  drawCell(g, c, r);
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
      // The boulder leaves the map here and its cell becomes open tunnel, so from now on only the
      // slot knows where it is.
      setCell(g, c, r, static_cast<uint8_t>((cellAt(g, c, r) & ~CellBoulder) | CellDug));
      g.RAM[b + BdState] = BdFall;
      g.RAM[b + BdFromY] = g.RAM[b + BdY];
      g.RAM[b + BdCrushed] = 0;
      g.RAM[b + BdStunned] = 0;
      g.RAM[b + BdSub] = 0;
      drawCellAround(g, c, r);
      sound(g, snd::Fall);
      return;
    }
    case BdFall: {
      // Falls two pixels a frame, taken singly so that neither a crush nor a cell boundary is
      // stepped over. The state test ends the loop once land has stopped the boulder.
      for (int steps = 2; steps > 0 && g.RAM[b + BdState] == BdFall; --steps) {
        const int y = g.RAM[b + BdY] + 1;
        g.RAM[b + BdY] = static_cast<uint8_t>(y);
        crushUnder(g, k);
        // The way ahead is tested only when the boulder is level with a cell: at y 48 it is in row
        // 3 and row 4 is examined.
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
        // The chance is out of 256, so 64 would leave a gem one time in four and 0 never. A cell
        // already holding a gem or the den is left as it is.
        if (random(g) < chance && (cellAt(g, c, r) & (CellGem | CellDen)) == 0) {
          setCell(g, c, r, static_cast<uint8_t>(cellAt(g, c, r) | CellGem));
          g.RAM[block(g) + PbGems]++;
          drawCellAround(g, c, r);
        }
        // A drop that crushed creatures shows its score only now, after the rubble, using the code
        // land stored.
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

}  // namespace

// Scanning first means a newly loosened boulder spends its first wobble frame in this same call.
void boulders(Game& g) {
  scanBoulders(g);
  for (int k = 0; k < BoulderSlots; ++k) boulder(g, k);
}

void showBoulder(Game& g, int k) {
  const uint16_t b = bd(k);
  const int x = g.RAM[b + BdX], y = g.RAM[b + BdY], t = g.RAM[b + BdTime];
  uint8_t code = 0;
  switch (g.RAM[b + BdState]) {
    case BdWobble: code = static_cast<uint8_t>(art::BoulderWobble + (t / 5) % 2); break;
    case BdFall: code = art::Boulder; break;
    // The timer runs down from 30, so 30-21 shows the first break frame, 20-11 the second and 10-1
    // the third.
    case BdCrack: code = static_cast<uint8_t>(art::BoulderBreak + (30 - t) / 10); break;
    case BdPopup: code = g.RAM[b + BdPop]; break;
    default: return hideShadow(g, 5 + k);
  }
  setShadow(g, 5 + k, SpriteShown, code, spriteA(x), spriteB(y));
}

// Whole thousands map onto consecutive sprite codes, so 4000 gives 115.
uint8_t popFor(int points) {
  switch (points) {
    case 50: return art::Pop50;
    case 200: return Pop200;
    case 300: return Pop300;
    case 500: return art::Pop500;
    default: break;
  }
  if (points < 10000) return art::popThousands(points / 1000);
  // Above 9000 the two-line pop-ups; a score without one (the table as built
  // makes none) shows the largest below it.
  uint8_t code = art::Pop9000;
  for (size_t k = 0; k < PopBigThousands.size() && PopBigThousands[k] * 1000 <= points; ++k)
    code = static_cast<uint8_t>(PopBig + k);
  return code;
}

// A score pop-up in a free boulder slot (skipped when both are busy).
void popup(Game& g, int x, int y, uint8_t code) {
  // The pop-up holds its slot for 60 frames, and if it takes the last free one, no new boulder can
  // start to wobble until a slot is released.
  for (int k = 0; k < BoulderSlots; ++k) {
    const uint16_t b = bd(k);
    if (g.RAM[b + BdState] != BdFree) continue;
    g.RAM[b + BdState] = BdPopup;
    g.RAM[b + BdX] = static_cast<uint8_t>(x);
    g.RAM[b + BdY] = static_cast<uint8_t>(y);
    g.RAM[b + BdTime] = 60;
    g.RAM[b + BdPop] = code;
    return;
  }
}

}  // namespace game::kes
