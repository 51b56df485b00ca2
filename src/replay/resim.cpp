/*
 * Replays a recording on a fresh machine, feeding it the recorded input frame by frame, and judges
 * the result by the scores left in its RAM. Resimulate is the core: Verify compares its scores
 * with the recorded ones, while Check first puts raw bytes through size, decoding, ROM set and
 * length tests. Head cuts a recording short, and Adopt moves the statistics of a re-run into a
 * live tracker.
 */
#include "replay/resim.h"

#include <algorithm>

#include "game/contract.h"
#include "replay/sound.h"

namespace replay {

void Apply(game::Game& g, const Input& in) {
  g.P1 = in.P1;
  g.P2 = in.P2;
  g.System = in.System;
  g.coinIRQ = in.Coin;
  g.Relaxed = in.Relaxed;
  g.DSW1 = in.DSW1;
  g.DSW2 = in.DSW2;
}

Input Seen(const game::Game& g) { return {g.P1, g.P2, g.System, g.coinIRQ, g.Relaxed, g.DSW1, g.DSW2}; }

std::array<int64_t, 2> ScoresOf(const game::Game& g) {
  return {game::observedScore(g.RAM.data(), 0), game::observedScore(g.RAM.data(), 1)};
}

bool InGame(const game::Game& g) { return g.RAM[game::CellInGame] != 0; }

namespace {
result::Error soundMisfit() { return result::Fail(Problem::Damaged, "the recording's sound does not fit its frames"); }
}  // namespace

Resumed Resimulate(const assets::ROMs& roms, const Recording& r, bool sound, int64_t frames, const Budget& budget) {
  // A negative frames means the whole recording; a larger number than it holds is cut to its
  // length.
  const size_t count = frames < 0 ? r.Frames.size() : std::min(size_t(frames), r.Frames.size());
  Resumed out;
  out.g = game::New(roms.Main);
  game::Game& g = *out.g;
  g.DSW1 = r.DSW1;
  g.DSW2 = r.DSW2;
  SetBattery(g, r.NVRAM);
  out.tr = stats::New(g);
  g.OnEvent = [t = out.tr.get()](const game::Event& e) { t->Event(e); };
  if (sound) out.seq = sound::New(roms.Sound);
  size_t next = 0;  // the next sound entry
  const bool timed = budget.until != std::chrono::steady_clock::time_point::max() || budget.stop;
  for (size_t f = 0; f < count; f++) {
    // The clock and stop flag are read at frames 0, 256, 512 and so on, so a run may pass its
    // deadline by up to 256 frames, and one that starts late runs none.
    if (timed && f % 256 == 0 &&
        ((budget.stop && budget.stop->load(std::memory_order_relaxed)) || std::chrono::steady_clock::now() > budget.until)) {
      out.err = result::Fail(Problem::OutOfTime, "the re-run did not finish in its time");
      g.Batch = false;
      out.seq.reset();
      return out;
    }
    Apply(g, r.Frames[f]);
    // With three frames Batch is true, true, false. The early return above has to clear it itself,
    // as the frame before left it set.
    g.Batch = f + 1 < count;  // the frames follow each other at once; the board is handed back live
    const bool was = InGame(g);
    g.Frame();
    out.tr->Frame();
    // Counts frames run, not an index: a game that ends during frame 99 gives 100. A later game's
    // end replaces an earlier one.
    if (was && !InGame(g)) out.endedAt = int64_t(f) + 1;
    if (!g.SndCmds.empty() && out.seq) {
      if (next == r.SoundAt.size()) {
        out.err = soundMisfit();
        // Without its sequencer the loop goes on, so the game state is still complete although err
        // is set.
        out.seq.reset();
      } else {
        RunTo(*out.seq, r.SoundAt[next++], g.SndCmds);
      }
    }
    g.SndCmds.clear();
  }
  out.soundUsed = next;
  if (out.seq) {
    if (count == r.Frames.size() && next != r.SoundAt.size()) {
      out.err = soundMisfit();
      out.seq.reset();
    } else {
      // A partial run stops the sound at the next unused entry, where the following commands would
      // arrive: with entries 100 and 900 and one used, it runs to 900. A full run goes to
      // SoundEnd.
      RunTo(*out.seq, next < r.SoundAt.size() && count < r.Frames.size() ? r.SoundAt[next] : r.SoundEnd, {});
    }
  }
  return out;
}

Recording Head(const Recording& r, int64_t frames, size_t soundEntries) {
  Recording h;
  h.Version = r.Version;
  h.From = r.From;
  h.DSW1 = r.DSW1;
  h.DSW2 = r.DSW2;
  h.ROMs = r.ROMs;
  h.NVRAM = r.NVRAM;
  const size_t n = std::min(size_t(std::max<int64_t>(frames, 0)), r.Frames.size());
  h.Frames.assign(r.Frames.begin(), r.Frames.begin() + ptrdiff_t(n));
  const size_t k = std::min(soundEntries, r.SoundAt.size());
  h.SoundAt.assign(r.SoundAt.begin(), r.SoundAt.begin() + ptrdiff_t(k));
  h.SoundEnd = k < r.SoundAt.size() && n < r.Frames.size() ? r.SoundAt[k] : r.SoundEnd;
  // Decode refuses an entry later than SoundEnd, so the end may not lie before the last entry
  // kept.
  if (!h.SoundAt.empty()) h.SoundEnd = std::max(h.SoundEnd, h.SoundAt.back());
  return h;
}

void Adopt(stats::Tracker& live, const stats::Tracker& scratch, game::Game& g) {
  auto life = live.LifeP;
  auto icons = live.Icons;
  bool dirty = live.Dirty;
  // The copy also brings scratch's game pointer, so g is set again below, and the event callback
  // is bound to live in place of any earlier tracker. live must therefore stay at its address
  // while g can raise events.
  live = scratch;
  live.LifeP = life;
  live.Icons = icons;
  live.Dirty = dirty;
  live.g = &g;
  g.OnEvent = [t = &live](const game::Event& e) { t->Event(e); };
}

Verdict Verify(const assets::ROMs& roms, const Recording& r) {
  Resumed res = Resimulate(roms, r, false);
  Verdict v;
  v.frames = int64_t(r.Frames.size());
  v.scores = ScoresOf(*res.g);
  v.match = v.scores == r.Scores;
  return v;
}

Checked Check(const assets::ROMs& roms, const Identity& id, std::string_view bytes, const Limits& limits) {
  Checked c;
  if (bytes.size() > limits.maxBytes) {
    c.err = result::Fail(Problem::Damaged, "recording of " + std::to_string(bytes.size()) + " bytes, more than the " +
                                               std::to_string(limits.maxBytes) + " taken");
    return c;
  }
  Decoded d = Decode(bytes);
  if (!d) {
    c.err = d.error();
    return c;
  }
  const Recording& r = *d;
  if (result::Done fits = CheckROMs(r, id); !fits) {
    c.err = fits;
    return c;
  }
  if (int64_t(r.Frames.size()) > limits.maxFrames) {
    c.err = result::Fail(Problem::Damaged, "recording of " + std::to_string(r.Frames.size()) + " frames, more than the " +
                                               std::to_string(limits.maxFrames) + " taken");
    return c;
  }
  c.dsw1 = r.DSW1;
  c.dsw2 = r.DSW2;
  c.gameStart = std::max<int64_t>(r.GameStart, 0);
  // Looks from the game's first frame on: with gameStart 500, relaxed controls in frame 300 do not
  // count, in frame 700 they do.
  for (size_t f = size_t(c.gameStart); c.gameStart > 0 && f < r.Frames.size() && !c.relaxed; f++)
    c.relaxed = r.Frames[f].Relaxed;
  if (limits.needGame && c.gameStart == 0) {
    c.err = result::Fail(Problem::Invalid, "the recording holds no game");
    return c;
  }
  Budget budget = Budget::Seconds(limits.maxSeconds);
  // A given deadline replaces maxSeconds, even when it is the later of the two.
  if (limits.until != std::chrono::steady_clock::time_point::max()) budget.until = limits.until;
  Resumed res = Resimulate(roms, r, false, -1, budget);
  if (!res) {
    c.err = res.err;
    return c;
  }
  c.frames = int64_t(r.Frames.size());
  c.scores = ScoresOf(*res.g);
  for (size_t i = 0; i < 2; i++) c.levels[i] = res.tr->GameP[i].BestLevel;
  // A tie goes to player 1, and the level is that of the same player, not the higher of both.
  const size_t best = c.scores[1] > c.scores[0] ? 1 : 0;
  c.score = c.scores[best];
  c.level = c.levels[best];
  c.over = !InGame(*res.g);
  c.endedAt = res.endedAt;
  // Both scores must agree, not just the better one. The re-run's own figures stay in c beside the
  // error.
  if (c.scores != r.Scores) {
    c.err = result::Fail(Problem::Mismatch, "the re-run scores " + std::to_string(c.scores[0]) + " " +
                                                std::to_string(c.scores[1]) + " do not match the recording's " +
                                                std::to_string(r.Scores[0]) + " " + std::to_string(r.Scores[1]));
  }
  return c;
}

}  // namespace replay
