// What the game program tells the host as it happens (statistics feed).
#pragma once

#include <cstdint>
#include <functional>

namespace game {

using EventKind = int64_t;
inline constexpr EventKind EventShot = 1;    // the player threw a shot (game in progress only)
inline constexpr EventKind EventHit = 2;     // a shot hit an enemy (Enemy set)
inline constexpr EventKind EventSquash = 3;  // an enemy was crushed by a falling piece (Enemy set)
inline constexpr EventKind EventDrop = 4;    // a drop scored (Points set)
inline constexpr EventKind EventPiece = 5;   // a piece fell one level
inline constexpr EventKind EventBonus = 6;   // a bonus item was collected (Points set)

// Enemy of EventHit and EventSquash: the kind of creature, 1 to EnemyKinds.
inline constexpr int64_t EnemyKinds = 3;

struct Event {
  EventKind Kind = 0;
  int64_t Enemy = 0;   // 1..EnemyKinds for EventHit and EventSquash, else 0
  int64_t Points = 0;  // for EventDrop and EventBonus, else 0
  int64_t Player = 0;  // bit 0 of RAM 0x1F when the event happened
};

using EventHandler = std::function<void(const Event&)>;

}  // namespace game
