// Wren's movement step (the board's stepPlayer) on positions of level 1:
// lined-up turns, boulders and field edges, walking and the slower digging.
//
// Level 1 round Wren's start (cell 4, 10): row 10 is open from column 4 to 9,
// cell (1, 10) holds a boulder, the cells above row 10 at column 4 are earth.
#include <gtest/gtest.h>

#include "game/program/fixture.h"

namespace {

using kestest::Board;
namespace kes = game::kes;

struct Step {
  const char* what;
  int x, y, dir;
  bool can;
};

class StepPlayer : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(b.play()); }
  // A throw-away copy with Wren placed and her direction set, as the relaxed filter probes.
  game::Game probe(int x, int y, int dir) {
    game::Game p = *b.g;
    kes::placeWren(p, x, y);
    p.RAM[0xB0] = static_cast<uint8_t>((dir << 4) | (p.RAM[0xB0] & 0x0F));
    return p;
  }
  Board b;
};

TEST_F(StepPlayer, AlignmentBouldersAndEdges) {
  const Step cases[] = {
      {"open tunnel to the right", 64, 160, 2, true},
      {"earth above: she digs", 64, 160, 6, true},
      {"earth to the left: she digs", 64, 160, 4, true},
      {"up while not lined up with a column", 65, 160, 6, false},
      {"down while not lined up with a column", 71, 160, 8, false},
      {"right while not lined up with a row", 64, 161, 2, false},
      {"left while not lined up with a row", 64, 168, 4, false},
      {"along a row between columns", 70, 160, 2, true},
      {"into the boulder at (1, 10)", 32, 160, 4, false},
      {"off the left edge", 0, 160, 4, false},
      {"off the top", 208, 0, 6, false},
      {"off the right edge", 208, 0, 2, false},
      {"off the bottom", 64, 176, 8, false},
      {"a position left of the field", -3, 160, 2, false},
      {"no direction", 64, 160, 0, false},
  };
  for (const Step& s : cases) {
    game::Game p = probe(s.x, s.y, s.dir);
    EXPECT_EQ(p.prog->stepPlayer(p), s.can) << s.what;
  }
}

TEST_F(StepPlayer, WalksAPixelAFrameAndDigsSlower) {
  game::Game walk = probe(64, 160, 2);
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(walk.prog->stepPlayer(walk));
  EXPECT_EQ(kes::wrenX(walk), 96);
  EXPECT_EQ(kes::wrenY(walk), 160);

  game::Game dig = probe(64, 160, 6);
  const int speed = b.g->Rom(static_cast<uint16_t>(kes::table(*b.g, kes::TocSpeeds) + kes::SpWrenDig));
  ASSERT_LT(speed, 16);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(dig.prog->stepPlayer(dig));
  EXPECT_EQ(kes::wrenX(dig), 64);
  EXPECT_EQ(kes::wrenY(dig), 160 - speed) << "the digging speed, in sixteenths of a pixel a step";
}

TEST_F(StepPlayer, ACellOpensWhenHalfOfHerIsInIt) {
  game::Game p = probe(64, 160, 8);  // down into the earth of (4, 11)
  ASSERT_EQ(kes::cellAt(p, 4, 11) & kes::CellDug, 0);
  while (kes::wrenY(p) < 167) ASSERT_TRUE(p.prog->stepPlayer(p));
  EXPECT_EQ(kes::cellAt(p, 4, 11) & kes::CellDug, 0);
  while (kes::wrenY(p) < 168) ASSERT_TRUE(p.prog->stepPlayer(p));
  EXPECT_NE(kes::cellAt(p, 4, 11) & kes::CellDug, 0);
  // The tunnel characters of the new cell are drawn at once.
  EXPECT_NE(kes::charAt(p, 1 + 2 * 4, 2 + 2 * 11), game::art::Blank);
}

TEST_F(StepPlayer, TheRealBoardIsUntouchedByAProbe) {
  const auto ram = b.g->RAM;
  const auto vram = b.g->VRAM;
  game::Game p = probe(64, 160, 6);
  for (int i = 0; i < 40; ++i) p.prog->stepPlayer(p);
  EXPECT_EQ(b.g->RAM, ram);
  EXPECT_EQ(b.g->VRAM, vram);
  EXPECT_TRUE(b.events.empty());
}

TEST_F(StepPlayer, PlayMovesWrenWithTheSameStep) {
  // Holding right in play moves her exactly as the step does on a copy.
  game::Game p = probe(b.wrenX(), b.wrenY(), 2);
  for (int i = 0; i < 10; ++i) p.prog->stepPlayer(p);
  b.hold(kes::InRight);
  b.frames(10);
  EXPECT_EQ(b.wrenX(), kes::wrenX(p));
  EXPECT_EQ(b.ram(0xB0) >> 4, 2);
  EXPECT_EQ(b.ram(0xB0) & 15, 2) << "facing right";
}

TEST_F(StepPlayer, DirectionCellTracksTheStick) {
  const struct {
    uint8_t ctl;
    int code;
  } cases[] = {{kes::InRight, 2}, {kes::InLeft, 4}, {kes::InUp, 6}, {kes::InDown, 8}};
  for (const auto& c : cases) {
    b.hold(c.ctl);
    b.frames(20);
    EXPECT_EQ(b.ram(0xB0) >> 4, c.code) << int(c.ctl);
  }
}

TEST_F(StepPlayer, ATurnPressedEarlyCarriesHerOnToTheCorner) {
  // Moving right along row 10, up pressed between columns: she goes on to
  // column 5 (open above) and turns there.
  b.hold(kes::InRight);
  b.frames(6);
  ASSERT_EQ(b.wrenX(), 70);
  b.hold(kes::InUp);
  ASSERT_TRUE(b.until([&] { return b.wrenY() < 160; }, 40));
  EXPECT_EQ(b.wrenX(), 80);
}

}  // namespace
