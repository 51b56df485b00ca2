// The mix as a player hears it, measured from rendered samples: every effect
// stands 4-8 dB above the in-play music's usual level, the in-play loop has a
// quieter passage, and no music and effect together reach full scale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <fstream>
#include <filesystem>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sound/program/commands.h"
#include "sound/synth.h"
#include "sound/attract_commands.h"  // tests/sound
#include "rom/tools/sound.h"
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

// The samples of the commands each sent at its time (seconds) through the
// real synthesiser: each enters at the sample it falls on.
std::vector<float> render(std::vector<std::pair<double, uint8_t>> cmds, double seconds) {
  // In time order, those of one time as given (an insertion sort: a few entries).
  for (size_t i = 1; i < cmds.size(); i++)
    for (size_t j = i; j > 0 && cmds[j].first < cmds[j - 1].first; j--) std::swap(cmds[j], cmds[j - 1]);
  auto s = NewSynth(image(), 48000);
  const size_t total = size_t(seconds * 48000);
  std::vector<float> out(total);
  size_t done = 0;
  auto next = cmds.begin();
  while (done < total) {
    for (; next != cmds.end() && size_t(next->first * 48000) <= done; ++next) s->Command(next->second);
    size_t until = next != cmds.end() ? std::min(total, size_t(next->first * 48000)) : total;
    until = std::min(until, done + 4800);
    s->Render(std::span<float>(out.data() + done, until - done));
    done = until;
  }
  return out;
}

// The loudest sample, in absolute value, of the commands each sent at its time.
double loudest(std::vector<std::pair<double, uint8_t>> cmds, double seconds) {
  double peak = 0;
  for (float v : render(std::move(cmds), seconds)) peak = std::max(peak, double(std::fabs(v)));
  return peak;
}

struct Sound {
  const char* name;
  uint8_t cmd;
  double seconds;  // long enough for all of it (a looping tune: a whole pass)
};

const Sound music[] = {
    {"title", snd::Title, 36},         {"in play", snd::InPlay, 36},      {"hurry", snd::Hurry, 28},
    {"high score", snd::HighScore, 13}, {"level start", snd::LevelStart, 3}, {"level clear", snd::LevelClear, 3},
    {"extra life", snd::ExtraLife, 1.5}, {"lost life", snd::LostLife, 4.5}, {"game over", snd::GameOver, 7},
    {"test tone", snd::TestTone, 1},
};

std::vector<Sound> effects() {
  std::vector<Sound> v = {{"coin", snd::Coin, 2},   {"spark", snd::Spark, 2}, {"hit", snd::CreatureHit, 2},
                          {"wobble", snd::Wobble, 2}, {"fall", snd::Fall, 2},  {"crush", snd::Crush, 2},
                          {"chest", snd::Chest, 2}, {"emerge", snd::Emerge, 2}};
  static const char* gems[] = {"gem 0", "gem 1", "gem 2", "gem 3", "gem 4", "gem 5", "gem 6", "gem 7",
                               "gem 8", "gem 9", "gem 10", "gem 11", "gem 12", "gem 13", "gem 14", "gem 15"};
  for (int g = 0; g < snd::GemSteps; g++) v.push_back({gems[g], snd::gem(g), 1.5});
  return v;
}

// Music plays on chip 0 and effects on chip 1, and everything after the
// chips (the mean of their sums, the gain, the high-pass) is linear: the
// mix of a tune and an effect is the sum of what each gives alone, however
// the two fall in time. So a tune's loudest sample and an effect's together
// under full scale mean that pair never clips, wherever the effect starts.
TEST(Mix, NoTuneAndEffectTogetherReachFullScale) {
  const auto fx = effects();
  std::vector<double> fxPeak;
  for (const Sound& e : fx) fxPeak.push_back(loudest({{0, e.cmd}}, e.seconds));
  for (const Sound& m : music) {
    const double tune = loudest({{0, m.cmd}}, m.seconds);
    for (size_t i = 0; i < fx.size(); i++) {
      EXPECT_LT(tune + fxPeak[i], 1.0) << m.name << " (" << tune << ") with " << fx[i].name << " (" << fxPeak[i]
                                       << ") can clip";
    }
  }
}

