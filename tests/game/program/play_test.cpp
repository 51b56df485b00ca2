// Play on a real board: events and observed cells over scripted scenes set up
// in board RAM (a spark that hits, a boulder that crushes, gems and streaks,
// deaths, alternating players, game over and initials), the demonstration,
// a bot that clears level 1, and random play over every switch setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/program/bots.h"
#include "game/program/fixture.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "sound/program/commands.h"

namespace {

using kestest::Board;
namespace kes = game::kes;

uint16_t slot(int i) { return static_cast<uint16_t>(kes::RamCreatures + 16 * i); }
uint16_t pb(int p = 0) { return kes::blockOf(p); }

// A creature standing still (frozen) in a cell.
void putCreature(Board& b, int i, int kind, int c, int r) {
  const uint16_t s = slot(i);
  b.g->RAM[s + kes::CrState] = kes::CrActive;
  b.g->RAM[s + kes::CrKind] = static_cast<uint8_t>(kind);
  b.g->RAM[s + kes::CrX] = static_cast<uint8_t>(16 * c);
  b.g->RAM[s + kes::CrY] = static_cast<uint8_t>(16 * r);
  b.g->RAM[s + kes::CrDir] = 0;
  b.g->RAM[s + kes::CrRoster] = 1;
  b.g->RAM[pb() + kes::PbOut]++;
}

void freeze(Board& b) { b.g->RAM[kes::RamFreeze] = 255; }

// Level 1 runs to two frames before its golem's time, then five more frames;
// whether the hurry-up music was sent.
bool golemTime(Board& b) {
  const int seconds = b.g->Rom(static_cast<uint16_t>(kes::levelRecord(*b.g, 0) + kes::LvGolem));
  kes::setRamWord(*b.g, static_cast<uint16_t>(pb() + kes::PbTime), static_cast<uint16_t>(seconds * 57 - 2));
  bool hurry = false;
  for (int t = 0; t < 5; ++t) {
    b.g->Frame();
    for (uint8_t c : b.g->SndCmds) hurry = hurry || c == sound::cmd::Hurry;
    b.g->SndCmds.clear();
  }
  return hurry;
}

class Play : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(b.play());
    b.events.clear();
  }
  Board b;
};

// Level 1: the boulder at (10, 0) rests on the gem at (10, 1); (10, 2) is open
// tunnel and (10, 3) earth, so with (10, 1) dug out it falls two cells.
TEST_F(Play, ABoulderCrushesAndScoresByCount) {
  const struct {
    int creatures;
    int points;
  } cases[] = {{1, 2000}, {2, 4000}, {3, 6000}, {4, 8000}};
  for (const auto& c : cases) {
    Board t;
    ASSERT_TRUE(t.play());
    t.events.clear();
    freeze(t);
    for (int i = 0; i < c.creatures; ++i) putCreature(t, i, 1 + i % 2, 10, 2);
    t.dig(10, 1);
    const int64_t before = t.score();
    ASSERT_TRUE(t.until([&] { return t.count(game::EventDrop) > 0; }, 200)) << c.creatures;
    EXPECT_EQ(t.count(game::EventPiece), 2);
    EXPECT_EQ(t.count(game::EventSquash), c.creatures);
    for (const auto& e : t.events) {
      if (e.Kind == game::EventSquash) {
        EXPECT_TRUE(e.Enemy == 1 || e.Enemy == 2);
      }
      if (e.Kind == game::EventDrop) {
        EXPECT_EQ(e.Points, c.points);
      }
      EXPECT_EQ(e.Player, 0);
    }
    EXPECT_EQ(t.score() - before, c.points);
    // It fell two cells, so it cracks and is gone from the field.
    t.frames(40);
    EXPECT_EQ(t.cell(10, 2) & kes::CellBoulder, 0);
    EXPECT_NE(t.cell(10, 0) & kes::CellDug, 0) << "the boulder's old place is open";
  }
}

// Aiming pays: the second drop of a level scores twice (the chain), and a
// drop on a creature the spark stunned scores twice again.
TEST_F(Play, ChainedDropsAndStunnedCreaturesScoreMore) {
  freeze(b);
  putCreature(b, 0, 1, 10, 2);
  b.dig(10, 1);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventDrop) == 1; }, 200));
  EXPECT_TRUE(kestest::onScreen(*b.g, "NEXT DROP X2")) << "the chain shows as it builds";
  b.frames(60);
  // The boulder at (10, 4) rests on earth over the gem at (10, 6): with (10, 5)
  // open it falls one cell onto the stunned beetle there.
  putCreature(b, 1, 1, 10, 5);
  b.g->RAM[slot(1) + kes::CrState] = kes::CrStunned;
  b.g->RAM[slot(1) + kes::CrTime] = 250;
  b.dig(10, 5);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventDrop) == 2; }, 200));
  std::vector<int64_t> drops;
  for (const auto& e : b.events)
    if (e.Kind == game::EventDrop) drops.push_back(e.Points);
  EXPECT_EQ(drops, (std::vector<int64_t>{2000, 2000 * 2 * 2}));
  EXPECT_TRUE(kestest::onScreen(*b.g, "NEXT DROP X3"));
  EXPECT_EQ(b.ram(pb() + kes::PbDrops), 2);
}

// The pop-up shows the whole of a big drop: the fourth drop of the chain on
// four creatures, one of them stunned, is 8000 x 2 x 4, five digits.
TEST_F(Play, APopUpShowsTheWholeScoreOfABigDrop) {
  freeze(b);
  b.g->RAM[pb() + kes::PbDrops] = 3;
  for (int i = 0; i < 4; ++i) putCreature(b, i, 1 + i % 2, 10, 2);
  b.g->RAM[slot(0) + kes::CrState] = kes::CrStunned;
  b.g->RAM[slot(0) + kes::CrTime] = 250;
  b.dig(10, 1);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventDrop) == 1; }, 200));
  for (const auto& e : b.events)
    if (e.Kind == game::EventDrop) {
      EXPECT_EQ(e.Points, 64000);
    }
  auto shown = [&] {
    for (int rec : {5, 6})
      if (b.ram(kes::shadowAddr(rec, game::SpriteCode)) == kes::PopBig + 9) return true;
    return false;
  };
  EXPECT_TRUE(b.until(shown, 60)) << "the 64000 pop-up, not 9000";
}

// Every score a pop-up can show has its own picture: the art names each
// pop-up sprite by its value ("sprite pop36000 ..."), and every value the
// score table can give (gems, the chest on any level, every drop with or
// without a stunned creature at every step of the chain) is one of them, the
// one the program picks.
TEST(PopUps, EveryScoreTheTableGivesHasItsOwnPicture) {
  std::map<int, int> drawn;  // value -> sprite code
  for (const char* file : {"items.txt", "program_extra.txt"}) {
    std::ifstream in(std::string(KESTROVE_ROM_DIR) + "/art/" + file);
    ASSERT_TRUE(in) << file;
    std::string word, name;
    int code = 0;
    for (std::string line; std::getline(in, line);) {
      std::istringstream ls(line);
      if (ls >> word >> name >> code && word == "sprite" && name.rfind("pop", 0) == 0)
        drawn[std::stoi(name.substr(3))] = code;
    }
  }
  Board b;
  const uint16_t sc = kes::table(*b.g, kes::TocScores);
  auto byte = [&](int off) { return static_cast<int>(b.g->Rom(static_cast<uint16_t>(sc + off))); };
  std::set<int> scores = {kes::scoreWord(*b.g, kes::ScGem), kes::scoreWord(*b.g, kes::ScStreak)};
  for (int level = 1; level <= 40; ++level)
    scores.insert(std::min(kes::scoreWord(*b.g, kes::ScChestStep) * level, kes::scoreWord(*b.g, kes::ScChestCap)));
  for (int n = 0; n < 5; ++n)
    for (int stunned : {1, byte(kes::ScStunned)})
      for (int chain = 1; chain <= byte(kes::ScChain); ++chain)
        scores.insert(kes::scoreWord(*b.g, kes::ScCrush + 2 * n) * stunned * chain);
  EXPECT_GT(*scores.rbegin(), 9999) << "the table makes five-digit drops";
  for (int v : scores) {
    ASSERT_TRUE(drawn.count(v)) << v << " has no pop-up in the art";
    EXPECT_EQ(kes::popFor(v), drawn[v]) << v;
  }
  // A score between two pictures (none the table makes) shows the one below.
  EXPECT_EQ(kes::popFor(13000), drawn[12000]);
}

// Hard rock: no way through for Wren or a beetle, but a falling boulder that
// lands on it breaks it, and the golem digs through it.
TEST_F(Play, HardRockStopsWrenAndBreaksUnderABoulder) {
  // Wren starts at (4, 10) on level 1 with open tunnel to her right.
  b.setCell(5, 10, kes::CellRock);
  b.hold(kes::InRight);
  b.frames(40);
  EXPECT_EQ(b.wrenX(), 16 * 4) << "she cannot dig into rock";
  b.hold(0);
  // The boulder at (10, 4) over earth at (10, 5), the rock below that: with
  // (10, 5) open it falls one cell, breaks the rock and cracks.
  freeze(b);
  b.setCell(10, 6, kes::CellRock);
  b.g->RAM[pb() + kes::PbGems]--;  // (10, 6) held a gem
  b.dig(10, 5);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventPiece) == 1; }, 200));
  b.frames(40);
  EXPECT_EQ(b.cell(10, 6) & kes::CellRock, 0) << "the rock is broken";
  EXPECT_EQ(b.cell(10, 5) & kes::CellBoulder, 0) << "and the boulder cracked on it";
}

