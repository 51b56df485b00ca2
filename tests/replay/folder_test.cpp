// The replays folder keeps the best ten and the last ten games.
#include "replay/folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string freshDir(const std::string& name) {
  // Its own folder per process: other builds may run the same test meanwhile.
  fs::path p = fs::path(testing::TempDir()) / ("kestrove-folder-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

replay::Recording scored(int64_t p1, int64_t p2) {
  replay::Recording r;
  r.Scores = {p1, p2};
  r.Frames.assign(10, replay::Input{});
  return r;
}

std::set<std::string> names(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

std::string stamp(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "20261230-%06d", i);
  return buf;
}

TEST(Folder, KeepsTheBestTenAndTheLastTen) {
  const std::string dir = freshDir("prune");
  // Game i scores 1000 * (i % 7) + i for player 1, except three games that
  // player 2 won; 30 games in all, oldest first.
  std::map<int, int64_t> best;
  for (int i = 0; i < 30; i++) {
    int64_t s = 1000 * (i % 7) + i;
    replay::Recording r = (i == 3 || i == 4 || i == 17) ? scored(0, s + 50000) : scored(s, 10);
    best[i] = std::max(r.Scores[0], r.Scores[1]);
    ASSERT_FALSE(replay::Keep(dir, r, stamp(i)).empty());
  }
  std::vector<int> byScore;
  for (int i = 0; i < 30; i++) byScore.push_back(i);
  std::stable_sort(byScore.begin(), byScore.end(), [&](int a, int b) { return best[a] > best[b]; });
  std::set<std::string> want;
  for (int i = 20; i < 30; i++) want.insert(stamp(i) + ".krec");
  for (int k = 0; k < 10; k++) want.insert(stamp(byScore[k]) + ".krec");
  EXPECT_EQ(names(dir), want);
  EXPECT_TRUE(want.count(stamp(3) + ".krec") && want.count(stamp(4) + ".krec")) << "player 2's best games went";
}

TEST(Folder, FewGamesAreAllKeptAndNamesDoNotClash) {
  const std::string dir = freshDir("few");
  std::set<std::string> paths;
  for (int i = 0; i < 3; i++) paths.insert(replay::Keep(dir, scored(i, 0), "20261230-101010"));
  EXPECT_EQ(paths.size(), 3u);
  EXPECT_EQ(names(dir), (std::set<std::string>{"20261230-101010.krec", "20261230-101010-2.krec",
                                               "20261230-101010-3.krec"}));
}

TEST(Folder, OtherFilesStayAndBrokenOnesGoWhenOld) {
  const std::string dir = freshDir("others");
  std::ofstream(fs::path(dir) / "notes.txt") << "mine";
  std::ofstream(fs::path(dir) / "00000000-000000.krec") << "not a recording";
  for (int i = 1; i <= 25; i++) replay::Keep(dir, scored(5, 0), stamp(i));
  auto left = names(dir);
  EXPECT_TRUE(left.count("notes.txt"));
  EXPECT_FALSE(left.count("00000000-000000.krec"));
  EXPECT_EQ(left.size(), 1u + 20u);
}

TEST(Folder, NoConfigurationNoFolder) {
  EXPECT_EQ(replay::ReplaysDir(""), "");
  EXPECT_EQ(replay::ReplaysDir("/home/wren/.config/kestrove"), "/home/wren/.config/kestrove/replays");
}

TEST(Folder, StampsSortByTime) {
  std::string s = replay::StampNow();
  ASSERT_EQ(s.size(), 15u);
  EXPECT_EQ(s[8], '-');
  EXPECT_GE(s.substr(0, 4), "2024");
}

}  // namespace
