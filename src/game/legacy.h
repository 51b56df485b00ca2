// Long jumps, the carry flag and the (unused) delegate for routines of an
// original program image. Nothing in this system sets Legacy.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

struct Game;

struct Regs {
  uint8_t A = 0, X = 0, Y = 0, P = 0;
};

// Optional delegate: runs a routine named by its board address. Stays empty.
struct Legacy {
  std::function<Regs(Game&, uint16_t, Regs)> Call;
  explicit operator bool() const { return static_cast<bool>(Call); }
};

// Carried by a long jump; only the dispatcher (runFrom) stops it.
struct unwind {
  uint16_t to = 0;
};

// Abandons every routine up to the innermost dispatcher, which goes on with entry.
[[noreturn]] void JumpTo(uint16_t entry);

}  // namespace game
