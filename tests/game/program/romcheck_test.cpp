// A program image that is not sound stops the board at power-on with the
// game's message on its screen, before any table is read; one that passes the
// check is safe to play whatever its tables hold.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/program/creatures.h"
#include "game/program/fixture.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace {

namespace kes = game::kes;
using kestest::fixSum;
using kestest::textOnScreen;

// Turns a board address into an index without a check. An address below RomBase wraps to a huge
// index, so callers must pass addresses inside the image.
size_t off(uint32_t addr) { return addr - kes::RomBase; }
uint16_t wordAt(const std::vector<uint8_t>& img, uint32_t addr) {
  return static_cast<uint16_t>(img[off(addr)] | img[off(addr) + 1] << 8);
}
// Stores the low byte first, as wordAt reads it: 0x1000 is written as 0x00, then 0x10.
void setWord(std::vector<uint8_t>& img, uint32_t addr, uint16_t v) {
  img[off(addr)] = static_cast<uint8_t>(v & 0xFF);
  img[off(addr) + 1] = static_cast<uint8_t>(v >> 8);
}
uint16_t tableAt(const std::vector<uint8_t>& img, kes::Toc slot) { return wordAt(img, kes::RomToc + 2u * slot); }
// layout counts from 0, while the board's messages count from 1: layout 4 is shown as LEVEL 5.
uint16_t levelAt(const std::vector<uint8_t>& img, int layout) {
  return wordAt(img, tableAt(img, kes::TocLevels) + 2u * layout);
}

// Runs a fresh board on the image for some frames and tells whether it stopped.
bool stops(const std::vector<uint8_t>& img, int frames, std::unique_ptr<game::Game>& g) {
  // The board is handed back through g so that the caller can look at its screen and sound
  // commands after the run.
  g = game::New(img);
  for (int i = 0; i < frames; ++i) g->Frame();
  return g->RAM[kes::RamMode] == kes::ModeStopped;
}

TEST(RomCheck, TheBuiltImageIsSound) {
  auto g = game::New(kestest::image());
  // The control for the cases below: a check that refused every image would pass them all, but not
  // this.
  EXPECT_EQ(kes::imageFault(*g).what, "");
}

