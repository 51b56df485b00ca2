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
#include "replay/sound.h"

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
  ASSERT_TRUE(s) << s.message();
  app::app& a = *s->a;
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
  ASSERT_TRUE(platform::OpenAudio(audio, cb.Audio));
  platform::WindowOptions opt{"Kestrove", 384, 216, "", files::ConfigDir(), nullptr, {}, &audio};
  result::Done ran = platform::RunSDL(cb, opt, &a.window);
  platform::CloseAudio(audio);
  EXPECT_TRUE(ran) << ran.message();
  EXPECT_EQ(updates, 120);
  EXPECT_GE(draws, 10) << "the window drew through the run";
  a.saveStats();
  a.disk.Flush();
  SDL_Quit();
}

// The window's own events as the system sends them, pushed into the loop.
void pushWindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  e.window.windowID = w ? SDL_GetWindowID(w) : 1;
  SDL_PushEvent(&e);
}

// Without any sound output (an audio driver that does not exist) the game
// plays on, says so, and keeps its sound program in time; losing the focus or
// being minimised pauses it, coming back resumes; an output that appears
// later (the dummy driver, from then on) is taken up; the first window fits
// the 1280 x 800 screen at 2x, and its place is kept in window.txt.
TEST_F(Xvfb, SilentPlayPauseWhenAwayAndTheWindowsPlace) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  auto s = app::startUp({"kestrove", KESTROVE_ROMSET}, "");
  ASSERT_TRUE(s) << s.message();
  app::app& a = *s->a;
  platform::Callbacks cb = app::callbacks(a);
  platform::Audio audio;
  EXPECT_FALSE(platform::OpenAudio(audio, cb.Audio)) << "an audio driver that does not exist opened";
  platform::Callbacks inner = cb;
  int64_t updates = 0;
  std::vector<bool> pausedAt;  // after each scripted window event
  bool soundCame = false;
  int64_t deviceAt = 0;
  cb.Update = [&](const platform::Input& in) {
    updates++;
    if (updates == 30) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (updates == 40) pausedAt.push_back(a.paused);
    if (updates == 40) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    if (updates == 50) pausedAt.push_back(a.paused);
    if (updates == 50) pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    if (updates == 60) pausedAt.push_back(a.paused);
    if (updates == 60) pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    if (updates == 70) pausedAt.push_back(a.paused);
    if (updates == 90) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);  // a sound output comes
    if (updates > 90 && a.noticeMsg.starts_with("SOUND OUTPUT: ")) soundCame = true;
    if (audio.device && !deviceAt) deviceAt = updates;
    return updates >= 400 || (deviceAt && updates > deviceAt + 10) ? platform::Step::Quit : inner.Update(in);
  };
  a.say(platform::NoSoundNotice);
  const uint64_t soundBefore = replay::NowOf(*a.synth);
  platform::WindowOptions opt{"Kestrove", 384, 216, "", files::ConfigDir(), nullptr, {}, &audio};
  result::Done ran = platform::RunSDL(cb, opt, &a.window);
  const bool opened = audio.device != 0;
  platform::CloseAudio(audio);
  EXPECT_TRUE(ran) << ran.message();
  EXPECT_GE(updates, 90) << "the game ran without a sound output";
  EXPECT_TRUE(opened) << "the sound output that came was not taken up";
  EXPECT_TRUE(soundCame) << "the notice line did not say the sound came back";
  EXPECT_EQ(pausedAt, (std::vector<bool>{true, false, true, false}));
  // About 1.5 s of play, paused for about a third of it: the sound program ran
  // for the time played, at its clock of 500 000 cycles a second.
  EXPECT_GT(replay::NowOf(*a.synth) - soundBefore, 200'000u) << "the sound program was not run without an output";
  EXPECT_GT(a.g->Frames, updates - 60);
  EXPECT_LT(a.g->Frames, updates - 10) << "the board ran while away";
  a.disk.Flush();
  auto saved = app::loadWindowPrefs();
  EXPECT_TRUE(saved.place.known) << "no window.txt";
  EXPECT_EQ(saved.place.at.w, 768);
  EXPECT_EQ(saved.place.at.h, 432);
  SDL_Quit();
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
