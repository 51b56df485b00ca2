// How soon a key shows, from the moment it is sent to the present that first
// shows its effect, with real key events sent to the real window by xdotool
// (run it under X, for instance Xvfb). The program runs in the board view
// with KESTROVE_PRESENT_LOG set, so it logs every present with the clock, the
// logical size and a digest of the picture. Three effects are timed, over and
// over at random phases of the frame:
//   board view:  Tab opens the editor (the screen becomes 384 x 216);
//   DIP editor:  Down moves the focus (the picture changes; it is still otherwise);
//   DIP editor:  Tab closes it (the screen is 240 x 240 again).
// It also reports the window's start: from launching the program to its
// window, its renderer and its first present.
//
//   kestrove-latency PROGRAM ROMSET [ROUNDS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

int64_t now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms * 1000))); }

struct present {
  int64_t t = 0, w = 0, h = 0;
  std::string digest;
};

// Follows the program's log as it grows.
struct logTail {
  std::string path;
  std::streamoff at = 0;
  std::string partial;
  std::vector<present> presents;
  int64_t window = 0, renderer = 0;
  std::vector<int64_t> keys;  // when the program took each key press from its queue

  void poll() {
    std::ifstream f(path, std::ios::binary);
    if (!f) return;
    f.seekg(at);
    std::string chunk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    at += static_cast<std::streamoff>(chunk.size());
    partial += chunk;
    size_t nl;
    while ((nl = partial.find('\n')) != std::string::npos) {
      std::istringstream line(partial.substr(0, nl));
      partial.erase(0, nl + 1);
      std::string what;
      line >> what;
      if (what == "present") {
        present p;
        line >> p.t >> p.w >> p.h >> p.digest;
        presents.push_back(p);
      } else if (what == "window") {
        line >> window;
      } else if (what == "renderer") {
        line >> renderer;
      } else if (what == "key") {
        int64_t t = 0;
        line >> t;
        keys.push_back(t);
      }
    }
  }

  // Waits for the first present after t that satisfies shows; its time, or -1.
  template <class F>
  int64_t waitFor(int64_t t, F shows, double timeoutMs = 2000) {
    const int64_t until = now() + static_cast<int64_t>(timeoutMs * 1e6);
    size_t i = 0;
    while (now() < until) {
      poll();
      for (; i < presents.size(); i++) {
        if (presents[i].t > t && shows(presents[i])) return presents[i].t;
      }
      sleepMs(0.2);
    }
    return -1;
  }

  // The last present before t.
  present before(int64_t t) {
    poll();
    present last;
    for (const present& p : presents) {
      if (p.t <= t) last = p;
    }
    return last;
  }
};

struct spread {
  std::vector<double> ms;
  std::string row(const char* name) const {
    if (ms.empty()) return std::string(name) + ": no samples\n";
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    auto q = [&](double f) { return s[static_cast<size_t>(f * static_cast<double>(s.size() - 1) + 0.5)]; };
    double mean = 0;
    for (double v : s) mean += v;
    mean /= static_cast<double>(s.size());
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s: n %zu  min %.1f  median %.1f  mean %.1f  p90 %.1f  max %.1f ms\n", name,
                  s.size(), s.front(), q(0.5), mean, q(0.9), s.back());
    return buf;
  }
};

// Asks the program to end, and makes it if it has not within three seconds.
void stop(pid_t child) {
  ::kill(child, SIGTERM);
  for (int i = 0; i < 300; i++) {
    if (::waitpid(child, nullptr, WNOHANG) == child) return;
    sleepMs(10);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM ROMSET [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1], romset = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 40;
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "no DISPLAY: run under X (Xvfb)\n");
    return 2;
  }
  fs::path dir = fs::temp_directory_path() / ("kestrove-latency-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  logTail log;
  log.path = (dir / "present.log").string();

  const int64_t launched = now();
  pid_t child = ::fork();
  if (child == 0) {
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ::setenv("KESTROVE_PRESENT_LOG", log.path.c_str(), 1);
    if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
    ::execl(program.c_str(), program.c_str(), "--classic", romset.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int64_t first = log.waitFor(0, [](const present&) { return true; }, 20000);
  if (first < 0) {
    std::fprintf(stderr, "the program showed nothing\n");
    stop(child);
    return 1;
  }
  std::printf("window start: window %.1f ms after launch, renderer +%.1f ms, first present +%.1f ms (%.1f ms in all)\n",
              static_cast<double>(log.window - launched) / 1e6, static_cast<double>(log.renderer - log.window) / 1e6,
              static_cast<double>(first - log.renderer) / 1e6, static_cast<double>(first - launched) / 1e6);

  std::FILE* xdo = ::popen("xdotool -", "w");
  if (!xdo) {
    std::fprintf(stderr, "no xdotool\n");
    return 1;
  }
  auto send = [&](const char* cmd) {
    const int64_t t = now();
    std::fputs(cmd, xdo);
    std::fflush(xdo);
    return t;
  };
  // With no window manager the keys go to the window under the pointer.
  send("mousemove 960 540\n");
  sleepMs(1500);

  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> phase(0, 1000.0 / 60);
  spread board, moveFocus, close, queued;
  // How long a press waited before the program took it, for the three presses of a round.
  auto took = [&](int64_t t) {
    log.poll();
    for (int64_t k : log.keys) {
      if (k > t) {
        queued.ms.push_back(static_cast<double>(k - t) / 1e6);
        return;
      }
    }
  };
  for (int i = 0; i < rounds; i++) {
    sleepMs(250 + phase(rng));
    int64_t t = send("keydown Tab\n");
    int64_t p = log.waitFor(t, [](const present& q) { return q.w == 384 && q.h == 216; });
    send("keyup Tab\n");
    if (p < 0) continue;
    took(t);
    board.ms.push_back(static_cast<double>(p - t) / 1e6);

    sleepMs(250 + phase(rng));
    present still = log.before(now());
    t = send("keydown Down\n");
    p = log.waitFor(t, [&](const present& q) { return q.digest != still.digest; });
    send("keyup Down\n");
    took(t);
    if (p >= 0) moveFocus.ms.push_back(static_cast<double>(p - t) / 1e6);

    sleepMs(250 + phase(rng));
    t = send("keydown Tab\n");
    p = log.waitFor(t, [](const present& q) { return q.w == 240 && q.h == 240; });
    send("keyup Tab\n");
    if (p >= 0) close.ms.push_back(static_cast<double>(p - t) / 1e6);
  }
  ::pclose(xdo);
  stop(child);

  // The rate the window drew at, from the presents' times.
  double hz = 0;
  if (log.presents.size() > 2) {
    hz = static_cast<double>(log.presents.size() - 1) * 1e9 /
         static_cast<double>(log.presents.back().t - log.presents.front().t);
  }
  std::printf("presents: %zu at %.1f a second\n", log.presents.size(), hz);
  std::fputs(board.row("key to present, board view (Tab opens the editor)").c_str(), stdout);
  std::fputs(moveFocus.row("key to present, DIP editor (Down moves the focus)").c_str(), stdout);
  std::fputs(close.row("key to present, DIP editor (Tab closes it)").c_str(), stdout);
  std::fputs(queued.row("of which, key sent to the program taking it").c_str(), stdout);
  fs::remove_all(dir);
  return 0;
}
