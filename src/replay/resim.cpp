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

Resumed Resimulate(const assets::ROMs& roms, const Recording& r, bool sound, int64_t frames) {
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
  for (size_t f = 0; f < count; f++) {
    Apply(g, r.Frames[f]);
    g.Frame();
    out.tr->Frame();
    if (!g.SndCmds.empty() && out.seq) {
      if (next == r.SoundAt.size()) {
        out.err = "the recording's sound does not fit its frames";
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
      out.err = "the recording's sound does not fit its frames";
      out.seq.reset();
    } else {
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
  if (!h.SoundAt.empty()) h.SoundEnd = std::max(h.SoundEnd, h.SoundAt.back());
  return h;
}

void Adopt(stats::Tracker& live, const stats::Tracker& scratch, game::Game& g) {
  auto life = live.LifeP;
  auto icons = live.Icons;
  bool dirty = live.Dirty;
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

}  // namespace replay
