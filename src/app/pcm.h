// The audio stream adapter: the synthesiser's mono samples as the 16-bit
// signed little-endian stereo frames the audio device pulls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/synth.h"

namespace app {

struct pcm {
  sound::Synth* s = nullptr;
  std::vector<float> buf;  // reused from one read to the next; audio thread only

  // Fills the whole frames of p (4 bytes each, left then right, both equal)
  // and returns their byte count; trailing bytes of a partial frame are left
  // alone. Never fails.
  size_t Read(std::span<uint8_t> p);
};

}  // namespace app
