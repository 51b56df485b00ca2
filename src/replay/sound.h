// The replay's side of the synthesiser: when the board's sound commands reach
// the sound program, and handing a re-simulated sound program to a running
// synthesiser.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "sound/synth.h"

namespace replay {

// Queues the commands (as Command of Synth does, byte by byte) and returns the
// sound-program cycle at which they will reach the program: the next block
// starts there, since only a block moves the clock and both take the lock.
uint64_t Forward(sound::Synth& s, std::span<const uint8_t> cmds);

// The synthesiser's current sound-program cycle.
uint64_t NowOf(sound::Synth& s);

// Runs a sound program to the given cycle and then hands it the commands.
void RunTo(sound::Seq& q, uint64_t cycle, std::span<const uint8_t> cmds);

// Puts q in place of the synthesiser's sound program, its clock moved on to
// the synthesiser's own so that sound time keeps growing; the commands still
// queued for the old program are dropped. The chips play on from q's registers.
// Returns the cycle by which q's clock was moved.
uint64_t TakeOver(sound::Synth& s, std::unique_ptr<sound::Seq> q);

}  // namespace replay
