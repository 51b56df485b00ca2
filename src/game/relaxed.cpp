// Relaxed controls: a turn asked for a few pixels too early or too late is
// steered into a spot from which it can be taken. Whether a move is possible is
// decided by the game program's own movement step, run on throw-away copies of
// the board, so the real board is never touched.
#include "game/program.h"

namespace game {

namespace {

constexpr uint8_t bitOf(uint8_t d) {
  switch (d) {
    case 2: return 0x01;
    case 4: return 0x02;
    case 6: return 0x04;
    case 8: return 0x08;
    default: return 0;
  }
}

constexpr bool horizontal(uint8_t d) { return d == 2 || d == 4; }

}  // namespace

bool canMove(Game& g, uint8_t d, int64_t dA, int64_t dB) {
  Game probe = g;  // the copy carries no task, so nothing here can yield
  probe.RAM[0xB0] = static_cast<uint8_t>((d << 4) | (probe.RAM[0xB0] & 0x0F));
  if (dA != 0) probe.Wr(0x181E, static_cast<uint8_t>((probe.Rd(0x181E) + dA) & 0xFF));
  if (dB != 0) probe.Wr(0x181F, static_cast<uint8_t>((probe.Rd(0x181F) + dB) & 0xFF));
  return probe.prog != nullptr && probe.prog->stepPlayer != nullptr && probe.prog->stepPlayer(probe);
}

uint8_t usable(Game& g, uint8_t d) {
  if (canMove(g, d, 0, 0)) return d;
  for (int i = 1; i <= 8; ++i) {
    for (int sign : {-1, 1}) {
      bool probe = false;
      uint8_t steer = 0;
      if (horizontal(d)) {
        probe = canMove(g, d, 0, sign * i);
        steer = sign > 0 ? 8 : 6;
      } else {
        probe = canMove(g, d, sign * i, 0);
        steer = sign > 0 ? 4 : 2;
      }
      if (probe && canMove(g, steer, 0, 0)) return steer;
    }
  }
  return 0;
}

uint8_t relaxInput(Game& g, uint8_t in) {
  const uint8_t h = (in & 3) == 1 ? 2 : (in & 3) == 2 ? 4 : 0;
  const uint8_t v = (in & 0x0C) == 4 ? 6 : (in & 0x0C) == 8 ? 8 : 0;
  const uint8_t fire = in & 0x10;
  for (uint8_t request : {v, h}) {
    if (request == 0) continue;
    const uint8_t r = usable(g, request);
    if (r != 0) return static_cast<uint8_t>(bitOf(r) | fire);
  }
  if (v != 0) return static_cast<uint8_t>(bitOf(v) | fire);
  if (h != 0) return static_cast<uint8_t>(bitOf(h) | fire);
  return fire;
}

}  // namespace game
