// Kestrove in a window: start-up, the audio device, the window and its loop,
// the final statistics save.
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "platform/executable.h"
#include "platform/sdl.h"

namespace {

// Shows the ROM problem in a window of its own, then ends the process.
[[noreturn]] void showError(const std::string& msg, const std::string& exeDir) {
  platform::LogLine(msg);
  app::errApp e{msg};
  auto cb = app::callbacks(e);
  platform::RunSDL(cb, {"Kestrove - ROM problem", 720, 720, exeDir, ""}, nullptr);
  SDL_Quit();
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string exeDir = platform::ExecutableDir(args.empty() ? "" : args[0]);
  app::started s = app::startUp(args, exeDir);
  if (!s.a) showError(s.problem, exeDir);
  app::app& a = *s.a;
  auto cb = app::callbacks(a);
  // Sound starts before the window opens.
  platform::Audio audio;
  if (std::string err = platform::OpenAudio(audio, cb.Audio); !err.empty()) {
    platform::LogLine(err);
    return 1;
  }
  std::string err = platform::RunSDL(cb, {"Kestrove", 1152, 648, exeDir, files::ConfigDir()}, &a.window);
  platform::CloseAudio(audio);
  if (!err.empty()) {
    platform::LogLine(err);
    return 1;
  }
  a.saveStats();
  SDL_Quit();
  return 0;
}
