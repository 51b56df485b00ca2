// The self-test entry: the RAM test and the ROM check that the screen reports.
#include <array>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

uint16_t selfTest(Game& g) {
  g.RAM[RamMode] = ModeTest;
  if (serviceMode(g)) return service(g);
  blankScreen(g, PalAttract);
  drawText(g, TxTestHead);
  for (int t = 0; t < 15; ++t) frame(g);
  // Work RAM past the machine cells must hold both bit patterns.
  for (uint16_t a = 0x100; a < RamSize; ++a) {
    const uint8_t keep = g.Rd(a);
    for (uint8_t pattern : {uint8_t{0x55}, uint8_t{0xAA}}) {
      g.Wr(a, pattern);
      if (g.Rd(a) != pattern) fault("RAM test failed at " + std::to_string(a));
    }
    g.Wr(a, keep);
  }
  drawText(g, TxRamOk);
  for (int t = 0; t < 15; ++t) frame(g);
  // Power-on found the image sound; this is the check the screen reports on.
  if (const ImageFault f = imageFault(g); !f.what.empty()) stopBoard(g, f);
  drawText(g, TxRomOk);
  for (int t = 0; t < 20; ++t) frame(g);
  return g.RAM[RamCredits] > 0 ? EntryCredit : EntryAttract;
}

}  // namespace game::kes
