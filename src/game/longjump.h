// Long jumps of the game program: a non-local exit to its dispatcher.
#pragma once

#include <cstdint>

namespace game {

// Carried by a long jump; only the dispatcher (runFrom) stops it.
struct unwind {
  uint16_t to = 0;
};

// Abandons every routine up to the innermost dispatcher, which goes on with entry.
[[noreturn]] void JumpTo(uint16_t entry);

}  // namespace game
