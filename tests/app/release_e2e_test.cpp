// Pause, F12 screenshots and keys.txt through the whole headless program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/headless_run.h"

namespace fs = std::filesystem;

namespace {

// A script as events, so the same game can be shifted in time.
struct event {
  int64_t at;
  std::string what;  // e.g. "key Left down"
};
using script = std::vector<event>;

void hold(script& s, int64_t at, const std::string& key, int64_t holdFor) {
  s.push_back({at, "key " + key + " down"});
  s.push_back({at + holdFor, "key " + key + " up"});
}

std::string text(const script& s) {
  std::string out;
  for (const auto& e : s) out += std::to_string(e.at) + " " + e.what + "\n";
  return out;
}

// Coin, one-player start, then digging about with the spark thrown now and then.
script game(const std::string& coin = "5", const std::string& start = "1", const std::string& left = "Left") {
  script s;
  hold(s, 30, coin, 3);
  hold(s, 60, start, 4);
  const std::string dirs[] = {left, "Up", "Right", "Down"};
  int64_t at = 300;
  for (int i = 0; i < 8; i++, at += 60) {
    hold(s, at, dirs[i % 4], 50);
    hold(s, at + 20, "Z", 2);
  }
  return s;
}

// A fresh configuration home for one run.
fs::path freshConfig(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("kes-release-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::remove_all(p.string() + "-run");
  return p;
}

bool samePixels(const rgba::Image& a, const rgba::Image& b) { return a.W() == b.W() && a.H() == b.H() && a.Pix == b.Pix; }

int16_t sampleAt(const std::string& wav, size_t frame) {
  size_t at = 44 + frame * 4;  // left channel
  return static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8);
}

TEST(Pause, APausedGameIsTheSameGameOnlyLater) {
  const int64_t pauseAt = 410, pausedFor = 90, last = 760;
  script plain = game();
  script paused;
  for (auto e : plain) {
    if (e.at >= pauseAt) e.at += pausedFor;  // everything from the pause on comes later
    paused.push_back(e);
  }
  hold(paused, pauseAt, "Pause", 2);              // pauses update 410 on (one that runs a board frame)
  hold(paused, pauseAt + pausedFor, "Pause", 2);  // update 500 runs as update 410 did

  const fs::path plainConfig = freshConfig("plain"), pausedConfig = freshConfig("paused");
  auto a = headless::run(plainConfig, text(plain), last + 1, {pauseAt - 1, last, last + 1}, true, "-classic");
  auto b = headless::run(pausedConfig, text(paused), last + pausedFor + 1,
                         {pauseAt - 1, pauseAt + 30, pauseAt + pausedFor - 1, last + pausedFor}, true, "-classic");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  ASSERT_EQ(a.shots.size(), 3u);
  ASSERT_EQ(b.shots.size(), 4u);
  // At the end the picture changes with every board frame, so that one frame
  // more or less shows.
  ASSERT_FALSE(samePixels(a.shots.at(last), a.shots.at(last + 1)));

  EXPECT_TRUE(samePixels(a.shots.at(pauseAt - 1), b.shots.at(pauseAt - 1))) << "the same game up to the pause";
  EXPECT_TRUE(samePixels(b.shots.at(pauseAt + 30), b.shots.at(pauseAt + pausedFor - 1)))
      << "nothing moves while paused";
  EXPECT_FALSE(samePixels(b.shots.at(pauseAt + 30), a.shots.at(pauseAt - 1))) << "PAUSED is on the notice line";
  EXPECT_TRUE(samePixels(a.shots.at(last), b.shots.at(last + pausedFor)))
      << "the paused game ends with the same board, shifted by the paused updates";
  EXPECT_FALSE(samePixels(a.shots.at(pauseAt - 1), a.shots.at(last))) << "the game moved on meanwhile";
  // The statistics of the two runs, kept at exit after the same board frames, are the same.
  auto statsOf = [](const fs::path& c) { return files::ReadAll((c / "kestrove" / "stats.json").string()); };
  ASSERT_TRUE(statsOf(plainConfig));
  EXPECT_EQ(statsOf(plainConfig), statsOf(pausedConfig));
  fs::remove_all(plainConfig);
  fs::remove_all(pausedConfig);

  // The sound: silence while paused, after a fade of a few milliseconds that
  // starts from the sound that was playing rather than cutting it.
  const size_t perUpdate = 800, fade = 240;
  const size_t pausedFrom = (pauseAt - 1) * perUpdate;  // the audio pulled after the pausing update
  ASSERT_GE(b.wav.size(), 44 + (pauseAt + pausedFor) * perUpdate * 4);
  bool plainSounds = false;
  for (size_t f = pausedFrom; f < pausedFrom + pausedFor * perUpdate; f++) plainSounds |= sampleAt(a.wav, f) != 0;
  ASSERT_TRUE(plainSounds) << "the game plays sound where the other run is paused";
  for (size_t f = pausedFrom + fade; f < (pauseAt + pausedFor - 1) * perUpdate; f++) {
    ASSERT_EQ(sampleAt(b.wav, f), 0) << "frame " << f << " after the fade";
  }
  int peak = 0;
  for (size_t i = 0; i < fade; i++) {
    int v = std::abs(sampleAt(b.wav, pausedFrom + i));
    peak = std::max(peak, v);
    // Never louder than the fade allows at that point.
    ASSERT_LE(v, static_cast<int>(32767.0 * (1.0 - static_cast<double>(i) / fade)) + 2) << "fade frame " << i;
  }
  EXPECT_GT(peak, 0) << "the fade starts from the sound";
}

TEST(Pause, EventsWhilePausedDoNotReachTheBoard) {
  // A coin and a start pressed while paused are lost: after the pause the
  // attract loop goes on as if they had never been pressed.
  script plain;
  script paused;
  hold(paused, 100, "Pause", 2);
  hold(paused, 120, "5", 3);
  hold(paused, 140, "1", 4);
  hold(paused, 130, "F4", 2);  // no machine reset either
  hold(paused, 160, "Pause", 2);
  auto a = headless::run(freshConfig("idle"), text(plain), 600, {600 - 60}, false, "-classic");
  auto b = headless::run(freshConfig("idle-paused"), text(paused), 600, {600}, false, "-classic");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(samePixels(a.shots.at(540), b.shots.at(600)));
}

// The rows of the notice line for a screen: (x, y) of its text as drawn.
std::pair<int64_t, int64_t> noticeRows(int64_t w) { return w == 384 ? std::pair{182, 198} : std::pair{2, 18}; }

TEST(Screenshot, F12SavesWhatTheWindowShowsAtItsLogicalSize) {
  struct shotCase {
    const char* name;
    std::string extra;
    std::string keys;  // before the F12s
    int64_t w, h;
  };
  const shotCase cases[] = {
      {"landscape", "", "", 384, 216},
      {"board", "-classic", "", 240, 240},
      {"tall", "-classic", "5 key L down\n6 key L up\n", 240, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path config = freshConfig(std::string("shot-") + c.name);
    // Two screenshots in one second are two files.
    std::string s = c.keys + "200 key F12 down\n201 key F12 up\n202 key F12 down\n203 key F12 up\n";
    auto r = headless::run(config, s, 210, {200}, false, c.extra);
    ASSERT_EQ(r.status, 0) << r.err;
    fs::path dir = config / "kestrove" / "screenshots";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    // The first one taken: the earlier time, or in the same second the name without a count.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      return std::pair(a.string().size(), a.string()) < std::pair(b.string().size(), b.string());
    });
    ASSERT_EQ(files.size(), 2u);
    for (const auto& f : files) EXPECT_EQ(f.extension(), ".png");
    auto im = headless::readPNG(files.front());
    ASSERT_TRUE(im) << files.front() << " is a valid PNG";
    EXPECT_EQ(im->W(), c.w);
    EXPECT_EQ(im->H(), c.h);
    // The same picture as the runner's own shot of that update, but for the
    // notice line, which says "SCREENSHOT SAVED" over the runner's shot.
    const rgba::Image& shown = r.shots.at(200);
    ASSERT_EQ(shown.W(), im->W());
    ASSERT_EQ(shown.H(), im->H());
    auto [top, bottom] = noticeRows(c.w);
    int64_t differ = 0;
    for (int64_t y = 0; y < c.h; y++) {
      for (int64_t x = 0; x < c.w; x++) {
        size_t i = static_cast<size_t>((y * c.w + x) * 4);
        bool same = std::equal(im->Pix.begin() + i, im->Pix.begin() + i + 4, shown.Pix.begin() + i);
        if (same) continue;
        differ++;
        ASSERT_TRUE(y >= top && y < bottom) << "pixel " << x << "," << y << " differs outside the notice line";
      }
    }
    EXPECT_GT(differ, 0) << "the notice is on the window, not in the screenshot";
    fs::remove_all(config);
  }
}

