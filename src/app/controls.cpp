#include "app/controls.h"

#include <array>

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
    {{platform::KeyRight, noKey}, &padState::right, port::player, 0x01},
    {{platform::KeyLeft, noKey}, &padState::left, port::player, 0x02},
    {{platform::KeyUp, noKey}, &padState::up, port::player, 0x04},
    {{platform::KeyDown, noKey}, &padState::down, port::player, 0x08},
    {{platform::KeyZ, platform::KeySpace}, &padState::fire, port::player, 0x10},
    {{platform::KeyDigit1, noKey}, &padState::start1, port::system, 0x01},
    {{platform::KeyDigit2, noKey}, &padState::start2, port::system, 0x02},
}};

constexpr uint8_t coinBit = 0x40;  // System: up while the coin pulse runs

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
  g.System = coinHeld ? static_cast<uint8_t>(b.system | coinBit) : b.system;
}

}  // namespace app
