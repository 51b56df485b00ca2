// The creatures: each kind's own ways and looks, and what every kind shares:
// coming out of the den, hunting Wren through the tunnels, moving, catching
// her, being removed, and their sprites.
#include "game/program/creatures.h"

#include <array>
#include <string>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

constexpr int Touch = 10;  // pixels both ways at which a creature catches Wren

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

int bringOut(Game& g, Creature kind, bool roster) {
  const int i = freeSlot(g);
  const uint16_t c = cr(i);
  g.RAM[c + CrState] = CrEmerging;
  g.RAM[c + CrKind] = static_cast<uint8_t>(kind);  // a roster byte names its kind
  g.RAM[c + CrX] = static_cast<uint8_t>(16 * denCol(g));
  g.RAM[c + CrY] = static_cast<uint8_t>(16 * denRow(g));
  g.RAM[c + CrDir] = 0;
  g.RAM[c + CrSub] = 0;
  g.RAM[c + CrAnim] = 0;
  g.RAM[c + CrTime] = 45;
  g.RAM[c + CrDrift] = 0;
  g.RAM[c + CrDriftLeft] = 0;
  g.RAM[c + CrRoster] = roster ? 1 : 0;
  g.RAM[c + CrStuck] = 0;
  g.RAM[c + CrGolem] = 0;
  sound(g, snd::Emerge);
  return i;
}

// Shortest tunnel distances from Wren's cell (255 where the tunnels do not reach).
void distances(const Game& g, std::array<uint8_t, FieldCells>& dist) {
  dist.fill(255);
  const int wc = (wrenX(g) + 8) / 16, wr = (wrenY(g) + 8) / 16;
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
      if (dist[n] != 255) continue;
      dist[n] = static_cast<uint8_t>(dist[k] + 1);
      queue[tail++] = static_cast<uint8_t>(n);
    }
  }
}

// Whether the tunnels lead from cell (c, r) to Wren.
bool reachable(const Game& g, int c, int r) {
  std::array<uint8_t, FieldCells> dist{};
  distances(g, dist);
  return c >= 0 && r >= 0 && c < FieldCols && r < FieldRows && dist[r * FieldCols + c] != 255;
}

// The golem's time has come but every slot is taken: the creature that has been
// cut off from Wren longest (else the one farthest from her by the tunnels)
// goes back into the roster, and the golem rises where it stood.
int golemSlot(Game& g) {
  std::array<uint8_t, FieldCells> dist{};
  distances(g, dist);
  int pick = -1, best = -1;
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    if (g.RAM[s + CrState] != CrActive || kindAt(g, i).late) continue;
    const int c = (g.RAM[s + CrX] + 8) / 16, r = (g.RAM[s + CrY] + 8) / 16;
    const int score = 256 * g.RAM[s + CrStuck] + dist[r * FieldCols + c];
    if (score > best) {
      best = score;
      pick = i;
    }
  }
  return pick;
}

int golemInstead(Game& g, int i) {
  const uint16_t pb = block(g);
  const uint16_t s = cr(i);
  const int x = g.RAM[s + CrX], y = g.RAM[s + CrY];
  g.RAM[pb + PbOut]--;  // it comes out of the den again later
  if (g.RAM[pb + PbChest] == ChestWaiting) {
    g.RAM[pb + PbChest] = ChestNotYet;
    drawCell(g, denCol(g), denRow(g));
  }
  g.RAM[s + CrState] = CrFree;
  const int slot = bringOut(g, Creature::Golem, false);
  const uint16_t golem = cr(slot);
  g.RAM[golem + CrX] = static_cast<uint8_t>(16 * ((x + 8) / 16));
  g.RAM[golem + CrY] = static_cast<uint8_t>(16 * ((y + 8) / 16));
  return slot;
}

// Whether golem k of the level is due: the first when the level drags on or
// the player has it in hand, the second (on the passes that send one) the
// speed table's seconds after the first first came out.
bool golemDue(const Game& g, int k, bool inHand, int seconds) {
  const uint16_t pb = block(g);
  if (g.RAM[pb + golemCell(k)] != GolemNotOut) return false;
  const int time = ramWord(g, static_cast<uint16_t>(pb + PbTime));
  if (k == 0) return inHand || time >= seconds * FramesPerSecond;
  const int at = ramWord(g, static_cast<uint16_t>(pb + PbGolemAt));
  const int after = g.Rom(static_cast<uint16_t>(table(g, TocSpeeds) + SpSecondAfter));
  return at != 0 && time >= at - 1 + after * FramesPerSecond;
}

