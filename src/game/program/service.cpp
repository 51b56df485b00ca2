// Service mode: the inputs, the switches, the palette, a test card and the
// sound commands, page by page.
#include <array>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

// True only while the bit is set now and was clear in RamCtlPrev, which the service loop updates
// at the end of each pass.
bool edge(const Game& g, uint8_t bit) { return (g.RAM[RamCtl] & bit) != 0 && (g.RAM[RamCtlPrev] & bit) == 0; }


// Highest bit first: 0x81 shows as 10000001.
void bits(Game& g, int col, int row, uint8_t v) {
  for (int b = 0; b < 8; ++b) putChar(g, col + b, row, art::text((v >> (7 - b)) & 1 ? '1' : '0', art::InkWhite));
}

void hex(Game& g, int col, int row, uint8_t v) {
  const char* digits = "0123456789ABCDEF";
  putChar(g, col, row, art::text(digits[v >> 4], art::InkYellow));
  putChar(g, col + 1, row, art::text(digits[v & 15], art::InkYellow));
}

// Draws the fixed part of a page once; the loop in service() then refreshes the changing values
// over it.
void servicePage(Game& g, int page) {
  blankScreen(g, PalService);
  drawText(g, TxSvcHead);
  drawText(g, TxSvcNext);
  switch (page) {
    case 0:
      drawText(g, TxSvcInputs);
      drawText(g, TxSvcP1);
      drawText(g, TxSvcP2);
      drawText(g, TxSvcSys);
      drawText(g, TxSvcDips);
      drawText(g, TxSvcSw1);
      drawText(g, TxSvcSw2);
      break;
    case 1:
      drawText(g, TxSvcPalette);
      // Seven bars, three cells wide and four apart: columns 2-4, 6-8 and on to 26-28. Each number
      // goes under its bar's middle column.
      for (int k = 0; k < 7; ++k)
        for (int r = 7; r < 24; ++r)
          for (int c = 0; c < 3; ++c) putChar(g, 2 + 4 * k + c, r, static_cast<uint16_t>(SolidChar + k));
      for (int k = 0; k < 7; ++k) putNumber(g, 3 + 4 * k, 25, art::InkWhite, k + 1, 1, true);
      break;
    case 2:
      // The card fills the whole screen, covering the heading and the hint drawn above.
      for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c) putChar(g, c, r, HatchChar);
      break;
    default:
      drawText(g, TxSvcSound);
      drawText(g, TxSvcCommand);
      drawText(g, TxSvcFire);
      break;
  }
}

}  // namespace

// Never returns: the loop has no way out, and the result type only lets selfTest pass the call on
// as its own result.
uint16_t service(Game& g) {
  g.RAM[RamMode] = ModeService;
  const uint16_t s = RamService;  // +0 page, +1 sound command chosen
  g.RAM[s] = 0;
  g.RAM[s + 1] = snd::Title;
  servicePage(g, 0);
  for (;;) {
    frame(g);
    const bool next = (g.RAM[RamStart] & 1) != 0 && (g.RAM[RamStartPrev] & 1) == 0;
    if (next) {
      // Page 3 wraps round to page 0.
      g.RAM[s] = static_cast<uint8_t>((g.RAM[s] + 1) % 4);
      servicePage(g, g.RAM[s]);
    }
    switch (g.RAM[s]) {
      case 0:
        // The inputs are read live from the ports, the switches below from their copies in RAM.
        bits(g, 10, 6, g.Rd(PortP1));
        bits(g, 10, 8, g.Rd(PortP2));
        bits(g, 10, 10, g.Rd(PortSystem));
        bits(g, 10, 15, g.RAM[RamDsw1]);
        hex(g, 20, 15, g.RAM[RamDsw1]);
        bits(g, 10, 17, g.RAM[RamDsw2]);
        hex(g, 20, 17, g.RAM[RamDsw2]);
        break;
      case 3: {
        // The command is one byte and wraps: up from 255 gives 0, down from 0 gives 255. Nothing
        // is sent until fire is pressed.
        if (edge(g, InUp)) g.RAM[s + 1]++;
        if (edge(g, InDown)) g.RAM[s + 1]--;
        if (edge(g, InFire)) g.Wr(PortSound, g.RAM[s + 1]);
        hex(g, 12, 10, g.RAM[s + 1]);
        break;
      }
      default: break;
    }
    // Must come after the edge tests: copied before them, no press would ever be seen.
    g.RAM[RamCtlPrev] = g.RAM[RamCtl];
  }
}

}  // namespace game::kes
