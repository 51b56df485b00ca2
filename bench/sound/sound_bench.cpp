// One second of audio (48 000 samples) from both chips with the sound
// program playing the in-play music and an effect on the second chip, in
// blocks the size the audio device asks for. Target: well under 2 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/program/commands.h"
#include "rom/tools/sound.h"
#include "sound/synth.h"

namespace {

void RenderOneSecond(benchmark::State& state) {
  const auto image = rom::buildSound(KESTROVE_ROM_DIR);
  auto synth = sound::NewSynth(image, 48000);
  synth->Command(sound::cmd::InPlay);
  std::vector<float> block(480);
  for (auto _ : state) {
    synth->Command(sound::cmd::Fall);
    for (int i = 0; i < 100; i++) synth->Render(block);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * 48000);
}
BENCHMARK(RenderOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
