// Recordings in the shell: --replay and its pause and fast-forward keys, the
// save and load keys, and the checks of the headless runner's --verify.
#include <cstdio>

#include "app/app.h"
#include "files/files.h"
#include "platform/runner.h"
#include "replay/folder.h"
#include "replay/resim.h"
#include "replay/sound.h"

namespace app {

replayArg takeReplayArg(std::vector<std::string>& args) {
  replayArg out;
  for (size_t i = 1; i < args.size(); i++) {
    if (args[i] != "--replay") continue;
    if (i + 1 >= args.size()) {
      out.err = "--replay needs a file";
      args.erase(args.begin() + ptrdiff_t(i));
      break;
    }
    out.path = args[i + 1];
    args.erase(args.begin() + ptrdiff_t(i), args.begin() + ptrdiff_t(i) + 2);
    break;
  }
  return out;
}

std::string stateFile() {
  std::string dir = files::ConfigDir();
  return dir.empty() ? "" : files::UTF8Of(files::PathOf(dir) / "state.krec");
}

void app::startRecording(replay::Origin from) {
  session.Start(romID, from, synth ? replay::NowOf(*synth) : 0);
  fastForward = false;
}

std::string app::startReplay(const std::string& path) {
  replay::Decoded d = replay::ReadFile(path);
  replay::Problem kind = d.kind;
  std::string err = d.err;
  if (d) {
    if (std::string other = replay::CheckROMs(*d.rec, romID); !other.empty()) {
      kind = replay::Problem::OtherROMs;
      err = path + ": " + other;
    }
  }
  if (!err.empty()) {
    say(replay::NoticeOf(kind));
    return err;
  }
  // The run up to the last game's start is re-run at once, with no picture:
  // the playback shows the game.
  replay::Recording& r = *d.rec;
  const int64_t skip = r.GameStart;
  if (skip > 0 && !adoptRecording(r, skip)) {
    say(replay::NoticeOf(replay::Problem::Damaged));
    return path + ": damaged recording (sound)";
  }
  if (skip == 0) {
    replay::SetBattery(*g, r.NVRAM);  // the board has run no frame yet
    recordedBattery = true;
  }
  r.Frames.erase(r.Frames.begin(), r.Frames.begin() + ptrdiff_t(skip));
  session.Play(std::move(r));
  say(replayNotice());
  return "";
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
  g = std::move(res.g);  // the old board's task is released with it
  replay::Adopt(*tr, *res.tr, *g);
  const uint64_t shift = replay::TakeOver(*synth, std::move(res.seq));
  session.Resume(frames < int64_t(r.Frames.size()) ? replay::Head(r, frames, res.soundUsed) : r, shift, *g);
  recordedBattery = true;
  coin = 0;
  coinCarry = false;
  fastForward = false;
  return true;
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
  bool ok = !path.empty() && files::MakeDirs(files::ConfigDir()) &&
            replay::WriteFile(path, session.Snapshot(*g, synth.get()));
  say(ok ? "STATE SAVED" : "STATE NOT SAVED");
}

bool app::loadState() {
  std::string path = stateFile();
  replay::Decoded d = path.empty() ? replay::Decoded{} : replay::ReadFile(path);
  if (!d) {
    say(d.kind == replay::Problem::Unreadable || path.empty() ? "NO SAVED STATE" : replay::NoticeOf(d.kind));
    return false;
  }
  if (!replay::CheckROMs(*d.rec, romID).empty()) {
    say(replay::NoticeOf(replay::Problem::OtherROMs));
    return false;
  }
  if (!adoptRecording(*d.rec, int64_t(d.rec->Frames.size()))) {
    say(replay::NoticeOf(replay::Problem::Damaged));
    return false;
  }
  say("STATE LOADED");
  return true;
}

int verifyReplay(app& a, const std::string& path) {
  if (path.empty()) {
    std::fprintf(stderr, "--verify needs --replay FILE\n");
    return 1;
  }
  // Read again: the playback skips what comes before the last game.
  replay::Decoded d = replay::ReadFile(path);
  std::string err = d ? replay::CheckROMs(*d.rec, a.romID) : d.err;
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  const replay::Recording& r = *d.rec;
  replay::Verdict v = replay::Verify(*a.roms, r);
  std::printf("%s: %lld frames, scores %lld %lld\n", path.c_str(), static_cast<long long>(v.frames),
              static_cast<long long>(v.scores[0]), static_cast<long long>(v.scores[1]));
  if (v.match) {
    std::printf("verified: the scores match the recording\n");
    return 0;
  }
  std::fprintf(stderr, "%s: the recording says scores %lld %lld; they do not match\n", path.c_str(),
               static_cast<long long>(r.Scores[0]), static_cast<long long>(r.Scores[1]));
  return 1;
}

}  // namespace app