TEST_F(Play, ABoulderThatFallsOneCellRestsAgain) {
  // (1, 2) holds a boulder over the gem (1, 3); (1, 4) below is a gem too, so
  // with (1, 3) open it falls one cell and rests there.
  freeze(b);
  b.dig(1, 3);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventPiece) == 1; }, 200));
  b.frames(5);
  EXPECT_NE(b.cell(1, 3) & kes::CellBoulder, 0);
  EXPECT_EQ(b.cell(1, 2) & kes::CellBoulder, 0);
  EXPECT_EQ(b.count(game::EventDrop), 0);
}

TEST_F(Play, ABoulderLandingOnWrenCostsALife) {
  freeze(b);
  kes::placeWren(*b.g, 160, 32);  // in the tunnel under the boulder at (10, 0)
  b.dig(10, 1);
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayDying; }, 200));
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayOn; }, 400));
  EXPECT_EQ(b.ram(pb() + kes::PbLives), 2);
  EXPECT_EQ(b.wrenX(), 64) << "back at her start";
}

TEST_F(Play, TheSparkStunsOnceAndRecharges) {
  freeze(b);
  putCreature(b, 0, 2, 7, 10);  // a wisp three cells down the tunnel to the right of Wren
  b.hold(kes::InFire);
  b.frame();
  b.hold(0);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventHit) > 0; }, 60));
  b.frames(40);
  ASSERT_EQ(b.count(game::EventShot), 1);
  ASSERT_EQ(b.count(game::EventHit), 1);
  EXPECT_EQ(b.events[0].Kind, game::EventShot);
  EXPECT_EQ(b.events[1].Enemy, 2);
  EXPECT_EQ(b.score(), 80);
  EXPECT_EQ(b.ram(slot(0) + kes::CrState), kes::CrStunned) << "stunned, not removed";
  EXPECT_EQ(b.ram(pb() + kes::PbRemoved), 0);
  // Held fire does not throw again; a new press during the recharge neither.
  b.hold(kes::InFire);
  b.frames(10);
  EXPECT_EQ(b.count(game::EventShot), 1);
  b.hold(0);
  b.frames(60);
  b.hold(kes::InFire);
  b.frame();
  b.hold(0);
  EXPECT_EQ(b.count(game::EventShot), 2);
  b.frames(30);
  EXPECT_EQ(b.count(game::EventHit), 1) << "a stunned creature is not hit again";
  // Stunned, it is harmless; it comes round after its time.
  b.g->RAM[kes::RamFreeze] = 0;
  kes::placeWren(*b.g, 7 * 16, 160);
  b.frame();
  EXPECT_EQ(b.ram(kes::RamPlayState), kes::PlayOn);
  kes::placeWren(*b.g, 4 * 16, 160);
  ASSERT_TRUE(b.until([&] { return b.ram(slot(0) + kes::CrState) == kes::CrActive; }, 200));
}

// The spark reaches three cells straight on along open tunnel and no further:
// not round a corner, not into earth; a miss costs a long recharge, a hit a
// short one. Level 1: Wren at (4, 10), open tunnel (5..9, 10), a shaft up at
// column 5, earth to her left.
TEST(Spark, AShortRangeToolWhoseMissCosts) {
  const struct {
    const char* name;
    int facing;
    int col, row;  // a frozen wisp
    bool hit;
  } cases[] = {
      {"three cells on", game::DirRight, 7, 10, true},
      {"one cell on", game::DirRight, 5, 10, true},
      {"four cells on: out of reach", game::DirRight, 8, 10, false},
      {"round the corner", game::DirRight, 5, 9, false},
      {"behind her", game::DirLeft, 6, 10, false},
  };
  for (const auto& c : cases) {
    Board b;
    ASSERT_TRUE(b.play());
    b.events.clear();
    freeze(b);
    putCreature(b, 0, 2, c.col, c.row);
    b.g->RAM[kes::RamDir] = static_cast<uint8_t>(c.facing << 4 | c.facing);
    b.hold(kes::InFire);
    b.frame();
    b.hold(0);
    b.frames(40);
    EXPECT_EQ(b.count(game::EventShot), 1) << c.name;
    EXPECT_EQ(b.count(game::EventHit), c.hit ? 1 : 0) << c.name;
    ASSERT_EQ(b.ram(kes::RamSpark), kes::SparkRecharge) << c.name;
    // Ready again after the recharge: 60 frames from a hit, 200 from a miss.
    const int rest = c.hit ? 60 : 200;
    int frames = 40;
    while (b.ram(kes::RamSpark) != kes::SparkReady && frames < 400) {
      b.frame();
      ++frames;
    }
    EXPECT_GE(frames, rest) << c.name;
    EXPECT_LE(frames, rest + 20) << c.name;
  }
}

TEST_F(Play, GemsScoreAndEveryEighthOfAStreakIsWorth500) {
  // Eight gems in a row to the right of Wren: five in the open tunnel, three in the earth.
  for (int c = 5; c <= 12; ++c) b.setCell(c, 10, static_cast<uint8_t>(b.cell(c, 10) | kes::CellGem));
  b.g->RAM[pb() + kes::PbGems] += 8;
  std::vector<uint8_t> sounds;
  b.hold(kes::InRight);
  for (int t = 0; t < 300 && b.count(game::EventBonus) < 8; ++t) {
    b.g->Frame();
    sounds.insert(sounds.end(), b.g->SndCmds.begin(), b.g->SndCmds.end());
    b.g->SndCmds.clear();
  }
  ASSERT_EQ(b.count(game::EventBonus), 8);
  int64_t sum = 0;
  for (const auto& e : b.events) sum += e.Kind == game::EventBonus ? e.Points : 0;
  EXPECT_EQ(sum, 7 * 50 + 500);
  EXPECT_EQ(b.events.back().Points, 500);
  EXPECT_EQ(b.score(), sum);
  for (uint8_t step = 0; step < 8; ++step)
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), sound::cmd::gem(step)), sounds.end()) << int(step);
}

TEST_F(Play, APauseBreaksTheStreak) {
  b.setCell(5, 10, b.cell(5, 10) | kes::CellGem);
  b.setCell(7, 10, b.cell(7, 10) | kes::CellGem);
  b.g->RAM[pb() + kes::PbGems] += 2;
  b.hold(kes::InRight);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventBonus) == 1; }, 60));
  b.hold(0);
  b.frames(80);
  b.hold(kes::InRight);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventBonus) == 2; }, 60));
  EXPECT_EQ(b.ram(kes::RamStreak), 1);
}

TEST_F(Play, LastGemClearsTheLevel) {
  for (int r = 0; r < kes::FieldRows; ++r)
    for (int c = 0; c < kes::FieldCols; ++c) b.setCell(c, r, b.cell(c, r) & ~kes::CellGem);
  b.setCell(5, 10, b.cell(5, 10) | kes::CellGem);
  b.g->RAM[pb() + kes::PbGems] = 1;
  b.hold(kes::InRight);
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayClear; }, 60));
  b.hold(0);
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamLevel1) == 2; }, 300));
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayOn; }, 300));
  EXPECT_EQ(b.ram(pb() + kes::PbLevel), 2);
  for (int r = 8; r < 16; ++r) EXPECT_EQ(b.g->Palette[r], kestest::levelEarth(*b.g, 1, r));
  EXPECT_EQ(b.g->Scroll, game::art::scrollFor(kestest::levelPage(*b.g, 1), false));
}

TEST_F(Play, TheLevelClearTalliesGemsCrushesAndTimeToSpare) {
  for (int r = 0; r < kes::FieldRows; ++r)
    for (int c = 0; c < kes::FieldCols; ++c) b.setCell(c, r, b.cell(c, r) & ~kes::CellGem);
  b.setCell(5, 10, b.cell(5, 10) | kes::CellGem);
  b.g->RAM[pb() + kes::PbGems] = 1;
  b.g->RAM[pb() + kes::PbGemsTaken] = 11;
  b.g->RAM[pb() + kes::PbCrushes] = 3;
  kes::setRamWord(*b.g, static_cast<uint16_t>(pb() + kes::PbTime), 30 * kes::FramesPerSecond);
  b.hold(kes::InRight);
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayClear; }, 60));
  b.hold(0);
  const int64_t before = b.score();
  b.frames(100);
  using kestest::rowText;
  EXPECT_NE(rowText(*b.g, 15).find("GEMS          12"), std::string::npos) << rowText(*b.g, 15);
  EXPECT_NE(rowText(*b.g, 17).find("CRUSHED        3"), std::string::npos) << rowText(*b.g, 17);
  // Level 1's golem would have come at 90 s: 60 s to spare, 50 points each.
  EXPECT_NE(rowText(*b.g, 19).find("TIME BONUS  3000"), std::string::npos) << rowText(*b.g, 19);
  EXPECT_EQ(b.score() - before, 3000);
  // On a solid panel: no sprite over it, no cell of the field showing through.
  for (int rec = 0; rec < game::SpriteCount; ++rec) EXPECT_EQ(b.g->Rd(game::spriteAddr(rec, game::SpriteAttr)), 0) << rec;
  for (int row = 10; row <= 20; ++row)
    for (int col = 5; col <= 24; ++col) EXPECT_EQ(kes::charAt(*b.g, col, row) >> 8, game::art::InkBoxed) << col << "," << row;
  // The next level's intro follows the clear's jingle (2.2 s) without a silence.
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamLevel1) == 2; }, 40));
  EXPECT_EQ(b.ram(pb() + kes::PbGemsTaken), 0) << "the next level counts afresh";
}

TEST_F(Play, RemovingEveryCreatureClearsTheLevel) {
  const int roster = b.g->Rom(static_cast<uint16_t>(kes::levelRecord(*b.g, 0) + kes::LvRosterLen));
  b.g->RAM[pb() + kes::PbOut] = static_cast<uint8_t>(roster);
  b.g->RAM[pb() + kes::PbRemoved] = static_cast<uint8_t>(roster);
  b.frame();
  EXPECT_EQ(b.ram(kes::RamPlayState), kes::PlayClear);
}

