// The self-test entry: the RAM test and the ROM check that the screen reports.
// It is quick, so the title follows power-on at once: the RAM test runs a
// quarter of work RAM a frame, the ROM check in one, and the screen with both
// results stays up only long enough to be seen (a fault stops it for good).
#include <array>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

constexpr int RamTestFrames = 4;
constexpr int ResultFrames = 10;  // both results on the screen before the title
constexpr uint16_t RamTestFirst = 0x100;
constexpr uint16_t RamTestPart = (RamSize - RamTestFirst) / RamTestFrames;
static_assert(RamTestFirst + RamTestFrames * RamTestPart == RamSize, "the RAM test's parts cover work RAM");

// Work RAM past the machine cells must hold both bit patterns.
void testRam(Game& g, uint16_t from, uint16_t to) {
  for (uint16_t a = from; a < to; ++a) {
    const uint8_t keep = g.Rd(a);
    for (uint8_t pattern : {uint8_t{0x55}, uint8_t{0xAA}}) {
      g.Wr(a, pattern);
      if (g.Rd(a) != pattern) fault("RAM test failed at " + std::to_string(a));
    }
    g.Wr(a, keep);
  }
}

}  // namespace

uint16_t selfTest(Game& g) {
  g.RAM[RamMode] = ModeTest;
  if (serviceMode(g)) return service(g);
  blankScreen(g, PalAttract);
  drawText(g, TxTestHead);
  for (int part = 0; part < RamTestFrames; ++part) {
    frame(g);
    const uint16_t from = static_cast<uint16_t>(RamTestFirst + part * RamTestPart);
    testRam(g, from, static_cast<uint16_t>(from + RamTestPart));
  }
  drawText(g, TxRamOk);
  frame(g);
  // Power-on found the image sound; this is the check the screen reports on.
  if (const ImageFault f = imageFault(g); !f.what.empty()) stopBoard(g, f);
  drawText(g, TxRomOk);
  for (int t = 0; t < ResultFrames; ++t) frame(g);
  return g.RAM[RamCredits] > 0 ? EntryCredit : EntryAttract;
}

}  // namespace game::kes
