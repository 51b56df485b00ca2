// The frame a sound program runs in: its image, a cycle clock at 500 000
// cycles a second, an interrupt every 512 cycles, the budget of busy cycles
// its handlers run up, a background pass for the time left over, and the one
// path by which it writes the registers of the two PSGs.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "sound/ay.h"
#include "sound/program/work.h"

namespace sound {

inline constexpr size_t romSize = 4096;
inline constexpr uint64_t nmiPeriod = 512;  // cycles between interrupts

// One PSG register write.
struct AYWrite {
  uint64_t Cycle = 0;  // sound-program cycle the write falls on
  int64_t Chip = 0;    // 0 or 1
  uint8_t Reg = 0;     // 0-15
  uint8_t Val = 0;
};

struct Seq;

// The routines a sound program supplies; the host calls them.
struct Program {
  void (*reinit)(Seq&) = nullptr;                                   // power-on set-up
  void (*command)(Seq&, uint8_t) = nullptr;                         // one command byte
  void (*nmi)(Seq&) = nullptr;                                      // the periodic interrupt
  void (*runEffect)(Seq&, uint64_t start, int64_t length) = nullptr;  // idle cycles
};

struct Seq {
  std::array<uint8_t, romSize> rom{};  // the sound ROM: the program's data
  uint64_t Now = 0;                    // current cycle, counted from creation
  uint64_t nextNMI = 0;                // cycle of the next interrupt
  int64_t busy = 0;                    // foreground cycles not yet paid for
  std::function<void(const AYWrite&)> OnAY;  // told of every register write
  std::array<Regs, 2> AY{};            // register mirror of chip 0 and chip 1
  Program prog;                        // the sound program run in this frame
  Work work;                           // the sound program's own working state
  // Set by a background pass that has nothing to do until the program's
  // next command or interrupt; Run does not call it again before then.
  bool bgIdle = false;

  // Hands one command byte to the program at the current cycle.
  void Command(uint8_t b);
  // Advances sound time by n cycles, delivering every interrupt on its cycle.
  void Run(int64_t n);
  // The program's only way to write a PSG register.
  void emit(uint64_t cycle, int64_t chip, uint8_t reg, uint8_t val);
};

// Our sound program, Kestrove's music and effects (program/).
const Program& kestroveSound();

// Creation and power-on of a host running prog over the image.
std::unique_ptr<Seq> newRunning(std::span<const uint8_t> image, const Program& prog);
// Creation and power-on of a host running our sound program.
std::unique_ptr<Seq> New(std::span<const uint8_t> image);

// In the header: the synthesiser calls it for every sample.
inline void Seq::Run(int64_t n) {
  if (n <= 0) return;
  const uint64_t end = Now + uint64_t(n);
  while (Now < end) {
    const uint64_t stop = std::min(nextNMI, end);
    const int64_t span = int64_t(stop - Now);
    // Foreground work is paid for out of the time right after it.
    const int64_t used = std::min(busy, span);
    busy -= used;
    if (used < span && !bgIdle && prog.runEffect) prog.runEffect(*this, Now + uint64_t(used), span - used);
    Now = stop;
    if (stop == nextNMI) {
      nextNMI += nmiPeriod;
      bgIdle = false;
      if (prog.nmi) prog.nmi(*this);
    }
  }
}

}  // namespace sound
