// One second of audio (48 000 samples) from both chips with the sound
// program playing, in blocks the size the audio device asks for (10 ms).
// Target: well under 2 ms a second of sound.
//
//   RenderOneSecond  in-play music and a boulder falling on the second chip
//   RenderBusy       in-play music and three effects at once, restarted
//   RenderSilent     nothing playing: the floor of the per-sample work
//
// Run with --benchmark_repetitions=N for the median, least and largest of N
// runs (bench/sound/run.sh does, and notes the machine's load).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "rom/tools/sound.h"
#include "sound/program/commands.h"
#include "sound/synth.h"

namespace {

namespace snd = sound::cmd;

void render(benchmark::State& state, std::initializer_list<uint8_t> start, std::initializer_list<uint8_t> each) {
  const auto image = rom::buildSound(KESTROVE_ROM_DIR);
  auto synth = sound::NewSynth(image, 48000);
  for (uint8_t c : start) synth->Command(c);
  std::vector<float> block(480);
  for (auto _ : state) {
    for (uint8_t c : each) synth->Command(c);
    for (int i = 0; i < 100; i++) synth->Render(block);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * 48000);
}

void RenderOneSecond(benchmark::State& state) { render(state, {snd::InPlay}, {snd::Fall}); }
void RenderBusy(benchmark::State& state) {
  render(state, {snd::InPlay}, {snd::Chest, snd::Spark, snd::Crush, snd::gem(5)});
}
void RenderSilent(benchmark::State& state) { render(state, {}, {}); }

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

#define SOUND_BENCH(f) \
  BENCHMARK(f)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", least)->ComputeStatistics("max", largest)
SOUND_BENCH(RenderOneSecond);
SOUND_BENCH(RenderBusy);
SOUND_BENCH(RenderSilent);

}  // namespace

int main(int argc, char** argv) {
  // The machine's load as the run starts: the figures mean little without it.
  std::ifstream avg("/proc/loadavg");
  std::string one, five, fifteen;
  if (avg >> one >> five >> fifteen) benchmark::AddCustomContext("load average", one + " " + five + " " + fifteen);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
