// The cost of loading a save state: a minute of play re-simulated from its
// recording (board, tracker and sound program, no picture, no samples), and
// beside it the floor, the game program's own frames with nothing else.
// Target: a load under 12 ms per minute of play on two cores.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "assets/assets.h"
#include "game/game.h"
#include "replay/format.h"
#include "replay/identity.h"
#include "replay/resim.h"
#include "replay/session.h"
#include "replay/sound.h"
#include "sound/synth.h"

namespace {

constexpr int64_t minute = 3447;  // board frames in a minute at 57.444 a second

const assets::ROMs& roms() {
  static auto loaded = assets::LoadMulti({KESTROVE_ROMSET});
  if (!loaded) {
    std::fprintf(stderr, "%s: %s\n", KESTROVE_ROMSET, loaded.error().Message().c_str());
    std::exit(1);
  }
  return **loaded;
}

// A coin, a start, then a player who changes direction every 20 frames and
// fires now and then; the sound rendered in blocks as the window does.
replay::Recording minuteOfPlay() {
  auto g = game::New(roms().Main);
  auto synth = sound::NewSynth(roms().Sound, 48000);
  replay::Session s;
  s.Start(replay::IdentityOf(roms()), replay::Origin::PowerOn, 0);
  std::vector<float> block(800);
  double acc = 0;
  for (int64_t f = 0; f < minute;) {
    acc += 0.9574;
    while (acc >= 1.0 && f < minute) {
      acc -= 1.0;
      g->System = (f >= 60 && f < 63) ? 0x47 : (f >= 100 && f < 104) ? 0x06 : 0x07;
      if (f == 60) g->Coin();
      uint8_t p = 0xFF;
      if (f >= 150) {
        uint32_t x = 0x9E3779B9u * uint32_t(f / 20 + 1);
        x ^= x >> 15;
        p &= uint8_t(~(1u << (x & 3)));
        if ((f / 7) % 3 == 0) p &= ~0x10;
      }
      g->P1 = g->P2 = p;
      s.Before(*g);
      g->Frame();
      s.After(*g, synth.get());
      f++;
    }
    synth->Render(block);
  }
  return s.Snapshot(*g, synth.get());
}

const std::string& minuteFile() {
  static const std::string bytes = replay::Encode(minuteOfPlay());
  return bytes;
}

void LoadAMinuteOfPlay(benchmark::State& st) {
  const std::string& bytes = minuteFile();
  for (auto _ : st) {
    replay::Decoded d = replay::Decode(bytes);
    replay::Resumed r = replay::Resimulate(roms(), *d, true);
    benchmark::DoNotOptimize(r.seq->AY);
  }
  st.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(LoadAMinuteOfPlay)->Unit(benchmark::kMillisecond);

// The floor: the same minute's frames on a bare board.
void GameProgramAloneForAMinute(benchmark::State& st) {
  replay::Decoded d = replay::Decode(minuteFile());
  for (auto _ : st) {
    auto g = game::New(roms().Main);
    g->Batch = true;  // as a re-run hands its frames over
    for (const replay::Input& in : d->Frames) {
      replay::Apply(*g, in);
      g->Frame();
      g->SndCmds.clear();
    }
    benchmark::DoNotOptimize(g->RAM);
  }
}
BENCHMARK(GameProgramAloneForAMinute)->Unit(benchmark::kMillisecond);

// The sound program's share: a minute of its time, commands as recorded.
void SoundProgramAloneForAMinute(benchmark::State& st) {
  replay::Decoded d = replay::Decode(minuteFile());
  for (auto _ : st) {
    auto q = sound::New(roms().Sound);
    q->Command(0x11);  // the in-play music throughout
    replay::RunTo(*q, d->SoundEnd, {});
    benchmark::DoNotOptimize(q->AY);
  }
}
BENCHMARK(SoundProgramAloneForAMinute)->Unit(benchmark::kMillisecond);

}  // namespace
