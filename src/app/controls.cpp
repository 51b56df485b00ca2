/*
 * Turns held keys and pad buttons into two port bytes by clearing bits from the idle state, one
 * table row at a time, then copies those bytes to the board, where the coin bit joins them.
 */
#include "app/controls.h"

#include <array>

#include "game/contract.h"

namespace app {
namespace {

enum class port { player, system };

// One control of the board: the action whose keys press it (held), the pad's
// logical button that presses it, and the active-low bit it clears.
struct control {
  Action action;
  bool padState::*pad;
  port where;
  uint8_t bit;
};

// The size must match the rows: a spare entry would hold a null pad pointer, which pressed would
// dereference.
constexpr std::array<control, 7> controls{{
    {Action::Right, &padState::right, port::player, game::InRight},
    {Action::Left, &padState::left, port::player, game::InLeft},
    {Action::Up, &padState::up, port::player, game::InUp},
    {Action::Down, &padState::down, port::player, game::InDown},
    {Action::Fire, &padState::fire, port::player, game::InFire},
    {Action::Start1, &padState::start1, port::system, game::SysStart1},
    {Action::Start2, &padState::start2, port::system, game::SysStart2},
}};

bool pressed(const control& c, const platform::Input& in, const padState& p, const keyBindings& keys) {
  return keys.held(c.action, in) || p.*c.pad;
}

}  // namespace

boardInput mapControls(const platform::Input& in, const padState& p, const keyBindings& keys) {
  // Rows only clear bits, so their order is irrelevant and opposite directions held together both
  // reach the board.
  boardInput b = idleInput;
  for (const control& c : controls) {
    if (!pressed(c, in, p, keys)) continue;
    uint8_t& byte = c.where == port::player ? b.player : b.system;
    // The operands promote to int, hence the cast; a bit of 0x04 would turn 0xFF into 0xFB.
    byte = static_cast<uint8_t>(byte & ~c.bit);
  }
  return b;
}

boardInput mapControls(const platform::Input& in, const padState& p) {
  static const keyBindings defaults = defaultKeys();
  return mapControls(in, p, defaults);
}

void writePorts(game::Game& g, const boardInput& b, bool coinHeld) {
  g.P1 = b.player;
  g.P2 = b.player;
  // Unlike the starts, the coin is active high, so it is ORed in.
  g.System = coinHeld ? static_cast<uint8_t>(b.system | game::SysCoin) : b.system;
}

}  // namespace app
