// A whole update and draw of the host with our game running: the board frame,
// statistics, sound commands, the picture and the plus layout with its panels.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/app.h"

namespace {

void BM_UpdateAndDraw(benchmark::State& st) {
  ::setenv("XDG_CONFIG_HOME", "/nonexistent-kestrove-bench", 1);
  auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
  if (!s) {
    st.SkipWithError(s.message().c_str());
    return;
  }
  platform::Input idle;
  rgba::Image target = rgba::New(384, 216);
  for (int i = 0; i < 600; i++) s->a->Update(idle);  // past the self-test into attract
  for (auto _ : st) {
    s->a->Update(idle);
    s->a->Draw(target);
    benchmark::DoNotOptimize(target.Pix.data());
  }
}
BENCHMARK(BM_UpdateAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
