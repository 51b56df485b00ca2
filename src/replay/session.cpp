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
  full = false;
  keptAtQuit.reset();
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
  if (int64_t(rec.Frames.size()) >= MaxFrames) full = true;
  if (full) return;
  rec.Frames.push_back(Seen(g));
}

bool Session::After(game::Game& g, sound::Synth* s) {
  if (!g.SndCmds.empty()) {
    // Without a synthesiser the entry still stands, so the file stays whole.
    const uint64_t last = rec.SoundAt.empty() ? 0 : rec.SoundAt.back();
    const uint64_t at = s ? Forward(*s, g.SndCmds) - soundBase : last;
    if (!full) rec.SoundAt.push_back(at);
    g.SndCmds.clear();
  }
  const bool inGame = InGame(g);
  if (inGame && !wasInGame) {
    gameStart = int64_t(rec.Frames.size()) - 1;
    keptAtQuit.reset();
  }
  if (wasInGame && !inGame && !lastPlayed && !replaysDir.empty() && !full) {
    keep(Snapshot(g, s), Clock ? Clock() : StampNow(), std::move(keptAtQuit));
  }
  wasInGame = inGame;
  if (play && playAt >= play->Frames.size()) {
    play.reset();
    Paused = false;
    return true;
  }
  return false;
}

void Session::KeepNow(const game::Game& g, sound::Synth* s) {
  if (!InGame(g) || lastPlayed || Playing() || replaysDir.empty() || full) return;
  if (!keptAtQuit) keptAtQuit = std::make_shared<std::string>();
  keep(Snapshot(g, s), Clock ? Clock() : StampNow(), keptAtQuit);
}

namespace {

// Stores r under a new name for stamp, or over the file an earlier keep of
// the same game wrote (over, when it holds a path), and notes where.
result::Of<std::string> storeOver(const std::string& dir, const Recording& r, const std::string& stamp,
                                  std::string* over) {
  if (over && !over->empty()) {
    if (result::Done w = WriteFile(*over, r); !w) return w.error();
    return *over;
  }
  result::Of<std::string> path = Store(dir, r, stamp);
  if (over && path) *over = *path;
  return path;
}

}  // namespace

void Session::keep(Recording r, std::string stamp, std::shared_ptr<std::string> over) const {
  if (!Disk) {
    // Without a writer no one hears of a game not kept: best effort, as before.
    if (storeOver(replaysDir, r, stamp, over.get())) Prune(replaysDir);
    return;
  }
  files::Writer* disk = Disk;
  const std::string lost = replaysDir + ": the recording of the game could not be kept";
  // The writer's failure keeps the design's line, its cause the reason.
  const auto failure = [dir = replaysDir](std::string msg, result::Error cause) {
    const result::Kind k = cause.kind;
    return result::Because(k, std::move(msg), std::move(cause), NotKept{dir});
  };
  // over is touched only by the writer's jobs, one at a time, in order.
  result::Done queued = Disk->Run([disk, lost, failure, dir = replaysDir, r = std::move(r), stamp = std::move(stamp),
                                   over = std::move(over)] {
    if (result::Of<std::string> kept = storeOver(dir, r, stamp, over.get()); !kept) disk->Fail(failure(lost, kept.error()));
  });
  // One pruning after any number of kept games: a newer one replaces a waiting one.
  if (queued) queued = Disk->Run([dir = replaysDir] { Prune(dir); }, "prune " + replaysDir);
  if (!queued) Disk->Fail(failure(lost + " (the disk is far behind)", queued.error()));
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
  full = false;
  keptAtQuit.reset();
}

}  // namespace replay