TEST_F(Play, TheChestComesAfterTheLastCreatureAndFreezesThem) {
  const uint16_t lv = kes::levelRecord(*b.g, 0);
  const int roster = b.g->Rom(static_cast<uint16_t>(lv + kes::LvRosterLen));
  b.g->RAM[pb() + kes::PbOut] = static_cast<uint8_t>(roster - 1);
  b.g->RAM[kes::RamSpawnTime] = 0;
  ASSERT_TRUE(b.until([&] { return b.ram(pb() + kes::PbChest) == 1; }, 10));
  const int dc = b.g->Rom(static_cast<uint16_t>(lv + kes::LvDenCol)), dr = b.g->Rom(static_cast<uint16_t>(lv + kes::LvDenRow));
  EXPECT_EQ(kes::charAt(*b.g, 1 + 2 * dc, 2 + 2 * dr), game::art::ChestBlock);
  // Wren steps onto the den once the creature has left it.
  b.frames(60);
  b.g->RAM[slot(0) + kes::CrState] = kes::CrFree;
  b.g->RAM[pb() + kes::PbRemoved] = 1;  // keep the level from clearing by creatures
  kes::placeWren(*b.g, 16 * dc, 16 * dr);
  b.frame();
  ASSERT_EQ(b.count(game::EventBonus), 1);
  EXPECT_EQ(b.events.back().Points, 1000);
  EXPECT_GT(b.ram(kes::RamFreeze), 160);
  EXPECT_EQ(b.ram(pb() + kes::PbChest), 2);
}

TEST_F(Play, ChestValueGrowsWithTheLevelUpToTheCap) {
  const struct {
    int level, points;
  } cases[] = {{1, 1000}, {4, 4000}, {9, 9000}, {12, 9000}};
  for (const auto& c : cases) {
    Board t;
    ASSERT_TRUE(t.play());
    t.events.clear();
    t.g->RAM[pb() + kes::PbLevel] = static_cast<uint8_t>(c.level);
    t.g->RAM[pb() + kes::PbChest] = 1;
    const uint16_t lv = kes::levelRecord(*t.g, 0);
    kes::placeWren(*t.g, 16 * t.g->Rom(static_cast<uint16_t>(lv + kes::LvDenCol)),
                   16 * t.g->Rom(static_cast<uint16_t>(lv + kes::LvDenRow)));
    t.frame();
    ASSERT_EQ(t.count(game::EventBonus), 1) << c.level;
    EXPECT_EQ(t.events.back().Points, c.points) << c.level;
  }
}

TEST_F(Play, ACreatureTouchingWrenCostsALife) {
  putCreature(b, 0, 1, 4, 10);
  b.g->RAM[kes::RamFreeze] = 0;
  b.frame();
  EXPECT_EQ(b.ram(kes::RamPlayState), kes::PlayDying);
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayOn; }, 400));
  EXPECT_EQ(b.ram(pb() + kes::PbLives), 2);
  EXPECT_EQ(b.ram(kes::RamInGame), 1);
}

TEST_F(Play, ALostLifeLetsItsTuneFinishAndHidesTheCatcher) {
  putCreature(b, 0, 1, 4, 10);
  b.g->RAM[slot(0) + kes::CrX] = 64 + 6;
  b.g->RAM[kes::RamFreeze] = 0;
  int lost = -1, start = -1;
  bool catcherShown = false;
  for (int t = 0; t < 600 && start < 0; ++t) {
    b.g->Frame();
    for (uint8_t c : b.g->SndCmds) {
      if (c == sound::cmd::LostLife) lost = t;
      if (c == sound::cmd::LevelStart && lost >= 0) start = t;
    }
    b.g->SndCmds.clear();
    if (b.ram(kes::RamPlayState) == kes::PlayDying && t > lost + 2)
      catcherShown = catcherShown || (b.g->VRAM[128 * 1] & 1) != 0;  // sprite record 1 is slot 0
  }
  ASSERT_GE(lost, 0);
  ASSERT_GE(start, 0);
  // The lost-life tune sounds for 3.6 s (207 frames) and then rings out.
  EXPECT_GE(start - lost, 212);
  EXPECT_FALSE(catcherShown) << "the beetle that caught her is not drawn over her fall";
}

TEST_F(Play, FrozenCreaturesAreHarmless) {
  freeze(b);
  putCreature(b, 0, 1, 4, 10);
  b.frames(10);
  EXPECT_EQ(b.ram(kes::RamPlayState), kes::PlayOn);
}

TEST_F(Play, TheGolemComesWhenTheLevelDragsOnWithTheHurryMusic) {
  for (int i = 0; i < kes::CreatureSlots; ++i) b.g->RAM[slot(i) + kes::CrState] = kes::CrFree;
  EXPECT_TRUE(golemTime(b)) << "the hurry-up music";
  EXPECT_EQ(b.ram(pb() + kes::PbGolem), 1);
  bool golem = false;
  for (int i = 0; i < kes::CreatureSlots; ++i) golem = golem || b.ram(slot(i) + kes::CrKind) == 3;
  EXPECT_TRUE(golem);
}

TEST(TwoPlayers, AlternateOnEachLostLifeAndCocktailFlipsForPlayerTwo) {
  Board b(0x3F | 0x40);  // cocktail cabinet
  ASSERT_TRUE(b.play(2));
  EXPECT_EQ(b.g->VidCtl & 1, 0);
  EXPECT_EQ(b.ram(0x1F), 0);
  putCreature(b, 0, 1, 4, 10);
  ASSERT_TRUE(b.until([&] { return b.ram(0x1F) == 1 && b.ram(kes::RamPlayState) == kes::PlayOn; }, 600));
  EXPECT_EQ(b.g->VidCtl & 1, 1);
  EXPECT_EQ(b.g->Scroll, game::art::scrollFor(kestest::levelPage(*b.g, 0), true));
  EXPECT_EQ(b.ram(pb(0) + kes::PbLives), 2);
  EXPECT_EQ(b.ram(pb(1) + kes::PbLives), 3);
  b.events.clear();
  b.g->RAM[kes::RamFreeze] = 255;
  putCreature(b, 1, 1, 8, 10);
  b.hold(kes::InFire);
  b.frame();
  ASSERT_FALSE(b.events.empty());
  EXPECT_EQ(b.events[0].Player, 1);
  b.hold(0);
  putCreature(b, 2, 1, 4, 10);
  b.g->RAM[kes::RamFreeze] = 0;
  ASSERT_TRUE(b.until([&] { return b.ram(0x1F) == 0 && b.ram(kes::RamPlayState) == kes::PlayOn; }, 600));
  EXPECT_EQ(b.g->VidCtl & 1, 0);
}

TEST(GameOver, InitialsForAScoreThatReachesTheTable) {
  Board b;
  ASSERT_TRUE(b.play());
  b.g->RAM[pb() + kes::PbLives] = 1;
  b.g->RAM[pb() + kes::PbScore] = 0x30;  // 30000 = 0x7530
  b.g->RAM[pb() + kes::PbScore + 1] = 0x75;
  putCreature(b, 0, 1, 4, 10);
  ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeOver; }, 400));
  EXPECT_TRUE(b.until([&] { return b.ram(0x1B) == 0; }, 300));
  ASSERT_TRUE(b.until([&] { return b.g->Palette[8] == game::art::AttractPalette[8] && b.ram(kes::RamEntry) == 'A'; }, 50));
  b.frames(3);
  const uint8_t steps[] = {kes::InUp, 0, kes::InFire, 0, kes::InDown, 0, kes::InFire, 0, kes::InFire, 0};
  for (uint8_t s : steps) {
    b.hold(s);
    b.frames(2);
  }
  ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeAttract; }, 400));
  EXPECT_EQ(b.ram(kes::RamHiscores), 'B');
  EXPECT_EQ(b.ram(kes::RamHiscores + 1), 'Z');
  EXPECT_EQ(b.ram(kes::RamHiscores + 2), 'A');
  EXPECT_EQ(kes::hiscore(*b.g, 0), 30000);
  EXPECT_EQ(kes::hiscore(*b.g, 1), 20000) << "the old best moved down";
}

TEST(GameOver, BackToTheCreditScreenWhenCreditsRemain) {
  Board b;
  ASSERT_TRUE(b.attract());
  b.coin();
  b.coin();
  b.start(1);
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayOn; }, 300));
  b.g->RAM[pb() + kes::PbLives] = 1;
  putCreature(b, 0, 1, 4, 10);
  ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeCredit; }, 800));
}

// What a demonstration showed, watched from its events and cells.
struct shown {
  bool multiCrush = false, streak = false, chest = false, golem = false;
  uint8_t end = kes::PlayOn;  // the state the life ended in
  int level = 0;
  int frames = 0;             // frames of play
  int crushed = 0, drops = 0; // creatures crushed, drops that crushed any
  int rockAtStart = -1, rock = 0;  // hard-rock cells when play began, and now
  bool rockBroken() const { return rock < rockAtStart; }
};

int rockCells(const Board& b) {
  int n = 0;
  for (int r = 0; r < kes::FieldRows; ++r)
    for (int c = 0; c < kes::FieldCols; ++c) n += (b.cell(c, r) & kes::CellRock) != 0 ? 1 : 0;
  return n;
}

