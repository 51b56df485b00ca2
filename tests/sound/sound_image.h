// The sound ROM built from rom/music/, once a process, for the tests that run
// our sound program on it.
#pragma once

#include <cstdint>
#include <vector>

#include "rom/tools/sound.h"

namespace sound {

inline const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> img = rom::buildSound(KESTROVE_ROM_DIR);
  return img;
}

}  // namespace sound