void spawn(Game& g) {
  const uint16_t pb = block(g);
  const uint16_t lv = lvRec(g);
  if (g.RAM[RamSpawnTime] > 0) g.RAM[RamSpawnTime]--;
  if (frozen(g)) return;
  int seconds = golemSeconds(g);
  if (g.RAM[RamMode] == ModeDemo && seconds > DemoGolemSeconds) seconds = DemoGolemSeconds;
  // The golem comes when the level drags on, or as soon as the player has
  // the level in hand: the whole roster out and three gems in four taken.
  const int gems = g.Rom(static_cast<uint16_t>(lv + LvGems));
  const bool inHand = g.RAM[pb + PbOut] >= rosterLen(g) && 4 * g.RAM[pb + PbGemsTaken] >= 3 * gems;
  const int count = golems(g);
  for (int k = 0; k < count; ++k) {
    if (!golemDue(g, k, inHand, seconds)) continue;
    // A golem is never kept waiting: from the den when it can, else in the
    // place of a creature that is out (never the other golem).
    int i = freeSlot(g) >= 0 && !denBusy(g) ? -1 : golemSlot(g);
    if (i >= 0 || (freeSlot(g) >= 0 && !denBusy(g))) {
      g.RAM[pb + golemCell(k)] = GolemOut;
      const uint16_t at = static_cast<uint16_t>(pb + PbGolemAt);
      if (count > 1 && k == 0 && ramWord(g, at) == 0) {
        const int time = ramWord(g, static_cast<uint16_t>(pb + PbTime));
        setRamWord(g, at, static_cast<uint16_t>(time < 0xFFFF ? time + 1 : 0xFFFF));
      }
      const int slot = i >= 0 ? golemInstead(g, i) : bringOut(g, Creature::Golem, false);
      g.RAM[cr(slot) + CrGolem] = static_cast<uint8_t>(k);
      music(g, snd::Hurry);
      return;
    }
  }
  if (freeSlot(g) < 0 || denBusy(g)) return;
  if (g.RAM[RamSpawnTime] == 0 && g.RAM[pb + PbOut] < rosterLen(g)) {
    bringOut(g, rosterKind(g, g.RAM[pb + PbOut]), true);
    g.RAM[pb + PbOut]++;
    g.RAM[RamSpawnTime] = g.RAM[RamSpGap];
    if (g.RAM[pb + PbOut] == rosterLen(g) && g.RAM[pb + PbChest] == ChestNotYet) {
      g.RAM[pb + PbChest] = ChestWaiting;  // the last one is out: the chest waits at the den
      drawCell(g, denCol(g), denRow(g));
    }
  }
}

bool enterable(const Game& g, int i, int c, int r) {
  if (c < 0 || r < 0 || c >= FieldCols || r >= FieldRows) return false;
  const uint8_t v = cellAt(g, c, r);
  if ((v & CellBoulder) != 0) return false;
  if (kindAt(g, i).digs) return true;  // the golem breaks even rock
  if ((v & CellRock) != 0) return false;
  if (g.RAM[cr(i) + CrDrift] != 0) return true;
  return (v & CellDug) != 0;
}

// Towards Wren straight across the field: the longer way first.
int straightAt(Game& g, int i, int c, int r) {
  const int wc = (wrenX(g) + 8) / 16, wr = (wrenY(g) + 8) / 16;
  const int dx = wc - c, dy = wr - r;
  const int h = dx > 0 ? DirRight : dx < 0 ? DirLeft : 0, v = dy > 0 ? DirDown : dy < 0 ? DirUp : 0;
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
  if (n == 1) return ways[0];
  std::array<uint8_t, FieldCells> dist{};
  distances(g, dist);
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
  // Creatures met again on a later pass know the tunnels: they stray half as often.
  if (chance < 255 && levelPass(g) > 0) chance /= 2;
  if (bestDist == 255 || random(g) < chance) {
    // Wander: any way but back.
    int pick = random(g) % n;
    for (int t = 0; t < n && ways[pick] == back; ++t) pick = (pick + 1) % n;
    return ways[pick];
  }
  return best;
}

void moveCreature(Game& g, int i) {
  const uint16_t s = cr(i);
  const CreatureKind& kind = kindAt(g, i);
  const bool burrowing = kind.burrows && !kind.digs && g.RAM[s + CrDrift] != 0;
  const uint8_t speed = g.RAM[burrowing ? RamSpGolem : kind.speed];  // digging is slow work
  int sub = g.RAM[s + CrSub] + speed;
  g.RAM[s + CrSub] = static_cast<uint8_t>(sub & 15);
  for (int steps = sub >> 4; steps > 0; --steps) {
    int x = g.RAM[s + CrX], y = g.RAM[s + CrY];
    if (x % 16 == 0 && y % 16 == 0) g.RAM[s + CrDir] = static_cast<uint8_t>(kind.way(g, i, x / 16, y / 16));
    int dx = 0, dy = 0;
    dirDelta(g.RAM[s + CrDir], dx, dy);
    if (dx == 0 && dy == 0) return;
    x += dx;
    y += dy;
    g.RAM[s + CrX] = static_cast<uint8_t>(x);
    g.RAM[s + CrY] = static_cast<uint8_t>(y);
    g.RAM[s + CrAnim]++;
    if (kind.digs || burrowing) {
      // A digger opens its tunnel as it goes; for the golem CrDrift tells it is in the earth.
      const int c = (x + 8) / 16, r = (y + 8) / 16;
      const bool earth = (cellAt(g, c, r) & CellDug) == 0;
      if (kind.digs) g.RAM[s + CrDrift] = earth ? 1 : 0;
      if (x % 16 == 8 || y % 16 == 8) openCell(g, c, r);
    }
  }
}

