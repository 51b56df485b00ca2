// Power-on, attract, coins and credits, the credit screen, starting games and
// the switches, on a real board running Kestrove.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"
#include "game/program/fixture.h"

namespace {

using kestest::Board;
namespace kes = game::kes;

using kestest::onScreen;
using kestest::rowText;

// The self-test is quick, so the title is up a quarter of a second after
// power-on, yet its screen shows both results long enough to be read.
TEST(SelfTest, ShowsRamAndRomOkBrieflyThenAttract) {
  Board b;
  b.frames(2);
  EXPECT_TRUE(onScreen(*b.g, "KESTROVE SELF TEST"));
  EXPECT_FALSE(onScreen(*b.g, "RAM OK")) << "the RAM test takes a few frames";
  // until tests its condition before it runs a frame, so a limit counts the extra frames allowed:
  // at most six for the RAM line here, then three more for the ROM line.
  EXPECT_TRUE(b.until([&] { return onScreen(*b.g, "RAM OK"); }, 6));
  EXPECT_TRUE(b.until([&] { return onScreen(*b.g, "ROM OK"); }, 3));
  const int64_t shown = b.g->Frames;
  EXPECT_TRUE(b.until([&] { return b.mode() == kes::ModeAttract; }, 20)) << "attract within a third of a second";
  EXPECT_GE(b.g->Frames - shown, 8) << "the results stay on the screen a moment";
  // A tighter bound than the waits above, which together would let 2 + 6 + 3 + 20 = 31 frames
  // pass.
  EXPECT_LE(b.g->Frames, 18);
}

// A bad sum stops the board before any table is read, with the message on its
// screen; the host goes on running frames and the stopped board takes no coin.
TEST(SelfTest, BadRomSumStopsTheBoard) {
  std::vector<uint8_t> bad = kestest::image();
  // image() returns one shared static, so the bit is flipped in a copy. fixSum is not called
  // afterwards, which leaves the stored checksum word at odds with the bytes.
  bad[0x3000] ^= 0x01;  // one bit of a table byte flipped
  auto g = game::New(bad);
  for (int i = 0; i < 100; ++i) {
    if (i == 60) g->Coin();
    g->Frame();
  }
  EXPECT_TRUE(onScreen(*g, "ROM CHECKSUM ERROR"));
  EXPECT_TRUE(onScreen(*g, "BOARD STOPPED"));
  EXPECT_FALSE(onScreen(*g, "ROM OK"));
  EXPECT_EQ(g->RAM[kes::RamMode], kes::ModeStopped);
  EXPECT_EQ(g->RAM[kes::RamCredits], 0) << "no coin is taken";
  // The counter stands one below the number of Frame calls, so 100 calls leave it at 99; it keeps
  // counting after the board has stopped.
  EXPECT_EQ(g->Frames, 99);
}

TEST(Attract, TitleThenCastThenHowToPlayThenTableThenDemo) {
  Board b;
  ASSERT_TRUE(b.attract());
  b.frames(30);
  EXPECT_TRUE(onScreen(*b.g, "DIG DEEP - GATHER THE GEMS"));
  EXPECT_EQ(b.g->Scroll, game::art::scrollFor(game::art::TitlePage, false));
  // Each wait goes on from the frame where the last one ended, so the order of the screens is
  // tested too. No frames run between a wait and the checks after it: the text must be up in the
  // frame that first shows the heading.
  EXPECT_TRUE(b.until([&] { return onScreen(*b.g, "THE CREATURES OF THE DEEP"); }, 400));
  EXPECT_TRUE(b.until([&] { return onScreen(*b.g, "HOW TO PLAY"); }, 600));
  // The card's crush values come from the score table.
  EXPECT_NE(kestest::rowText(*b.g, 17).find("4 CREATURES   8000"), std::string::npos) << kestest::rowText(*b.g, 17);
  EXPECT_TRUE(onScreen(*b.g, "SPARK STUNS - 3 CELLS AHEAD"));
  EXPECT_NE(kestest::rowText(*b.g, 23).find("8 GEMS IN A ROW"), std::string::npos) << kestest::rowText(*b.g, 23);
  EXPECT_NE(kestest::rowText(*b.g, 23).find("500"), std::string::npos);
  EXPECT_TRUE(b.until([&] { return onScreen(*b.g, "BEST TUNNELLERS"); }, 600));
  EXPECT_TRUE(onScreen(*b.g, "WRN"));
  EXPECT_TRUE(b.until([&] { return b.mode() == kes::ModeDemo; }, 400));
  // The demonstration leaves the in-game flag clear; a game that was started sets it to 1.
  EXPECT_EQ(b.ram(kes::RamInGame), 0);
}

TEST(Attract, CoinJumpsToTheCreditScreenInTheSameFrame) {
  Board b;
  ASSERT_TRUE(b.attract());
  b.frames(10);
  b.coin();
  EXPECT_EQ(b.mode(), kes::ModeCredit);
  EXPECT_EQ(b.ram(kes::RamCredits), 1);
  EXPECT_TRUE(onScreen(*b.g, "PUSH 1 OR 2 PLAYER START"));
  EXPECT_TRUE(onScreen(*b.g, "CREDIT  1"));
  b.coin();
  b.frame();
  EXPECT_TRUE(onScreen(*b.g, "CREDIT  2"));
  EXPECT_EQ(b.g->RAM[0x01], 2);
  // Stricter than onScreen, which takes a character from any of the banks 0 to 3: here the whole
  // character code must match, ink included.
  EXPECT_EQ(kes::charAt(*b.g, 28, 27), game::art::text('2', game::art::InkWhite)) << "credit digit";
}

TEST(Attract, CoinDuringTheDemonstrationToo) {
  Board b;
  ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeDemo; }, 2000));
  b.frames(200);
  b.coin();
  EXPECT_EQ(b.mode(), kes::ModeCredit);
}

