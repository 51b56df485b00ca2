// Recordings in the shell: --replay and its pause and fast-forward keys, the
// save and load keys, and the checks of the headless runner's --verify.
#include <cstdio>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

#include "app/app.h"
#include "files/files.h"
#include "platform/runner.h"
#include "replay/folder.h"
#include "replay/resim.h"
#include "replay/sound.h"

namespace app {

result::Of<std::string> takeReplayArg(std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); i++) {
    if (args[i] != "--replay") continue;
    // An option is never taken for the file ("--replay --verify" lacks one).
    if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
      args.erase(args.begin() + ptrdiff_t(i));
      return result::Fail(result::Kind::Invalid, "--replay needs a file");
    }
    std::string path = args[i + 1];
    args.erase(args.begin() + ptrdiff_t(i), args.begin() + ptrdiff_t(i) + 2);
    return path;
  }
  return "";
}

std::string stateFile() {
  std::string dir = files::ConfigDir();
  return dir.empty() ? "" : files::UTF8Of(files::PathOf(dir) / "state.krec");
}

void app::startRecording(replay::Origin from) {
  session.Start(romID, from, synth ? replay::NowOf(*synth) : 0);
  fastForward = false;
}

result::Done app::startReplay(const std::string& path) {
  replay::Decoded d = replay::ReadFile(path);
  if (d) {
    if (result::Done fits = replay::CheckROMs(*d, romID); !fits) d = result::Wrap(path, fits.error());
  }
  if (!d) {
    say(replay::NoticeOf(d.error().kind));
    return d.error();
  }
  // The run up to the last game's start is re-run at once, with no picture:
  // the playback shows the game.
  replay::Recording& r = *d;
  const int64_t skip = r.GameStart;
  if (skip > 0 && !adoptRecording(r, skip)) {
    say(replay::NoticeOf(replay::Problem::Damaged));
    return result::Fail(replay::Problem::Damaged, path + ": damaged recording (sound)");
  }
  if (skip == 0) {
    replay::SetBattery(*g, r.NVRAM);  // the board has run no frame yet
    recordedBattery = true;
    loadedBattery = g->NVRAM;
  }
  r.Frames.erase(r.Frames.begin(), r.Frames.begin() + ptrdiff_t(skip));
  session.Play(std::move(r));
  say(replayNotice());
  return {};
}

std::string app::replayNotice() const {
  auto first = [&](Action a) -> std::string {
    const auto& k = keys.of(a);
    if (k.empty()) return "";
    std::string name = platform::KeyName(k.front());
    for (char& c : name) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    return name;
  };
  std::string pause = first(Action::ReplayPause), fast = first(Action::ReplayFast);
  std::string msg = "REPLAY";
  if (!pause.empty()) msg += ": " + pause + " PAUSE";
  if (!fast.empty()) msg += (pause.empty() ? ": " : ", ") + fast + " FAST";
  return msg;
}

bool app::adoptRecording(const replay::Recording& r, int64_t frames) {
  replay::Resumed res = replay::Resimulate(*roms, r, true, frames);
  if (!res) return false;
  const uint64_t shift = adoptBoard(res);
  session.Resume(frames < int64_t(r.Frames.size()) ? replay::Head(r, frames, res.soundUsed) : r, shift, *g);
  return true;
}

// The re-run board, its statistics and its sound program take the running
// ones' place; what the old board was doing (a coin on its way, fast
// forward) goes with it. Returns the sound clock's shift for the session.
uint64_t app::adoptBoard(replay::Resumed& res) {
  g = std::move(res.g);  // the old board's task is released with it
  replay::Adopt(*tr, *res.tr, *g);
  const uint64_t shift = replay::TakeOver(*synth, std::move(res.seq));
  recordedBattery = true;
  loadedBattery = g->NVRAM;
  toldTableNotKept = false;
  coin = 0;
  coinCarry = false;
  fastForward = false;
  return shift;
}

bool app::restartQuietly() {
  // Only an idle machine: no game, no coin on its way, no playback to follow,
  // the editor closed.
  const bool idle = !replay::InGame(*g) && coin == 0 && !coinCarry && !session.Playing() && !dip->Open;
  if (!idle) {
    restart.Drop();
    return false;
  }
  if (int64_t(session.rec.Frames.size()) < replay::RestartAfter) return false;
  // The fresh board's frames are handed to its task one at a time, as the
  // live board's are: the update waits for them where it waits for those.
  if (restart.Begin(*roms, romID, *g)) return true;
  takeOver();
  return false;
}

