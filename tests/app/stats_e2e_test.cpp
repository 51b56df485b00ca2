// Statistics through the whole program: a scripted game in the plus layout,
// the panels it shows live beside the board, and the stats.json it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/headless_run.h"
#include "assets/assets.h"
#include "assets/gfx.h"
#include "stats/stats.h"

namespace fs = std::filesystem;

namespace {

std::string key(int64_t at, const char* name, int64_t holdFor) {
  return std::to_string(at) + " key " + name + " down\n" + std::to_string(at + holdFor) + " key " + name + " up\n";
}

// Coin, one-player start, then walking and digging about with the spark thrown now and then.
std::string playScript() {
  std::string s = key(30, "Digit5", 3) + key(60, "Digit1", 4);
  const char* dirs[] = {"Left", "Up", "Right", "Down"};
  int64_t at = 300;
  for (int i = 0; i < 8; i++, at += 60) {
    s += key(at, dirs[i % 4], 50);
    s += key(at + 20, "Z", 2);
  }
  return s;
}

TEST(StatsProgram, PanelsShowTheGameAndTheFileKeepsIt) {
  fs::path config = fs::temp_directory_path() / ("kes-stats-e2e-" + std::to_string(::getpid()));
  fs::remove_all(config);
  const int64_t last = 900;
  auto r = headless::run(config, playScript(), last, {last});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.shots.count(last), 1u);

  auto text = files::ReadAll((config / "kestrove" / "stats.json").string());
  ASSERT_TRUE(text) << "stats.json is written at exit";
  auto file = stats::decode(*text);
  ASSERT_TRUE(file);
  const stats::Counts& life = file->Life;
  EXPECT_EQ(life.Games, 1);
  EXPECT_GE(life.Shots, 1);
  EXPECT_GT(life.Steps, 0);
  EXPECT_EQ(life.BestLevel, 1);
  EXPECT_EQ(file->Life2.Games, 0);

  // The shot shows exactly these figures: drawing the panels of a tracker that
  // holds them over the shot changes no pixel. With one game from an empty
  // file the per-game figures are the all-time ones.
  auto set = assets::LoadMulti({KESTROVE_ROMSET});
  ASSERT_TRUE(set);
  game::Game board;
  auto t = stats::New(board);
  t->Playing = true;
  t->Level = {1, 1};
  t->GameP[0] = life;
  t->LifeP[0] = life;
  t->Icons = stats::EnemyIcons(*assets::Decode(**set));
  for (const auto& icon : t->Icons) EXPECT_TRUE(icon) << "every enemy kind has its icon";
  rgba::Image shot = r.shots.at(last);
  rgba::Image again = shot;
  stats::DrawPanels(again, *t);
  int64_t differ = 0;
  for (size_t i = 0; i < shot.Pix.size(); i++) differ += shot.Pix[i] != again.Pix[i];
  EXPECT_EQ(differ, 0) << "the live panels show the game's figures";

  // A second run starts from the kept figures.
  auto second = headless::run(config, "", 5, {});
  ASSERT_EQ(second.status, 0);
  auto kept = stats::decode(files::ReadAll((config / "kestrove" / "stats.json").string()).value_or(""));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Life.Games, 1);
  EXPECT_EQ(kept->Life.Steps, life.Steps);
  fs::remove_all(config);
}

class StatsFileProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kes-stats-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    config = fs::path(tmpl) / "config";
    dir = config / "kestrove";
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(config.parent_path()); }
  fs::path config, dir;
};

// Counters a file holds at their largest stay there through a whole game.
TEST_F(StatsFileProgram, CountersAtTheLimitStayThereThroughAGame) {
  std::ofstream(dir / "stats.json") << R"({"Life":{"Games":9223372036854775807,"Shots":9223372036854775807}})";
  auto r = headless::run(config, playScript(), 900, {});
  ASSERT_EQ(r.status, 0) << r.err;
  auto file = stats::decode(files::ReadAll((dir / "stats.json").string()).value_or(""));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Life.Games, INT64_MAX);
  EXPECT_EQ(file->Life.Shots, INT64_MAX);
  EXPECT_GT(file->Life.Steps, 0) << "the other counters count on";
}

// A statistics file the program could not read is left as it is, through a
// game, the periodic saves and the exit save.
TEST_F(StatsFileProgram, AFileItCouldNotReadIsLeftAlone) {
  std::string big = R"({"Life":{"Games":41}})";
  big.insert(1, files::ReadLimit, ' ');  // valid, but past what the program reads
  std::ofstream(dir / "stats.json") << big;
  auto r = headless::run(config, playScript(), 900, {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files::ReadAll((dir / "stats.json").string(), files::ReadLimit * 2), big);
}

// Leftovers of a write killed part way are gone after a start; a link to the
// statistics file stays a link and its target takes the figures.
TEST_F(StatsFileProgram, StaleTemporaryFilesGoAndLinksStay) {
  fs::create_directories(config.parent_path() / "elsewhere");
  fs::path real = config.parent_path() / "elsewhere" / "s.json";
  std::ofstream(real) << R"({"Life":{"Games":2}})";
  fs::create_symlink(real, dir / "stats.json");
  for (const char* n : {".plus.txt.a1B2c3", ".dips.json.ZZZZZZ", ".controls.txt.tmp", ".hiscores.bin.9x9x9x"}) {
    std::ofstream(dir / n) << "x";
  }
  std::ofstream(real.parent_path() / ".s.json.Qw3rty") << "{";
  std::ofstream(dir / "notes.txt") << "mine";
  auto r = headless::run(config, playScript(), 900, {});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    EXPECT_FALSE(name.starts_with(".")) << name << " is left over";
  }
  EXPECT_TRUE(fs::exists(dir / "notes.txt")) << "another file in the folder stays";
  EXPECT_FALSE(fs::exists(real.parent_path() / ".s.json.Qw3rty"));
  EXPECT_TRUE(fs::is_symlink(dir / "stats.json"));
  auto file = stats::decode(files::ReadAll(real.string()).value_or(""));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Life.Games, 3);
}

}  // namespace