// One fault of each kind, the checksum made to fit; each shows its own message.
TEST(RomCheck, EachBadTableStopsTheBoardWithItsMessage) {
  using edit = std::function<void(std::vector<uint8_t>&)>;
  const struct {
    const char* name;
    // Gets the image itself, so an edit can look up where a table lies before it changes a byte
    // there.
    edit change;
    const char* what;
    const char* where;
    // True only for the checksum case, where fitting the sum again would undo the damage. In the
    // others an unfitted sum would stop the board with the checksum message before the table at
    // fault was reported.
    bool keepSum;
  } cases[] = {
      {"checksum word", [](auto& i) { i[off(kes::RomChecksum)] ^= 0x40; }, "ROM CHECKSUM ERROR", "WANT", true},
      {"magic", [](auto& i) { i[off(kes::RomMagic)] = 'X'; }, "ROM FORMAT ERROR", "NOT A KESTROVE PROGRAM", false},
      {"format", [](auto& i) { i[off(kes::RomFormat)] = 2; }, "ROM FORMAT ERROR", "FORMAT 2 WANT 1", false},
      {"levels below the image", [](auto& i) { setWord(i, kes::RomToc + 2 * kes::TocLevels, 0x1000); },
       "ROM TABLE ERROR", "LEVELS", false},
      {"level record past the end", [](auto& i) { setWord(i, tableAt(i, kes::TocLevels) + 4, 0xFFF0); },
       "ROM TABLE ERROR", "LEVEL 3 RECORD", false},
      {"roster kind 7", [](auto& i) { i[off(levelAt(i, 0) + kes::LvRoster)] = 7; }, "ROM TABLE ERROR",
       "LEVEL 1 ROSTER KIND 7", false},
      {"roster kind 0", [](auto& i) { i[off(levelAt(i, 0) + kes::LvRoster)] = 0; }, "ROM TABLE ERROR",
       "LEVEL 1 ROSTER KIND 0", false},
      {"golem in a roster", [](auto& i) { i[off(levelAt(i, 4) + kes::LvRoster)] = 3; }, "ROM TABLE ERROR",
       "LEVEL 5 ROSTER KIND 3", false},
      {"roster too long", [](auto& i) { i[off(levelAt(i, 1) + kes::LvRosterLen)] = kes::RosterMax + 1; },
       "ROM TABLE ERROR", "LEVEL 2 ROSTER LENGTH", false},
      {"den off the field", [](auto& i) { i[off(levelAt(i, 0) + kes::LvDenCol)] = kes::FieldCols; },
       "ROM TABLE ERROR", "LEVEL 1 DEN", false},
      {"Wren off the field", [](auto& i) { i[off(levelAt(i, 9) + kes::LvWrenRow)] = kes::FieldRows; },
       "ROM TABLE ERROR", "LEVEL 10 START", false},
      {"gem count", [](auto& i) { i[off(levelAt(i, 0) + kes::LvGems)]++; }, "ROM TABLE ERROR",
       "LEVEL 1 GEM COUNT", false},
      {"background page", [](auto& i) { i[off(levelAt(i, 0) + kes::LvPage)] = 8; }, "ROM TABLE ERROR",
       "LEVEL 1 PAGE", false},
      {"text past the end", [](auto& i) { setWord(i, tableAt(i, kes::TocTexts) + 2 * 5, 0xFFFE); },
       "ROM TABLE ERROR", "TEXT 5", false},
      {"gem streak of 0", [](auto& i) { i[off(tableAt(i, kes::TocScores) + kes::ScStreakLen)] = 0; },
       "ROM TABLE ERROR", "GEM STREAK LENGTH 0", false},
      {"stunned crush times 0", [](auto& i) { i[off(tableAt(i, kes::TocScores) + kes::ScStunned)] = 0; },
       "ROM TABLE ERROR", "STUNNED CRUSH", false},
      {"drop chain of 9", [](auto& i) { i[off(tableAt(i, kes::TocScores) + kes::ScChain)] = 9; }, "ROM TABLE ERROR",
       "DROP CHAIN", false},
      {"rock with a gem in it", [](auto& i) { i[off(levelAt(i, 1) + kes::LvCells)] = kes::CellRock | kes::CellDug; },
       "ROM TABLE ERROR", "LEVEL 2 ROCK", false},
      {"unknown cell bit", [](auto& i) { i[off(levelAt(i, 0) + kes::LvCells)] |= 0x04; }, "ROM TABLE ERROR",
       "LEVEL 1 CELL", false},
      {"speeds past the end", [](auto& i) { setWord(i, kes::RomToc + 2 * kes::TocSpeeds, 0xFFA0); },
       "ROM TABLE ERROR", "SPEEDS", false},
      {"five wisps a pass", [](auto& i) { i[off(tableAt(i, kes::TocSpeeds) + kes::SpPassWisps)] = kes::PassWispsMax + 1; },
       "ROM TABLE ERROR", "PASS WISPS", false},
      {"a second golem from pass 27",
       [](auto& i) { i[off(tableAt(i, kes::TocSpeeds) + kes::SpSecondGolem)] = kes::SecondGolemPassMax + 1; },
       "ROM TABLE ERROR", "SECOND GOLEM", false},
      {"a second golem 121 s after the first",
       [](auto& i) { i[off(tableAt(i, kes::TocSpeeds) + kes::SpSecondAfter)] = kes::SecondAfterMax + 1; },
       "ROM TABLE ERROR", "SECOND GOLEM", false},
      {"scores past the end", [](auto& i) { setWord(i, kes::RomToc + 2 * kes::TocScores, 0xFFF0); },
       "ROM TABLE ERROR", "SCORES", false},
      {"palettes past the end", [](auto& i) { setWord(i, kes::RomToc + 2 * kes::TocPalettes, 0xFFF8); },
       "ROM TABLE ERROR", "PALETTES", false},
      {"demonstrations past the end", [](auto& i) { setWord(i, kes::RomToc + 2 * kes::TocDemo, 0xFFFD); },
       "ROM TABLE ERROR", "DEMONSTRATIONS", false},
      {"demonstrations below the image", [](auto& i) { setWord(i, kes::RomToc + 2 * kes::TocDemo, 0x0800); },
       "ROM TABLE ERROR", "DEMONSTRATIONS", false},
      {"no demonstration", [](auto& i) { i[off(tableAt(i, kes::TocDemo))] = 0; }, "ROM TABLE ERROR",
       "DEMONSTRATIONS", false},
      {"script without its end",
       [](auto& i) {
         // The 1 skips the count byte at the head of the table, the one the case before zeroes.
         // The script is moved to the last three bytes of the address space, and the bytes at
         // 0xFFFD and 0xFFFF are made non-zero so that no end is found there.
         setWord(i, tableAt(i, kes::TocDemo) + 1 + kes::DmScript, 0xFFFD);
         i[off(0xFFFD)] = 1;
         i[off(0xFFFF)] = 1;
       },
       "ROM TABLE ERROR", "DEMONSTRATION 1", false},
      {"script below the image", [](auto& i) { setWord(i, tableAt(i, kes::TocDemo) + 1 + kes::DmScript, 0x0800); },
       "ROM TABLE ERROR", "DEMONSTRATION 1", false},
      {"demonstration of level 21", [](auto& i) { i[off(tableAt(i, kes::TocDemo) + 1 + kes::DmLevel)] = 21; },
       "ROM TABLE ERROR", "DEMONSTRATION 1", false},
      {"high scores past the end", [](auto& i) { setWord(i, kes::RomToc + 2 * kes::TocHiscores, 0xFFF0); },
       "ROM TABLE ERROR", "HIGH SCORES", false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that an image holds one fault and the message can be tied to
    // it.
    std::vector<uint8_t> img = kestest::image();
    c.change(img);
    if (!c.keepSum) fixSum(img);
    std::unique_ptr<game::Game> g;
    // An ASSERT, since the screen of a board that plays on says nothing about the fault; the cases
    // after it are then not run.
    ASSERT_TRUE(stops(img, 30, g)) << c.name;
    EXPECT_TRUE(textOnScreen(*g, c.what)) << c.name;
    EXPECT_TRUE(textOnScreen(*g, c.where)) << c.name;
    EXPECT_TRUE(textOnScreen(*g, "BOARD STOPPED")) << c.name;
    // stops() never clears the queue, so besides the silence command this shows that no other
    // sound was asked for.
    EXPECT_EQ(g->SndCmds, std::vector<uint8_t>{sound::cmd::StopAll}) << c.name << ": silence, then nothing";
  }
}

// A first program ROM file of random bytes: the sum is wrong and says so.
TEST(RomCheck, RandomFirstRomStopsOnTheChecksum) {
  // mt19937 gives the same numbers for a seed on every platform, so these eight images do not
  // change from run to run.
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::vector<uint8_t> img = kestest::image();
    std::mt19937 r(seed);
    // This also overwrites the KESTROVE mark at the front of the image. That the checksum message
    // still appears shows that the sum is judged before the format.
    for (size_t k = 0; k < 4096; ++k) img[k] = static_cast<uint8_t>(r());
    std::unique_ptr<game::Game> g;
    ASSERT_TRUE(stops(img, 200, g)) << seed;
    EXPECT_TRUE(textOnScreen(*g, "ROM CHECKSUM ERROR")) << seed;
    EXPECT_EQ(g->RAM[kes::RamInGame], 0);
  }
}

