// The program image built from rom/levels/ and rom/program/: its layout, the
// checksum the self-test checks, agreement with the art catalogue, and the
// builder's errors on bad sources.
#include "rom/tools/program.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "assets/gfx.h"
#include "game/program/codes.h"
#include "game/program/romlayout.h"

namespace {

namespace fs = std::filesystem;
namespace kes = game::kes;

// Builds the image on the first call and hands the same copy to the tests that read it. If the
// build throws, the test that called fails and the next call tries again.
const std::vector<uint8_t>& built() {
  static const std::vector<uint8_t> img = rom::buildProgram(KESTROVE_ROM_DIR);
  return img;
}

// Takes a board address, not an index. There is no range check, so an address below RomBase or
// past the end of the image must not be passed.
uint8_t at(uint16_t addr) { return built()[addr - kes::RomBase]; }
// Words are stored low byte first: 0x34 followed by 0x12 reads as 0x1234.
uint16_t wordAt(uint16_t addr) { return static_cast<uint16_t>(at(addr) | at(static_cast<uint16_t>(addr + 1)) << 8); }
// The table of contents is a row of two-byte addresses, so slot t lies 2 * t bytes into it.
uint16_t tableAt(kes::Toc t) { return wordAt(static_cast<uint16_t>(kes::RomToc + 2 * t)); }

TEST(ProgramImage, SizeChecksumAndRepeatability) {
  // An ASSERT, because the reads that follow index the image unchecked and must not run on one of
  // the wrong size. 20480 bytes is 5 * 4096.
  ASSERT_EQ(built().size(), 20480u);
  EXPECT_EQ(wordAt(kes::RomChecksum), rom::programSum(built()));
  // A second build from the same folder must match byte for byte, so nothing that varies between
  // builds, such as the time, may find its way into the image.
  EXPECT_EQ(rom::buildProgram(KESTROVE_ROM_DIR), built());
  EXPECT_EQ(std::string(built().begin(), built().begin() + 8), "KESTROVE");
  for (int t = 0; t < kes::TocCount; ++t) {
    const uint16_t a = tableAt(static_cast<kes::Toc>(t));
    // This is a lower bound only: it catches a slot that points at the header or below, not one
    // that points past the end.
    EXPECT_GE(a, kes::RomTables) << t;
  }
  // The order matters: the byte at each entry address must equal the entry's position in this
  // list, from 0 for EntrySelfTest to 5 for EntryGameOver.
  const uint16_t entries[] = {kes::EntrySelfTest, kes::EntryAttract, kes::EntryDemo,
                              kes::EntryCredit, kes::EntryPlay, kes::EntryGameOver};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(at(entries[k]), k);
}

TEST(ProgramImage, PalettesAndPagesAgreeWithTheArtCatalogue) {
  // Palettes lie one after another, 16 bytes each, so register r of palette p is at pal + 16 * p +
  // r.
  const uint16_t pal = tableAt(kes::TocPalettes);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(at(static_cast<uint16_t>(pal + 16 * kes::PalTitle + r)), game::art::TitlePalette[r]) << r;
    EXPECT_EQ(at(static_cast<uint16_t>(pal + 16 * kes::PalAttract + r)), game::art::AttractPalette[r]) << r;
  }
  // Only registers 0-7 are compared for play. Registers 8-15 come from the level's own record, at
  // LvEarth, and are looked at below.
  for (int r = 0; r < 8; ++r) EXPECT_EQ(at(static_cast<uint16_t>(pal + 16 * kes::PalPlay + r)), game::art::Inks[r]);
  // A level's earth and page come from its level file alone: every level has
  // a page of earth (1-7), and no two levels look alike.
  std::set<std::vector<uint8_t>> looks;
  for (int lv = 0; lv < kes::LevelCount; ++lv) {
    // TocLevels leads to a list of two-byte record addresses, not to the records themselves, hence
    // the second read. lv counts from 0, while the messages print lv + 1.
    const uint16_t rec = wordAt(static_cast<uint16_t>(tableAt(kes::TocLevels) + 2 * lv));
    std::vector<uint8_t> look;
    // The eight earth colours and then the page make a nine-byte key. Two levels may share a page
    // or a set of colours, but not both.
    for (int r = 0; r < 8; ++r) look.push_back(at(static_cast<uint16_t>(rec + kes::LvEarth + r)));
    const int page = at(static_cast<uint16_t>(rec + kes::LvPage));
    EXPECT_GE(page, 1) << lv;
    EXPECT_LE(page, 7) << lv;
    look.push_back(static_cast<uint8_t>(page));
    // insert reports false in second when an equal key is already in the set, so the later level
    // of a matching pair is the one named.
    EXPECT_TRUE(looks.insert(look).second) << "level " << lv + 1 << " looks like another";
  }
}

