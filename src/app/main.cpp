// Kestrove in a window: start-up, the audio device, the window and its loop,
// the final statistics save.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <stdlib.h>
#endif

#include "app/app.h"
#include "app/usage.h"
#include "files/files.h"
#include "game/game.h"
#include "packaging/icon/window_icon.h"
#include "platform/executable.h"
#include "platform/fatal.h"
#include "platform/sdl.h"

namespace {

// A portable.txt beside the program keeps the player's files beside it too
// (in a kestrove folder there) instead of in %APPDATA%: the configuration
// directory is found under APPDATA, so for this process APPDATA is the
// program's folder.
void portableFiles(const std::string& exeDir) {
#ifdef _WIN32
  if (exeDir.empty() || files::ReadAll(files::UTF8Of(files::PathOf(exeDir) / "portable.txt"), 1 << 16).kind() == result::Kind::Missing) return;
  ::_wputenv_s(L"APPDATA", files::PathOf(exeDir).wstring().c_str());
#else
  (void)exeDir;
#endif
}

// Shows the ROM problem in a window of its own, then ends the process. Where
// no one reads the standard error stream, the message goes to the log file
// too; and if even that window cannot open, into a message box.
[[noreturn]] void showError(const std::string& msg, const std::string& exeDir, const rgba::Image& icon) {
  platform::LogLine(msg);
  if (platform::PlatformSinks().logFile) platform::AppendLog(files::ConfigDir(), msg).Ignore();  // said on stderr already
  static app::errApp e{msg};  // the browser's loop runs on after this frame is gone
  auto cb = app::callbacks(e);
  platform::WindowOptions opt{"Kestrove - ROM problem", 240, 240, exeDir, "", &icon, {}, nullptr};
  if (result::Done ran = platform::RunSDL(cb, opt, nullptr); !ran) {
    platform::ReportFatal(msg + "\n\n(" + ran.error().Message() + ")", files::ConfigDir());
  }
  SDL_Quit();
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (app::wantsHelp(args)) {
    std::fputs(app::usage("kestrove", {}).c_str(), stdout);
    return 0;
  }
  if (app::hasFlag(args, "--version")) {
    std::printf("kestrove %s\n", app::version().c_str());
    return 0;
  }
  if (result::Done ok = app::checkOptions(args); !ok) {
    std::fprintf(stderr, "kestrove: %s\n", ok.error().Message().c_str());
    return 2;
  }
  args = app::recordingsAsReplay(args);
  // The game program's faults end the process on whichever thread they
  // happen; the user learns why where the standard error stream is unseen.
  game::SetFaultReport([](const std::string& msg) { platform::ReportFault(msg, files::ConfigDir()); });
  std::string exeDir = platform::ExecutableDir(args.empty() ? "" : args[0]);
  portableFiles(exeDir);
  rgba::Image icon = icon::WindowImage();
  result::Of<app::started> s = app::startUp(args, exeDir);
  if (!s) showError(app::insideZipNote(exeDir) + s.error().Message(), exeDir, icon);
  app::app& a = *s->a;
  if (!s->replay) platform::LogLine(s->replay.error().Message());  // the window says it on its notice line
  auto cb = app::callbacks(a);
  // Sound starts before the window opens. The device calls through audio
  // until it is closed, and in the browser the loop runs on after main's
  // frame is gone, so it is kept outside it. Without a sound output the game
  // plays on in silence, and the loop takes up an output that comes later.
  static platform::Audio audio;
  audio.wanted = a.audioPrefs.device;
  if (result::Done opened = platform::OpenAudio(audio, cb.Audio); !opened) {
    std::string msg = "No sound output could be opened; playing on without sound (" + opened.error().Message() + ")";
    platform::LogLine(msg);
    if (platform::PlatformSinks().logFile) platform::AppendLog(files::ConfigDir(), msg).Ignore();  // said on stderr already
    a.say(platform::NoSoundNotice);
  }
  platform::WindowOptions opt{"Kestrove", 384, 216, exeDir, files::ConfigDir(), &icon, a.desk.place, &audio};
  result::Done ran = platform::RunSDL(cb, opt, &a.window);
  platform::CloseAudio(audio);
  if (!ran) {
    platform::ReportFatal("Kestrove cannot open its window (" + ran.error().Message() + ")", files::ConfigDir());
    SDL_Quit();
    return 1;
  }
  a.saveStats();
  a.disk.Flush();
  SDL_Quit();
  return 0;
}
