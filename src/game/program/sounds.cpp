// Sound commands from the game, through the board's sound command port.
#include "game/program/kestrove.h"

namespace game::kes {

void sound(Game& g, uint8_t cmd) {
  const uint8_t mode = g.RAM[RamMode];
  if ((mode == ModeAttract || mode == ModeDemo) && !demoSounds(g)) return;
  g.Wr(PortSound, cmd);
}

void music(Game& g, uint8_t cmd) {
  g.RAM[RamMusic] = cmd;
  sound(g, cmd);
}

}  // namespace game::kes
