// One board picture and one landscape layout, on a busy screen: background
// on, every character cell set, all eight sprites shown.
#include <benchmark/benchmark.h>

#include "video/landscape.h"
#include "video/video.h"

namespace {

struct busy {
  std::unique_ptr<assets::Gfx> g = std::make_unique<assets::Gfx>();
  std::unique_ptr<video::Renderer> r;
  video::State s;
  busy() {
    for (int i = 0; i < 1024; i++)
      for (auto& row : g->Chars[static_cast<size_t>(i)]) row.fill(static_cast<uint8_t>(i % 8));
    for (auto& sp : g->Sprites)
      for (auto& row : sp) row.fill(3);
    r = video::New(*g);
    for (int i = 0; i < 1024; i++) s.VRAM[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    for (int k = 0; k < 8; k++) {
      s.VRAM[static_cast<size_t>(128 * k)] = 1;
      s.VRAM[static_cast<size_t>(128 * k + 64)] = static_cast<uint8_t>(20 * k + 30);
      s.VRAM[static_cast<size_t>(128 * k + 96)] = static_cast<uint8_t>(25 * k + 20);
    }
    s.Scroll[0] = 0x10;
  }
};

void BM_Image(benchmark::State& st) {
  busy b;
  rgba::Image out = rgba::New(240, 240);
  for (auto _ : st) {
    b.r->pictureInto(b.s, out);
    benchmark::DoNotOptimize(out.Pix.data());
  }
}
BENCHMARK(BM_Image);

// The frame of colour indexes alone, without the turn and the colours.
void BM_DrawRaw(benchmark::State& st) {
  busy b;
  for (auto _ : st) benchmark::DoNotOptimize(b.r->DrawRaw(b.s).data());
}
BENCHMARK(BM_DrawRaw);

void BM_LandscapePlus(benchmark::State& st) {
  busy b;
  rgba::Image board = b.r->Image(b.s);
  rgba::Image canvas = rgba::New(384, 216);
  for (auto _ : st) {
    video::LandscapePlus(canvas, board);
    benchmark::DoNotOptimize(canvas.Pix.data());
  }
}
BENCHMARK(BM_LandscapePlus);

}  // namespace
