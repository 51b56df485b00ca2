// Start-up, in order, up to the point where a runner opens the window.
#include <filesystem>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "app/app.h"
#include "app/config_files.h"
#include "app/screenshot.h"
#include "platform/runner.h"
#include "files/files.h"
#include "replay/folder.h"
#include "replay/identity.h"
#include "stats/stats.h"

namespace app {
namespace {

bool classicMode(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); i++) {
    if (args[i] == "-classic" || args[i] == "--classic") return true;
  }
  return false;
}

std::string homeDir() {
#ifdef _WIN32
  return files::Env("USERPROFILE");
#else
  return files::Env("HOME");
#endif
}

// Removes what a write killed part way left beside each of the program's files.
void removeStaleFiles() {
  for (const configFile& f : configFiles) {
    if (std::string path = inConfigDir(f.name); f.writtenWhole && !path.empty()) files::RemoveStale(path);
  }
  // The log is appended to, and replaced whole only when it is trimmed.
  if (std::string log = inConfigDir(platform::LogFileName); !log.empty()) files::RemoveStale(log);
  // In the folders of many files, only the temporaries of our own names.
  if (std::string dir = replay::ReplaysDir(files::ConfigDir()); !dir.empty()) {
    files::RemoveStaleIn(dir, [](const std::string& name) { return replay::KeptName(name); });
  }
  if (std::string dir = screenshotsDir(); !dir.empty()) {
    files::RemoveStaleIn(dir, [](const std::string& name) { return screenshotOurs(name); });
  }
}

// The window of the copy already running, brought to the front.
void showTheFirstCopy() {
#ifdef _WIN32
  if (HWND w = ::FindWindowW(nullptr, L"Kestrove")) {
    if (::IsIconic(w)) ::ShowWindow(w, SW_RESTORE);
    ::SetForegroundWindow(w);
  }
#endif
}

}  // namespace

std::string alreadyRunning(const std::string& dir) {
  return "Kestrove is already running with the configuration folder " + dir +
         ". Only one copy at a time keeps its games, statistics and high scores there.";
}

result::Of<started> startUp(const std::vector<std::string>& givenArgs, const std::string& exeDir) {
  std::vector<std::string> args = givenArgs;
  result::Of<std::string> replay = takeReplayArg(args);
  // 1-3: the ROM set, or the message for the ROM problem window.
  std::vector<std::string> found = findROMs(args, exeDir, homeDir());
  // This build carries no built-in archive.
  assets::Loaded loaded =
      found.empty() ? assets::Loaded(result::Fail(result::Kind::Missing, "no ROM set")) : assets::LoadMulti(found);
  if (!loaded) {
    const result::Error& cause = loaded.error();
    return result::Because(cause.kind, romProblem(cause, found), cause);
  }

  auto a = std::make_unique<app>();
  // One configuration folder, one writer: a second copy would write its own
  // statistics and high scores over the first one's.
  result::Of<files::InstanceLock> lock = files::InstanceLock::Take(files::ConfigDir());
  if (!lock) {
    showTheFirstCopy();
    return result::Because(result::Kind::Refused, alreadyRunning(files::ConfigDir()), lock.error());
  }
  a->instance = std::move(*lock);
  a->roms = std::move(*loaded);
  removeStaleFiles();  // a write cut short by a kill in an earlier run
  // 4-5: classic mode and the two preferences.
  bool classic = classicMode(args);
  a->relaxed = loadRelaxed();
  a->plus = loadPlus() && !classic;
  // 6-9: the board, the graphics and their renderer, the view.
  a->g = game::New(a->roms->Main);
  loadBattery(*a->g);
  a->batterySaved = a->g->NVRAM;
  a->gfx = assets::Decode(*a->roms);
  a->r = video::New(*a->gfx);
  a->view = classic ? View::Board : View::Landscape;
  loadDesktop(*a, classic);  // the view last shown, the volume
  // 10-11: the saved switches and the editor.
  loadDips(*a->g);
  a->dip = newDIPScreen(*a);
  // 12-15: statistics, their icons and file, and the board's events.
  a->tr = stats::New(*a->g);
  a->tr->Icons = stats::EnemyIcons(*a->gfx);
  if (std::string path = statsFile(); !path.empty()) a->tr->Load(path);
  a->g->OnEvent = [t = a->tr.get()](const game::Event& e) { t->Event(e); };
  a->g->Relaxed = a->relaxed;
  // The keys of keys.txt; what in it could not be taken is said once at start.
  keysRead k = loadKeys();
  a->keys = std::move(k.bindings);
  for (const auto& p : k.problems) platform::LogLine(p);
  if (!k.problems.empty()) {
    size_t more = k.problems.size() - 1;
    a->say(k.problems.front() + (more ? " (+" + std::to_string(more) + " MORE)" : ""));
  }
  // 16: the synthesiser; the runner opens the audio device over a->audio.
  a->synth = sound::NewSynth(a->roms->Sound, 48000);
  a->audio.s = a->synth.get();
  // 17: the recording of this run, or a playback of an earlier one.
  a->romID = replay::IdentityOf(*a->roms);
  a->session.Start(a->romID, replay::Origin::PowerOn, 0);
  a->session.replaysDir = replay::ReplaysDir(files::ConfigDir());
  a->session.Disk = &a->disk;  // a game over never waits for the disk
  a->paths = {statsFile(), batteryFile(), plusFile(), relaxedFile()};  // the files play writes
  for (const std::string* p : {&a->paths.stats, &a->paths.battery, &a->paths.plus, &a->paths.relaxed}) {
    if (!p->empty()) a->disk.Prepare(*p, 1024);
  }
  a->noticeMsg.reserve(64);
#ifndef __EMSCRIPTEN__
  // The quiet restart's boards are made there too (a thread made by the
  // browser's worker would wait for the page's own thread: made in place).
  a->restart.Disk = &a->disk;
  a->restart.Prepare(*a->roms);
#endif
  // The rankings server, only when the player named one.
  result::Of<std::string> server = loadRankingsServer();
  if (!server) a->say(server.error().Message());
  a->ranked.server = server.value_or("");
  started s{std::move(a), replay.value_or(""), {}};
  if (!replay) {
    s.a->say("NO RECORDING GIVEN");
    s.replay = replay.error();
  } else if (!s.replayPath.empty()) {
    s.replay = s.a->startReplay(s.replayPath);
  }
  return s;
}

}  // namespace app
