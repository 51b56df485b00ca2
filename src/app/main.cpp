// Kestrove in a window: start-up, the audio device, the window and its loop,
// the final statistics save.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/usage.h"
#include "files/files.h"
#include "packaging/icon/window_icon.h"
#include "platform/fatal.h"
#include "platform/sdl.h"

namespace {

std::string dirOf(const std::string& path) { return files::UTF8Of(files::PathOf(path).parent_path()); }

// Shows the ROM problem in a window of its own, then ends the process. Where
// no one reads the standard error stream, the message goes to the log file
// too; and if even that window cannot open, into a message box.
[[noreturn]] void showError(const std::string& msg, const std::string& exe, const rgba::Image& icon) {
  platform::LogLine(msg);
  if (platform::PlatformSinks.logFile) platform::AppendLog(files::ConfigDir(), msg);
  app::errApp e{msg};
  auto cb = app::callbacks(e);
  std::string err = platform::RunSDL(cb, {"Kestrove - ROM problem", 720, 720, dirOf(exe), "", &icon}, nullptr);
  if (!err.empty()) platform::ReportFatal(msg + "\n\n(" + err + ")", files::ConfigDir());
  SDL_Quit();
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (app::hasFlag(args, "--help")) {
    std::fputs(app::usage("kestrove", {}).c_str(), stdout);
    return 0;
  }
  if (app::hasFlag(args, "--version")) {
    std::printf("kestrove %s\n", app::version().c_str());
    return 0;
  }
  std::string exe = platform::ExecutablePath();
  rgba::Image icon = icon::WindowImage();
  app::started s = app::startUp(args, exe);
  if (!s.a) showError(s.problem, exe, icon);
  app::app& a = *s.a;
  auto cb = app::callbacks(a);
  // Sound starts before the window opens.
  if (std::string err = platform::OpenAudio(cb.Audio); !err.empty()) {
    platform::ReportFatal("Kestrove cannot start: " + err, files::ConfigDir());
    SDL_Quit();
    return 1;
  }
  std::string err =
      platform::RunSDL(cb, {"Kestrove", 1152, 648, dirOf(exe), files::ConfigDir(), &icon}, &a.window);
  platform::CloseAudio();
  if (!err.empty()) {
    platform::ReportFatal("Kestrove cannot start: " + err, files::ConfigDir());
    SDL_Quit();
    return 1;
  }
  a.saveStats();
  SDL_Quit();
  return 0;
}
