#include "replay/session.h"

#include "replay/folder.h"
#include "replay/resim.h"
#include "replay/sound.h"

namespace replay {

namespace {

template <class T>
void assignKept(std::vector<T>& to, const std::vector<T>& from) {
  // As much room as the list copied has (a game over's copy of the recording
  // then grows no more than the recording does), and half as much again.
  if (to.capacity() < from.size()) to.reserve(std::max(from.size() + from.size() / 2, from.capacity()));
  to.assign(from.begin(), from.end());
}

}  // namespace

void CopyInto(Recording& to, const Recording& from) {
  to.Version = from.Version;
  to.From = from.From;
  to.DSW1 = from.DSW1;
  to.DSW2 = from.DSW2;
  to.ROMs = from.ROMs;
  to.NVRAM = from.NVRAM;
  to.Scores = from.Scores;
  to.GameStart = from.GameStart;
  to.SoundEnd = from.SoundEnd;
  assignKept(to.Frames, from.Frames);
  assignKept(to.SoundAt, from.SoundAt);
}

Session::Session() : keeping(std::make_unique<kept>()) {
  // The recording's room, and the same for a game over's copy of it: made
  // here, with the program, rather than at the first game over.
  for (Recording* r : {&rec, &keeping->rec}) {
    r->Frames.reserve(RecordRoom);
    r->SoundAt.reserve(RecordRoom);
  }
  keeping->dir.reserve(512);
}

Session::~Session() {
  if (keeping->busy.load(std::memory_order_acquire)) keeping->disk->Flush();
}

void Session::Start(const Identity& roms, Origin from, uint64_t soundNow) {
  CopyInto(rec, Recording{});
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
  if (wasInGame && !inGame && !lastPlayed && !replaysDir.empty() && !full) keepRun(g, s);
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

// The writer's failure for a finished game not kept in dir: the design's line,
// of its cause's kind, the cause kept.
result::Error notKept(const std::string& dir, std::string line, result::Error cause) {
  const result::Kind k = cause.kind;
  return result::Because(k, std::move(line), std::move(cause), NotKept{dir});
}

}  // namespace

void Session::keepRun(const game::Game& g, sound::Synth* s) {
  std::string stamp = Clock ? Clock() : StampNow();
  kept& k = *keeping;
  if (!Disk || k.busy.load(std::memory_order_acquire) || keptAtQuit) {
    keep(Snapshot(g, s), std::move(stamp), std::move(keptAtQuit));
    return;
  }
  CopyInto(k.rec, rec);
  finish(k.rec, g, s);
  k.stamp.assign(stamp);
  k.dir.assign(replaysDir);
  k.disk = Disk;
  k.busy.store(true, std::memory_order_relaxed);  // the hand-over below orders it
  result::Done queued = Disk->Run([slot = &k] { slot->store(); });
  if (queued) return;
  k.busy.store(false, std::memory_order_relaxed);
  Disk->Fail(notKept(replaysDir, replaysDir + ": the recording of the game could not be kept (the disk is far behind)",
                     queued.error()));
}

void Session::kept::store() {
  if (result::Of<std::string> path = Store(dir, rec, stamp); !path) {
    disk->Fail(notKept(dir, dir + ": the recording of the game could not be kept", path.error()));
  }
  Prune(dir);
  busy.store(false, std::memory_order_release);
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
  const auto failure = [dir = replaysDir](std::string line, result::Error cause) {
    return notKept(dir, std::move(line), std::move(cause));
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
  finish(r, g, s);
  return r;
}

void Session::finish(Recording& r, const game::Game& g, sound::Synth* s) const {
  r.Scores = ScoresOf(g);
  r.GameStart = gameStart;
  const uint64_t now = s ? NowOf(*s) - soundBase : 0;
  r.SoundEnd = r.SoundAt.empty() ? now : std::max(now, r.SoundAt.back());
}

void Session::Resume(const Recording& r, uint64_t shift, const game::Game& g) {
  gameStart = r.GameStart;
  CopyInto(rec, r);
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
