// The contract between the board's execution model and a game program. The
// board calls these; the game program (program/) supplies them, and calls the
// yield points, the dispatcher pieces and emit below from its routines.
#pragma once

#include <cstdint>
#include <span>

#include "game/game.h"

namespace game {

// One dispatcher entry: a board address naming a routine, and the routine,
// which returns the entry to run next.
struct Entry {
  uint16_t id = 0;
  uint16_t (*run)(Game&) = nullptr;
};

struct Program {
  std::span<const Entry> entries;      // the dispatcher's entries
  uint16_t first = 0;                  // entry run after power-on
  void (*powerOn)(Game&) = nullptr;    // initialisation, before the dispatcher
  void (*coin)(Game&) = nullptr;       // coin interrupt routine
  void (*video)(Game&) = nullptr;      // per-frame routine 1: sprites, palette effects, blinking
  void (*inputs)(Game&) = nullptr;     // per-frame routine 2: ports, starts, random numbers, timers
  void (*extra)(Game&) = nullptr;      // waitFrames' further step of the program's own
  bool (*stepPlayer)(Game&) = nullptr; // one movement step of the player (no yield, event, jump)
};

// Our game program, Kestrove (program/).
const Program& kestrove();

// Yield points, called by the game program on its task. pauseWait and
// waitFrames are part of the board's execution model for any game program;
// ours happens not to call them, the board's tests do.
void waitVblank(Game& g);              // the hand-off itself
void vblankStart(Game& g);             // hand-off, frame count, coin interrupt
void vblankWork(Game& g);              // full yield point: both per-frame routines
void pauseWait(Game& g, uint8_t n);    // light yield point n times (0 = 256)
void waitFrames(Game& g, uint8_t n);   // vblankWork + extra step, n times (0 = 256)

// Power-on and the dispatcher; reset never returns.
[[noreturn]] void reset(Game& g);
uint16_t runFrom(Game& g, uint16_t entry);

// Reports an event to OnEvent, Player taken from RAM 0x1F bit 0.
void emit(Game& g, EventKind kind, int64_t enemy, int64_t points);

// Relaxed controls: the control byte (active high) steered towards a spot where
// the asked-for turn can be taken.
uint8_t relaxInput(Game& g, uint8_t in);
uint8_t usable(Game& g, uint8_t d);
bool canMove(Game& g, uint8_t d, int64_t dA, int64_t dB);

}  // namespace game
