// The board's state record and its memory map.
#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/program.h"

namespace game {

uint8_t Game::Rd(uint16_t a) const {
  if (a <= 0x07FF) return RAM[a];
  if (a >= 0x0C00 && a <= 0x0C0F) return Palette[a - 0x0C00];
  if (a >= 0x1000 && a <= 0x13FF) return VRAM[a - 0x1000];
  if (a >= 0x1400 && a <= 0x17FF) return CRAM[a - 0x1400];
  if (a >= 0x1800 && a <= 0x1BFF) return VRAM[transposed(a)];
  if (a >= 0x1C00 && a <= 0x1FFF) return CRAM[transposed(a)];
  switch (a) {
    case 0x4000: return P1;
    case 0x4001: return P2;
    case 0x4002: return System;
    case 0x4003: return DSW1 & 0x7F;  // switch 8 of bank 1 is not fitted
    case 0x4004: return DSW2;
    default: break;
  }
  if (a >= 0xB000) return rom[a - 0xB000];
  return 0xFF;  // open bus
}

void Game::Wr(uint16_t a, uint8_t v) {
  if (a <= 0x07FF) {
    RAM[a] = v;
  } else if (a >= 0x0C00 && a <= 0x0C0F) {
    Palette[a - 0x0C00] = v;
  } else if (a >= 0x1000 && a <= 0x13FF) {
    VRAM[a - 0x1000] = v;
  } else if (a >= 0x1400 && a <= 0x17FF) {
    CRAM[a - 0x1400] = v;
  } else if (a >= 0x1800 && a <= 0x1BFF) {
    VRAM[transposed(a)] = v;
  } else if (a >= 0x1C00 && a <= 0x1FFF) {
    CRAM[transposed(a)] = v;
  } else if (a == 0x4002) {
    VidCtl = v;
  } else if (a == 0x4003) {
    SndCmds.push_back(v);
  } else if (a == 0x4004) {
    Scroll = v;
  }
  // Everything else (input ports, program image, gaps) ignores writes.
}

uint8_t Game::Rom(uint16_t a) const {
  if (a < 0xB000) fault("rom read below 0xB000");
  return rom[a - 0xB000];
}

std::unique_ptr<Game> newWith(std::span<const uint8_t> image, const Program& prog) {
  auto g = std::make_unique<Game>();
  std::copy_n(image.begin(), std::min(image.size(), g->rom.size()), g->rom.begin());
  g->prog = &prog;
  g->resume = std::make_shared<handoff>();
  g->yield = std::make_shared<handoff>();
  return g;
}

void emit(Game& g, EventKind kind, int64_t enemy, int64_t points) {
  if (!g.OnEvent) return;
  g.OnEvent(Event{kind, enemy, points, g.RAM[0x1F] & 1});
}

void fault(const std::string& msg) {
  std::fprintf(stderr, "%s\n", msg.c_str());
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace game
