// The board's random generator: four bytes of RAM, stirred by the frame count
// and the controls, so a run with the same inputs is the same run.
#include "game/program/kestrove.h"

namespace game::kes {

// xorshift32 over four RAM bytes; never all zero.
uint8_t random(Game& g) {
  uint32_t x = static_cast<uint32_t>(g.RAM[RamRng]) | g.RAM[RamRng + 1] << 8 | g.RAM[RamRng + 2] << 16 |
               static_cast<uint32_t>(g.RAM[RamRng + 3]) << 24;
  if (x == 0) x = 0x2545F491u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  for (int i = 0; i < 4; ++i) g.RAM[RamRng + i] = static_cast<uint8_t>(x >> (8 * i));
  return static_cast<uint8_t>(x >> 11);
}

void stir(Game& g, uint8_t v) {
  g.RAM[RamRng] ^= v;
  random(g);
}

}  // namespace game::kes
