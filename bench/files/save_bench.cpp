// What a statistics save costs the update thread: written there (the folder
// made, the file written and synced, renamed, the folder synced) or handed to
// the writer thread (the bytes made and queued). Each reports its mean and its
// slowest call; the disk is whatever holds the temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "files/files.h"
#include "game/game.h"
#include "stats/stats.h"

namespace {

namespace fs = std::filesystem;

struct scratch {
  fs::path dir;
  scratch() {
    std::string tmpl = (fs::temp_directory_path() / "save-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
  }
  ~scratch() { fs::remove_all(dir); }
};

void fill(stats::Tracker& t) {
  for (auto& c : t.LifeP) c = {99, 9876543, 12, 54321, 4567, 123456, {1234, 3456, 567}, {678, 789, 890}, 1234567};
}

template <typename Save>
void timeSaves(benchmark::State& state, Save save) {
  double slowest = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    save();
    auto t1 = std::chrono::steady_clock::now();
    slowest = std::max(slowest, std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  state.counters["slowest_us"] = slowest;
}

void BM_StatsSaveOnTheUpdateThread(benchmark::State& state) {
  scratch s;
  game::Game g;
  auto t = stats::New(g);
  fill(*t);
  std::string dir = (s.dir / "kestrove").string(), path = dir + "/stats.json";
  timeSaves(state, [&] {
    t->LifeP[0].Shots++;
    files::MakeDirs(dir).Ignore();
    t->Save(path).Ignore();
  });
}
BENCHMARK(BM_StatsSaveOnTheUpdateThread)->Unit(benchmark::kMicrosecond);

// Argument 0: what a save costs the update thread. Argument 1: the same with
// the writer's own work waited for after each save, the time the disk takes,
// now off the update thread.
void BM_StatsSaveThroughTheWriter(benchmark::State& state) {
  scratch s;
  game::Game g;
  auto t = stats::New(g);
  fill(*t);
  std::string path = (s.dir / "kestrove" / "stats.json").string();
  const bool roundTrip = state.range(0) != 0;
  files::Writer w;
  timeSaves(state, [&] {
    t->LifeP[0].Shots++;
    t->Save(path, w).Ignore();
    if (roundTrip) w.Flush();
  });
  w.Flush();
}
BENCHMARK(BM_StatsSaveThroughTheWriter)->ArgName("round_trip")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