// Watches the board for one frame of a demonstration.
void watch(Board& b, shown& s, size_t& seen) {
  for (; seen < b.events.size(); ++seen) {
    const auto& e = b.events[seen];
    if (e.Kind == game::EventDrop && e.Points >= 4000) s.multiCrush = true;  // two at once, or a chain
    if (e.Kind == game::EventBonus && e.Points == 500) s.streak = true;
    if (e.Kind == game::EventBonus && e.Points >= 1000) s.chest = true;
    if (e.Kind == game::EventSquash) ++s.crushed;
    if (e.Kind == game::EventDrop) ++s.drops;
  }
  if (b.ram(pb() + kes::PbGolem) == kes::GolemOut) s.golem = true;
  const uint8_t st = b.ram(kes::RamPlayState);
  if (st == kes::PlayOn) ++s.frames;
  if (st == kes::PlayOn) {
    s.rock = rockCells(b);
    if (s.rockAtStart < 0) s.rockAtStart = s.rock;
  }
  if (st == kes::PlayDying || st == kes::PlayClear) s.end = st;
  s.level = b.ram(pb() + kes::PbLevel);
}

TEST(Demo, PlaysWithoutShotEventsAndReturnsToAttract) {
  // Each demonstration in turn: Wren moves and gathers gems, the spark flies
  // in one of them at least, and no shot is counted as the player's.
  Board b;
  bool thrown = false;
  const int count = b.g->Rom(kes::table(*b.g, kes::TocDemo));
  ASSERT_GE(count, 2);
  for (int k = 0; k < count; ++k) {
    ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeDemo; }, 4000));
    b.events.clear();
    const int startX = b.wrenX();
    bool moved = false;
    ASSERT_TRUE(b.until(
        [&] {
          thrown = thrown || b.ram(kes::RamSpark) == kes::SparkFlying;
          moved = moved || (b.ram(kes::RamPlayState) == kes::PlayOn && b.wrenX() != startX);
          return b.mode() == kes::ModeAttract;
        },
        6000));
    EXPECT_TRUE(moved) << k;
    EXPECT_GT(b.count(game::EventBonus), 0) << k << ": it shows Wren gathering gems";
    EXPECT_EQ(b.count(game::EventShot), 0) << k;
    EXPECT_EQ(b.ram(kes::RamInGame), 0) << k;
  }
  EXPECT_TRUE(thrown);
}

// The attract loop sells the game: its screens (title, cast, how to play, the
// table, and a demonstration on each of several levels) and, between the
// demonstrations, a crush of more than one creature, a streak, the chest and
// the golem, the newer fields too (level 4's cascade of drops, level 6's
// vault broken open, a mirrored field of the second pass), each
// demonstration crushing a creature at least and played for 20 seconds or
// more to a level clear or a death.
TEST(Demo, TheDemonstrationsShowTheHook) {
  Board b;
  const int count = b.g->Rom(kes::table(*b.g, kes::TocDemo));
  std::set<std::string> screens;
  std::set<int> levels;
  shown all;
  bool cascade = false, vault = false, passTwo = false;
  for (int k = 0; k < count; ++k) {
    ASSERT_TRUE(b.until(
        [&] {
          for (const char* t : {"INSERT COIN", "THE CREATURES OF THE DEEP", "HOW TO PLAY", "BEST TUNNELLERS"})
            if (kestest::onScreen(*b.g, t)) screens.insert(t);
          return b.mode() == kes::ModeDemo;
        },
        4000));
    b.events.clear();
    shown s;
    size_t seen = 0;
    uint8_t last = kes::PlayIntro;
    while (b.mode() == kes::ModeDemo) {
      last = b.ram(kes::RamPlayState);
      b.frame();
      watch(b, s, seen);
    }
    EXPECT_TRUE(last == kes::PlayDying || last == kes::PlayClear) << "demonstration " << k << " ends mid-play: " << int(last) << " after " << s.frames;
    EXPECT_GE(s.frames, 20 * kes::FramesPerSecond) << "demonstration " << k << " loses Wren early";
    EXPECT_GE(s.crushed, 1) << "demonstration " << k << " crushes nothing";
    if (s.level == 4) cascade = s.drops >= 2;
    if (s.level == 6) vault = s.rockBroken();
    passTwo = passTwo || s.level > kes::LevelCount;
    levels.insert(s.level);
    screens.insert("demonstration on level " + std::to_string(s.level));
    all.multiCrush = all.multiCrush || s.multiCrush;
    all.streak = all.streak || s.streak;
    all.chest = all.chest || s.chest;
    all.golem = all.golem || s.golem;
  }
  EXPECT_EQ(static_cast<int>(levels.size()), count) << "each on a level of its own";
  EXPECT_GE(screens.size(), 5u) << testing::PrintToString(screens);
  EXPECT_TRUE(all.multiCrush);
  EXPECT_TRUE(all.streak);
  EXPECT_TRUE(all.chest);
  EXPECT_TRUE(all.golem);
  EXPECT_TRUE(cascade) << "level 4's boulders come down in a chain of drops";
  EXPECT_TRUE(vault) << "level 6's vault is broken open";
  EXPECT_TRUE(passTwo) << "a field of the second pass, mirrored";
}

// The screens of the attract loop that stand still name the level the loop's
// demonstration will play, so one loop of a round never looks like another:
// a board started afresh from power-on (the host's quiet restart of a long
// attract mode) can only take over where the round starts again, and the
// demonstrations keep their turns.
TEST(Demo, TheStillScreensNameTheComingDemonstration) {
  Board b;
  const int count = b.g->Rom(kes::table(*b.g, kes::TocDemo));
  std::vector<std::string> named;
  for (int k = 0; k <= count; ++k) {
    ASSERT_TRUE(b.until([&] { return kestest::onScreen(*b.g, "BEST TUNNELLERS"); }, 4000));
    const std::string line = kestest::rowText(*b.g, 28);
    ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeDemo; }, 400));
    b.frame();
    EXPECT_NE(line.find("NEXT DEMO - LEVEL " + std::to_string(b.ram(pb() + kes::PbLevel))), std::string::npos) << line;
    named.push_back(line);
    ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeAttract; }, 6000));
  }
  for (int k = 1; k < count; ++k) EXPECT_NE(named[k], named[0]) << k;
  EXPECT_EQ(named[count], named[0]) << "the round comes back to its first";
}

// Outside a game the HI-SCORE line is the table's best: a demonstration that
// scores more never shows as the high score, in the demonstration or after it.
// (The loops of a round must also look the same from one round to the next.)
TEST(Demo, ADemonstrationsScoreIsNeverTheHighScore) {
  Board b;
  const int count = b.g->Rom(kes::table(*b.g, kes::TocDemo));
  int64_t best = 0;
  int demos = 0, looked = 0;
  bool inDemo = false;
  for (int f = 0; f < 20000 && demos <= count; ++f) {
    b.frame();
    const bool demo = b.mode() == kes::ModeDemo;
    if (demo && !inDemo) ++demos;
    inDemo = demo;
    if (demo) best = std::max(best, b.score());
    if (kestest::rowText(*b.g, 0).find("HI-SCORE") == std::string::npos) continue;
    ++looked;
    const std::string shown = kestest::rowText(*b.g, 1).substr(9, 6);
    ASSERT_EQ(std::stoll(shown), kes::hiscore(*b.g, 0)) << "frame " << f << ", mode " << int(b.mode());
  }
  EXPECT_GT(demos, count) << "a whole round";
  EXPECT_GT(looked, 1000);
  EXPECT_GT(best, kes::hiscore(*b.g, 0)) << "a demonstration scores more than the table's best";
}

TEST(Demo, PlaysTheSameWhateverTheSpeedSwitches) {
  // The script was recorded at NORMAL speeds; HARDER and FAST must not change the play.
  std::array<int64_t, 2> scores{};
  const uint8_t dsw1[] = {0x3F, 0x3D};
  const uint8_t dsw2[] = {0xEB, 0xE3};
  for (int k = 0; k < 2; ++k) {
    Board b(dsw1[k], dsw2[k]);
    ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeDemo; }, 3000));
    ASSERT_TRUE(b.until([&] { return b.mode() != kes::ModeDemo; }, 5000));
    scores[k] = b.score();
  }
  EXPECT_EQ(scores[0], scores[1]);
  EXPECT_GT(scores[0], 0);
}

TEST(Demo, IsTheSameEveryTime) {
  // Wren's position, the score and the field, frame by frame: each
  // demonstration the first time round the loop and the second.
  Board b;
  const int count = b.g->Rom(kes::table(*b.g, kes::TocDemo));
  std::vector<std::vector<std::vector<uint8_t>>> runs(2 * count);
  for (auto& run : runs) {
    ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeDemo; }, 4000));
    b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayOn; }, 300);
    while (b.mode() == kes::ModeDemo) {
      b.frame();
      std::vector<uint8_t> seen(b.g->RAM.begin() + pb(), b.g->RAM.begin() + pb() + 0xC0);
      seen.push_back(static_cast<uint8_t>(b.wrenX()));
      seen.push_back(static_cast<uint8_t>(b.wrenY()));
      for (int i = 0; i < kes::CreatureSlots; ++i)
        if (b.ram(slot(i) + kes::CrState) == kes::CrActive) {
          seen.push_back(b.ram(slot(i) + kes::CrX));
          seen.push_back(b.ram(slot(i) + kes::CrY));
        }
      run.push_back(seen);
    }
  }
  for (int k = 0; k < count; ++k) {
    const auto& first = runs[k];
    const auto& again = runs[k + count];
    ASSERT_EQ(first.size(), again.size()) << "demonstration " << k;
    for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], again[t]) << "demonstration " << k << ", frame " << t;
  }
}

// ---------------------------------------------------------------- a bot plays level 1

