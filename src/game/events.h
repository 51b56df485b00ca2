// What the game program tells the host as it happens (statistics feed).
#pragma once

#include <cstdint>
#include <functional>

namespace game {

using EventKind = int64_t;
inline constexpr EventKind EventShot = 1;    // Wren threw her spark (game in progress only)
inline constexpr EventKind EventHit = 2;     // the spark stunned a creature (Enemy set)
inline constexpr EventKind EventSquash = 3;  // a falling boulder crushed a creature (Enemy set)
inline constexpr EventKind EventDrop = 4;    // a boulder's fall scored (Points set)
inline constexpr EventKind EventPiece = 5;   // a boulder fell one 16-pixel cell
inline constexpr EventKind EventBonus = 6;   // a gem or the chest was collected (Points set)

// Enemy of EventHit and EventSquash: the kind of creature (1 beetle, 2 wisp,
// 3 golem), 1 to EnemyKinds.
inline constexpr int64_t EnemyKinds = 3;

struct Event {
  EventKind Kind = 0;
  int64_t Enemy = 0;   // 1..EnemyKinds for EventHit and EventSquash, else 0
  int64_t Points = 0;  // for EventDrop and EventBonus, else 0
  int64_t Player = 0;  // bit 0 of RAM 0x1F when the event happened
};

using EventHandler = std::function<void(const Event&)>;

}  // namespace game