TEST(KeysFile, MovedKeysPlayTheSameGame) {
  auto pictures = [](const std::string& name, const std::string& keysTxt, const script& s) {
    fs::path config = freshConfig(name);
    if (!keysTxt.empty()) {
      fs::create_directories(config / "kestrove");
      std::ofstream(config / "kestrove" / "keys.txt") << keysTxt;
    }
    auto r = headless::run(config, text(s), 700, {700}, false, "-classic");
    EXPECT_EQ(r.status, 0) << r.err;
    fs::remove_all(config);
    return r;
  };
  const std::string moved = "# coin on C, start on S, left on A\nCOIN C\nSTART1 S\nLEFT A\n";
  auto usual = pictures("usual", "", game());
  auto movedKeys = pictures("moved", moved, game("C", "S", "A"));
  auto oldKeys = pictures("old", moved, game());
  ASSERT_EQ(usual.shots.count(700), 1u);
  ASSERT_EQ(movedKeys.shots.count(700), 1u);
  ASSERT_EQ(oldKeys.shots.count(700), 1u);
  EXPECT_TRUE(samePixels(usual.shots.at(700), movedKeys.shots.at(700))) << "the moved keys play the same game";
  EXPECT_FALSE(samePixels(usual.shots.at(700), oldKeys.shots.at(700))) << "the moved-away keys do nothing";
}

TEST(KeysFile, WhatCouldNotBeTakenIsSaidAtStart) {
  fs::path config = freshConfig("damaged");
  fs::create_directories(config / "kestrove");
  std::ofstream(config / "kestrove" / "keys.txt") << "JUMP Space\nUP W\nDOWN W\n";
  auto r = headless::run(config, "", 2, {1}, false, "-classic");
  auto clean = headless::run(freshConfig("clean"), "", 2, {1}, false, "-classic");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("KEYS.TXT LINE 1: UNKNOWN ACTION"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("KEYS.TXT LINE 3: W IS ALREADY UP"), std::string::npos) << r.err;
  EXPECT_FALSE(samePixels(r.shots.at(1), clean.shots.at(1))) << "a notice on the first picture";
  fs::remove_all(config);
}

}  // namespace
