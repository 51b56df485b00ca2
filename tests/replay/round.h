// The attract loop's round as the quiet restart sees it, measured on the ROM
// set itself: an idle board from power-on runs beside a Restart, and the
// frames between the first two times it shows the fresh board's still picture
// are one round (the game's still screens may differ from loop to loop, so a
// round can be several loops). The bounds the restart keeps on an idle
// machine's recording are this round, the fresh board's run to its picture
// and RestartAfter.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "assets/assets.h"
#include "assets/gfx.h"
#include "replay/identity.h"
#include "replay/restart.h"
#include "video/video.h"

namespace rounds {

struct Round {
  int64_t fresh = 0;   // frames the fresh board runs to its still picture
  int64_t frames = 0;  // frames from one showing of that picture to the next
};

// 0 frames when the picture did not come twice within limit frames.
inline Round attractRound(const assets::ROMs& roms, int64_t limit) {
  auto gfx = assets::Decode(roms);
  auto r = video::New(*gfx);
  auto live = game::New(roms.Main);
  replay::Restart restart;
  const replay::Identity id = replay::IdentityOf(roms);
  Round out;
  int64_t first = -1;
  bool was = false;
  for (int64_t f = 0; f < limit; f++) {
    live->Frame();
    live->SndCmds.clear();
    restart.Advance(roms, id, *live);
    const bool now = restart.Matches(*live, *r);
    if (now && !was) {
      if (first >= 0) {
        out.frames = f - first;
        return out;
      }
      first = f;
      out.fresh = restart.FreshFrames();
    }
    was = now;
  }
  return out;
}

}  // namespace rounds