// Effects share chip 1 and cut or join one another there, so a pair is
// measured as it plays: the second starting with the first, a moment after
// (onsets piling up) and once the first has settled.
TEST(Mix, NoTwoEffectsTogetherReachFullScale) {
  const Sound fx[] = {{"coin", snd::Coin, 1},    {"spark", snd::Spark, 1}, {"hit", snd::CreatureHit, 1},
                      {"wobble", snd::Wobble, 1}, {"fall", snd::Fall, 1},  {"crush", snd::Crush, 1},
                      {"chest", snd::Chest, 1},  {"emerge", snd::Emerge, 1}, {"gem 0", snd::gem(0), 1},
                      {"gem 15", snd::GemTop, 1}};
  for (const Sound& a : fx) {
    for (const Sound& b : fx) {
      for (double after : {0.0, 0.003, 0.05}) {
        EXPECT_LT(loudest({{0, a.cmd}, {after, b.cmd}}, 1), 1.0) << a.name << ", then " << b.name << " " << after << " s later";
      }
    }
  }
}

// All three effect channels at once over the running in-play music, as in
// the attract loop's demonstration (a creature emerging or a spark thrown,
// and a gem dug from under a boulder that starts to wobble in the same
// frame). Measured as it plays, over the in-play and the hurry music.
TEST(Mix, ThreeEffectsOverTheInPlayMusicStayUnderFullScale) {
  const uint8_t a[] = {snd::Coin, snd::gem(0), snd::GemTop, snd::Chest};
  const uint8_t b[] = {snd::Spark, snd::CreatureHit, snd::Emerge};
  const uint8_t c[] = {snd::Wobble, snd::Fall, snd::Crush};
  double worst = 0;
  for (uint8_t ea : a)
    for (uint8_t eb : b)
      for (uint8_t ec : c)
        for (uint8_t tune : {snd::InPlay, snd::Hurry})
          // b a frame before the other two, and a frame after them.
          for (double tb : {1.0 - 1.0 / 60, 1.0 + 1.0 / 60}) {
            const double p = loudest({{0, tune}, {tb, eb}, {1.0, ea}, {1.0, ec}}, 1.6);
            worst = std::max(worst, p);
            EXPECT_LT(p, 1.0) << int(tune) << ": " << int(ea) << " " << int(eb) << " " << int(ec) << ", b at " << tb;
          }
  RecordProperty("loudest", std::to_string(worst));
}

// The attract loop's 200 seconds: the demonstrations' effects pile onto
// the in-play and hurry music (a creature emerging, then a gem dug from
// under a boulder that wobbles in the same frame). They used to reach full
// scale for 25 samples.
TEST(Mix, TheAttractLoopStaysUnderFullScale) {
  auto s = NewSynth(image(), 48000);
  std::vector<float> block(800);
  size_t next = 0;
  double peak = 0;
  for (int b = 0; b < 12000; b++) {
    for (; next < std::size(attractCommands) && attractCommands[next].first == b; next++)
      s->Command(attractCommands[next].second);
    s->Render(block);
    for (float v : block) peak = std::max(peak, double(std::fabs(v)));
  }
  EXPECT_LT(peak, 0.95) << "the loudest sample";
}

// Level clear's ringing top with a coin over it, and the extra-life chime
// over a gem: both used to clip.
TEST(Mix, AJingleTopWithAChimeStaysUnderFullScale) {
  for (double at = 1.0; at < 1.4; at += 0.0137) EXPECT_LT(loudest({{0, snd::LevelClear}, {at, snd::Coin}}, at + 0.3), 1.0) << at;
  for (double at = 0; at < 0.3; at += 0.0137) EXPECT_LT(loudest({{0, snd::ExtraLife}, {at, snd::gem(9)}}, at + 0.3), 1.0) << at;
}

