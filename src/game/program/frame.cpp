// The game program's frame of reference: power-on, the coin interrupt and the
// two per-frame routines (the sprite copy and the inputs).
#include <array>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

void frame(Game& g) { vblankWork(g); }

bool startPressed(Game& g, int players) { return (g.RAM[RamStart] & (players == 2 ? 2 : 1)) != 0; }


void powerOn(Game& g) {
  // Nothing reads a table before the image has been found sound.
  if (const ImageFault f = imageFault(g); !f.what.empty()) stopBoard(g, f);
  g.RAM[RamDsw1] = g.Rd(PortDSW1);
  g.RAM[RamDsw2] = g.Rd(PortDSW2);
  loadHiscores(g);
  g.RAM[RamRng] = 0x4B;
  g.RAM[RamRng + 1] = 0x45;
  g.RAM[RamRng + 2] = 0x53;
  g.RAM[RamRng + 3] = 0x54;
  g.Wr(PortVidCtl, 0);
  backgroundOff(g);
  g.Wr(PortSound, snd::StopAll);
}

void coin(Game& g) {
  g.Wr(PortSound, snd::Coin);  // the coin is always heard, DEMO SOUNDS or not
  switch (coinage(g)) {
    case Coin1Play1: g.RAM[RamCredits]++; break;
    case Coin1Play2: g.RAM[RamCredits] += 2; break;
    case Coin2Play1:
      if (g.RAM[RamCoinHalf]) g.RAM[RamCredits]++;
      g.RAM[RamCoinHalf] ^= 1;
      break;
    default: break;
  }
  if (g.RAM[RamCredits] > 99) g.RAM[RamCredits] = 99;
  const uint8_t mode = g.RAM[RamMode];
  if (mode != ModeService) drawCredits(g);  // the service pages have no status areas
  if ((mode == ModeAttract || mode == ModeDemo) && g.RAM[RamCredits] > 0) JumpTo(EntryCredit);
}

void video(Game& g) {
  for (int rec = 0; rec < SpriteCount; ++rec) {
    g.Wr(spriteAddr(rec, SpriteAttr), g.RAM[shadowAddr(rec, SpriteAttr)]);
    g.Wr(spriteAddr(rec, SpriteCode), g.RAM[shadowAddr(rec, SpriteCode)]);
    if (rec == PlayerSprite) continue;  // Wren's position lives in her record
    g.Wr(spriteAddr(rec, SpritePosA), g.RAM[shadowAddr(rec, SpritePosA)]);
    g.Wr(spriteAddr(rec, SpritePosB), g.RAM[shadowAddr(rec, SpritePosB)]);
  }
}

namespace {

uint8_t scriptStep(Game& g) {
  if (g.RAM[RamDemoLeft] == 0) {
    const uint16_t p = ramWord(g, RamDemoPtr);
    if (p < RomBase || g.Rom(p) == 0) {
      g.RAM[RamDemoOver] = 1;
      return 0;
    }
    g.RAM[RamDemoLeft] = g.Rom(p);
    g.RAM[RamDemoCtl] = g.Rom(static_cast<uint16_t>(p + 1));
    setRamWord(g, RamDemoPtr, static_cast<uint16_t>(p + 2));
  }
  g.RAM[RamDemoLeft]--;
  return g.RAM[RamDemoCtl];
}

}  // namespace

void inputs(Game& g) {
  setRamWord(g, RamFrame, static_cast<uint16_t>(ramWord(g, RamFrame) + 1));
  g.RAM[RamBlink]++;
  g.RAM[RamStartPrev] = g.RAM[RamStart];
  g.RAM[RamStart] = static_cast<uint8_t>(~g.Rd(PortSystem) & SysStarts);
  const bool demo = g.RAM[RamMode] == ModeDemo;
  uint8_t ctl = 0;
  if (demo && g.RAM[RamPlayState] == PlayOn) {
    ctl = scriptStep(g);
  } else if (!demo) {
    const bool second = cocktail(g) && (g.RAM[RamPlayer] & 1) != 0;
    ctl = static_cast<uint8_t>(~g.Rd(second ? PortP2 : PortP1) & InControls);
  }
  g.RAM[RamCtl] = ctl;
  stir(g, demo ? ctl : static_cast<uint8_t>(ctl ^ g.RAM[RamFrame]));
}

bool stepPlayer(Game& g) { return stepWren(g); }

}  // namespace game::kes
