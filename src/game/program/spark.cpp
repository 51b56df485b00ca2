// The lantern spark: thrown along the tunnel Wren faces, it follows the tunnels
// until it hits a creature or fades, then recharges.
#include "game/events.h"
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

void throwSpark(Game& g) {
  g.RAM[RamSpark] = SparkFlying;
  g.RAM[RamSparkX] = static_cast<uint8_t>(16 * ((wrenX(g) + 8) / 16));
  g.RAM[RamSparkY] = static_cast<uint8_t>(16 * ((wrenY(g) + 8) / 16));
  const int facing = g.RAM[RamDir] & 15;
  g.RAM[RamSparkDir] = static_cast<uint8_t>(facing ? facing : DirRight);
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
  const int a = vertical(d) ? DirRight : DirUp, b = vertical(d) ? DirLeft : DirDown;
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
    const CreatureKind& kind = kindAt(g, i);
    removeCreature(g, i, CrVanish);
    const int points = scoreWord(g, kind.hitScore);
    g.RAM[s + CrPop] = popFor(points);
    addScore(g, points);
    emit(g, EventHit, static_cast<int64_t>(kind.kind), 0);
    sound(g, snd::CreatureHit);
    g.RAM[RamSpark] = SparkRecharge;
    g.RAM[RamSparkTime] = 60;
    return;
  }
}

}  // namespace

void spark(Game& g, uint8_t ctl) {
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
      sparkHits(g);
      break;
    }
    g.RAM[RamSparkX] = static_cast<uint8_t>(x + dx);
    g.RAM[RamSparkY] = static_cast<uint8_t>(y + dy);
    sparkHits(g);
  }
  if (g.RAM[RamSpark] == SparkFlying && --g.RAM[RamSparkTime] == 0) {
    g.RAM[RamSpark] = SparkRecharge;
    g.RAM[RamSparkTime] = 60;
  }
}

void showSpark(Game& g) {
  if (g.RAM[RamSpark] != SparkFlying) return hideShadow(g, 0);
  const int t = g.RAM[RamSparkTime];
  if (t < 40 && (t & 2) != 0) return hideShadow(g, 0);  // fading: it flickers out
  const uint8_t code = static_cast<uint8_t>(art::Spark + (g.RAM[RamBlink] / 4) % art::SparkFrames);
  setShadow(g, 0, 1, code, spriteA(g.RAM[RamSparkX]), spriteB(g.RAM[RamSparkY]));
}

}  // namespace game::kes
