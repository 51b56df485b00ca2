// Relaxed controls: a turn asked for a few pixels too early or too late is
// steered into a spot from which it can be taken. Whether a move is possible is
// decided by the game program's own movement step, run on a scratch board
// loaded with the real one's state (its program image shared, not copied), so
// the real board is never touched.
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

namespace {

// A probe's board: the state of g a movement step can read or change, with
// g's program image shared, not copied; no task, event handler or sound queue.
void load(Game& probe, const Game& g) {
  probe.RAM = g.RAM;
  probe.VRAM = g.VRAM;
  probe.CRAM = g.CRAM;
  probe.Palette = g.Palette;
  probe.Scroll = g.Scroll;
  probe.VidCtl = g.VidCtl;
  probe.P1 = g.P1;
  probe.P2 = g.P2;
  probe.System = g.System;
  probe.DSW1 = g.DSW1;
  probe.DSW2 = g.DSW2;
  probe.rom = g.rom;
  probe.carry = g.carry;
  probe.coinIRQ = g.coinIRQ;
  probe.Relaxed = g.Relaxed;
  probe.Frames = g.Frames;
  probe.NVRAM = g.NVRAM;
  probe.prog = g.prog;
  probe.SndCmds.clear();
}

// canMove on the scratch board probe, loaded afresh from g.
bool canMoveOn(Game& probe, const Game& g, uint8_t d, int64_t dA, int64_t dB) {
  if (g.prog == nullptr || g.prog->stepPlayer == nullptr) return false;
  load(probe, g);
  probe.RAM[CellDirection] = static_cast<uint8_t>((d << 4) | (probe.RAM[CellDirection] & 0x0F));
  if (dA != 0) probe.Wr(PlayerPosA, static_cast<uint8_t>((probe.Rd(PlayerPosA) + dA) & 0xFF));
  if (dB != 0) probe.Wr(PlayerPosB, static_cast<uint8_t>((probe.Rd(PlayerPosB) + dB) & 0xFF));
  return probe.prog->stepPlayer(probe);
}

uint8_t usableOn(Game& probe, const Game& g, uint8_t d) {
  if (canMoveOn(probe, g, d, 0, 0)) return d;
  for (int i = 1; i <= 8; ++i) {
    for (int sign : {-1, 1}) {
      bool can = false;
      uint8_t steer = 0;
      if (horizontal(d)) {
        can = canMoveOn(probe, g, d, 0, sign * i);
        steer = sign > 0 ? DirDown : DirUp;
      } else {
        can = canMoveOn(probe, g, d, sign * i, 0);
        steer = sign > 0 ? DirLeft : DirRight;
      }
      if (can && canMoveOn(probe, g, steer, 0, 0)) return steer;
    }
  }
  return 0;
}

}  // namespace

bool canMove(Game& g, uint8_t d, int64_t dA, int64_t dB) {
  Game probe;  // carries no task, so nothing here can yield
  return canMoveOn(probe, g, d, dA, dB);
}

uint8_t usable(Game& g, uint8_t d) {
  Game probe;
  return usableOn(probe, g, d);
}

uint8_t relaxInput(Game& g, uint8_t in) {
  const uint8_t across = in & (InRight | InLeft), upDown = in & (InUp | InDown);
  const uint8_t h = across == InRight ? DirRight : across == InLeft ? DirLeft : 0;
  const uint8_t v = upDown == InUp ? DirUp : upDown == InDown ? DirDown : 0;
  const uint8_t fire = in & InFire;
  Game probe;  // one scratch board for every probe of this request
  for (uint8_t request : {v, h}) {
    if (request == 0) continue;
    const uint8_t r = usableOn(probe, g, request);
    if (r != 0) return static_cast<uint8_t>(bitOf(r) | fire);
  }
  if (v != 0) return static_cast<uint8_t>(bitOf(v) | fire);
  if (h != 0) return static_cast<uint8_t>(bitOf(h) | fire);
  return fire;
}

}  // namespace game
