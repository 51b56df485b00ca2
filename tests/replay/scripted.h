// A scripted game on the real ROM set: a coin, a one-player start and a
// wandering, firing player until the game is over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/assets.h"
#include "replay/format.h"

namespace scripted {

inline const assets::ROMs& roms() {
  static std::unique_ptr<assets::ROMs> r = [] {
    auto loaded = assets::LoadMulti({KESTROVE_ROMSET});
    if (!loaded) ADD_FAILURE() << KESTROVE_ROMSET << ": " << loaded.error().Message();
    return loaded ? std::move(*loaded) : std::make_unique<assets::ROMs>();
  }();
  return *r;
}

// The inputs of board frame f: a coin at frame 60, start held in frames
// 100-103, a dig up and left to the two gems of level 1 nearest Wren's start,
// then a direction chosen every 12 to 27 frames by a fixed generator, fire
// now and then.
inline replay::Input inputAt(int64_t f) {
  replay::Input in;
  if (f >= 60 && f < 63) in.System |= 0x40;
  in.Coin = f == 60;
  if (f >= 100 && f < 104) in.System &= ~0x01;
  if (f >= 240 && f < 310) {
    in.P1 = in.P2 = 0xFF & ~0x04;
  } else if (f >= 310 && f < 420) {
    in.P1 = in.P2 = 0xFF & ~0x02;
  } else if (f >= 150) {
    uint32_t x = 0x9E3779B9u * uint32_t(f / 20 + 1);
    x ^= x >> 15;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    static constexpr uint8_t dirs[4] = {0x01, 0x02, 0x04, 0x08};
    uint8_t p = 0xFF & ~dirs[x & 3];
    if ((f / 7) % 3 == 0) p &= ~0x10;
    in.P1 = in.P2 = p;
  }
  return in;
}

}  // namespace scripted
