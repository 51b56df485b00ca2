// The creature kinds as data, one row each: the builder reads the level
// rosters, the speed table's columns and the score table's spark hits by it,
// and the program draws, times and scores the creatures by the same rows
// (creatures.h adds each kind's behaviour). Row k is kind k + 1, the value in
// the rosters, the creature slots and the events' Enemy.
//
// A new kind is a row here, its two behaviour functions in creatures.cpp, its
// sprites in rom/art/ and its cast line, speed column and hit score in the
// text tables.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/program/codes.h"
#include "game/program/romlayout.h"

namespace game::kes {

struct KindRow {
  std::string_view name;  // in messages and the speed table's comment
  char letter;            // in a level's roster; 0 for a kind that comes late instead
  // Sprites, facing right: the walk cycle (first code, frames, animation steps
  // per frame) and the flattened look under a boulder.
  uint8_t walk, walkFrames, walkPace, crushed;
  uint8_t wander;  // chance in 256 of any way but back at a crossing while hunting
  bool digs;       // makes its own tunnel: goes anywhere but into a boulder
  bool burrows;    // cut off from Wren, it digs its way to her (else it drifts through the earth)
};

inline constexpr std::array<KindRow, 3> Kinds{{
    {"beetle", 'B', art::BeetleWalk, 3, 6, art::BeetleCrushed, 24, false, true},
    {"wisp", 'W', art::WispFloat, 4, 8, art::WispCrushed, 64, false, false},
    {"golem", 0, art::GolemWalk, 3, 8, art::GolemCrushed, 128, true, true},
}};
inline constexpr int KindCount = static_cast<int>(Kinds.size());
static_assert(KindCount == SpKinds, "the speed and score tables hold a column for every kind");

// The kind a roster letter names; 0 when none does.
constexpr int kindByLetter(char c) {
  for (int k = 0; k < KindCount; ++k)
    if (Kinds[k].letter != 0 && Kinds[k].letter == c) return k + 1;
  return 0;
}

}  // namespace game::kes