// A frame of an animation cycle: frames codes from first, each held for pace steps.
uint8_t cycle(uint8_t first, int frames, int pace, int anim) { return static_cast<uint8_t>(first + (anim / pace) % frames); }
uint8_t walkCycle(const CreatureKind& k, int anim) { return cycle(k.walk, k.walkFrames, k.walkPace, anim); }

}  // namespace

// ---------------------------------------------------------------- the kinds' own ways

// Cut off from Wren (she is sealed in, or a boulder bars the way), a beetle
// digs straight towards her until it comes out into tunnels that lead to her.
int beetleWay(Game& g, int i, int c, int r) {
  const uint16_t s = cr(i);
  const bool here = open(g, c, r) && reachable(g, c, r);
  if (g.RAM[s + CrDrift] != 0 && here) g.RAM[s + CrDrift] = 0;
  if (g.RAM[s + CrDrift] == 0 && !here && open(g, c, r)) g.RAM[s + CrDrift] = 1;
  if (g.RAM[s + CrDrift] != 0) {
    const int d = straightAt(g, i, c, r);
    if (d != 0) return d;
    return huntAt(g, i, c, r, 255);  // a boulder in the way: round it
  }
  return huntAt(g, i, c, r, kindAt(g, i).wander);
}

// Now and then the wisp drifts straight through the earth towards Wren for a
// few cells, and comes back to the tunnels where it can.
int wispWay(Game& g, int i, int c, int r) {
  const uint16_t s = cr(i);
  // Cut off from Wren, it drifts at her through the earth until the tunnels lead to her.
  if (g.RAM[s + CrDrift] == 0 && open(g, c, r) && !reachable(g, c, r)) {
    g.RAM[s + CrDrift] = 1;
    g.RAM[s + CrDriftLeft] = 1;
  }
  if (g.RAM[s + CrDrift] != 0) {
    if (g.RAM[s + CrDriftLeft] > 0) g.RAM[s + CrDriftLeft]--;
    if (g.RAM[s + CrDriftLeft] == 0 && open(g, c, r) && reachable(g, c, r)) {
      g.RAM[s + CrDrift] = 0;
    } else {
      const int d = straightAt(g, i, c, r);
      if (d != 0) return d;
      g.RAM[s + CrDrift] = 0;
      if (!open(g, c, r)) g.RAM[s + CrDrift] = 1;  // never left stuck inside the earth
      if (g.RAM[s + CrDrift] != 0) return huntAt(g, i, c, r, 255);
    }
  } else if (random(g) < 20) {
    g.RAM[s + CrDrift] = 1;
    g.RAM[s + CrDriftLeft] = static_cast<uint8_t>(3 + random(g) % 4);
    const int d = straightAt(g, i, c, r);
    if (d != 0) return d;
    g.RAM[s + CrDrift] = 0;
  }
  return huntAt(g, i, c, r, kindAt(g, i).wander);
}

// The golem goes straight at Wren, through earth or not, and hunts round what stops it.
int golemWay(Game& g, int i, int c, int r) {
  const int d = straightAt(g, i, c, r);
  if (d != 0) return d;
  return huntAt(g, i, c, r, kindAt(g, i).wander);
}

bool beetleLook(const Game& g, int i, uint8_t& code, uint8_t& attr) {
  const uint16_t s = cr(i);
  const int d = g.RAM[s + CrDir], anim = g.RAM[s + CrAnim];
  if (vertical(d)) {  // crawling up, or mirrored top to bottom down
    code = cycle(art::BeetleClimb, 2, 6, anim);
    if (d == DirDown) attr |= SpriteMirrorCols;  // upside down on screen
  } else {
    code = walkCycle(kindAt(g, i), anim);
  }
  return true;
}

bool wispLook(const Game& g, int i, uint8_t& code, uint8_t&) {
  const uint16_t s = cr(i);
  code = walkCycle(kindAt(g, i), g.RAM[s + CrAnim]);
  // Drifting through earth it flickers like a ghost.
  return g.RAM[s + CrDrift] == 0 || (g.RAM[RamBlink] & 2) == 0;
}

