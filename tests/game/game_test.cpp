// The board's memory map, seen through Rd, Wr and Rom.
#include "game/game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <vector>

#include "game/program.h"

namespace {

// An empty program: the tests below never call Frame, so none of its entries or hooks are needed.
const game::Program idle{};

// Fills the image so that offset i holds (i + 1) mod 256, which lets a test derive any expected
// byte from its address: 0xB010 is offset 0x10 and reads 0x11.
std::unique_ptr<game::Game> board() {
  std::vector<uint8_t> image(game::MainSize);
  std::iota(image.begin(), image.end(), uint8_t{1});
  return game::newRunning(image, idle);
}

TEST(MemoryMap, UnmappedReadsAreOpenBus) {
  auto g = board();
  for (uint16_t a : {0x0800, 0x0BFF, 0x0C10, 0x2000, 0x4005, 0xAFFF}) {
    EXPECT_EQ(g->Rd(a), 0xFF) << std::hex << a;
  }
}

TEST(MemoryMap, ProgramImageEnds) {
  auto g = board();
  EXPECT_EQ(g->Rd(0xB000), 1);
  EXPECT_EQ(g->Rd(0xFFFF), static_cast<uint8_t>(game::MainSize));
  EXPECT_EQ(g->Rom(0xC123), g->Rd(0xC123));
  // A write to the program area is dropped: 0xC000 is offset 0x1000, which must still hold 0x01
  // from the fill.
  g->Wr(0xC000, 0x55);
  EXPECT_EQ(g->rom[0x1000], static_cast<uint8_t>(0x1001));
}

// A copy of a board (a relaxed-control probe) shares its program image
// until either writes to it; then each has its own.
TEST(MemoryMap, CopiesShareTheProgramImageUntilOneWrites) {
  auto g = board();
  game::Game copy = *g;
  EXPECT_TRUE(copy.rom.sharedWith(g->rom));
  EXPECT_EQ(copy.Rd(0xB010), g->Rd(0xB010));
  copy.rom[0x10] = 0xAA;
  EXPECT_FALSE(copy.rom.sharedWith(g->rom));
  EXPECT_EQ(copy.Rd(0xB010), 0xAA);
  EXPECT_EQ(g->Rd(0xB010), 0x11);
  // Taken after the first split, so it shares the image with the original, and this time the
  // original is the one that writes.
  game::Game other = *g;
  g->rom[0x20] = 0xBB;  // the original writing leaves the copy's image as it was
  EXPECT_EQ(other.Rd(0xB020), 0x21);
  EXPECT_EQ(g->Rd(0xB020), 0xBB);
  // A board built without an image reads zeros here, not the 0xFF of open bus.
  const game::Game blank;
  EXPECT_EQ(blank.Rd(0xB000), 0);
  EXPECT_EQ(blank.Rd(0xFFFF), 0);
}

// The window takes offset 32 * row + column to index 32 * column + row. For 0x181E the offset is
// 30, row 0 and column 30, so the byte lands at 30 * 32 = 960, directly readable at 0x1000 +
// 0x3C0.
struct windowCase {
  uint16_t write;
  size_t vramIndex;
  uint16_t directRead;
};

TEST(MemoryMap, TransposedWindowSwapsRowAndColumn) {
  const windowCase cases[] = {
      {0x1801, 32, 0x1020},   // offset 1 -> index 32
      {0x181E, 960, 0x13C0},  // sprite record 7, position byte A
      {0x181F, 992, 0x13E0},  // sprite record 7, position byte B
      {0x1820, 1, 0x1001},
      {0x1BFF, 1023, 0x13FF},
  };
  for (const auto& c : cases) {
    // A fresh board for each case, so that no earlier write can satisfy a later check.
    auto g = board();
    g->Wr(c.write, 0xA5);
    EXPECT_EQ(g->VRAM[c.vramIndex], 0xA5) << std::hex << c.write;
    EXPECT_EQ(g->Rd(c.directRead), 0xA5);
    EXPECT_EQ(g->Rd(c.write), 0xA5);
  }
  auto g = board();
  // Offset 0x21 is row 1, column 1, which the swap maps to itself, hence index 33 and direct
  // address 0x1400 + 0x21.
  g->Wr(0x1C21, 7);  // colour RAM window
  EXPECT_EQ(g->CRAM[32 + 1], 7);
  EXPECT_EQ(g->Rd(0x1421), 7);
}

TEST(MemoryMap, RegistersReadOneThingAndWriteAnother) {
  auto g = board();
  g->System = 0x07;
  g->DSW1 = 0xFF;
  g->DSW2 = 0xEB;
  g->Wr(0x4002, 1);
  EXPECT_EQ(g->VidCtl, 1);
  EXPECT_EQ(g->Rd(0x4002), 0x07);
  EXPECT_EQ(g->Rd(0x4003), 0x7F) << "switch 8 of bank 1 is not fitted";
  g->Wr(0x4004, 0x13);
  EXPECT_EQ(g->Scroll, 0x13);
  EXPECT_EQ(g->Rd(0x4004), 0xEB);
  // The same command sent twice must be queued twice, not merged.
  g->Wr(0x4003, 9);
  g->Wr(0x4003, 9);
  EXPECT_EQ(g->SndCmds, (std::vector<uint8_t>{9, 9}));
  g->Wr(0x4000, 0);
  g->Wr(0x4001, 0);
  EXPECT_EQ(g->P1, 0xFF);
  EXPECT_EQ(g->P2, 0xFF);
  g->Wr(0x0C0F, 0x3C);
  EXPECT_EQ(g->Rd(0x0C0F), 0x3C);
  // The last byte of RAM; 0x0800, just above it, is open bus.
  g->Wr(0x07FF, 0x42);
  EXPECT_EQ(g->Rd(0x07FF), 0x42);
}

TEST(MemoryMap, InitialState) {
  auto g = board();
  EXPECT_EQ(g->P1, 0xFF);
  EXPECT_EQ(g->P2, 0xFF);
  EXPECT_EQ(g->System, 0x07);
  EXPECT_EQ(g->DSW1, 0x3F);
  EXPECT_EQ(g->DSW2, 0xEB);
  EXPECT_FALSE(g->started);
  EXPECT_EQ(g->Frames, 0);
  EXPECT_TRUE(g->SndCmds.empty());
  EXPECT_FALSE(g->Legacy);
}

TEST(MemoryMap, ShortImageIsPaddedLongImageCut) {
  std::vector<uint8_t> small(10, 0x11);
  auto g = game::newRunning(small, idle);
  // Ten bytes cover 0xB000 to 0xB009, so 0xB00A is the first padded one.
  EXPECT_EQ(g->Rd(0xB009), 0x11);
  EXPECT_EQ(g->Rd(0xB00A), 0x00);
  std::vector<uint8_t> big(game::MainSize + 5, 0x22);
  auto h = game::newRunning(big, idle);
  EXPECT_EQ(h->Rd(0xFFFF), 0x22);
}

TEST(MemoryMapDeath, RomBelowProgramImageIsAFault) {
  auto g = board();
  // Unlike Rd, which answers 0xFF at this address, Rom ends the process with status 2, so the call
  // has to run in a death test's child.
  EXPECT_EXIT(g->Rom(0xAFFF), testing::ExitedWithCode(2), "rom read");
}

// An installed report is how a fault speaks; the status stays the fault's.
TEST(MemoryMapDeath, AFaultGoesThroughTheInstalledReport) {
  auto g = board();
  // The report is installed inside the statement, so it exists only in the child process and the
  // other tests keep their own. It merely prints and returns; the exit status comes from the
  // fault.
  EXPECT_EXIT(
      {
        game::SetFaultReport([](const std::string& msg) { std::fprintf(stderr, "reported: %s\n", msg.c_str()); });
        g->Rom(0xAFFF);
      },
      testing::ExitedWithCode(2), "reported: rom read");
}

TEST(Events, EmitTakesPlayerFromRam) {
  auto g = board();
  game::emit(*g, game::EventShot, 0, 0);  // no handler: nothing happens
  std::vector<game::Event> seen;
  g->OnEvent = [&](const game::Event& e) { seen.push_back(e); };
  // 3 must give player 1 and 2 must give player 0, as bit 0 of the cell does.
  g->RAM[0x1F] = 3;
  game::emit(*g, game::EventDrop, 0, 2000);
  g->RAM[0x1F] = 2;
  game::emit(*g, game::EventHit, 2, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Kind, game::EventDrop);
  EXPECT_EQ(seen[0].Points, 2000);
  EXPECT_EQ(seen[0].Player, 1);
  EXPECT_EQ(seen[1].Enemy, 2);
  EXPECT_EQ(seen[1].Player, 0);
}

TEST(Carry, HoldsBitZero) {
  auto g = board();
  g->SetCarry(3);
  EXPECT_EQ(g->Carry(), 1);
  g->SetCarry(2);
  EXPECT_EQ(g->Carry(), 0);
}

}  // namespace
