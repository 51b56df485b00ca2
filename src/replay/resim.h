// Re-simulation: a fresh board run through a recording's frames at full speed
// with no picture, with a tracker of its own and, when asked, the sound
// program run through the commands at the cycles they reached it.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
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

// When a re-run must give up: past a moment, or when told to stop (from
// another thread). Checked every few hundred frames.
struct Budget {
  std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();
  const std::atomic<bool>* stop = nullptr;
  static Budget Seconds(double s) {
    return {std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(s)),
            nullptr};
  }
};

struct Resumed {
  std::unique_ptr<game::Game> g;       // after the last frame
  std::unique_ptr<stats::Tracker> tr;  // followed the board from its first frame
  std::unique_ptr<sound::Seq> seq;     // at the recording's end cycle; null without sound
  size_t soundUsed = 0;                // sound entries the frames run took
  int64_t endedAt = -1;                // frames run when a game last ended on the board; -1 for none
  // Damaged: the recording does not fit its own sound entries (the board and
  // tracker ran on to the end); OutOfTime: the budget ran out.
  result::Done err;
  explicit operator bool() const { return err.ok(); }
};

// Runs the recording on a new board from roms (whose identity the caller has
// checked), and the sound program with it when sound is set; only its first
// frames when frames is not negative (the sound program is then run on to
// where the next commands reached it).
Resumed Resimulate(const assets::ROMs& roms, const Recording& r, bool sound, int64_t frames = -1,
                   const Budget& budget = {});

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

// The check of a recording given as bytes, from a file or over a network:
// the limits bound what it may cost, whatever the bytes say.
struct Limits {
  uint64_t maxBytes = MaxFileSize;
  int64_t maxFrames = MaxFrames;
  double maxSeconds = 60;  // of the re-run, wall clock
  // When set, the moment the re-run gives up at, in place of maxSeconds.
  std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();
  // Refuse (Invalid), before re-running it, a recording in which no game starts.
  bool needGame = false;
};
// The figures are those of the re-run, so a check that ran and differed
// (Mismatch) still tells what the board played.
struct Checked {
  // Why it is not verified: the kind of file it was refused as (Damaged,
  // NotOurs, Version, OtherROMs), OutOfTime, or Mismatch when it ran and differed.
  result::Done err;
  int64_t frames = 0;                   // board frames re-run
  std::array<int64_t, 2> scores{};      // of players 1 and 2 at the end, as re-run
  std::array<int64_t, 2> levels{};      // the best level each player reached
  int64_t score = 0;                    // the better of the two scores
  int64_t level = 0;                    // the level of the player with that score (player 1 on a tie)
  int dsw1 = 0, dsw2 = 0;               // the switches the recording starts on
  bool relaxed = false;                 // the relaxed controls were on at some frame of the game
  int64_t gameStart = 0;                // the recording's first frame of its game; 0 for none
  bool over = false;                    // no game is in progress on the board at the end
  int64_t endedAt = -1;                 // frames run when a game last ended; -1 for none
  explicit operator bool() const { return err.ok(); }
};
// Decodes bytes, checks them against the ROM set roms (whose identity is id),
// re-runs them within the limits and compares the scores with the file's own.
Checked Check(const assets::ROMs& roms, const Identity& id, std::string_view bytes, const Limits& limits = {});

}  // namespace replay
