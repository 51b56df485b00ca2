// The audio stream adapter: the synthesiser's mono samples as the 16-bit
// signed little-endian stereo frames the audio device pulls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/synth.h"

namespace app {

// Frames over which the sound fades out when paused and back in when resumed
// (5 ms at 48 kHz): short enough to feel immediate, long enough not to click.
inline constexpr size_t fadeFrames = 240;

struct pcm {
  sound::Synth* s = nullptr;
  std::vector<float> buf;  // reused from one read to the next; the reader's only (the audio thread, or the
                           // window's loop while there is no sound output: never both at once)
  // Set by the update thread. While it is set the sound fades out, then the
  // synthesiser stands still (it is not run) and Read gives silence.
  std::atomic<bool> Paused{false};
  float gain = 1;  // the fade's level, 0 to 1; audio thread only
  // The player's volume, 0 to 1 (1 leaves the samples exactly as rendered). Set by the update thread.
  std::atomic<float> Volume{1};

  // Fills the whole frames of p (4 bytes each, left then right, both equal)
  // and returns their byte count; trailing bytes of a partial frame are left
  // alone. Never fails.
  size_t Read(std::span<uint8_t> p);
};

}  // namespace app
