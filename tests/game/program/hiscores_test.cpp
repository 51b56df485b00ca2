// The high score table in the board's battery-backed RAM: a new entry outlasts
// a reset, a damaged memory gives the table of a fresh board, and the entry
// screens show the rank, the time left and the new entry highlighted.
#include <gtest/gtest.h>

#include "game/program/codes.h"
#include "game/program/fixture.h"
#include "game/program/kestrove.h"

namespace {

using kestest::Board;
using kestest::onScreen;
namespace kes = game::kes;

// Ends the game in play with player p's score set to points (lives run out at once).
void endWithScore(Board& b, int64_t points, int p = 0) {
  const uint16_t pb = kes::blockOf(p);
  b.g->RAM[pb + kes::PbLives] = 1;
  b.g->RAM[pb + kes::PbScore] = static_cast<uint8_t>(points & 0xFF);
  b.g->RAM[pb + kes::PbScore + 1] = static_cast<uint8_t>((points >> 8) & 0xFF);
  b.g->RAM[pb + kes::PbScore + 2] = static_cast<uint8_t>(points >> 16);
  const uint16_t s = kes::RamCreatures;
  b.g->RAM[s + kes::CrState] = kes::CrActive;
  b.g->RAM[s + kes::CrKind] = 1;
  b.g->RAM[s + kes::CrX] = static_cast<uint8_t>(kes::wrenX(*b.g));
  b.g->RAM[s + kes::CrY] = static_cast<uint8_t>(kes::wrenY(*b.g));
  b.g->RAM[kes::RamFreeze] = 0;
}

bool entering(Board& b) {
  return b.until([&] { return b.mode() == kes::ModeOver && onScreen(*b.g, "ENTER YOUR INITIALS"); }, 800);
}

// Initials typed with the stick: each letter stepped up from A, then fire.
void type(Board& b, const char* letters) {
  for (const char* c = letters; *c; ++c) {
    for (char l = 'A'; l < *c; ++l) {
      b.hold(kes::InUp);
      b.frames(1);
      b.hold(0);
      b.frames(1);
    }
    b.hold(kes::InFire);
    b.frames(2);
    b.hold(0);
    b.frames(2);
  }
}

std::string initialsAt(const game::Game& g, int rank) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += static_cast<char>(g.RAM[kes::RamHiscores + kes::HiRecord * rank + i]);
  return s;
}

TEST(HighScores, ANewEntryOutlastsAReset) {
  Board first;
  ASSERT_TRUE(first.play());
  endWithScore(first, 17230);
  ASSERT_TRUE(entering(first));
  type(first, "CAB");
  ASSERT_TRUE(first.until([&] { return first.mode() == kes::ModeAttract; }, 600));
  ASSERT_EQ(initialsAt(*first.g, 1), "CAB");
  EXPECT_TRUE(kes::nvValid(*first.g));

  // A new board (the machine reset, or the program started again) with the
  // battery RAM carried over.
  Board second;
  second.g->NVRAM = first.g->NVRAM;
  ASSERT_TRUE(second.attract());
  EXPECT_EQ(initialsAt(*second.g, 1), "CAB");
  EXPECT_EQ(kes::hiscore(*second.g, 1), 17230);
  EXPECT_EQ(kes::hiscore(*second.g, 2), 15000) << "the old second moved down";
  EXPECT_EQ(kes::hiscore(*second.g, 4), 7500) << "the old fifth fell off";
  ASSERT_TRUE(second.until([&] { return onScreen(*second.g, "BEST TUNNELLERS"); }, 1500));
  EXPECT_TRUE(onScreen(*second.g, "CAB")) << "the attract table shows it";
  EXPECT_EQ(second.g->NVRAM, first.g->NVRAM) << "a sound memory is left as it was";
}