TEST(ProgramImage, BouldersStandOutFromEveryBandOfEarth) {
  // The boulder's body is ink 5; the earth's bands are registers 9-13 (deep,
  // dark, mid, light, high). A band of the boulder's colour hides it.
  const auto body = assets::Palette(game::art::Inks[5]);
  for (int lv = 0; lv < kes::LevelCount; ++lv)
    for (int r = 9; r <= 13; ++r) {
      const uint16_t rec = wordAt(static_cast<uint16_t>(tableAt(kes::TocLevels) + 2 * lv));
      // LvEarth starts at register 8, so register 9 is at offset 1 and register 13 at offset 5.
      const auto c = assets::Palette(at(static_cast<uint16_t>(rec + kes::LvEarth + r - 8)));
      // The distance is the sum of the differences in red, green and blue: 30, 25 and 15 add up to
      // 70, which just passes.
      const int d = std::abs(c.r - body.r) + std::abs(c.g - body.g) + std::abs(c.b - body.b);
      EXPECT_GE(d, 70) << "level " << lv + 1 << " register " << r;
    }
}

TEST(ProgramImage, LevelsAreWellFormed) {
  for (int lv = 0; lv < kes::LevelCount; ++lv) {
    const uint16_t rec = wordAt(static_cast<uint16_t>(tableAt(kes::TocLevels) + 2 * lv));
    int gems = 0, dens = 0;
    for (int k = 0; k < kes::FieldCells; ++k) {
      const uint8_t c = at(static_cast<uint16_t>(rec + kes::LvCells + k));
      gems += (c & kes::CellGem) ? 1 : 0;
      dens += (c & kes::CellDen) ? 1 : 0;
    }
    // The stored count must agree with the cells; the power-on check stops the board on a level
    // where it does not.
    EXPECT_EQ(gems, at(static_cast<uint16_t>(rec + kes::LvGems))) << lv;
    EXPECT_EQ(dens, 1) << lv;
    // Cells are stored row by row. With 14 to a row, a start at row 10, column 4 is cell 10 * 14 +
    // 4 = 144.
    const int wren = at(static_cast<uint16_t>(rec + kes::LvWrenRow)) * kes::FieldCols + at(static_cast<uint16_t>(rec + kes::LvWrenCol));
    EXPECT_NE(at(static_cast<uint16_t>(rec + kes::LvCells + wren)) & kes::CellDug, 0) << "Wren starts in a tunnel";
    const int roster = at(static_cast<uint16_t>(rec + kes::LvRosterLen));
    EXPECT_GE(roster, 1);
    EXPECT_LE(roster, kes::RosterMax);
  }
}