bool golemLook(const Game& g, int i, uint8_t& code, uint8_t&) {
  const uint16_t s = cr(i);
  const bool digging = g.RAM[s + CrDrift] != 0;
  code = digging ? cycle(art::GolemDig, 2, 8, g.RAM[s + CrAnim]) : walkCycle(kindAt(g, i), g.RAM[s + CrAnim]);
  return true;
}

// ---------------------------------------------------------------- every kind

const CreatureKind& kindOf(int v) {
  if (!isCreature(v)) fault("bad creature kind " + std::to_string(v));
  return CreatureKinds[static_cast<size_t>(v - 1)];
}

const CreatureKind& kindAt(const Game& g, int slot) { return kindOf(g.RAM[cr(slot) + CrKind]); }

bool frozen(const Game& g) { return g.RAM[RamFreeze] != 0; }

bool sparkable(const Game& g, int i) {
  const uint8_t s = g.RAM[cr(i) + CrState];
  return s == CrActive || s == CrEmerging;
}

bool targetable(const Game& g, int i) { return sparkable(g, i) || g.RAM[cr(i) + CrState] == CrStunned; }

void removeCreature(Game& g, int i, CreatureState how) {
  const uint16_t c = cr(i);
  g.RAM[c + CrState] = how;
  g.RAM[c + CrTime] = how == CrVanish ? 32 : 60;
  const uint16_t pb = block(g);
  if (kindAt(g, i).late) g.RAM[pb + golemCell(g.RAM[c + CrGolem])] = GolemRemoved;
  else g.RAM[pb + PbRemoved]++;
}

void creatures(Game& g) {
  spawn(g);
  const int wx = wrenX(g), wy = wrenY(g);
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    switch (g.RAM[s + CrState]) {
      case CrEmerging:
        if (!frozen(g) && --g.RAM[s + CrTime] == 0) g.RAM[s + CrState] = CrActive;
        break;
      case CrActive:
        if (!frozen(g)) {
          moveCreature(g, i);
          const int c = (g.RAM[s + CrX] + 8) / 16, r = (g.RAM[s + CrY] + 8) / 16;
          // Every eighth frame of the level (never the blink clock, so a
          // demonstration replays the same whenever it is shown).
          const bool look = (ramWord(g, static_cast<uint16_t>(block(g) + PbTime)) & 7) == 0;
          const bool cut = look && !reachable(g, c, r);
          if (cut && g.RAM[s + CrStuck] < 255) g.RAM[s + CrStuck]++;
          else if (look) g.RAM[s + CrStuck] = 0;
        }
        if (!frozen(g) && absi(g.RAM[s + CrX] - wx) < Touch && absi(g.RAM[s + CrY] - wy) < Touch) killWren(g);
        break;
      case CrStunned:
        // Dazed by the spark: still and harmless until it comes round.
        if (!frozen(g) && --g.RAM[s + CrTime] == 0) g.RAM[s + CrState] = CrActive;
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

void showCreature(Game& g, int i) {
  const uint16_t c = cr(i);
  const int x = g.RAM[c + CrX], y = g.RAM[c + CrY];
  uint8_t code = 0, attr = SpriteShown;
  switch (g.RAM[c + CrState]) {
    case CrEmerging:
      if ((g.RAM[c + CrTime] & 4) != 0) return hideShadow(g, 1 + i);
      [[fallthrough]];
    case CrActive:
      if (!kindAt(g, i).look(g, i, code, attr)) return hideShadow(g, 1 + i);
      if (g.RAM[c + CrDir] == DirLeft) attr |= SpriteMirrorRows;  // facing left on screen
      break;
    case CrStunned:
      // Dazed, it flickers, faster as it comes round.
      if ((g.RAM[c + CrTime] & (g.RAM[c + CrTime] < 40 ? 2 : 8)) != 0) return hideShadow(g, 1 + i);
      if (!kindAt(g, i).look(g, i, code, attr)) return hideShadow(g, 1 + i);
      if (g.RAM[c + CrDir] == DirLeft) attr |= SpriteMirrorRows;  // facing left on screen
      break;
    case CrVanish:
      code = static_cast<uint8_t>(art::Vanish + (32 - g.RAM[c + CrTime]) / 8);
      break;
    case CrCrushed:
      code = kindAt(g, i).crushed;
      break;
    case CrPopup:
      code = g.RAM[c + CrPop];
      break;
    default:
      return hideShadow(g, 1 + i);
  }
  setShadow(g, 1 + i, attr, code, spriteA(x), spriteB(y));
}

}  // namespace game::kes
