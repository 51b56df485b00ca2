// The creatures of the deep, one row per kind: its name in the cast, what it
// looks like, how fast it goes, what a spark hit on it scores, and how it makes
// its way to Wren.
// A new kind is a row here plus its two functions in creatures.cpp; its value
// is what the level rosters, the creature slots and the events (Enemy) hold.
#pragma once

#include <array>
#include <cstdint>

#include "game/events.h"
#include "game/game.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "game/program/kinds.h"

namespace game::kes {

enum class Creature : uint8_t {
  Beetle = 1,  // runs the tunnels and hunts Wren by the shortest tunnel path
  Wisp = 2,    // slower; now and then drifts straight through the earth towards her
  Golem = 3,   // comes out when a level drags on and digs its own tunnel straight at her
};

struct CreatureKind {
  Creature kind;
  TextId name;  // its line in the attract's cast
  // Sprites, facing right: the walk cycle (first code, frames, animation steps
  // per frame) and the flattened look under a boulder.
  uint8_t walk;
  uint8_t walkFrames;
  uint8_t walkPace;
  uint8_t crushed;
  // Play.
  uint16_t speed;    // RAM cell holding this level's speed (1/16 pixel a frame)
  int speedColumn;   // its column in the speed table's rows
  int hitScore;      // offset of a spark hit's points in the score table
  uint8_t wander;    // chance in 256 of any way but back at a crossing while hunting
  bool digs;         // makes its own tunnel: goes anywhere but into a boulder
  bool burrows;      // cut off from Wren, it digs its way to her (else it drifts through the earth)
  bool late;         // not in the rosters: comes out once a life when the level drags on
  // Behaviour: the way it takes from a cell, and its sprite while on the move
  // (code and attributes; false hides it this frame).
  int (*way)(Game& g, int slot, int c, int r);
  bool (*look)(const Game& g, int slot, uint8_t& code, uint8_t& attr);
};

int beetleWay(Game& g, int slot, int c, int r);
int wispWay(Game& g, int slot, int c, int r);
int golemWay(Game& g, int slot, int c, int r);
bool beetleLook(const Game& g, int slot, uint8_t& code, uint8_t& attr);
bool wispLook(const Game& g, int slot, uint8_t& code, uint8_t& attr);
bool golemLook(const Game& g, int slot, uint8_t& code, uint8_t& attr);

static_assert(TxCastBeetle + KindCount == TxCastGem, "a cast line for every kind, in order");
static_assert(RamSpBeetle + KindCount == RamSpGap, "a speed cell for every kind, in order");

// Each kind's behaviour, by row of Kinds.
struct Behaviour {
  int (*way)(Game& g, int slot, int c, int r);
  bool (*look)(const Game& g, int slot, uint8_t& code, uint8_t& attr);
};
inline constexpr std::array<Behaviour, KindCount> Behaviours{{
    {beetleWay, beetleLook},
    {wispWay, wispLook},
    {golemWay, golemLook},
}};

// Row k of Kinds as the program uses it: its speed in RAM cell RamSpBeetle + k
// (column k of the speed table), its spark hit at ScHit + 2 k of the score
// table, its cast line TxCastBeetle + k.
constexpr CreatureKind creatureKind(int k) {
  const KindRow& r = Kinds[k];
  return {static_cast<Creature>(k + 1), static_cast<TextId>(TxCastBeetle + k), r.walk, r.walkFrames, r.walkPace, r.crushed,
          static_cast<uint16_t>(RamSpBeetle + k), k, ScHit + 2 * k, r.wander, r.digs, r.burrows, r.letter == 0,
          Behaviours[k].way, Behaviours[k].look};
}
inline constexpr std::array<CreatureKind, KindCount> CreatureKinds = [] {
  std::array<CreatureKind, KindCount> t{};
  for (int k = 0; k < KindCount; ++k) t[k] = creatureKind(k);
  return t;
}();
static_assert(CreatureKinds.size() == EnemyKinds, "the statistics count hits and crushes per kind");
static_assert(
    [] {
      for (size_t k = 0; k < CreatureKinds.size(); ++k)
        if (CreatureKinds[k].walk != CastSprites[k]) return false;
      return CreatureKinds.size() == CastSprites.size();
    }(),
    "the contract publishes each kind's first walking frame for the host's icons");
static_assert(
    [] {
      for (size_t k = 0; k < CreatureKinds.size(); ++k)
        if (static_cast<size_t>(CreatureKinds[k].kind) != k + 1) return false;
      return true;
    }(),
    "row k holds kind k + 1");

// Whether a byte (a slot's CrKind, a roster entry) names a kind.
constexpr bool isCreature(int v) { return v >= 1 && v <= static_cast<int>(CreatureKinds.size()); }
// The row of a kind by its value; a value that names none is a fault of the game.
const CreatureKind& kindOf(int v);
// The row of the creature in slot i.
const CreatureKind& kindAt(const Game& g, int slot);
Creature rosterKind(const Game& g, int k);  // the k-th of the level's roster to come out (level.cpp)

}  // namespace game::kes
