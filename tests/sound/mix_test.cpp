// The mix as a player hears it, measured from rendered samples: every effect
// stands 4-8 dB above the in-play music's usual level, and the in-play loop
// has a quieter passage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sound/program/commands.h"
#include "sound/synth.h"
#include "sound/sound_image.h"  // tests/sound

namespace sound {
namespace {

namespace snd = sound::cmd;

constexpr size_t window = 2400;  // 50 ms at 48 kHz

// Levels in dBFS of the 50 ms windows of seconds of sound after cmd.
std::vector<double> levels(uint8_t cmd, double seconds) {
  auto s = NewSynth(image(), 48000);
  s->Command(cmd);
  std::vector<float> out(size_t(seconds * 48000));
  s->Render(out);
  std::vector<double> db;
  for (size_t i = 0; i + window <= out.size(); i += window) {
    double sum = 0;
    for (size_t k = i; k < i + window; k++) sum += double(out[k]) * out[k];
    db.push_back(10 * std::log10(std::max(sum / window, 1e-12)));
  }
  return db;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Two passes of the in-play loop (34.4 s each): its usual level.
double musicLevel() {
  static const double m = median(levels(snd::InPlay, 69));
  return m;
}

TEST(Mix, EveryEffectSpeaksAboveTheInPlayMusic) {
  const struct {
    const char* name;
    uint8_t cmd;
  } effects[] = {
      {"coin", snd::Coin},           {"spark", snd::Spark},   {"hit", snd::CreatureHit},
      {"wobble", snd::Wobble},       {"fall", snd::Fall},     {"crush", snd::Crush},
      {"chest", snd::Chest},         {"emerge", snd::Emerge}, {"first gem", snd::gem(0)},
      {"gem of a long streak", snd::GemTop},
  };
  const double music = musicLevel();
  for (const auto& e : effects) {
    const auto lv = levels(e.cmd, 2);
    const double peak = *std::max_element(lv.begin(), lv.end());
    EXPECT_GE(peak - music, 4.0) << e.name << ": " << peak << " dBFS against the music's " << music;
    EXPECT_LE(peak - music, 8.0) << e.name << ": " << peak << " dBFS drowns the music's " << music;
  }
}

TEST(Mix, TheInPlayLoopHasAQuieterPassage) {
  // One pass, in one-second steps: some second lies 4 dB or more under the
  // loop's usual level, well clear of the silence before the first note.
  const auto lv = levels(snd::InPlay, 35);
  const double music = musicLevel();
  int quiet = 0;
  for (size_t s = 1; s + 20 <= lv.size(); s += 20) {
    double sum = 0;
    for (size_t k = s; k < s + 20; k++) sum += std::pow(10.0, lv[k] / 10);
    const double db = 10 * std::log10(sum / 20);
    if (db <= music - 4.0 && db > music - 20) quiet++;
  }
  EXPECT_GE(quiet, 4) << "seconds of the quiet passage";
}

}  // namespace
}  // namespace sound
