// Kestrove in a window: start-up, the audio device, the window and its loop,
// the final statistics save.
#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "platform/sdl.h"

namespace {

std::string dirOf(const std::string& path) { return files::UTF8Of(files::PathOf(path).parent_path()); }

// Shows the ROM problem in a window of its own, then ends the process.
[[noreturn]] void showError(const std::string& msg, const std::string& exe) {
  platform::LogLine(msg);
  app::errApp e{msg};
  auto cb = app::callbacks(e);
  platform::RunSDL(cb, {"Kestrove - ROM problem", 720, 720, dirOf(exe), ""}, nullptr);
  SDL_Quit();
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string exe = platform::ExecutablePath();
  app::started s = app::startUp(args, exe);
  if (!s.a) showError(s.problem, exe);
  app::app& a = *s.a;
  if (!s.replayError.empty()) platform::LogLine(s.replayError);  // the window says it on its notice line
  auto cb = app::callbacks(a);
  // Sound starts before the window opens.
  if (std::string err = platform::OpenAudio(cb.Audio); !err.empty()) {
    platform::LogLine(err);
    return 1;
  }
  std::string err = platform::RunSDL(cb, {"Kestrove", 1152, 648, dirOf(exe), files::ConfigDir()}, &a.window);
  platform::CloseAudio();
  if (!err.empty()) {
    platform::LogLine(err);
    return 1;
  }
  a.saveStats();
  SDL_Quit();
  return 0;
}