// The low two bits of DSW2 choose the coinage: 3 gives a credit a coin, 2 gives two credits a
// coin, and 1 asks two coins a credit, so five coins make two credits with one coin over. Value 0
// is free play and has its own test.
TEST(Credits, CoinageSwitch) {
  struct Case {
    uint8_t coinage;
    int coins;
    int credits;
  } cases[] = {{0x03, 1, 1}, {0x03, 3, 3}, {0x02, 1, 2}, {0x02, 2, 4}, {0x01, 1, 0}, {0x01, 2, 1}, {0x01, 5, 2}};
  for (const Case& c : cases) {
    Board b(0x3F, static_cast<uint8_t>((0xEB & ~0x03) | c.coinage));
    ASSERT_TRUE(b.attract());
    for (int k = 0; k < c.coins; ++k) b.coin();
    EXPECT_EQ(b.ram(kes::RamCredits), c.credits) << "coinage " << int(c.coinage) << " coins " << c.coins;
  }
}

TEST(Credits, TenOrMoreShowNine) {
  Board b;
  ASSERT_TRUE(b.attract());
  // The count in RAM goes on to 12 while the single digit on the screen stops at 9.
  for (int k = 0; k < 12; ++k) b.coin();
  EXPECT_EQ(b.ram(kes::RamCredits), 12);
  EXPECT_EQ(kes::charAt(*b.g, 28, 27), game::art::text('9', game::art::InkWhite));
}

TEST(Credits, StartsTakeCredits) {
  Board b;
  ASSERT_TRUE(b.attract());
  b.coin();
  b.start(2);  // one credit is not enough for two players
  b.frames(5);
  EXPECT_EQ(b.mode(), kes::ModeCredit);
  b.coin();
  b.coin();
  b.start(2);
  b.frames(2);
  EXPECT_EQ(b.mode(), kes::ModePlay);
  // The refused start must leave its credit alone: 1 + 1 + 1 coins less 2 for the two-player game
  // leaves 1.
  EXPECT_EQ(b.ram(kes::RamCredits), 1);
  EXPECT_EQ(b.ram(kes::RamInGame), 1);
  EXPECT_EQ(b.ram(kes::RamTwoPlayer), 1);
  EXPECT_EQ(b.ram(kes::RamPlayer), 0);
  EXPECT_EQ(b.ram(kes::RamLevel1), 1);
  EXPECT_EQ(b.ram(kes::RamLevel2), 1);
}

TEST(Credits, FreePlayStartsFromAttractWithoutCoins) {
  Board b(0x3F, 0xEB & ~0x03);
  ASSERT_TRUE(b.attract());
  b.frames(20);
  // The text may be absent at this moment, so if the first look misses it the test waits up to 70
  // frames more.
  EXPECT_TRUE(onScreen(*b.g, "FREE PLAY") || b.until([&] { return onScreen(*b.g, "FREE PLAY"); }, 70));
  b.start(1);
  b.frames(2);
  EXPECT_EQ(b.mode(), kes::ModePlay);
  EXPECT_EQ(b.ram(kes::RamTwoPlayer), 0);
}

