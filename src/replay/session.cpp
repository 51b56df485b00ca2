#include "replay/session.h"

#include "replay/folder.h"
#include "replay/resim.h"
#include "replay/sound.h"

namespace replay {

void Session::Start(const Identity& roms, Origin from, uint64_t soundNow) {
  rec = Recording{};
  rec.ROMs = roms;
  rec.From = from;
  // The sound program was powered on with the board; after a reset it plays
  // on, and the recording's sound time begins where it stands.
  soundBase = from == Origin::PowerOn ? 0 : soundNow;
  play.reset();
  playAt = 0;
  Paused = false;
  wasInGame = false;
  lastPlayed = false;
}

void Session::Play(Recording r) {
  rec.From = r.From;
  play = std::move(r);
  playAt = 0;
  Paused = false;
  if (play->Frames.empty()) play.reset();
}

void Session::Before(game::Game& g) {
  lastPlayed = false;
  if (play && playAt < play->Frames.size()) {
    Apply(g, play->Frames[playAt++]);
    lastPlayed = true;
  }
  if (rec.Frames.empty()) {
    rec.DSW1 = g.DSW1;
    rec.DSW2 = g.DSW2;
  }
  rec.Frames.push_back(Seen(g));
}

bool Session::After(game::Game& g, sound::Synth& s) {
  if (!g.SndCmds.empty()) {
    rec.SoundAt.push_back(Forward(s, g.SndCmds) - soundBase);
    g.SndCmds.clear();
  }
  const bool inGame = InGame(g);
  if (wasInGame && !inGame && !lastPlayed && !replaysDir.empty()) {
    Keep(replaysDir, Snapshot(g, s), Clock ? Clock() : StampNow());
  }
  wasInGame = inGame;
  if (play && playAt >= play->Frames.size()) {
    play.reset();
    Paused = false;
    return true;
  }
  return false;
}

Recording Session::Snapshot(const game::Game& g, sound::Synth& s) const {
  Recording r = rec;
  r.Scores = ScoresOf(g);
  const uint64_t now = NowOf(s) - soundBase;
  r.SoundEnd = r.SoundAt.empty() ? now : std::max(now, r.SoundAt.back());
  return r;
}

void Session::Resume(Recording r, uint64_t shift, const game::Game& g) {
  rec = std::move(r);
  soundBase = shift;
  play.reset();
  playAt = 0;
  Paused = false;
  wasInGame = InGame(g);
  lastPlayed = false;
}

}  // namespace replay
