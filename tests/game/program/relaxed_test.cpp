// The relaxed filter on positions of level 1, with the game's own movement step.
// Round Wren's start: row 10 is open from column 4 to 9; row 0 is the top of
// the field, where no move up is possible.
#include <gtest/gtest.h>

#include "game/program/fixture.h"

namespace {

using kestest::Board;
namespace kes = game::kes;

class Relaxed : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(b.play()); }
  void at(int x, int y) { kes::placeWren(*b.g, x, y); }
  Board b;
};

TEST_F(Relaxed, FilterCases) {
  const struct {
    const char* what;
    int x, y;
    uint8_t in, out;
  } cases[] = {
      {"nothing held", 64, 160, 0x00, 0x00},
      {"fire alone", 64, 160, 0x10, 0x10},
      {"left and right together", 64, 160, 0x03, 0x00},
      {"left and right together with fire", 64, 160, 0x13, 0x10},
      {"up, possible here", 64, 160, 0x04, 0x04},
      {"up with fire, possible here", 64, 160, 0x14, 0x14},
      {"up, possible 3 pixels to the right", 61, 160, 0x04, 0x01},
      {"up, possible 5 pixels to the left", 69, 160, 0x04, 0x02},
      {"up at the top: no shift helps", 61, 0, 0x04, 0x04},
      {"up and right, up possible", 64, 160, 0x05, 0x04},
      {"up and right, up impossible everywhere, right possible", 61, 0, 0x05, 0x01},
      {"up and right at the top-right corner: nothing possible", 208, 0, 0x05, 0x04},
      {"equally far both sides: the negative shift (right) wins", 56, 160, 0x04, 0x01},
      {"right along the row", 64, 160, 0x01, 0x01},
      {"down, possible 2 pixels to the right", 62, 160, 0x08, 0x01},
  };
  for (const auto& c : cases) {
    at(c.x, c.y);
    EXPECT_EQ(game::relaxInput(*b.g, c.in), c.out) << c.what;
  }
}

TEST_F(Relaxed, UsableAndCanMove) {
  at(61, 160);
  EXPECT_FALSE(game::canMove(*b.g, 6, 0, 0));
  EXPECT_TRUE(game::canMove(*b.g, 6, -3, 0)) << "A - 3 is x + 3 = 64";
  EXPECT_EQ(game::usable(*b.g, 6), 2);
  at(61, 0);
  EXPECT_EQ(game::usable(*b.g, 6), 0);
}

TEST_F(Relaxed, ProbesLeaveTheBoardUnchanged) {
  at(61, 160);
  b.g->SndCmds = {0x42};
  const auto ram = b.g->RAM;
  const auto vram = b.g->VRAM;
  const auto cram = b.g->CRAM;
  for (uint8_t in = 0; in < 0x20; ++in) game::relaxInput(*b.g, in);
  EXPECT_EQ(b.g->RAM, ram);
  EXPECT_EQ(b.g->VRAM, vram);
  EXPECT_EQ(b.g->CRAM, cram);
  EXPECT_EQ(b.g->SndCmds, std::vector<uint8_t>{0x42});
  EXPECT_TRUE(b.events.empty());
}

TEST_F(Relaxed, PlaySteersIntoTheTurnWhenSet) {
  // Wren a few pixels short of column 5 with up held: with the filter on she
  // is steered right to the column and then goes up.
  b.hold(kes::InRight);
  b.frames(13);
  ASSERT_EQ(b.wrenX(), 77);
  b.g->Relaxed = true;
  b.hold(kes::InUp);
  ASSERT_TRUE(b.until([&] { return b.wrenY() < 160; }, 30));
  EXPECT_EQ(b.wrenX(), 80);
}

// The probe shifts wrap round the byte: A = 2 shifted by -3 is probed at 255.
uint8_t seenA = 0;
bool recordA(game::Game& g) {
  seenA = g.Rd(0x181E);
  return false;
}

TEST(RelaxedProbe, ShiftsWrapModulo256) {
  static const game::Program recorder{{}, 0, nullptr, nullptr, nullptr, nullptr, nullptr, recordA};
  auto g = game::newRunning(kestest::image(), recorder);
  g->Wr(0x181E, 2);
  EXPECT_FALSE(game::canMove(*g, 6, -3, 0));
  EXPECT_EQ(seenA, 255);
  EXPECT_EQ(g->Rd(0x181E), 2);
}

}  // namespace
