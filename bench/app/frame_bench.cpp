// The host's work per frame, as the window's run loop does it (one update,
// one draw into the kept logical screen), in each state the player sees: a game in play, the
// attract loop, the DIP editor open, a notice showing; and ten minutes of play
// with the saves that come with it. Each reports its mean, p99 and longest
// step in microseconds, as wall-clock time and as processor time (which other
// programs on a busy machine do not inflate), and its allocations per frame.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "bench/app/drive.h"

namespace {

using benchapp::driver;
using benchapp::figures;

constexpr int64_t warmUp = 600;  // past the self-test, into the attract loop
constexpr int64_t minute = 3600;
constexpr double frameUs = 1e6 / 60;

void report(benchmark::State& st, const figures& f) {
  st.counters["mean_us"] = f.meanUs;
  st.counters["p99_us"] = f.p99Us;
  st.counters["max_us"] = f.maxUs;
  st.counters["mean_pct"] = 100 * f.meanUs / frameUs;
  st.counters["p99_pct"] = 100 * f.p99Us / frameUs;
  st.counters["cpu_mean_us"] = f.cpuMeanUs;
  st.counters["cpu_p99_us"] = f.cpuP99Us;
  st.counters["cpu_max_us"] = f.cpuMaxUs;
  st.counters["cpu_mean_pct"] = 100 * f.cpuMeanUs / frameUs;
  st.counters["cpu_p99_pct"] = 100 * f.cpuP99Us / frameUs;
  st.counters["allocs_per_frame"] = f.allocsPerFrame;
  st.counters["alloc_frames"] = static_cast<double>(f.allocFrames);
  st.counters["over_2ms"] = static_cast<double>(f.over2ms);
  st.counters["frames"] = static_cast<double>(f.frames);
}

bool begin(benchmark::State& st, driver& d) {
  if (!d.start()) {
    st.SkipWithError("no ROM set");
    return false;
  }
  d.run(warmUp, benchapp::idle);
  return true;
}

void BM_FramePlay(benchmark::State& st) {
  driver d;
  if (!begin(st, d)) return;
  for (auto _ : st) report(st, d.measure(minute, benchapp::playing));
}
BENCHMARK(BM_FramePlay)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FrameAttract(benchmark::State& st) {
  driver d;
  if (!begin(st, d)) return;
  for (auto _ : st) report(st, d.measure(minute, benchapp::idle));
}
BENCHMARK(BM_FrameAttract)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FrameEditor(benchmark::State& st) {
  driver d;
  if (!begin(st, d)) return;
  d.step(benchapp::pressing(platform::KeyTab));
  if (!d.a->dip->Open) {
    st.SkipWithError("the editor did not open");
    return;
  }
  for (auto _ : st) report(st, d.measure(minute, benchapp::editing));
}
BENCHMARK(BM_FrameEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FrameNotice(benchmark::State& st) {
  driver d;
  if (!begin(st, d)) return;
  auto raise = [&d](int64_t i) {
    if (i % 100 == 0) d.a->say(i % 200 ? "CONTROLS: RELAXED" : "KESTROVE+: OFF (ORIGINAL)");
  };
  for (auto _ : st) report(st, d.measure(minute, benchapp::playing, raise));
}
BENCHMARK(BM_FrameNotice)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten minutes of play with every kind of save: the periodic statistics save,
// the plus and relaxed toggles, a DIP switch changed in the editor.
platform::Input withSaves(int64_t i) {
  int64_t t = i % 6000;
  if (t == 1000) return benchapp::pressing(platform::KeyP);
  if (t == 1001) return benchapp::pressing(platform::KeyP);
  if (t == 2000) return benchapp::pressing(platform::KeyR);
  if (t == 2001) return benchapp::pressing(platform::KeyR);
  if (t == 4000) return benchapp::pressing(platform::KeyTab);
  if (t == 4010) return benchapp::pressing(platform::KeyEnter);  // the first switch flips
  if (t == 4020) return benchapp::pressing(platform::KeyEnter);  // and back
  if (t == 4030) return benchapp::pressing(platform::KeyTab);
  if (t > 4000 && t < 4030) return {};
  return benchapp::playing(i);
}

void BM_TenMinutesWithSaves(benchmark::State& st) {
  driver d;
  if (!begin(st, d)) return;
  for (auto _ : st) {
    const figures f = d.measure(10 * minute, withSaves);
    report(st, f);
    st.counters["background_allocs"] = static_cast<double>(f.background);
  }
}
BENCHMARK(BM_TenMinutesWithSaves)->Iterations(1)->Unit(benchmark::kMillisecond);

// An hour of every state in turn, its allocations counted by state: ten
// cycles of six minutes, each two minutes of play with every kind of save
// (games begun, lost, a high score entered, the periodic statistics save, the
// toggles and a switch changed in the editor), a minute and a half of attract
// mode (long enough for the quiet restart), a minute with the editor open and
// a minute and a half of play with notices raised. The update thread's and the
// game task's allocations are the figures (the target is none); the file
// writer's and a load's, on their own threads, are counted apart.
enum class phase { play, attract, editor, notice };

phase phaseOf(int64_t i) {
  const int64_t t = i % (6 * minute);
  if (t < 2 * minute) return phase::play;
  if (t < 3 * minute + minute / 2) return phase::attract;
  if (t < 4 * minute + minute / 2) return phase::editor;
  return phase::notice;
}

platform::Input inHour(int64_t i) {
  const int64_t t = i % (6 * minute);
  switch (phaseOf(i)) {
    case phase::play: return withSaves(t);
    case phase::attract: return {};
    case phase::editor:
      if (t == 3 * minute + minute / 2 || t == 4 * minute + minute / 2 - 1) return benchapp::pressing(platform::KeyTab);
      return benchapp::editing(t);
    case phase::notice: return benchapp::playing(t);
  }
  return {};
}

void BM_AnHourOfEveryState(benchmark::State& st) {
  driver d;
  if (!begin(st, d)) return;
  constexpr const char* names[] = {"play", "attract", "editor", "notice"};
  // A frame's worth of sound (48 kHz at 60 updates a second), read as the
  // audio thread reads it: it drains the synthesiser's command queue, which
  // otherwise only grows. The audio thread's work is not counted here.
  std::vector<uint8_t> block(4 * 800);
  for (auto _ : st) {
    std::array<uint64_t, 4> allocs{}, frames{};
    uint64_t background = 0;
    for (int64_t i = 0; i < 60 * minute; i++) {
      const phase p = phaseOf(i);
      if (p == phase::notice && i % 100 == 0) d.a->say(i % 200 ? "CONTROLS: RELAXED" : "KESTROVE+: OFF (ORIGINAL)");
      const platform::Input in = inHour(i);
      const benchalloc::Totals t0 = benchalloc::Now();
      if (d.traceAllocs) benchalloc::Trace(true);
      d.step(in);
      benchalloc::Trace(false);
      const benchalloc::Totals t1 = benchalloc::Now();
      allocs[size_t(p)] += (t1.allocs - t1.background) - (t0.allocs - t0.background);
      frames[size_t(p)]++;
      background += t1.background - t0.background;
      d.a->audio.Read(block);
    }
    uint64_t all = 0;
    for (size_t k = 0; k < 4; k++) {
      st.counters[std::string(names[k]) + "_allocs"] = static_cast<double>(allocs[k]);
      st.counters[std::string(names[k]) + "_frames"] = static_cast<double>(frames[k]);
      all += allocs[k];
    }
    st.counters["allocs"] = static_cast<double>(all);
    st.counters["allocs_per_frame"] = static_cast<double>(all) / (60.0 * minute);
    st.counters["background_allocs"] = static_cast<double>(background);
  }
}
BENCHMARK(BM_AnHourOfEveryState)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