struct Bot {
  // The control byte for this frame: the shortest diggable way to the nearest
  // gem, keeping clear of creatures and of cells under boulders; fire when a
  // creature is in the spark's reach ahead.
  static uint8_t decide(const game::Game& g) {
    if (g.RAM[kes::RamPlayState] != kes::PlayOn) return 0;
    const int wc = (kes::wrenX(g) + 8) / 16, wr = (kes::wrenY(g) + 8) / 16;
    std::array<bool, kes::FieldCells> danger{};
    uint8_t fire = 0;
    for (int i = 0; i < kes::CreatureSlots; ++i) {
      const uint16_t s = slot(i);
      const uint8_t st = g.RAM[s + kes::CrState];
      if (st != kes::CrActive && st != kes::CrEmerging) continue;
      const int cc = (g.RAM[s + kes::CrX] + 8) / 16, cr = (g.RAM[s + kes::CrY] + 8) / 16;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int c = cc + dc, r = cr + dr;
          if (c >= 0 && r >= 0 && c < kes::FieldCols && r < kes::FieldRows) danger[r * kes::FieldCols + c] = true;
        }
      if ((kestest::inLine(g, wc, wr, cc, cr) || std::abs(cc - wc) + std::abs(cr - wr) <= 2) && (g.RAM[kes::RamBlink] & 1)) fire = kes::InFire;
    }
    for (int k = 0; k < kes::BoulderSlots; ++k) {
      // Keep out from under a boulder on the move.
      const uint16_t bs = static_cast<uint16_t>(kes::RamBoulders + 16 * k);
      const uint8_t st = g.RAM[bs + kes::BdState];
      if (st != kes::BdWobble && st != kes::BdFall) continue;
      const int c = g.RAM[bs + kes::BdX] / 16;
      for (int r = g.RAM[bs + kes::BdY] / 16 + 1; r < kes::FieldRows; ++r) danger[r * kes::FieldCols + c] = true;
    }
    // Keeping out from under resting boulders first; when no gem is left that
    // way (a sealed vault), through them too: the drop breaks the rock.
    std::array<int, kes::FieldCells> from{};
    const int start = wr * kes::FieldCols + wc;
    int goal = -1;
    for (int pass = 0; pass < 2 && goal < 0; ++pass) {
      from.fill(-1);
      std::queue<int> q;
      from[start] = start;
      q.push(start);
      while (!q.empty() && goal < 0) {
        const int k = q.front();
        q.pop();
        const int c = k % kes::FieldCols, r = k / kes::FieldCols;
        if (k != start && (kes::cellAt(g, c, r) & kes::CellGem)) goal = k;
        const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, -1, 1};
        for (int d = 0; d < 4; ++d) {
          const int nc = c + dc[d], nr = r + dr[d];
          if (nc < 0 || nr < 0 || nc >= kes::FieldCols || nr >= kes::FieldRows) continue;
          const int n = nr * kes::FieldCols + nc;
          if (from[n] >= 0 || danger[n]) continue;
          if (kes::cellAt(g, nc, nr) & (kes::CellBoulder | kes::CellRock)) continue;
          const uint8_t v = kes::cellAt(g, nc, nr);
          const bool under = nr > 0 && (kes::cellAt(g, nc, nr - 1) & kes::CellBoulder);
          if (pass == 0 && under && !(v & (kes::CellDug | kes::CellGem))) continue;
          from[n] = k;
          q.push(n);
        }
      }
    }
    if (goal < 0) return fire;
    int step = goal;
    while (from[step] != start) step = from[step];
    const int sc = step % kes::FieldCols, sr = step / kes::FieldCols;
    if (sc > wc) return kes::InRight | fire;
    if (sc < wc) return kes::InLeft | fire;
    if (sr < wr) return kes::InUp | fire;
    return kes::InDown | fire;
  }
};

TEST(PlayThrough, ABotClearsLevelOneAndTheScoreAddsUp) {
  Board b((0x3F & ~0x0C) | 0x04);  // five lives
  ASSERT_TRUE(b.play());
  b.events.clear();
  const int64_t hit[] = {0, 200, 300, 500};
  for (int t = 0; t < 40000 && b.ram(kes::RamLevel1) < 2 && b.mode() == kes::ModePlay; ++t) {
    b.hold(Bot::decide(*b.g));
    b.frame();
  }
  ASSERT_EQ(b.ram(kes::RamLevel1), 2) << "lives left " << int(b.ram(pb() + kes::PbLives));
  EXPECT_EQ(b.ram(0x1B), 1);
  EXPECT_EQ(b.ram(0x1F), 0);
  EXPECT_EQ(b.ram(0x21), 0);
  int64_t expected = 0;
  int gems = 0;
  for (const auto& e : b.events) {
    if (e.Kind == game::EventBonus || e.Kind == game::EventDrop) expected += e.Points;
    if (e.Kind == game::EventHit) expected += hit[e.Enemy];
    if (e.Kind == game::EventBonus && (e.Points == 50 || e.Points == 500)) ++gems;
    EXPECT_EQ(e.Player, 0);
  }
  expected += kes::ramWord(*b.g, kes::RamTimeBonus);  // the tally's bonus for time to spare
  EXPECT_EQ(b.score(), expected);
  EXPECT_GT(gems, 0);
}

TEST(PlayThrough, TheBotClearsEveryLayout) {
  // Every gem of every level can be reached and the level ends; lives are
  // topped up and the creatures held still, since the question is the
  // layout, not the bot's skill against creatures faster than Wren. Levels
  // 11-20 play the same layouts mirrored, so they are cleared too.
  for (int level = 1; level <= 2 * kes::LevelCount; ++level) {
    Board b;
    ASSERT_TRUE(b.play());
    if (level > 1) {
      b.g->RAM[pb() + kes::PbLevel] = static_cast<uint8_t>(level - 1);
      b.g->RAM[kes::RamPlayState] = kes::PlayClear;
      kes::setRamWord(*b.g, kes::RamStateTime, 200);
      ASSERT_TRUE(b.until([&] { return b.ram(kes::RamLevel1) == level && b.ram(kes::RamPlayState) == kes::PlayOn; }, 400));
    }
    for (int t = 0; t < 60000 && b.ram(kes::RamLevel1) == level; ++t) {
      b.g->RAM[pb() + kes::PbLives] = 5;
      b.g->RAM[kes::RamFreeze] = 255;
      b.hold(Bot::decide(*b.g));
      b.frame();
    }
    std::string field;
    for (int r = 0; r < kes::FieldRows; ++r) {
      for (int c = 0; c < kes::FieldCols; ++c) {
        const uint8_t v = b.cell(c, r);
        field += (v & kes::CellBoulder) ? 'O' : (v & kes::CellGem) ? '*' : (v & kes::CellDug) ? '.' : '#';
      }
      field += '\n';
    }
    EXPECT_EQ(b.ram(kes::RamLevel1), level + 1) << "level " << level << ", gems left " << int(b.ram(pb() + kes::PbGems))
                                                << "\n" << field;
  }
}

// A player who comes round again meets new ground: pass two plays each field
// mirrored left to right, exactly as the board draws it (tunnel edges turned
// the other way, blocks in the mirrored cell), with Wren and the den in the
// mirrored places; pass three keeps the mirror, and each pass sends more
// wisps after the level's own roster.
TEST(LaterPasses, PassTwoPlaysTheFieldMirroredWithMoreWisps) {
  using Cell = std::array<uint16_t, 4>;
  struct shown {
    std::vector<Cell> cells;
    int wrenX, den, roster;
  };
  auto at = [](int level) {
    Board b;
    EXPECT_TRUE(b.play());
    if (level > 1) {
      b.g->RAM[pb() + kes::PbLevel] = static_cast<uint8_t>(level - 1);
      b.g->RAM[kes::RamPlayState] = kes::PlayClear;
      kes::setRamWord(*b.g, kes::RamStateTime, 200);
      EXPECT_TRUE(b.until([&] { return b.ram(kes::RamLevel1) == level && b.ram(kes::RamPlayState) == kes::PlayOn; }, 400));
    }
    shown s{{}, kes::wrenX(*b.g), kes::denCol(*b.g), kes::rosterLen(*b.g)};
    for (int r = 0; r < kes::FieldRows; ++r)
      for (int c = 0; c < kes::FieldCols; ++c) {
        Cell cell{};
        for (int q = 0; q < 4; ++q) {
          uint16_t code = kes::charAt(*b.g, 1 + 2 * c + (q & 1), 2 + 2 * r + (q >> 1));
          if (code >= game::art::GemB && code < game::art::GemB + 4) code = static_cast<uint16_t>(code - game::art::GemB + game::art::GemA);
          cell[q] = code;
        }
        s.cells.push_back(cell);
      }
    const int base = b.g->Rom(static_cast<uint16_t>(kes::lvRec(*b.g) + kes::LvRosterLen));
    for (int k = base; k < s.roster; ++k) EXPECT_EQ(kes::rosterKind(*b.g, k), kes::Creature::Wisp) << level;
    return s;
  };
  // A tunnel piece seen in a mirror: the other quarter, the same edges.
  auto mirrored = [](const Cell& a) {
    if (a[0] > game::art::TunnelNibble + 3) return a;  // a block: the same picture in the mirrored cell
    Cell m{};
    for (int q = 0; q < 4; ++q) {
      const uint16_t code = a[q ^ 1];
      if (code >= game::art::TunnelOpen && code < game::art::TunnelOpen + 16) {
        const int k = code - game::art::TunnelOpen;
        m[q] = static_cast<uint16_t>(game::art::TunnelOpen + 4 * ((k / 4) ^ 1) + k % 4);
      } else if (code >= game::art::TunnelNibble && code < game::art::TunnelNibble + 4) {
        m[q] = static_cast<uint16_t>(game::art::TunnelNibble + ((code - game::art::TunnelNibble) ^ 1));
      } else {
        m[q] = code;
      }
    }
    return m;
  };
  for (int level : {1, 4, 8}) {
    const shown one = at(level), two = at(level + kes::LevelCount), three = at(level + 2 * kes::LevelCount);
    int tunnels = 0;
    for (int r = 0; r < kes::FieldRows; ++r)
      for (int c = 0; c < kes::FieldCols; ++c) {
        const Cell& a = one.cells[r * kes::FieldCols + c];
        const Cell& m = two.cells[r * kes::FieldCols + kes::FieldCols - 1 - c];
        EXPECT_EQ(m, mirrored(a)) << "level " << level << " cell " << c << "," << r;
        EXPECT_EQ(three.cells[r * kes::FieldCols + kes::FieldCols - 1 - c], mirrored(a)) << "level " << level;
        if (a[0] >= game::art::TunnelOpen && a[0] < game::art::TunnelOpen + 16 && a != mirrored(a)) ++tunnels;
      }
    EXPECT_GT(tunnels, 0) << "level " << level << ": the mirror shows in the tunnel edges";
    EXPECT_NE(one.cells, two.cells) << "level " << level << " is not the same field again";
    EXPECT_EQ(two.wrenX, 16 * (kes::FieldCols - 1) - one.wrenX) << "level " << level;
    EXPECT_EQ(two.den, kes::FieldCols - 1 - one.den) << "level " << level;
    EXPECT_GT(two.roster, one.roster) << "level " << level;
    EXPECT_GT(three.roster, two.roster) << "level " << level;
  }
}