// The sound ROM with every jingle played by a silent instrument: the jingles
// run, and so duck the effects, but chip 0 gives nothing, so what is heard
// is the effects alone as they sound under a jingle.
const std::vector<uint8_t>& hushedJingles() {
  static const std::vector<uint8_t> img = [] {
    namespace fs = std::filesystem;
    // Per process: ctest runs this file's cases side by side, each building it.
    const fs::path root = fs::path(testing::TempDir()) / ("kestrove-hushed-jingles-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "music");
    for (const auto& e : fs::directory_iterator(fs::path(KESTROVE_ROM_DIR) / "music")) {
      std::ifstream in(e.path());
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (e.path().filename() == "jingles.txt") text = std::regex_replace(text, std::regex("@[a-z]+"), "@hushed");
      if (e.path().filename() == "instruments.txt") text += "\ninstrument hushed\n  volume 0\nend\n";
      std::ofstream(root / "music" / e.path().filename()) << text;
    }
    std::vector<uint8_t> built = rom::buildSound(root);
    fs::remove_all(root);
    return built;
  }();
  return img;
}

// The samples of the commands on the hushed image.
std::vector<float> renderHushed(std::vector<std::pair<double, uint8_t>> cmds, double seconds) {
  auto s = NewSynth(hushedJingles(), 48000);
  std::sort(cmds.begin(), cmds.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<float> out(size_t(seconds * 48000));
  size_t done = 0;
  for (const auto& [at, cmd] : cmds) {
    const size_t until = std::min(out.size(), size_t(at * 48000));
    if (until > done) s->Render(std::span<float>(out.data() + done, until - done));
    done = std::max(done, until);
    s->Command(cmd);
  }
  s->Render(std::span<float>(out.data() + done, out.size() - done));
  return out;
}

// A jingle with an effect on each of chip 1's three channels: the jingle's
// loudest sample alone and the effects' loudest as they sound under it,
// added, is the worst the two chips can ever give together however they fall
// in time (what follows the chips is linear), and it stays under full scale.
// The effects come with the jingle's opening chord, 3 ms after it, at its
// loudest moment, and a frame before it, already sounding.
TEST(Mix, AJingleWithThreeEffectsStaysUnderFullScale) {
  const Sound jingles[] = {{"level start", snd::LevelStart, 3}, {"level clear", snd::LevelClear, 3},
                           {"extra life", snd::ExtraLife, 1.5}, {"lost life", snd::LostLife, 4.5},
                           {"game over", snd::GameOver, 7}};
  const uint8_t a[] = {snd::Coin, snd::gem(0), snd::GemTop, snd::Chest};
  const uint8_t b[] = {snd::Spark, snd::CreatureHit, snd::Emerge};
  const uint8_t c[] = {snd::Wobble, snd::Fall, snd::Crush};
  const double at = 0.1;  // the jingle's start
  double worst = 0;
  for (const Sound& j : jingles) {
    const std::vector<float> alone = render({{at, j.cmd}}, j.seconds);
    size_t top = 0;
    for (size_t k = 0; k < alone.size(); k++)
      if (std::fabs(alone[k]) > std::fabs(alone[top])) top = k;
    const double tune = std::fabs(alone[top]), topAt = double(top) / 48000;
    double effects = 0;
    for (uint8_t ea : a)
      for (uint8_t eb : b)
        for (uint8_t ec : c)
          for (double t : {at, at + 0.003, topAt - 0.003, at - 1.0 / 60}) {
            // From the jingle's start: before it the effects meet nothing on chip 0.
            const std::vector<float> fx = renderHushed({{at, j.cmd}, {t, ea}, {t, eb}, {t, ec}}, std::max(t, topAt) + 1.0);
            for (size_t k = size_t(at * 48000); k < fx.size(); k++) effects = std::max(effects, double(std::fabs(fx[k])));
          }
    worst = std::max(worst, tune + effects);
    EXPECT_LE(tune + effects, 1.0) << j.name << " (" << tune << ") with three effects (" << effects << ")";
  }
  RecordProperty("bound", std::to_string(worst));
}

// The loudest 50 ms window of samples from `from` seconds on, in dBFS.
double loudestWindow(const std::vector<float>& v, double from) {
  double best = -120;
  for (size_t i = size_t(from * 48000); i + window <= v.size(); i += window / 4) {
    double sum = 0;
    for (size_t k = i; k < i + window; k++) sum += double(v[k]) * v[k];
    best = std::max(best, 10 * std::log10(std::max(sum / window, 1e-12)));
  }
  return best;
}

// The duck lasts only as long as the jingle, and leaves the effect heard:
// a gem under the level-start jingle is 8-11 dB softer than alone (four
// levels; three left the bound above at 1.007); one after it (and under the
// looping music, the other tests) has its full level.
TEST(Mix, OnlyAJingleLowersTheEffects) {
  const double alone = loudestWindow(renderHushed({{3.0, snd::gem(0)}}, 4), 3.0);
  const double under = loudestWindow(renderHushed({{0, snd::LevelStart}, {0.2, snd::gem(0)}}, 1.2), 0.2);
  const double after = loudestWindow(renderHushed({{0, snd::LevelStart}, {3.0, snd::gem(0)}}, 4), 3.0);
  EXPECT_LE(under, alone - 8) << "a gem under the jingle";
  EXPECT_GE(under, alone - 11) << "a gem under the jingle is still heard";
  EXPECT_NEAR(after, alone, 0.2) << "a gem once the jingle is over";
}

}  // namespace
}  // namespace sound
