// One board frame with its two hand-offs between the host and the game task.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/program.h"

namespace {

uint16_t spin(game::Game& g) {
  for (;;) {
    g.RAM[0]++;
    game::vblankWork(g);
  }
}

const std::array<game::Entry, 1> entries{{{0x100, spin}}};
const game::Program prog{entries, 0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

void BM_BoardFrameHandOff(benchmark::State& st) {
  auto g = game::newRunning({}, prog);
  for (auto _ : st) g->Frame();
  benchmark::DoNotOptimize(g->RAM[0]);
}
BENCHMARK(BM_BoardFrameHandOff);

}  // namespace