// The statistics icons run exactly this on a private board: coin at frame 60,
// start held in frames 100-103, and by frame 500 a game with its palette.
TEST(Timing, IconBoardSequenceReachesPlayBeforeFrame500) {
  auto g = game::New(kestest::image());
  for (int i = 0; i < 500; ++i) {
    if (i == 60) g->coinIRQ = true;
    // The start buttons are active low: clearing bit 0 of 0x07 gives 0x06, player 1's button held.
    // Bit 6 is raised for three frames along with the coin.
    g->System = (i >= 60 && i <= 62) ? 0x47 : 0x07;
    if (i >= 100 && i <= 103) g->System &= static_cast<uint8_t>(~1);
    g->P1 = g->P2 = 0xFF;
    g->Frame();
    g->SndCmds.clear();
  }
  EXPECT_NE(g->RAM[0x1B], 0);
  EXPECT_EQ(g->RAM[0x21], 0);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(g->Palette[r], game::art::Inks[r]) << "register " << r;
  // Registers 0-7 hold the fixed inks, 8-15 the earth colours of layout 0; levelEarth takes the
  // register number itself and subtracts 8 to index the level record.
  for (int r = 8; r < 16; ++r) EXPECT_EQ(g->Palette[r], kestest::levelEarth(*g, 0, r)) << "register " << r;
}

TEST(Switches, LivesFromTheSwitch) {
  struct Case {
    uint8_t bits;
    int lives;
  } cases[] = {{0x0C, 3}, {0x08, 4}, {0x04, 5}, {0x00, 2}};
  for (const Case& c : cases) {
    // Bits 2 and 3 of DSW1 set the lives. With the case 0x08 the byte is 0x33 | 0x08 = 0x3B, which
    // gives four.
    Board b(static_cast<uint8_t>((0x3F & ~0x0C) | c.bits));
    ASSERT_TRUE(b.play());
    EXPECT_EQ(b.ram(kes::RamPlayerBlock + kes::PbLives), c.lives);
    int icons = 0;
    // k walks a block two cells wide and two high: (1, 26), (2, 26), (1, 27), (2, 27).
    for (int k = 0; k < 4; ++k) icons += kes::charAt(*b.g, 1 + (k & 1), 26 + (k >> 1)) == kes::LifeChar ? 1 : 0;
    // The life being played has no icon, and the block has room for four: 3 lives show 2 icons, 5
    // lives show 4.
    EXPECT_EQ(icons, std::min(c.lives - 1, 4));
  }
}

TEST(Switches, SwitchesAreReadAtPowerOnOnly) {
  Board b;
  ASSERT_TRUE(b.attract());
  // Zero in the lives bits would mean two lives, so the three found below can only come from the
  // 0x3F read at power-on.
  b.g->DSW1 = 0x00;  // changed while running: takes effect at the next reset
  ASSERT_TRUE(b.play());
  EXPECT_EQ(b.ram(kes::RamPlayerBlock + kes::PbLives), 3);
}

TEST(Switches, DemoSoundsOffMutesAttractButNotTheCoin) {
  for (bool off : {false, true}) {
    auto g = game::New(kestest::image());
    // Bit 2 set turns the demo sounds off. It is already clear in 0xEB, so the usual setting has
    // them on.
    g->DSW2 = off ? (0xEB | 0x04) : (0xEB & ~0x04);
    std::vector<uint8_t> heard;
    for (int i = 0; i < 120; ++i) {
      if (i == 100) g->Coin();
      // Frame is called directly because Board::frame clears the sound commands before a test
      // could read them.
      g->Frame();
      heard.insert(heard.end(), g->SndCmds.begin(), g->SndCmds.end());
      g->SndCmds.clear();
    }
    const bool title = std::find(heard.begin(), heard.end(), sound::cmd::Title) != heard.end();
    const bool coin = std::find(heard.begin(), heard.end(), sound::cmd::Coin) != heard.end();
    EXPECT_EQ(title, !off);
    EXPECT_TRUE(coin);
  }
}

