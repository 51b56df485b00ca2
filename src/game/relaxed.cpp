// Relaxed controls: a turn asked for a few pixels too early or too late is
// steered into a spot from which it can be taken. Whether a move is possible is
// decided by the game program's own movement step, run on throw-away copies of
// the board, so the real board is never touched.
#include "game/program.h"

namespace game {

namespace {

constexpr uint8_t bitOf(uint8_t d) {
  switch (d) {
    case DirRight: return InRight;
    case DirLeft: return InLeft;
    case DirUp: return InUp;
    case DirDown: return InDown;
    default: return 0;
  }
}

constexpr bool horizontal(uint8_t d) { return d == DirRight || d == DirLeft; }

}  // namespace

bool canMove(Game& g, uint8_t d, int64_t dA, int64_t dB) {
  Game probe = g;  // the copy carries no task, so nothing here can yield
  probe.RAM[CellDirection] = static_cast<uint8_t>((d << 4) | (probe.RAM[CellDirection] & 0x0F));
  if (dA != 0) probe.Wr(PlayerPosA, static_cast<uint8_t>((probe.Rd(PlayerPosA) + dA) & 0xFF));
  if (dB != 0) probe.Wr(PlayerPosB, static_cast<uint8_t>((probe.Rd(PlayerPosB) + dB) & 0xFF));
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
        steer = sign > 0 ? DirDown : DirUp;
      } else {
        probe = canMove(g, d, sign * i, 0);
        steer = sign > 0 ? DirLeft : DirRight;
      }
      if (probe && canMove(g, steer, 0, 0)) return steer;
    }
  }
  return 0;
}

uint8_t relaxInput(Game& g, uint8_t in) {
  const uint8_t across = in & (InRight | InLeft), upDown = in & (InUp | InDown);
  const uint8_t h = across == InRight ? DirRight : across == InLeft ? DirLeft : 0;
  const uint8_t v = upDown == InUp ? DirUp : upDown == InDown ? DirDown : 0;
  const uint8_t fire = in & InFire;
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
