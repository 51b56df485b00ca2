// Re-simulation: a fresh board run through a recording's frames at full speed
// with no picture, with a tracker of its own and, when asked, the sound
// program run through the commands at the cycles they reached it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "assets/assets.h"
#include "game/game.h"
#include "replay/format.h"
#include "sound/seq.h"
#include "stats/stats.h"

namespace replay {

// Sets the board's inputs for its next frame as recorded.
void Apply(game::Game& g, const Input& in);
// What the board is about to see in its next frame.
Input Seen(const game::Game& g);

// The board's battery RAM, and setting it (a board model without battery RAM
// reads as zeros and takes nothing).
template <class Board>
Battery BatteryOf(const Board& g) {
  Battery b{};
  if constexpr (requires { g.NVRAM; }) {
    static_assert(sizeof(g.NVRAM) == BatterySize, "the battery RAM's size is part of the recording format");
    std::copy(g.NVRAM.begin(), g.NVRAM.end(), b.begin());
  }
  return b;
}
template <class Board>
void SetBattery(Board& g, const Battery& b) {
  if constexpr (requires { g.NVRAM; }) std::copy(b.begin(), b.end(), g.NVRAM.begin());
}

// The scores of players 1 and 2 as the game program keeps them.
std::array<int64_t, 2> ScoresOf(const game::Game& g);
// A game is in progress on the board.
bool InGame(const game::Game& g);

struct Resumed {
  std::unique_ptr<game::Game> g;       // after the last frame
  std::unique_ptr<stats::Tracker> tr;  // followed the board from its first frame
  std::unique_ptr<sound::Seq> seq;     // at the recording's end cycle; null without sound
  size_t soundUsed = 0;                // sound entries the frames run took
  std::string err;                     // the recording does not fit its own sound entries
  explicit operator bool() const { return err.empty(); }
};

// Runs the recording on a new board from roms (whose identity the caller has
// checked), and the sound program with it when sound is set; only its first
// frames when frames is not negative (the sound program is then run on to
// where the next commands reached it).
Resumed Resimulate(const assets::ROMs& roms, const Recording& r, bool sound, int64_t frames = -1);

// The first frames of a recording, as a recording of its own: the frames, the
// sound entries they used, the sound cycle at their end as far as the
// recording tells it (where the next commands reached the sound program).
// The switches and identity stay, the scores are left at 0.
Recording Head(const Recording& r, int64_t frames, size_t soundEntries);

// The board's new tracker takes over a live one: the all-time counters stay
// the live tracker's, the game in progress is the re-simulated one's, and no
// new game is counted for it.
void Adopt(stats::Tracker& live, const stats::Tracker& scratch, game::Game& g);

// What a check of a recording found.
struct Verdict {
  int64_t frames = 0;
  std::array<int64_t, 2> scores{};
  bool match = false;  // both equal the header's
};
Verdict Verify(const assets::ROMs& roms, const Recording& r);

}  // namespace replay