// Where the tables lie in the image, as its table of contents says: the
// mutations below land in them.
std::vector<std::pair<uint32_t, uint32_t>> tableSpans(const std::vector<uint8_t>& img) {
  // Pairs of a start address and a size in bytes.
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  // The table of contents is itself a target, so a mutation can send a whole table elsewhere.
  spans.emplace_back(kes::RomToc, 2 * kes::TocCount);
  spans.emplace_back(tableAt(img, kes::TocLevels), 2 * kes::LevelCount);
  // Stops short of the cells, because mutated() changes those in a way of its own.
  for (int l = 0; l < kes::LevelCount; ++l) spans.emplace_back(levelAt(img, l), kes::LvCells);
  // Covers the addresses of the texts, not their characters.
  spans.emplace_back(tableAt(img, kes::TocTexts), 2 * kes::TextCount);
  spans.emplace_back(tableAt(img, kes::TocSpeeds), kes::SpHead + kes::Difficulties * kes::LevelCount * kes::SpeedRow);
  spans.emplace_back(tableAt(img, kes::TocScores), kes::ScoreTableSize);
  spans.emplace_back(tableAt(img, kes::TocPalettes), 16 * kes::PaletteCount);
  // A fixed stretch from the head of the table, not a length worked out from its records.
  spans.emplace_back(tableAt(img, kes::TocDemo), 64);
  spans.emplace_back(tableAt(img, kes::TocHiscores), kes::HiEntries * kes::HiRecord);
  return spans;
}

