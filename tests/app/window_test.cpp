// The program in a real window: the X11 video driver on an X server of the
// test's own (Xvfb), the renderer the window gets there (Mesa's, in
// software), the audio device's thread, two seconds of play with a coin and a
// start, the views and the editor. Run in every build, the sanitizer builds
// included, so the window path is checked by them too; what the graphics
// stack itself leaks or races on is named in tests/sanitizers/, where the
// asan and tsan test presets point the sanitizers.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "app/app.h"
#include "files/files.h"
#include "platform/sdl.h"

namespace {

// The graphics stack's libraries, loaded for good: SDL unloads them when it
// quits, and what they leave behind would then be reported from an unknown
// place instead of under their names (which tests/sanitizers/ names).
void keepGraphicsLibraries() {
  for (const char* lib : {"libGL.so.1", "libGLX_mesa.so.0", "libGLdispatch.so.0", "libX11.so.6", "libdbus-1.so.3",
                          "libgallium-22.3.6.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    ::dlopen(lib, RTLD_NOW | RTLD_NODELETE);  // absent ones are simply not kept
  }
}

// An X server on a display of its own, for as long as the test runs.
class Xvfb : public testing::Test {
 protected:
  void SetUp() override {
    keepGraphicsLibraries();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string display;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(fds[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start (is it installed? scripts/setup.sh installs it)";
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string tmpl = (std::filesystem::temp_directory_path() / "kestrove-window-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    config = tmpl;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  void TearDown() override {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(config);
  }
  pid_t pid = -1;
  std::filesystem::path config;
};

TEST_F(Xvfb, TheProgramRunsInARealWindow) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");

  auto s = app::startUp({"kestrove", KESTROVE_ROMSET}, "");
  ASSERT_TRUE(s.a) << s.problem;
  app::app& a = *s.a;
  platform::Callbacks inner = app::callbacks(a);
  platform::Callbacks cb = inner;
  int64_t updates = 0, draws = 0;
  // Scripted keys: a coin, a start, the three views and the editor, then the end.
  cb.Update = [&](const platform::Input& seen) {
    platform::Input in = seen;
    updates++;
    auto press = [&](platform::Key k) { in.pressed[k] = in.held[k] = true; };
    if (updates == 10) press(platform::KeyDigit5);
    if (updates == 20) press(platform::KeyDigit1);
    if (updates == 40 || updates == 50 || updates == 60) press(platform::KeyL);
    if (updates == 70 || updates == 90) press(platform::KeyTab);
    if (updates == 100) press(platform::KeyP);
    return updates >= 120 ? platform::Step::Quit : inner.Update(in);
  };
  cb.Draw = [&](rgba::Image& im) {
    draws++;
    inner.Draw(im);
  };
  platform::Audio audio;
  ASSERT_EQ(platform::OpenAudio(audio, cb.Audio), "");
  std::string err = platform::RunSDL(cb, {"Kestrove", 1152, 648, "", files::ConfigDir(), nullptr}, &a.window);
  platform::CloseAudio(audio);
  EXPECT_EQ(err, "");
  EXPECT_EQ(updates, 120);
  EXPECT_GE(draws, 10) << "the window drew through the run";
  a.saveStats();
  a.disk.Flush();
  SDL_Quit();
}

}  // namespace