void app::takeOver() {
  if (!restart.Matches(*g, *r)) return;
  replay::Fresh f = restart.Take();
  g = std::move(f.g);  // the old board's task is released with it
  g->Relaxed = relaxed;
  tr->Rebind(*g);      // attract mode: the panels keep the last game's counts
  const uint64_t shift = replay::TakeOver(*synth, std::move(f.seq));
  session.Resume(f.rec, shift, *g);
  restart.GiveBack(std::move(f.rec));
}

void app::replayControls(const platform::Input& input) {
  fastForward = session.Playing() && keys.held(Action::ReplayFast, input);
  if (session.Playing() && keys.pressed(Action::ReplayPause, input)) {
    session.Paused = !session.Paused;
    say(session.Paused ? "REPLAY PAUSED" : "REPLAY");
  }
}

int64_t app::boardSteps() const {
  if (!session.Playing()) return 1;
  if (session.Paused) return 0;
  return fastForward ? fastSteps : 1;
}

void app::saveState() {
  std::string path = stateFile();
  if (session.Full()) {
    say("STATE NOT SAVED: GAME TOO LONG");
    return;
  }
  bool ok = !path.empty() && files::MakeDirs(files::ConfigDir()) &&
            replay::WriteFile(path, session.Snapshot(*g, synth.get())).ok();
  if (!ok && !path.empty()) {
    std::string what = path + ": the saved state could not be written (the old one stays)";
    platform::LogLine(what);
    platform::AppendLog(files::ConfigDir(), what).Ignore();  // said on the standard error stream already
  }
  say(ok ? "STATE SAVED" : "STATE NOT SAVED");
}

stateLoad::~stateLoad() {
  stop = true;
  if (th.joinable()) th.join();
}

bool app::loadState() {
  if (loading) return false;  // one load at a time
  std::string path = stateFile();
  auto l = std::make_unique<stateLoad>();
  l->th = std::thread([l = l.get(), path, id = romID, &roms = *roms] {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    pthread_setname_np(pthread_self(), "kestrove-load");
#endif
    replay::Decoded d = path.empty() ? replay::Decoded(result::Fail(replay::Problem::Unreadable, "no saved state"))
                                     : replay::ReadFile(path);
    if (!d) {
      l->err = d.error();
    } else if (result::Done fits = replay::CheckROMs(*d, id); !fits) {
      l->err = fits;
    } else {
      l->rec = std::move(*d);
      l->res = replay::Resimulate(roms, l->rec, true, -1, {std::chrono::steady_clock::time_point::max(), &l->stop});
      // A re-run that does not fit its recording (or was stopped at a quit) is a damaged state.
      if (!l->res) l->err = result::Because(replay::Problem::Damaged, path + ": " + l->res.err.message(), l->res.err.error());
    }
    l->done = true;
  });
  loading = std::move(l);
  const auto until = std::chrono::steady_clock::now() + loadWait;
  while (!loading->done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(200));
  if (finishLoad()) return true;
  if (loading) say("LOADING STATE");
  return false;
}

bool app::finishLoad() {
  if (!loading || !loading->done) return false;
  std::unique_ptr<stateLoad> l = std::move(loading);
  l->th.join();
  if (!l->err) {
    const replay::Problem kind = l->err.error().kind;
    say(kind == replay::Problem::Unreadable ? "NO SAVED STATE" : replay::NoticeOf(kind));
    return false;
  }
  l->res.g->Relaxed = relaxed;
  const uint64_t shift = adoptBoard(l->res);
  session.Resume(l->rec, shift, *g);
  restart.Drop();
  say("STATE LOADED");
  return true;
}

int verifyReplay(app& a, const std::string& path) {
  if (path.empty()) {
    std::fprintf(stderr, "--verify needs --replay FILE\n");
    return 1;
  }
  // Read again: the playback skips what comes before the last game.
  auto bytes = files::ReadAll(path, replay::MaxFileSize);
  if (!bytes) {
    std::fprintf(stderr, "%s: cannot read the recording\n", path.c_str());
    return 1;
  }
  replay::Checked c = replay::Check(*a.roms, a.romID, *bytes);
  if (c.frames == 0 && !c) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), c.err.message().c_str());
    return 1;
  }
  std::printf("%s: %lld frames, scores %lld %lld\n", path.c_str(), static_cast<long long>(c.frames),
              static_cast<long long>(c.scores[0]), static_cast<long long>(c.scores[1]));
  if (c) {
    std::printf("verified: the scores match the recording\n");
    return 0;
  }
  std::fprintf(stderr, "%s: %s\n", path.c_str(), c.err.message().c_str());
  return 1;
}

}  // namespace app
