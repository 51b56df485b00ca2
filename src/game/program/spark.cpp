// The lantern spark: a short-range tool. Thrown from Wren's cell the way she
// faces, it flies straight on along the open tunnel for a few cells and never
// turns a corner; it fades at earth, a boulder, the field's edge or the end of
// its reach. It stuns the first creature it meets. A hit recharges it
// quickly, a miss slowly.
#include "game/events.h"
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

uint8_t speedHead(const Game& g, int offset) { return g.Rom(static_cast<uint16_t>(table(g, TocSpeeds) + offset)); }

void rest(Game& g, int offset) {
  g.RAM[RamSpark] = SparkRecharge;
  g.RAM[RamSparkTime] = speedHead(g, offset);
}

void throwSpark(Game& g) {
  g.RAM[RamSpark] = SparkFlying;
  g.RAM[RamSparkX] = static_cast<uint8_t>(16 * ((wrenX(g) + 8) / 16));
  g.RAM[RamSparkY] = static_cast<uint8_t>(16 * ((wrenY(g) + 8) / 16));
  const int facing = g.RAM[RamDir] & 15;
  g.RAM[RamSparkDir] = static_cast<uint8_t>(facing ? facing : DirRight);
  g.RAM[RamSparkTime] = static_cast<uint8_t>(16 * speedHead(g, SpSparkReach));  // pixels left to fly
  g.RAM[RamSparkSub] = 0;
  sound(g, snd::Spark);
  if (g.RAM[RamInGame]) emit(g, EventShot, 0, 0);
}

bool sparkHits(Game& g) {
  const int x = g.RAM[RamSparkX], y = g.RAM[RamSparkY];
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    if (!sparkable(g, i)) continue;
    if (absi(g.RAM[s + CrX] - x) >= 12 || absi(g.RAM[s + CrY] - y) >= 12) continue;
    const CreatureKind& kind = kindAt(g, i);
    // The spark stuns: the creature stands dazed and harmless for a while, for
    // Wren to slip past or to bring a boulder down on.
    g.RAM[s + CrState] = CrStunned;
    g.RAM[s + CrTime] = speedHead(g, SpSparkStun);
    const int points = scoreWord(g, kind.hitScore);
    addScore(g, points);
    emit(g, EventHit, static_cast<int64_t>(kind.kind), 0);
    sound(g, snd::CreatureHit);
    rest(g, SpSparkHitRest);
    return true;
  }
  return false;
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
  if (sparkHits(g)) return;  // a creature right at Wren's cell
  int sub = g.RAM[RamSparkSub] + g.RAM[RamSpSpark];
  g.RAM[RamSparkSub] = static_cast<uint8_t>(sub & 15);
  for (int steps = sub >> 4; steps > 0; --steps) {
    const int x = g.RAM[RamSparkX], y = g.RAM[RamSparkY];
    int dx = 0, dy = 0;
    dirDelta(g.RAM[RamSparkDir], dx, dy);
    // At each cell it goes on only into open tunnel straight ahead.
    if (x % 16 == 0 && y % 16 == 0 && !open(g, x / 16 + dx, y / 16 + dy)) return rest(g, SpSparkMissRest);
    g.RAM[RamSparkX] = static_cast<uint8_t>(x + dx);
    g.RAM[RamSparkY] = static_cast<uint8_t>(y + dy);
    if (sparkHits(g)) return;
    if (--g.RAM[RamSparkTime] == 0) return rest(g, SpSparkMissRest);
  }
}

void showSpark(Game& g) {
  if (g.RAM[RamSpark] != SparkFlying) return hideShadow(g, 0);
  const int left = g.RAM[RamSparkTime];
  if (left < 12 && (g.RAM[RamBlink] & 2) != 0) return hideShadow(g, 0);  // at the end of its reach it flickers out
  const uint8_t code = static_cast<uint8_t>(art::Spark + (g.RAM[RamBlink] / 4) % art::SparkFrames);
  setShadow(g, 0, SpriteShown, code, spriteA(g.RAM[RamSparkX]), spriteB(g.RAM[RamSparkY]));
}

}  // namespace game::kes
