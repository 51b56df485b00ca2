// The program's own start-up, step by step, as startUp runs it: the ROM set
// loaded from its archive, the board made, the graphics decoded and their
// renderer, the enemy icons drawn from the game, the synthesiser; and the whole
// of startUp. Each counter is milliseconds, the mean over the iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/app.h"
#include "bench/app/drive.h"

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StartUpSteps(benchmark::State& st) {
  const std::string zip = std::string(KESTROVE_BIN_DIR) + "/kestrove.zip";
  double load = 0, board = 0, decode = 0, renderer = 0, icons = 0, synth = 0;
  for (auto _ : st) {
    auto t = std::chrono::steady_clock::now();
    assets::Loaded loaded = assets::LoadMulti({zip});
    load += msSince(t);
    if (!loaded) {
      st.SkipWithError("no ROM set");
      return;
    }
    t = std::chrono::steady_clock::now();
    auto g = game::New((*loaded)->Main);
    board += msSince(t);
    t = std::chrono::steady_clock::now();
    auto gfx = assets::Decode(**loaded);
    decode += msSince(t);
    t = std::chrono::steady_clock::now();
    auto r = video::New(*gfx);
    renderer += msSince(t);
    t = std::chrono::steady_clock::now();
    auto ic = stats::EnemyIcons(*gfx);
    icons += msSince(t);
    t = std::chrono::steady_clock::now();
    auto s = sound::NewSynth((*loaded)->Sound, 48000);
    synth += msSince(t);
    benchmark::DoNotOptimize(ic.data());
  }
  const auto n = static_cast<double>(st.iterations());
  st.counters["rom_load_ms"] = load / n;
  st.counters["board_ms"] = board / n;
  st.counters["decode_ms"] = decode / n;
  st.counters["renderer_ms"] = renderer / n;
  st.counters["enemy_icons_ms"] = icons / n;
  st.counters["synth_ms"] = synth / n;
}
BENCHMARK(BM_StartUpSteps)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_StartUpWhole(benchmark::State& st) {
  std::string config = benchapp::scratchConfig();
  for (auto _ : st) {
    auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
    if (!s) {
      st.SkipWithError("no ROM set");
      return;
    }
    benchmark::DoNotOptimize(s->a.get());
  }
  std::filesystem::remove_all(config);
}
BENCHMARK(BM_StartUpWhole)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
