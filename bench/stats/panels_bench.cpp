// The panels are drawn on every frame of the plus layout, the tracker runs
// after every board frame.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "stats/stats.h"

namespace {

void fill(stats::Tracker& t) {
  for (auto& c : t.GameP) c = {1, 12345, 4, 321, 45, 1234, {12, 34, 5}, {6, 7, 8}, 8000};
  for (auto& c : t.LifeP) c = {99, 9876543, 12, 54321, 4567, 123456, {1234, 3456, 567}, {678, 789, 890}, 1234567};
}

void BM_DrawPanels(benchmark::State& state) {
  game::Game g;
  auto t = stats::New(g);
  fill(*t);
  t->Playing = true;
  t->Players = 2;
  rgba::Image canvas = rgba::New(384, 216);
  for (auto _ : state) {
    stats::DrawPanels(canvas, *t);
    benchmark::DoNotOptimize(canvas.Pix.data());
  }
}
BENCHMARK(BM_DrawPanels);

void BM_TrackerFrame(benchmark::State& state) {
  game::Game g;
  auto t = stats::New(g);
  g.RAM[0x1B] = 1;
  uint8_t a = 0;
  for (auto _ : state) {
    g.VRAM[960] = a++;
    t->Frame();
  }
  benchmark::DoNotOptimize(t->LifeP[0].Steps);
}
BENCHMARK(BM_TrackerFrame);

}  // namespace
