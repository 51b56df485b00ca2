// Drives the whole program as the window's run loop does, one step at a time:
// run one update with its input, draw into the logical screen. Each step is
// timed and its allocations counted, so a benchmark can report a state's mean,
// p99 and longest step and the allocations a frame makes.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "alloc/count.h"
#include "app/app.h"

namespace benchapp {

// A configuration folder of the run's own, so saves really write files.
inline std::string scratchConfig() {
  namespace fs = std::filesystem;
  static int n = 0;
  fs::path dir = fs::temp_directory_path() /
                 ("kestrove-bench-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(n++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  return dir.string();
}

// The processor time the whole process has used, in microseconds: all its
// threads (the update thread and the game program's task), not the time other
// programs held the processor, so it stays put on a busy machine.
inline double cpuUs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Mean, the 99th percentile and the largest of a list.
struct spread {
  double mean = 0, p99 = 0, max = 0;
  explicit spread(std::vector<double> v) {
    if (v.empty()) return;
    double sum = 0;
    for (double u : v) sum += u;
    mean = sum / static_cast<double>(v.size());
    std::sort(v.begin(), v.end());
    p99 = v[static_cast<size_t>(static_cast<double>(v.size() - 1) * 0.99)];
    max = v.back();
  }
};

struct figures {
  double meanUs = 0, p99Us = 0, maxUs = 0;  // wall-clock time of a step
  double cpuMeanUs = 0, cpuP99Us = 0, cpuMaxUs = 0;  // processor time of a step
  // Allocations of the update thread and the game task (the file writer's
  // and a state load's threads apart: the update never waits for them).
  double allocsPerFrame = 0;
  int64_t frames = 0, over2ms = 0;
  int64_t allocFrames = 0;  // frames that allocated at all
  uint64_t allocs = 0;      // in all the frames
  uint64_t background = 0;  // of the file writer and a state load meanwhile
};

struct driver {
  std::string config;
  std::unique_ptr<app::app> a;
  rgba::Image target;
  int64_t n = 0;  // updates run so far
  std::vector<double> us, cpu;
  // KESTROVE_TRACE_ALLOCS set: every allocation in a measured step prints its stack.
  bool traceAllocs = std::getenv("KESTROVE_TRACE_ALLOCS") != nullptr;

  bool start() {
    config = scratchConfig();
    auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
    if (!s) return false;
    a = std::move(s->a);
    return a != nullptr;
  }
  ~driver() {
    a.reset();  // its file writer finishes first
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
  }

  // One pass of the run loop: one update, one draw into the logical screen,
  // which keeps the last picture while its size stays.
  void step(const platform::Input& in) {
    a->Update(in);
    auto [w2, h2] = a->Layout(0, 0);
    if (target.W() != w2 || target.H() != h2) target = rgba::New(w2, h2);
    a->Draw(target);
    n++;
  }

  // Runs frames steps, the i-th of them with input(i), and measures them.
  // before(i), when given, runs ahead of step i, outside the figures.
  figures measure(int64_t frames, const std::function<platform::Input(int64_t)>& input,
                  const std::function<void(int64_t)>& before = nullptr) {
    us.assign(static_cast<size_t>(frames), 0);
    cpu.assign(static_cast<size_t>(frames), 0);
    uint64_t allocs = 0, background = 0;
    int64_t allocFrames = 0;
    for (int64_t i = 0; i < frames; i++) {
      if (before) before(i);
      platform::Input in = input(i);
      const benchalloc::Totals h0 = benchalloc::Now();
      if (traceAllocs) benchalloc::Trace(true);
      const double c0 = cpuUs();
      auto t0 = std::chrono::steady_clock::now();
      step(in);
      auto t1 = std::chrono::steady_clock::now();
      cpu[static_cast<size_t>(i)] = cpuUs() - c0;
      benchalloc::Trace(false);
      const benchalloc::Totals h1 = benchalloc::Now();
      const uint64_t made = (h1.allocs - h1.background) - (h0.allocs - h0.background);
      background += h1.background - h0.background;
      allocs += made;
      if (made > 0) allocFrames++;
      us[static_cast<size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
    figures f;
    f.frames = frames;
    f.allocsPerFrame = static_cast<double>(allocs) / static_cast<double>(frames);
    f.allocFrames = allocFrames;
    f.allocs = allocs;
    f.background = background;
    // KESTROVE_SLOW_FRAMES set: each step over 2 ms, or over 500 us of
    // processor time, is listed with its number.
    const bool list = std::getenv("KESTROVE_SLOW_FRAMES") != nullptr;
    for (size_t i = 0; i < us.size(); i++) {
      if (us[i] > 2000) f.over2ms++;
      if (list && (us[i] > 2000 || cpu[i] > 500)) {
        std::fprintf(stderr, "step %zu: %.0f us, processor %.0f us\n", i, us[i], cpu[i]);
      }
    }
    const spread wall(us), proc(cpu);
    f.meanUs = wall.mean, f.p99Us = wall.p99, f.maxUs = wall.max;
    f.cpuMeanUs = proc.mean, f.cpuP99Us = proc.p99, f.cpuMaxUs = proc.max;
    return f;
  }

  void run(int64_t frames, const std::function<platform::Input(int64_t)>& input) {
    for (int64_t i = 0; i < frames; i++) step(input(i));
  }
};

// Input scripts, by update number.
inline platform::Input idle(int64_t) { return {}; }

// A player: a coin and a start every 3000 updates (a new game whenever the
// last one is over), then round the compass with the spark thrown now and then.
inline platform::Input playing(int64_t i) {
  platform::Input in;
  int64_t t = i % 3000;
  if (t == 10) in.pressed[platform::KeyDigit5] = in.held[platform::KeyDigit5] = true;
  if (t >= 60 && t < 64) in.held[platform::KeyDigit1] = true;
  if (t == 60) in.pressed[platform::KeyDigit1] = true;
  constexpr platform::Key dirs[] = {platform::KeyRight, platform::KeyDown, platform::KeyLeft, platform::KeyUp};
  platform::Key d = dirs[(i / 45) % 4];
  in.held[d] = true;
  if (i % 45 == 0) in.pressed[d] = true;
  if (i % 25 < 3) in.held[platform::KeyZ] = true;
  if (i % 25 == 0) in.pressed[platform::KeyZ] = true;
  return in;
}

// In the open editor: the focus stepped down the list, the pointer moved.
inline platform::Input editing(int64_t i) {
  platform::Input in;
  if (i % 15 == 0) in.pressed[platform::KeyDown] = in.held[platform::KeyDown] = true;
  in.mouseX = 150 + (i / 7) % 200;
  in.mouseY = 40 + (i / 11) % 150;
  return in;
}

inline platform::Input pressing(platform::Key k) {
  platform::Input in;
  in.pressed[k] = in.held[k] = true;
  return in;
}

}  // namespace benchapp
