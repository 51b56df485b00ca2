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
  gameStart = 0;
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
    rec.NVRAM = BatteryOf(g);
  }
  rec.Frames.push_back(Seen(g));
}

bool Session::After(game::Game& g, sound::Synth* s) {
  if (!g.SndCmds.empty()) {
    // Without a synthesiser the entry still stands, so the file stays whole.
    const uint64_t last = rec.SoundAt.empty() ? 0 : rec.SoundAt.back();
    rec.SoundAt.push_back(s ? Forward(*s, g.SndCmds) - soundBase : last);
    g.SndCmds.clear();
  }
  const bool inGame = InGame(g);
  if (inGame && !wasInGame) gameStart = int64_t(rec.Frames.size()) - 1;
  if (wasInGame && !inGame && !lastPlayed && !replaysDir.empty()) {
    keep(Snapshot(g, s), Clock ? Clock() : StampNow());
  }
  wasInGame = inGame;
  if (play && playAt >= play->Frames.size()) {
    play.reset();
    Paused = false;
    return true;
  }
  return false;
}

void Session::keep(Recording r, std::string stamp) const {
  if (!Disk) {
    Keep(replaysDir, r, stamp);
    return;
  }
  Disk->Run([dir = replaysDir, r = std::move(r), stamp = std::move(stamp)] { Keep(dir, r, stamp); });
}

Recording Session::Snapshot(const game::Game& g, sound::Synth* s) const {
  Recording r = rec;
  r.Scores = ScoresOf(g);
  r.GameStart = gameStart;
  const uint64_t now = s ? NowOf(*s) - soundBase : 0;
  r.SoundEnd = r.SoundAt.empty() ? now : std::max(now, r.SoundAt.back());
  return r;
}

void Session::Resume(Recording r, uint64_t shift, const game::Game& g) {
  gameStart = r.GameStart;
  rec = std::move(r);
  soundBase = shift;
  play.reset();
  playAt = 0;
  Paused = false;
  wasInGame = InGame(g);
  lastPlayed = false;
}

}  // namespace replay
