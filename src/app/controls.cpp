#include "app/controls.h"

#include <array>

#include "game/contract.h"

namespace app {
namespace {

using platform::Key;

enum class port { player, system };

// One control of the board: the keys that press it (held), the pad's logical
// button that presses it, and the active-low bit it clears.
struct control {
  std::array<Key, 2> keys;  // KeyCount where there is no second key
  bool padState::*pad;
  port where;
  uint8_t bit;
};

constexpr Key noKey = platform::KeyCount;

constexpr std::array<control, 7> controls{{
    {{platform::KeyRight, noKey}, &padState::right, port::player, game::InRight},
    {{platform::KeyLeft, noKey}, &padState::left, port::player, game::InLeft},
    {{platform::KeyUp, noKey}, &padState::up, port::player, game::InUp},
    {{platform::KeyDown, noKey}, &padState::down, port::player, game::InDown},
    {{platform::KeyZ, platform::KeySpace}, &padState::fire, port::player, game::InFire},
    {{platform::KeyDigit1, noKey}, &padState::start1, port::system, game::SysStart1},
    {{platform::KeyDigit2, noKey}, &padState::start2, port::system, game::SysStart2},
}};

bool pressed(const control& c, const platform::Input& in, const padState& p) {
  for (Key k : c.keys) {
    if (k != noKey && in.held[k]) return true;
  }
  return p.*c.pad;
}

}  // namespace

boardInput mapControls(const platform::Input& in, const padState& p) {
  boardInput b = idleInput;
  for (const control& c : controls) {
    if (!pressed(c, in, p)) continue;
    uint8_t& byte = c.where == port::player ? b.player : b.system;
    byte = static_cast<uint8_t>(byte & ~c.bit);
  }
  return b;
}

void writePorts(game::Game& g, const boardInput& b, bool coinHeld) {
  g.P1 = b.player;
  g.P2 = b.player;
  g.System = coinHeld ? static_cast<uint8_t>(b.system | game::SysCoin) : b.system;
}

}  // namespace app