TEST(Switches, ServiceModeShowsInputsLive) {
  Board b(0x3F, 0xEB & ~0x80);
  b.frames(3);
  EXPECT_EQ(b.mode(), kes::ModeService);
  EXPECT_TRUE(onScreen(*b.g, "SERVICE MODE"));
  // hold inverts the byte for the active-low ports, and the page shows the port as read: the two
  // held controls are the two zeros in 11101110.
  b.hold(kes::InFire | kes::InRight);
  b.frame();
  EXPECT_NE(rowText(*b.g, 6).find("11101110"), std::string::npos) << rowText(*b.g, 6);
  // Next pages: palette, crosshatch, sound test; fire plays the chosen command.
  for (int page = 1; page <= 3; ++page) {
    // Lets go of fire, so that the press after the loop is a new one.
    b.hold(0);
    b.start(1);
    // start() puts the button up without running a frame. This frame shows the board the release;
    // without it the three presses would look like one long hold.
    b.frame();
  }
  EXPECT_TRUE(onScreen(*b.g, "SOUND TEST"));
  b.hold(kes::InFire);
  b.g->Frame();
  ASSERT_EQ(b.g->SndCmds.size(), 1u);
  EXPECT_EQ(b.g->SndCmds[0], sound::cmd::Title);
}

}  // namespace

namespace {

TEST(Sounds, AGameStartsWithTheLevelJingleThenTheInPlayTheme) {
  kestest::Board b;
  ASSERT_TRUE(b.attract());
  b.coin();
  // Does by hand what start(1) does, four frames with bit 0 low, because start() would discard the
  // sound commands of those frames.
  b.g->System = 0x06;
  std::vector<uint8_t> heard;
  for (int t = 0; t < 200; ++t) {
    if (t == 4) b.g->System = 0x07;
    b.g->Frame();
    heard.insert(heard.end(), b.g->SndCmds.begin(), b.g->SndCmds.end());
    b.g->SndCmds.clear();
  }
  const auto start = std::find(heard.begin(), heard.end(), sound::cmd::LevelStart);
  const auto play = std::find(heard.begin(), heard.end(), sound::cmd::InPlay);
  ASSERT_NE(start, heard.end());
  ASSERT_NE(play, heard.end());
  // Both are iterators to the first occurrence in the same list, so the comparison is one of order
  // in time.
  EXPECT_LT(start, play);
}

}  // namespace

namespace {

TEST(Scores, TheLastGamesScoreStaysUpBetweenGamesAndThroughTheDemo) {
  kestest::Board b;
  ASSERT_TRUE(b.play());
  const uint16_t pb = kes::blockOf(0);
  // With one life left, her next death ends the game.
  b.g->RAM[pb + kes::PbLives] = 1;
  b.g->RAM[pb + kes::PbScore] = 0xB8;  // 3000 = 0x0BB8
  b.g->RAM[pb + kes::PbScore + 1] = 0x0B;
  // The first creature slot is made active on Wren's own position, so contact kills her without
  // waiting for a chase.
  b.g->RAM[kes::RamCreatures + kes::CrState] = kes::CrActive;
  b.g->RAM[kes::RamCreatures + kes::CrKind] = 1;
  b.g->RAM[kes::RamCreatures + kes::CrX] = static_cast<uint8_t>(b.wrenX());
  b.g->RAM[kes::RamCreatures + kes::CrY] = static_cast<uint8_t>(b.wrenY());
  ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeAttract; }, 800));
  ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeDemo; }, 2000));
  ASSERT_TRUE(b.until([&] { return b.mode() == kes::ModeAttract; }, 3000));
  b.frames(5);
  // The two leading spaces rule out a longer number that ends in 3000, such as 13000.
  EXPECT_NE(rowText(*b.g, 1).find("  3000"), std::string::npos) << rowText(*b.g, 1);
}

}  // namespace