TEST(HighScores, ADamagedMemoryGivesTheTableOfAFreshBoard) {
  Board reference;
  reference.frames(2);
  kes::storeHiscores(*reference.g);
  const auto fresh = reference.g->NVRAM;
  ASSERT_TRUE(kes::nvValid(*reference.g));

  // A sound memory holding another table, to damage in each case.
  game::Game other;
  other.NVRAM = fresh;
  for (int i = 0; i < 3; ++i) other.NVRAM[kes::NvTable + i] = 'Q';
  for (int k = 0; k < kes::HiEntries * kes::HiRecord; ++k)
    other.RAM[kes::RamHiscores + k] = other.NVRAM[kes::NvTable + k];
  kes::storeHiscores(other);
  ASSERT_TRUE(kes::nvValid(other));

  const struct {
    const char* what;
    int at;
  } cases[] = {
      {"a letter of the table", kes::NvTable + 7},
      {"a score byte", kes::NvTable + 3},
      {"the sum", kes::NvSum},
      {"the mark", 0},
      {"the version", 2},
  };
  for (const auto& c : cases) {
    Board b;
    b.g->NVRAM = other.NVRAM;
    b.g->NVRAM[static_cast<size_t>(c.at)] ^= 0x04;
    const auto damaged = b.g->NVRAM;
    b.frames(2);
    EXPECT_EQ(initialsAt(*b.g, 0), "WRN") << c.what;
    EXPECT_EQ(kes::hiscore(*b.g, 0), 20000) << c.what;
    EXPECT_EQ(b.g->NVRAM, damaged) << c.what << ": left alone until the next entry";
  }

  // A table whose sum is right but whose content cannot be: out of order,
  // a score the digits cannot show, a control character for a letter.
  const struct {
    const char* what;
    int at;
    uint8_t value;
  } unsound[] = {
      {"the fifth above the first", kes::NvTable + 4 * kes::HiRecord + 5, 0x7F},
      {"a score not a multiple of ten", kes::NvTable + 3, 0x21},
      {"a control character", kes::NvTable + 1, 0x07},
  };
  for (const auto& c : unsound) {
    Board b;
    for (int k = 0; k < kes::HiEntries * kes::HiRecord; ++k)
      b.g->RAM[kes::RamHiscores + k] = other.NVRAM[kes::NvTable + k];
    b.g->RAM[kes::RamHiscores + c.at - kes::NvTable] = c.value;
    kes::storeHiscores(*b.g);
    b.frames(2);
    EXPECT_EQ(initialsAt(*b.g, 0), "WRN") << c.what;
  }
}

TEST(HighScores, EntryShowsRankAndTimeLeftAndTheTableLightsTheNewEntry) {
  Board b;
  ASSERT_TRUE(b.play());
  endWithScore(b, 12000);  // between 15000 and 10000: rank 3
  ASSERT_TRUE(entering(b));
  EXPECT_TRUE(onScreen(*b.g, "RANK 3"));
  EXPECT_TRUE(onScreen(*b.g, "TIME 30"));
  b.frames(5 * kes::FramesPerSecond + 2);
  EXPECT_TRUE(onScreen(*b.g, "TIME 25")) << "the time counts down";
  type(b, "DOT");
  ASSERT_TRUE(b.until([&] { return onScreen(*b.g, "BEST TUNNELLERS"); }, 200));
  // Rank 3 is row 9 + 2 * 2 = 13: yellow letters, a marker, the rank blinking.
  auto inkAt = [&](int col, int row) { return kes::charAt(*b.g, col, row) >> 8; };
  EXPECT_EQ(inkAt(9, 13), game::art::InkYellow);
  EXPECT_EQ(inkAt(9, 11), game::art::InkWhite);
  EXPECT_EQ(kes::charAt(*b.g, 4, 13), game::art::text('>', game::art::InkRed));
  bool blinked = false;
  for (int t = 0; t < 40; ++t) {
    b.frame();
    blinked = blinked || kes::charAt(*b.g, 6, 13) == game::art::Blank;
  }
  EXPECT_TRUE(blinked);
}

TEST(HighScores, TwoEntriesOfOneGameAreBothLit) {
  Board b;
  ASSERT_TRUE(b.play(2));
  // Player 1 scores 11000 (rank 3), player 2 then 16000 (rank 2): player 1's
  // entry moves down to rank 4 and both stay lit.
  for (int p = 0; p < 2; ++p) {
    const uint16_t pb = kes::blockOf(p);
    const int64_t s = p == 0 ? 11000 : 16000;
    b.g->RAM[pb + kes::PbScore] = static_cast<uint8_t>(s & 0xFF);
    b.g->RAM[pb + kes::PbScore + 1] = static_cast<uint8_t>(s >> 8);
  }
  b.g->RAM[kes::blockOf(1) + kes::PbLives] = 0;
  endWithScore(b, 11000, 0);
  ASSERT_TRUE(entering(b));
  type(b, "ONE");
  ASSERT_TRUE(b.until([&] { return onScreen(*b.g, "PLAYER 2") && b.ram(kes::RamEntry) == 'A'; }, 200));
  type(b, "TWO");
  ASSERT_TRUE(b.until([&] { return onScreen(*b.g, "BEST TUNNELLERS"); }, 200));
  EXPECT_EQ(initialsAt(*b.g, 1), "TWO");
  EXPECT_EQ(initialsAt(*b.g, 3), "ONE");
  EXPECT_EQ(b.ram(kes::RamNewRanks), (1 << 1) | (1 << 3));
}

}  // namespace