// Not a test: records the demonstrations again after a change to the rules of
// play. Run with --gtest_also_run_disabled_tests --gtest_filter='*RecordTheDemonstrations'
// and put the printed lines into rom/program/demo.txt under its comment.
//
// For each demonstration the crushing bot plays, and where its game falls
// short (Wren lost too soon, or the thing the demonstration is for not shown)
// the recording goes back a second or two before the end, tries a few other
// moves there and lets the bot play on from them; a try that does at least
// as well is kept. The board is run again from power-on for every try (its
// play is the same for the same inputs), so a kept recording replays as it
// was made.
constexpr int DemoPassTwo = 11;  // level 1 again, mirrored, faster, with a wisp more

struct demoWanted {
  int level;
  bool multiCrush, streak, chest, golem, rock;
  int drops;  // drops that crush, at least
  int minFrames, maxFrames;
};

// How near a game comes to what a demonstration wants: one point for each
// thing it must show, and for lasting, and for ending by itself in time.
double demoFitness(const shown& s, const demoWanted& w) {
  const int least = w.minFrames;
  double f = std::min(1.0, double(s.frames) / least);
  f += (!w.multiCrush || s.multiCrush) + (!w.streak || s.streak) + (!w.chest || s.chest) + (!w.golem || s.golem);
  f += (!w.rock || s.rockBroken()) + std::min(1.0, double(s.drops) / std::max(1, w.drops)) + (s.crushed >= 1);
  f += s.end != kes::PlayOn && s.frames <= w.maxFrames && s.frames >= least;
  return f;
}
constexpr double DemoFitnessFull = 9;

TEST(Demo, DISABLED_RecordTheDemonstrations) {
  // The boulder cascade, the sealed vault, and a field of the second pass
  // played mirrored; each crushes a creature at least. (The first of the
  // loop's four, level 1's chain of drops and streak, is kept as it was.)
  const demoWanted demos[] = {
      {4, true, false, false, false, false, 2, 42 * kes::FramesPerSecond, 70 * kes::FramesPerSecond},
      {6, false, false, true, false, true, 1, 30 * kes::FramesPerSecond, 70 * kes::FramesPerSecond},
      {DemoPassTwo, false, false, false, true, false, 1, 30 * kes::FramesPerSecond, 70 * kes::FramesPerSecond},
  };
  // The script is written, step by step, into the free program space after the tables.
  size_t used = kestest::image().size();
  while (used > 0 && kestest::image()[used - 1] == 0) --used;
  const uint16_t live = static_cast<uint16_t>(kes::RomBase + used + 16);
  const int length = (0x10000 - live) / 2 - 1;
  ASSERT_GE(length, 4000);
  std::string out;
  for (const demoWanted& w : demos) {
    if (const char* only = std::getenv("DEMO_LEVEL"); only != nullptr && std::atoi(only) != w.level) continue;
    const uint32_t seed = static_cast<uint32_t>(w.level) * 0x9E3779B1u;
    std::vector<uint8_t> img = kestest::image();
    auto at = [&](uint16_t a) -> uint8_t& { return img[a - kes::RomBase]; };
    const uint16_t table = static_cast<uint16_t>(at(kes::RomToc + 2 * kes::TocDemo) | at(kes::RomToc + 2 * kes::TocDemo + 1) << 8);
    at(table) = 1;
    at(static_cast<uint16_t>(table + 1 + kes::DmLevel)) = static_cast<uint8_t>(w.level);
    for (int k = 0; k < 4; ++k) at(static_cast<uint16_t>(table + 1 + kes::DmSeed + k)) = static_cast<uint8_t>(seed >> (8 * k));
    at(static_cast<uint16_t>(table + 1 + kes::DmScript)) = live & 0xFF;
    at(static_cast<uint16_t>(table + 2 + kes::DmScript)) = live >> 8;
    for (int k = 0; k < length; ++k) at(static_cast<uint16_t>(live + 2 * k)) = 1;
    const uint16_t sum = rom::programSum(img);
    at(kes::RomChecksum) = sum & 0xFF;
    at(kes::RomChecksum + 1) = sum >> 8;

    // One try: the given moves first, then the bot.
    auto play = [&](const std::vector<uint8_t>& moves, std::vector<uint8_t>& steps, shown& s) {
      Board b(0x3F, 0xEB, img);
      if (!b.until([&] { return b.mode() == kes::ModeDemo; }, 3000)) return;
      kestest::crusher bot;
      size_t seen = 0;
      steps.clear();
      while (b.mode() == kes::ModeDemo && static_cast<int>(steps.size()) < length) {
        if (b.ram(kes::RamPlayState) == kes::PlayOn) {
          const uint8_t own = bot(*b.g);  // the bot sees every frame, so it knows where it is
          steps.push_back(steps.size() < moves.size() ? moves[steps.size()] : own);
          b.g->rom[live - kes::RomBase + 2 * steps.size() - 1] = steps.back();
        }
        b.frame();
        watch(b, s, seen);
      }
    };
    std::mt19937 rng(seed);
    std::vector<uint8_t> best, steps;
    shown bestShown;
    play({}, best, bestShown);
    double bestFit = demoFitness(bestShown, w);
    for (int attempt = 0; attempt < 6000 && bestFit < DemoFitnessFull; ++attempt) {
      // Back from the end by up to six seconds (now and then anywhere), then
      // other moves for a moment.
      const int back = 10 + static_cast<int>(rng() % (6 * kes::FramesPerSecond));
      size_t cut = best.size() > size_t(back) ? best.size() - back : 0;
      if (rng() % 5 == 0 && !best.empty()) cut = rng() % best.size();
      std::vector<uint8_t> moves(best.begin(), best.begin() + static_cast<long>(cut));
      const uint8_t dirs[] = {kes::InRight, kes::InLeft, kes::InUp, kes::InDown, 0};
      for (int chunks = 1 + static_cast<int>(rng() % 4); chunks > 0; --chunks) {
        const uint8_t d = dirs[rng() % 5];
        for (int k = 8 + static_cast<int>(rng() % 16); k > 0; --k) moves.push_back(d);
      }
      shown s;
      play(moves, steps, s);
      const double fit = demoFitness(s, w);
      if (fit >= bestFit) {
        bestFit = fit;
        best = steps;
        bestShown = s;
      }
    }
    EXPECT_GE(bestFit, DemoFitnessFull) << "no recording shows what the level " << w.level << " demonstration is for: "
                                        << bestShown.frames << " frames, ends " << int(bestShown.end) << ", "
                                        << bestShown.crushed << " crushed in " << bestShown.drops << " drops, chain "
                                        << bestShown.multiCrush << ", streak " << bestShown.streak << ", chest "
                                        << bestShown.chest << ", golem " << bestShown.golem << ", rock "
                                        << bestShown.rockBroken();
    if (bestFit < DemoFitnessFull) continue;
    char head[64];
    std::snprintf(head, sizeof head, "\ndemo %d %02X %02X %02X %02X\n", w.level, seed & 0xFF, (seed >> 8) & 0xFF,
                  (seed >> 16) & 0xFF, seed >> 24);
    out += head;
    for (size_t i = 0; i < best.size();) {
      size_t j = i;
      while (j < best.size() && best[j] == best[i] && j - i < 255) ++j;
      std::string in;
      for (auto [bit, letter] : {std::pair{kes::InRight, 'R'}, {kes::InLeft, 'L'}, {kes::InUp, 'U'}, {kes::InDown, 'D'},
                                 {kes::InFire, 'F'}})
        if (best[i] & bit) in += letter;
      out += std::to_string(j - i) + " " + (in.empty() ? "-" : in) + "\n";
      i = j;
    }
    std::fprintf(stderr, "level %d: %d frames, ends %s, %d crushed in %d drops\n", w.level, bestShown.frames,
                 bestShown.end == kes::PlayClear ? "cleared" : "lost", bestShown.crushed, bestShown.drops);
  }
  std::printf("%s", out.c_str());
}

// ---------------------------------------------------------------- random play