namespace {

// The wide layouts show board rows 16-231 in their centre column, less the two
// bottom status areas, and move the status areas into the side panels. A
// character cell that straddles those edges is cut in two or lost.
struct box {
  int x, y, w, h;
  // The whole 8 by 8 cell must lie inside; touching an edge from within is allowed. In an area
  // from x = 16 to 64, a cell at 56 fits and one at 64 does not.
  bool holds(int cx, int cy) const { return cx >= x && cy >= y && cx + 8 <= x + w && cy + 8 <= y + h; }
  // Any overlap counts, but a shared edge does not. For the area from x = 8 to 28, a cell at 24
  // meets it without being held, which is a cut cell; one at 32 is clear of it.
  bool meets(int cx, int cy) const { return cx < x + w && cx + 8 > x && cy < y + h && cy + 8 > y; }
};
// Board pixels, not cells, and the edges need not fall on cell borders: the area starting at x =
// 146 cuts column 18 (144-151), so its first whole cell is column 19.
constexpr box topAreas[] = {{16, 0, 48, 16}, {64, 0, 64, 16}, {146, 0, 46, 16}, {192, 0, 44, 16}};
// The left area holds columns 1-2 of rows 26-27, where the life icons stand; the right one has
// room for just the cell (28, 27), the credit digit.
constexpr box bottomAreas[] = {{8, 208, 20, 16}, {222, 216, 14, 8}};

// Cells of the screen that the wide layouts would cut, as "col,row" strings.
std::vector<std::string> cutCells(const game::Game& g) {
  std::vector<std::string> cut;
  for (int row = 0; row < 30; ++row)
    for (int col = 0; col < 30; ++col) {
      const uint16_t code = kes::charAt(g, col, row);
      // Blanks and spaces show nothing, so cutting them does no harm.
      if (code == game::art::Blank || ((code & 0xFF) == ' ' && (code >> 8) <= 2)) continue;
      const int x = 8 * col, y = 8 * row;
      bool ok = false;
      for (const box& a : topAreas) ok = ok || a.holds(x, y);
      for (const box& a : bottomAreas) ok = ok || a.holds(x, y);
      // Outside the status areas a cell may stand in rows 2 to 28, as row 28 ends at pixel 232,
      // provided it does not overlap a bottom area. Rows 0 and 1 have to fit a top area, and row
      // 29 always fails.
      if (!ok && y >= 16 && y + 8 <= 232) {
        ok = true;
        for (const box& a : bottomAreas) ok = ok && !a.meets(x, y);
      }
      if (!ok) cut.push_back(std::to_string(col) + "," + std::to_string(row));
    }
  return cut;
}

TEST(WideLayouts, EveryScreenFitsTheCentreColumnAndTheStatusAreas) {
  const struct {
    const char* name;
    uint8_t dsw2;
    std::function<bool(Board&)> reach;
  } screens[] = {
      {"title", 0xEB, [](Board& b) { return b.until([&] { return onScreen(*b.g, "INSERT COIN"); }, 300); }},
      {"cast", 0xEB, [](Board& b) { return b.until([&] { return onScreen(*b.g, "CHEST"); }, 1000); }},
      {"table", 0xEB, [](Board& b) { return b.until([&] { return onScreen(*b.g, "BEST TUNNELLERS"); }, 1500); }},
      {"credit", 0xEB, [](Board& b) { return b.attract() && (b.coin(), b.until([&] { return onScreen(*b.g, "CREDIT"); }, 10)); }},
      {"level intro", 0xEB, [](Board& b) {
         if (!b.attract()) return false;
         b.coin();
         b.start(1);
         // start(1) has run four frames by now, and the text must be up without any further wait.
         return onScreen(*b.g, "READY!");
       }},
      {"in play", 0xEB, [](Board& b) { return b.play(); }},
      {"service inputs", 0x6B, [](Board& b) { b.frames(3); return onScreen(*b.g, "INPUTS"); }},
      {"service palette", 0x6B, [](Board& b) { b.frames(3); b.start(1); b.frame(); return onScreen(*b.g, "PALETTE"); }},
      {"service sound", 0x6B, [](Board& b) {
         b.frames(3);
         for (int k = 0; k < 3; ++k) {
           b.start(1);
           b.frame();
         }
         return onScreen(*b.g, "SOUND TEST");
       }},
  };
  for (const auto& s : screens) {
    Board b(0x3F, s.dsw2);
    ASSERT_TRUE(s.reach(b)) << s.name;
    b.frames(40);  // blinking texts come and go: look at a few moments
    std::vector<std::string> cut;
    // Looks 40, 49, 58 and 67 frames after the screen was reached; a cell cut at several of them
    // is listed each time.
    for (int t = 0; t < 4; ++t) {
      for (const auto& c : cutCells(*b.g)) cut.push_back(c);
      b.frames(9);
    }
    EXPECT_TRUE(cut.empty()) << s.name << ": " << testing::PrintToString(cut);
  }
}

}  // namespace