// A copy of the table sources in a scratch folder, one line of one file changed.
class BadSource : public testing::Test {
 protected:
  // Clears the folder before copying, so it can be called again in the middle of a test to undo an
  // earlier change.
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* sub : {"levels", "program"})
      fs::copy(fs::path(KESTROVE_ROM_DIR) / sub, dir / sub, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Changes the first match only, and from may run over several lines. If it is not found the
  // ASSERT fails the test but returns only from this helper, so the caller carries on.
  void replace(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(dir / file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const size_t p = text.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    text.replace(p, from.size(), to);
    std::ofstream(dir / file) << text;
  }
  // Gives the builder's message, or an empty string if the build succeeds. An exception of another
  // type is not caught here and fails the test.
  std::string error() {
    try {
      rom::buildProgram(dir);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  // A folder of this fixture's own, so parallel runs do not share it.
  fs::path dir = fs::temp_directory_path() /
                 ("kestrove-program-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
};

TEST_F(BadSource, ErrorsNameTheFileAndLine) {
  const struct {
    const char* file;
    const char* from;
    // An empty replacement leaves a blank line behind, so the numbers of the lines after it do not
    // move.
    const char* to;
    // Any part of the message will do; cases without a line number pin the wording alone.
    const char* message;
  } cases[] = {
      {"levels/level01.txt", "#O##W.....####", "#O##W....W####", "levels/level01.txt:18: the grid needs exactly one W"},
      {"levels/level01.txt", "#O##W.....####", "#O##W.....####x", "levels/level01.txt:29: grid row must be 14 cells wide"},
      {"levels/level01.txt", "#O##W.....####", "#O##W...?.####", "levels/level01.txt:29: unknown cell '?'"},
      {"levels/level01.txt", "##**######O###", "##**###O##O###", "levels/level01.txt:19: a boulder must rest on earth"},
      {"levels/level01.txt", "roster B B B W B", "roster B X", "levels/level01.txt:9: roster: B (beetle) or W (wisp)"},
      {"levels/level01.txt", "earth 15 7 7 2", "earth 15 7 9 2", "levels/level01.txt:17: green 9 is out of range 0..7"},
      {"levels/level01.txt", "page 1", "", "missing page"},
      {"levels/level01.txt", "##**######O###\n##**###.#*#*##", "##**######O###\n##**###.#***##",
       "levels/level01.txt:20: a gem under a boulder: use '+'"},
      {"levels/level01.txt", "##**###.#*#*##", "##+*###.#*#*##", "levels/level01.txt:20: '+' is a gem under a boulder"},
      {"program/scores.txt", "stunned 2", "stunned 9", "9 is out of range 1..8"},
      {"program/scores.txt", "chain 4", "", "missing"},
      {"levels/level01.txt", "#**###.###O###\n######D#######\n##O###.###**##", "#**#######O###\n######D#######\n##O#######**##",
       "levels/level01.txt:24: the den must open onto a tunnel"},
      {"program/texts.txt", "RAM_OK        12 12 0", "RAM_OKAY      12 12 0", "program/texts.txt:7: unknown text name: RAM_OKAY"},
      {"program/texts.txt", "\"RAM OK\"", "\"RAM OK", "program/texts.txt:7: unterminated quoted text"},
      {"program/texts.txt", "RAM_OK        12 12 0", "RAM_OK        28 12 0", "text runs off the screen"},
      {"program/speeds.txt", "wren walk 16 dig 10", "wren walk 8 dig 10", "digging must not be faster than walking"},
      {"program/speeds.txt", "HARDER   10", "HARDER    9", "HARDER 9 is already defined at program/speeds.txt:"},
      {"program/speeds.txt", "fast 8 gap 96", "fast 8 by 96", "fast SPEED gap FRAMES"},
      {"program/speeds.txt", "pass wisps 1", "pass wisps 5", "5 is out of range 0..4"},
      {"program/speeds.txt", "second-golem 3 after 15", "second-golem 3 after 150", "150 is out of range 0..120"},
      {"program/speeds.txt", "second-golem 3", "golems 3", "pass wisps N second-golem PASS after SECONDS"},
      {"program/scores.txt", "gem 50", "gem 55", "points must be multiples of 10"},
      {"program/demo.txt", "demo 1 B1 79 37 9E\n40 L\n", "demo 1 B1 79 37 9E\n12 Q\n",
       "program/demo.txt:8: input letters are R L U D F or -, not Q"},
      {"program/demo.txt", "(see docs/game.md).\n", "(see docs/game.md).\n12 R\n",
       "program/demo.txt:6: a line before the first demo line"},
      {"program/demo.txt", "demo 1 B1 79 37 9E\n", "demo 21 B1 79 37 9E\n", "program/demo.txt:7: "},
      {"program/hiscores.txt", "GEM 7500", "GEM 75000", "program/hiscores.txt:5: the table must be in falling order"},
      {"program/palettes.txt", "palette SERVICE", "palette SERVICES", "unknown palette: SERVICES"},
  };
  for (const auto& c : cases) {
    // Starts again from clean sources; otherwise the faults would pile up and an earlier one could
    // be reported in place of this one.
    SetUp();
    replace(c.file, c.from, c.to);
    const std::string got = error();
    EXPECT_NE(got.find(c.message), std::string::npos) << c.file << ": " << c.to << "\n got: " << got;
    // Position 0 means the message starts with the name of the changed file. This also fails when
    // error() returned nothing.
    EXPECT_EQ(got.find(c.file), 0u) << got;
  }
}

TEST_F(BadSource, AMissingFileIsAnError) {
  fs::remove(dir / "levels/level07.txt");
  EXPECT_NE(error().find("levels/level07.txt:0: cannot read the file"), std::string::npos);
}

}  // namespace