TEST(Monkey, RandomPlayOverEverySwitchSettingKeepsTheCellsInRange) {
  std::mt19937 rng(12345);
  const uint8_t sw1[] = {0x3F, 0x00, 0x7E, 0x55, 0x2A, 0x41, 0x1C, 0x63};
  const uint8_t sw2[] = {0xEB, 0x00, 0xE4, 0xEA, 0xE9, 0xE3, 0xEF, 0x6B};
  int64_t frames = 0;
  for (int run = 0; run < 16; ++run) {
    Board b(sw1[run % 8], static_cast<uint8_t>(sw2[(run / 2 + run) % 8] | (run == 5 ? 0 : 0x80)));
    b.g->Relaxed = run % 4 == 1;
    const int length = b.g->Relaxed ? 2500 : 7500;
    uint8_t ctl = 0;
    for (int t = 0; t < length; ++t, ++frames) {
      if (rng() % 8 == 0) ctl = static_cast<uint8_t>(rng() & 0x1F);
      b.hold(ctl);
      if (rng() % 600 == 0) b.g->Coin();
      b.g->System = (rng() % 90 == 0) ? static_cast<uint8_t>(0x07 & ~(1 + rng() % 3)) : 0x07;
      const size_t before = b.events.size();
      b.frame();
      const auto& g = *b.g;
      ASSERT_LE(g.RAM[0x1B], 1);
      ASSERT_LE(g.RAM[0x1F], 1);
      ASSERT_LE(g.RAM[0x21], 1);
      ASSERT_LE(g.RAM[kes::RamMode], kes::ModeService);
      const int d = g.RAM[0xB0] >> 4;
      ASSERT_TRUE(d == 0 || d == 2 || d == 4 || d == 6 || d == 8) << d;
      if (g.RAM[0x1B]) {
        ASSERT_GE(g.RAM[0x61], 1);
        if (g.RAM[0x21]) {
        ASSERT_GE(g.RAM[0x62], 1);
      }
      }
      if (g.RAM[kes::RamMode] == kes::ModePlay && g.RAM[kes::RamPlayState] == kes::PlayOn) {
        ASSERT_GE(kes::wrenX(g), 0);
        ASSERT_LE(kes::wrenX(g), 208);
        ASSERT_GE(kes::wrenY(g), 0);
        ASSERT_LE(kes::wrenY(g), 176);
      }
      for (size_t k = before; k < b.events.size(); ++k) {
        const auto& e = b.events[k];
        ASSERT_GE(e.Kind, game::EventShot);
        ASSERT_LE(e.Kind, game::EventBonus);
        if (e.Kind == game::EventHit || e.Kind == game::EventSquash) {
        ASSERT_TRUE(e.Enemy >= 1 && e.Enemy <= 3);
      }
        if (e.Kind == game::EventDrop || e.Kind == game::EventBonus) {
        ASSERT_GT(e.Points, 0);
      }
        if (e.Kind == game::EventShot) {
        ASSERT_EQ(g.RAM[0x1B], 1);
      }
        ASSERT_LE(e.Player, 1);
      }
    }
  }
  EXPECT_GE(frames, 100000);
}

TEST(Determinism, TheSameInputsGiveTheSameRun) {
  std::array<std::vector<uint8_t>, 2> runs;
  for (auto& run : runs) {
    std::mt19937 rng(7);
    Board b;
    for (int t = 0; t < 4000; ++t) {
      b.hold(static_cast<uint8_t>(rng() & 0x1F));
      if (t == 100 || t == 2500) b.g->Coin();
      b.g->System = (t >= 150 && t < 154) ? 0x06 : 0x07;
      b.frame();
    }
    run.assign(b.g->RAM.begin(), b.g->RAM.end());
    run.insert(run.end(), b.g->VRAM.begin(), b.g->VRAM.end());
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace

namespace {

TEST(Consistency, ABrokenRecordStopsTheBoardWithWhatWasFound) {
  const struct {
    const char* what;
    uint16_t addr;
    uint8_t value;
    const char* message;
  } cases[] = {
      {"gem count", static_cast<uint16_t>(kes::blockOf(0) + kes::PbGems), 3, "gem count 3 but 25 on the field"},
      {"creature state", static_cast<uint16_t>(kes::RamCreatures + kes::CrState), 9, "creature 0: bad state 9"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          Board b;
          if (!b.play()) std::_Exit(0);
          b.g->RAM[c.addr] = c.value;
          b.frames(2);
          std::_Exit(0);
        },
        testing::ExitedWithCode(2), c.message)
        << c.what;
  }
}

}  // namespace

namespace {

// Controls only, from power-on: a coin, a start, a dig up and along to two gems
// of level 1, and a spark thrown back along the new tunnel at the first beetle.
TEST(Scripted, CoinStartDigGemsAndASparkThatHits) {
  Board b;
  ASSERT_TRUE(b.attract());
  b.coin();
  EXPECT_EQ(b.ram(0x1B), 0);
  b.start(1);
  EXPECT_EQ(b.ram(0x1B), 1);
  EXPECT_EQ(b.ram(0x1F), 0);
  EXPECT_EQ(b.ram(0x21), 0);
  EXPECT_EQ(b.ram(0x61), 1);
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayOn; }, 200));
  b.hold(kes::InUp);
  ASSERT_TRUE(b.until([&] { return b.wrenY() == 128; }, 100));
  EXPECT_EQ(b.ram(0xB0) >> 4, 6);
  EXPECT_NE(b.cell(4, 8) & kes::CellDug, 0);
  b.hold(kes::InLeft);
  ASSERT_TRUE(b.until([&] { return b.wrenX() == 16; }, 120));
  EXPECT_EQ(b.ram(0xB0) >> 4, 4);
  b.hold(0);
  EXPECT_EQ(b.count(game::EventBonus), 2);
  EXPECT_EQ(b.score(), 100);
  EXPECT_EQ(b.count(game::EventShot), 0);
  // She turns to face along her tunnel and throws once the beetle, hunting
  // her along it, is within the spark's reach.
  b.hold(kes::InRight);
  b.frame();
  b.hold(0);
  ASSERT_TRUE(b.until(
      [&] {
        return b.ram(slot(0) + kes::CrState) == kes::CrActive && b.ram(slot(0) + kes::CrY) == 128 &&
               b.ram(slot(0) + kes::CrX) <= 16 + 40;
      },
      600));
  b.hold(kes::InFire);
  b.frame();
  b.hold(0);
  EXPECT_EQ(b.count(game::EventShot), 1);
  ASSERT_TRUE(b.until([&] { return b.count(game::EventHit) == 1; }, 30));
  EXPECT_EQ(b.events.back().Enemy, b.ram(slot(0) + kes::CrKind));
  EXPECT_EQ(b.ram(kes::RamPlayState), kes::PlayOn);
  for (const auto& e : b.events) EXPECT_EQ(e.Player, 0);
}

}  // namespace

namespace {

int dugCells(const Board& b) {
  int n = 0;
  for (int r = 0; r < kes::FieldRows; ++r)
    for (int c = 0; c < kes::FieldCols; ++c) n += (b.cell(c, r) & kes::CellDug) ? 1 : 0;
  return n;
}

class Creatures : public Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    b.g->RAM[kes::RamSpawnTime] = 255;  // no one else comes out meanwhile
  }
  int cellOf(int i, int axis) { return (b.ram(slot(i) + (axis ? kes::CrY : kes::CrX)) + 8) / 16; }
};

TEST_F(Creatures, TheBeetleRunsTheTunnelsToWren) {
  putCreature(b, 0, 1, 6, 5);  // at the den; level 1's tunnels lead down to Wren
  bool stayedInTunnels = true;
  ASSERT_TRUE(b.until(
      [&] {
        stayedInTunnels = stayedInTunnels && (b.cell(cellOf(0, 0), cellOf(0, 1)) & kes::CellDug);
        return b.ram(kes::RamPlayState) == kes::PlayDying;
      },
      400));
  EXPECT_TRUE(stayedInTunnels);
}

TEST_F(Creatures, TheGolemDigsStraightAtWren) {
  putCreature(b, 0, 3, 12, 1);  // in the earth of the top right
  const int dug = dugCells(b);
  const int far = std::abs(12 - 4) + std::abs(1 - 10);
  b.frames(400);
  EXPECT_GT(dugCells(b), dug + 3);
  EXPECT_LT(std::abs(cellOf(0, 0) - 4) + std::abs(cellOf(0, 1) - 10), far - 3);
}

TEST_F(Creatures, AWispDriftsThroughTheEarthWithoutDigging) {
  putCreature(b, 0, 2, 9, 2);  // in the tunnel of row 2; the earth below leads towards Wren
  b.g->RAM[slot(0) + kes::CrDrift] = 1;
  b.g->RAM[slot(0) + kes::CrDriftLeft] = 4;
  const int dug = dugCells(b);
  bool inEarth = false;
  for (int t = 0; t < 120; ++t) {
    b.frame();
    inEarth = inEarth || !(b.cell(cellOf(0, 0), cellOf(0, 1)) & kes::CellDug);
  }
  EXPECT_TRUE(inEarth);
  EXPECT_EQ(dugCells(b), dug);
  EXPECT_GT(cellOf(0, 1), 2) << "it went down towards Wren";
}

}  // namespace

