// The one mapping from the keyboard and the gamepads onto the board's input
// ports: which key or logical pad button presses which bit.
#pragma once

#include <cstdint>

#include "app/keys.h"
#include "app/pad.h"
#include "game/contract.h"
#include "game/game.h"
#include "platform/input.h"

namespace app {

// The bytes the shell writes each update; P1 and P2 both take player, so one
// set of controls serves both players.
struct boardInput {
  uint8_t player = game::PadIdle;  // directions and fire, active low
  uint8_t system = game::SysIdle;  // the two starts, active low; the coin bit is added by writePorts
};

// Nothing pressed: no direction, no fire, no start, no coin.
inline constexpr boardInput idleInput{};

// The bytes for this update's held keys (through the bindings in effect) and pad poll.
boardInput mapControls(const platform::Input& in, const padState& p, const keyBindings& keys);
// The same with the default keys.
boardInput mapControls(const platform::Input& in, const padState& p);

// P1 and P2 take b.player, System takes b.system with the coin bit set while
// coinHeld (the coin pulse is running).
void writePorts(game::Game& g, const boardInput& b, bool coinHeld);

}  // namespace app