std::vector<uint8_t> mutated(unsigned seed) {
  std::vector<uint8_t> img = kestest::image();
  // Taken before the first change, so a table address altered in one round does not move the spans
  // for the next.
  const auto spans = tableSpans(img);
  std::mt19937 r(seed);
  // One to four rounds; a round whose address falls outside the image changes nothing.
  const int changes = 1 + static_cast<int>(r() % 4);
  for (int n = 0; n < changes; ++n) {
    if (r() % 3 == 0) {
      // A cell of a layout: tunnel, boulder and den bits at random, its gem kept.
      const uint32_t cell = levelAt(img, static_cast<int>(r() % kes::LevelCount)) + kes::LvCells + r() % kes::FieldCells;
      // An earlier round may have altered the record's address. The sum is kept in 32 bits, so one
      // past 0xFFFF shows up here instead of wrapping round.
      if (cell < kes::RomBase || cell > 0xFFFF) continue;
      uint8_t& v = img[off(cell)];
      // The gem bit stays so that the level's gem count still fits; otherwise such an image would
      // be stopped for its count and the odd layout never played. Bits other than these four are
      // cleared.
      v = static_cast<uint8_t>((v & kes::CellGem) | (r() & (kes::CellDug | kes::CellBoulder | kes::CellDen)));
      continue;
    }
    // Picks a span first and then a byte in it, so a byte of a short table is hit more often than
    // one of a long table.
    const auto& [start, size] = spans[r() % spans.size()];
    const uint32_t a = start + r() % size;
    if (a < kes::RomBase || a > 0xFFFF) continue;
    uint8_t& b = img[off(a)];
    switch (r() % 4) {
      case 0: b = 0; break;
      case 1: b = 0xFF; break;
      // One up or one down, to land just beyond a limit. It wraps within the byte: 0 less 1 is
      // 255.
      case 2: b = static_cast<uint8_t>(b + (r() % 2 ? 1 : -1)); break;
      default: b = static_cast<uint8_t>(r()); break;
    }
  }
  // Must come last: with a stale sum the board would stop on the checksum and the changed tables
  // would not be tried.
  fixSum(img);
  return img;
}

// Power-on into the demonstration, and a game with coins, a start and random
// controls: a board that starts plays on with no fault. Once the game is on,
// its player is sent to a level of the seed's choosing for the next life, with
// lives to spare, so every level's record gets played.
void playOn(const std::vector<uint8_t>& img, unsigned seed) {
  {
    auto g = game::New(img);
    // No coin and no input here, so the board is left to run by itself. The block ends its life
    // before the second board is made.
    for (int i = 0; i < 1300; ++i) g->Frame();
  }
  auto g = game::New(img);
  std::mt19937 r(seed);
  uint8_t held = game::PadIdle;
  for (int i = 0; i < 2400; ++i) {
    // By frame 300 the start at frame 100 has taken effect if the image is sound. A board that
    // stopped is not in play mode and is left alone.
    if (i == 300 && g->RAM[kes::RamMode] == kes::ModePlay) {
      const uint16_t pb = kes::blockOf(0);
      // Gives levels 1 to 12: seed 0 goes to level 1 and seed 127, with 127 % 12 = 7, to level 8.
      g->RAM[pb + kes::PbLevel] = static_cast<uint8_t>(1 + seed % 12);
      g->RAM[pb + kes::PbReady] = 0;
      g->RAM[pb + kes::PbLives] = 5;
    }
    // Both coins go in before start is pressed at frame 100.
    if (i == 60 || i == 70) g->Coin();
    // Inputs are low when pressed, so start is its bit cleared from the idle value, held for
    // frames 100 to 103.
    g->System = i >= 100 && i < 104 ? static_cast<uint8_t>(game::SysIdle & ~game::SysStart1) : game::SysIdle;
    // Holds one of five controls for 20 frames at a time: a draw of 2 clears bit 2 and gives 0xFB.
    // Frame 0 draws too, so the idle value above is replaced at once.
    if (i % 20 == 0) held = static_cast<uint8_t>(~(1u << (r() % 5)));
    g->P1 = g->P2 = held;
    // The first 901 frames run without the filter and the rest with it, so both ways of reading
    // the controls meet the changed tables.
    g->Relaxed = i > 900;
    g->Frame();
    // Nothing here plays the sounds, so the queue is emptied each frame to keep it from growing.
    g->SndCmds.clear();
  }
}

// The parameter picks a block of eight seeds.
class MutatedTables : public testing::TestWithParam<unsigned> {};

// Faults of the game program end the process, so each image runs in a child
// of its own: it must end normally, with no fault, crash or sanitizer report.
TEST_P(MutatedTables, StopTheBoardOrPlayWithoutFault) {
  // In this style the child runs the test program afresh up to the death test instead of going on
  // from a fork, so the image is made again there and must depend on the seed alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (unsigned k = 0; k < 8; ++k) {
    // Parameter 3 covers seeds 24 to 31; the sixteen parameters together cover 0 to 127 with no
    // overlap.
    const unsigned seed = GetParam() * 8 + k;
    const std::vector<uint8_t> img = mutated(seed);
    // A board that stops with its message passes as well as one that plays on, since playOn
    // returns in both cases. The child then leaves with code 0 through _Exit, which skips the
    // clean-up at exit; a crash gives another status and fails.
    EXPECT_EXIT(
        {
          playOn(img, seed);
          std::_Exit(0);
        },
        testing::ExitedWithCode(0), "")
        << "seed " << seed;
  }
}

// Range leaves out its upper end, so the parameters are 0 to 15. Each is a test of its own and can
// be run alone or in parallel.
INSTANTIATE_TEST_SUITE_P(Seeds, MutatedTables, testing::Range(0u, 16u));

}  // namespace