namespace {

// ---------------------------------------------------------------- pressure

// Board b in play on the given level, Wren standing at her start.
void toLevel(Board& b, int level) {
  ASSERT_TRUE(b.play());
  if (level > 1) {
    b.g->RAM[pb() + kes::PbLevel] = static_cast<uint8_t>(level - 1);
    b.g->RAM[kes::RamPlayState] = kes::PlayClear;
    kes::setRamWord(*b.g, kes::RamStateTime, 200);
    ASSERT_TRUE(b.until([&] { return b.ram(kes::RamLevel1) == level && b.ram(kes::RamPlayState) == kes::PlayOn; }, 800));
  }
}

// Every open cell but Wren's own and the den's turns back to earth: no tunnel
// leads from the den to her.
void sealIn(Board& b) {
  const uint16_t lv = kes::levelRecord(*b.g, b.ram(kes::RamLayout));
  const int dc = b.g->Rom(static_cast<uint16_t>(lv + kes::LvDenCol)), dr = b.g->Rom(static_cast<uint16_t>(lv + kes::LvDenRow));
  const int wc = (b.wrenX() + 8) / 16, wr = (b.wrenY() + 8) / 16;
  for (int r = 0; r < kes::FieldRows; ++r)
    for (int c = 0; c < kes::FieldCols; ++c) {
      const uint8_t v = b.cell(c, r);
      if ((c == wc && r == wr) || (c == dc && r == dr) || (v & kes::CellBoulder)) continue;
      b.setCell(c, r, static_cast<uint8_t>(v & ~kes::CellDug));
    }
  kes::drawField(*b.g);
}

TEST(Pressure, EveryLevelReachesASealedInWren) {
  // She stands still in a pocket of her own; the creatures dig or drift to her
  // well before the golem would come (45 s on level 10, 90 s on level 1).
  constexpr int bound = 40 * kes::FramesPerSecond;
  for (int level = 1; level <= kes::LevelCount; ++level) {
    Board b;
    toLevel(b, level);
    sealIn(b);
    b.hold(0);
    int t = 0;
    while (b.ram(kes::RamPlayState) == kes::PlayOn && t < bound) {
      b.frame();
      ++t;
    }
    EXPECT_EQ(b.ram(kes::RamPlayState), kes::PlayDying) << "level " << level << ": not reached in " << t << " frames";
    std::printf("sealed in on level %d: reached after %d frames\n", level, t);
  }
}

TEST(Pressure, TheGolemComesOnTimeWhenEverySlotIsTaken) {
  Board b;
  ASSERT_TRUE(b.play());
  sealIn(b);
  // Four beetles out, each shut in a pocket of earth of its own far from Wren.
  const int pockets[4][2] = {{0, 0}, {13, 0}, {0, 5}, {13, 5}};
  for (int i = 0; i < kes::CreatureSlots; ++i) {
    b.setCell(pockets[i][0], pockets[i][1], kes::CellDug);
    putCreature(b, i, 1, pockets[i][0], pockets[i][1]);
  }
  const int out = b.ram(pb() + kes::PbOut);
  EXPECT_TRUE(golemTime(b)) << "the hurry-up music";
  EXPECT_EQ(b.ram(pb() + kes::PbGolem), kes::GolemOut);
  int golems = 0, beetles = 0;
  for (int i = 0; i < kes::CreatureSlots; ++i) {
    golems += b.ram(slot(i) + kes::CrKind) == 3 && b.ram(slot(i) + kes::CrState) != kes::CrFree;
    beetles += b.ram(slot(i) + kes::CrKind) == 1 && b.ram(slot(i) + kes::CrState) != kes::CrFree;
  }
  EXPECT_EQ(golems, 1);
  EXPECT_EQ(beetles, 3);
  EXPECT_EQ(b.ram(pb() + kes::PbOut), out - 1) << "the beetle it replaced comes out again later";
}

}  // namespace

namespace {

// ---------------------------------------------------------------- later passes' golems

// Frames of play, with whether the hurry-up music was sent meanwhile.
bool framesHeardHurry(Board& b, int n) {
  bool hurry = false;
  for (int t = 0; t < n; ++t) {
    b.g->Frame();
    for (uint8_t c : b.g->SndCmds) hurry = hurry || c == sound::cmd::Hurry;
    b.g->SndCmds.clear();
  }
  return hurry;
}

// The golems in the creature slots, by which of the level's golems they are.
std::vector<int> golemsOut(const Board& b) {
  std::vector<int> which;
  for (int i = 0; i < kes::CreatureSlots; ++i)
    if (b.ram(slot(i) + kes::CrKind) == static_cast<int>(kes::Creature::Golem) && b.ram(slot(i) + kes::CrState) != kes::CrFree)
      which.push_back(b.ram(slot(i) + kes::CrGolem));
  std::sort(which.begin(), which.end());
  return which;
}

void setTime(Board& b, int frames) { kes::setRamWord(*b.g, static_cast<uint16_t>(pb() + kes::PbTime), static_cast<uint16_t>(frames)); }

// From pass three (levels 21 on) a second golem follows the first, the speed
// table's seconds after the first came out; the first two passes keep their
// one golem, their player block's new cells untouched.
TEST(LaterPasses, PassThreeSendsASecondGolemAfterTheFirst) {
  for (int level : {10, 11, 20, 21, 30, 40}) {
    const bool two = level > 2 * kes::LevelCount;
    Board b;
    toLevel(b, level);
    const uint16_t head = kes::table(*b.g, kes::TocSpeeds);
    const int after = b.g->Rom(static_cast<uint16_t>(head + kes::SpSecondAfter)) * kes::FramesPerSecond;
    EXPECT_EQ(kes::golems(*b.g), two ? 2 : 1) << "level " << level;
    b.g->RAM[kes::RamSpawnTime] = 255;  // the roster stays in meanwhile
    const int due = kes::golemSeconds(*b.g) * kes::FramesPerSecond;
    setTime(b, due - 2);
    EXPECT_TRUE(framesHeardHurry(b, 5)) << "level " << level;
    EXPECT_EQ(golemsOut(b), std::vector<int>{0}) << "level " << level;
    const int at = kes::ramWord(*b.g, static_cast<uint16_t>(pb() + kes::PbGolemAt));
    EXPECT_EQ(at, two ? due + 1 : 0) << "level " << level << ": the first golem's time, kept only where a second follows";
    // The first golem has come out of the den; just before the second's time
    // nothing more comes, then the second does.
    for (int i = 0; i < kes::CreatureSlots; ++i)
      if (b.ram(slot(i) + kes::CrState) == kes::CrEmerging) b.g->RAM[slot(i) + kes::CrTime] = 1;
    b.g->RAM[kes::RamSpawnTime] = 255;
    setTime(b, due + after - 3);
    EXPECT_FALSE(framesHeardHurry(b, 2)) << "level " << level;
    EXPECT_EQ(golemsOut(b), std::vector<int>{0}) << "level " << level;
    const bool hurry = framesHeardHurry(b, 3);
    EXPECT_EQ(hurry, two) << "level " << level;
    EXPECT_EQ(golemsOut(b), two ? std::vector<int>({0, 1}) : std::vector<int>{0}) << "level " << level;
    EXPECT_EQ(b.ram(pb() + kes::PbGolem2), two ? kes::GolemOut : kes::GolemNotOut) << "level " << level;
    if (!two) {
      setTime(b, 0xF000);
      b.frames(3);
      EXPECT_EQ(golemsOut(b), std::vector<int>{0}) << "level " << level << ": one golem however long it drags on";
      EXPECT_EQ(b.ram(pb() + kes::PbGolem2), 0) << "level " << level;
    }
  }
}

// Each golem is its own: crushing the first leaves the second out (and the
// level uncleared while it is), a lost life brings back only the one that was
// out, and with both crushed the level is cleared.
TEST(LaterPasses, TheTwoGolemsAreCrushedAndComeBackEachOnItsOwn) {
  Board b;
  toLevel(b, 21);
  const uint16_t head = kes::table(*b.g, kes::TocSpeeds);
  const int after = b.g->Rom(static_cast<uint16_t>(head + kes::SpSecondAfter)) * kes::FramesPerSecond;
  b.g->RAM[kes::RamSpawnTime] = 255;
  setTime(b, kes::golemSeconds(*b.g) * kes::FramesPerSecond);
  b.frames(1);
  ASSERT_EQ(golemsOut(b), std::vector<int>{0});
  b.g->RAM[kes::RamSpawnTime] = 255;
  setTime(b, kes::ramWord(*b.g, static_cast<uint16_t>(pb() + kes::PbGolemAt)) - 1 + after);
  b.frames(kes::FramesPerSecond);  // the first comes out of the den, and the second after it
  ASSERT_EQ(golemsOut(b), std::vector<int>({0, 1}));
  // The whole roster out and removed: only the golems hold the level.
  const int n = kes::rosterLen(*b.g);
  b.g->RAM[pb() + kes::PbOut] = static_cast<uint8_t>(n);
  b.g->RAM[pb() + kes::PbRemoved] = static_cast<uint8_t>(n);
  for (int i = 0; i < kes::CreatureSlots; ++i)
    if (b.ram(slot(i) + kes::CrKind) != static_cast<int>(kes::Creature::Golem)) b.g->RAM[slot(i) + kes::CrState] = kes::CrFree;
  auto crush = [&](int which) {
    for (int i = 0; i < kes::CreatureSlots; ++i)
      if (b.ram(slot(i) + kes::CrKind) == static_cast<int>(kes::Creature::Golem) && b.ram(slot(i) + kes::CrGolem) == which &&
          kes::targetable(*b.g, i))
        kes::removeCreature(*b.g, i, kes::CrCrushed);
  };
  crush(0);
  EXPECT_EQ(b.ram(pb() + kes::PbGolem), kes::GolemRemoved);
  EXPECT_EQ(b.ram(pb() + kes::PbGolem2), kes::GolemOut);
  freeze(b);
  b.frames(2);
  EXPECT_EQ(b.ram(kes::RamPlayState), kes::PlayOn) << "the second golem is still out";
  // Caught: the second golem comes again at once, the crushed first never.
  b.g->RAM[kes::RamFreeze] = 0;
  kes::killWren(*b.g);
  ASSERT_TRUE(b.until([&] { return b.ram(kes::RamPlayState) == kes::PlayOn; }, 600));
  b.frames(2);
  EXPECT_EQ(golemsOut(b), std::vector<int>{1});
  EXPECT_EQ(b.ram(pb() + kes::PbGolem), kes::GolemRemoved);
  crush(1);
  b.frames(2);
  EXPECT_EQ(b.ram(kes::RamPlayState), kes::PlayClear) << "both golems and the roster removed";
}

}  // namespace
