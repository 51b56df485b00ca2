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
    ASSERT_TRUE(replay::Keep(dir, r, stamp(i)));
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
  for (int i = 0; i < 3; i++) paths.insert(replay::Keep(dir, scored(i, 0), "20261230-101010").value_or(""));
  EXPECT_EQ(paths.size(), 3u);
  EXPECT_EQ(names(dir), (std::set<std::string>{"20261230-101010.krec", "20261230-101010-2.krec",
                                               "20261230-101010-3.krec"}));
}

// Only the folder's own recordings are pruned: a user's file under any other
// name, a damaged one, one of a newer version and a link (even to one of
// ours) all stay, and none of them takes a kept game's place.
TEST(Folder, OnlyOurOwnRecordingsArePruned) {
  const std::string dir = freshDir("others");
  const std::string outside = freshDir("outside");
  std::ofstream(fs::path(dir) / "notes.txt") << "mine";
  std::string best = replay::Encode(scored(999999, 0));
  std::ofstream(fs::path(dir) / "0000-my-best-run.krec", std::ios::binary) << best;
  std::ofstream(fs::path(dir) / "20200101-000000.krec") << "not a recording";
  std::string newer = best;
  newer[8] = 9;  // a version this program does not read
  std::ofstream(fs::path(dir) / "20200101-000001.krec", std::ios::binary) << newer;
  std::ofstream(fs::path(outside) / "20200101-000002.krec", std::ios::binary) << replay::Encode(scored(1, 0));
  fs::create_symlink(fs::path(outside) / "20200101-000002.krec", fs::path(dir) / "20200101-000002.krec");
  for (int i = 1; i <= 25; i++) ASSERT_TRUE(replay::Keep(dir, scored(5, 0), stamp(i)));
  auto left = names(dir);
  for (const char* mine : {"notes.txt", "0000-my-best-run.krec", "20200101-000000.krec", "20200101-000001.krec",
                           "20200101-000002.krec"}) {
    EXPECT_TRUE(left.count(mine)) << mine;
  }
  EXPECT_TRUE(fs::exists(fs::path(outside) / "20200101-000002.krec"));
  EXPECT_EQ(left.size(), 5u + 20u);
}

// A game that cannot be kept says why: a folder that cannot be made (a file
// stands where it should be) is Unwritable, and nothing is written.
TEST(Folder, AnUnwritableFolderIsSaid) {
  const std::string dir = freshDir("unwritable");
  const std::string blocked = dir + "/replays";
  std::ofstream(blocked) << "a file, not a folder";
  result::Of<std::string> kept = replay::Keep(blocked, scored(1, 0), stamp(1));
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.kind(), result::Kind::Unwritable);
  EXPECT_EQ(kept.message(), blocked + ": cannot make the folder");
  EXPECT_EQ(names(dir), (std::set<std::string>{"replays"}));
}

TEST(Folder, KeptNamesAreExactlyThoseKeepGives) {
  for (const char* yes : {"20261230-081500.krec", "20261230-081500-2.krec", "20261230-081500-123.krec"}) {
    EXPECT_TRUE(replay::KeptName(yes)) << yes;
  }
  for (const char* no : {"0000-my-best-run.krec", "20261230-081500.krec.bak", ".20261230-081500.krec.AbC123",
                         "20261230-081500-.krec", "20261230-081500-02.krec", "2026123-0081500.krec",
                         "20261230-081500x.krec", "my 20261230-081500.krec"}) {
    EXPECT_FALSE(replay::KeptName(no)) << no;
  }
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
