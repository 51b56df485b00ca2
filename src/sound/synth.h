// The board's sound section: the sound program on its 500 000-cycle clock,
// two PSGs stepped 93 750 times a second, mixed, high-pass filtered, clipped
// and resampled to the output rate. The main loop queues commands; the audio
// thread renders; mu keeps them apart.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "sound/ay.h"
#include "sound/seq.h"

namespace sound {

inline constexpr double cpuClock = 500000.0;  // sound-program cycles a second
inline constexpr double psgRate = 93750.0;    // PSG steps a second
inline constexpr double mixGain = 0.4;
inline constexpr double highPass = 0.995;
// Commands the queue holds before it has to grow: a frame sends a few, so
// play never allocates; only a stalled audio device lets it fill further.
inline constexpr size_t pendRoom = 256;

struct Synth {
  std::mutex mu;              // guards every field below
  std::unique_ptr<Seq> seq;   // the sound program and the register mirror
  std::array<ay, 2> chips{};  // chip 0 (music) and chip 1 (effects)
  double rate = 0;            // output samples a second
  double cycAcc = 0;          // fraction of a cycle carried to the next sample
  double tickAcc = 0;         // fraction of a PSG step carried to the next sample
  double hpX = 0;             // high-pass: previous input
  double hpY = 0;             // high-pass: previous output, before clipping
  std::vector<uint8_t> pend;  // commands not yet handed to the program
  // The shortcut's bookkeeping, inside Render only: a register of the chip
  // written since Render last looked, and steps the chip has been skipped
  // by that its counters do not show yet (0 whenever Render is not running).
  std::array<bool, 2> wrote{};
  std::array<int64_t, 2> owed{};

  // Takes the owed steps off chip i's counters.
  void settle(size_t i) {
    chips[i].advance(owed[i]);
    owed[i] = 0;
  }

  // Queues one command byte; called from the main loop.
  void Command(uint8_t b);
  // Fills out with the next mono samples, -1.0 to 1.0; called from the audio thread.
  void Render(std::span<float> out);
};

// A synthesiser over the sound ROM image (cut or zero-padded to 4096 bytes),
// producing rate samples a second.
std::unique_ptr<Synth> NewSynth(std::span<const uint8_t> image, int rate);

}  // namespace sound
