// The identity of a ROM set: the SHA-256 of its sixteen files, in the order
// of the ROM table, so a recording can say which set it was made on.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "assets/assets.h"
#include "replay/format.h"

namespace replay {

// SHA-256 of some bytes (FIPS 180-4).
struct sha256 {
  std::array<uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, 64> block{};
  size_t used = 0;     // bytes in block
  uint64_t total = 0;  // bytes hashed so far

  void add(std::span<const uint8_t> data);
  Identity finish();
};

Identity IdentityOf(const assets::ROMs& roms);

}  // namespace replay
