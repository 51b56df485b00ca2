// The board's state record and its memory map.
#include "game/game.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "game/program.h"

namespace game {

namespace {
// Operands promote to int, so a - base can go negative: 0x0BFF against PaletteBase gives -1, which
// is below 16, and only the first test rejects it.
bool in(uint16_t a, uint16_t base, uint16_t size) { return a >= base && a - base < size; }
}  // namespace

uint8_t Game::Rd(uint16_t a) const {
  if (in(a, RamBase, RamSize)) return RAM[a - RamBase];
  if (in(a, PaletteBase, PaletteSize)) return Palette[a - PaletteBase];
  if (in(a, VramBase, WindowSize)) return VRAM[a - VramBase];
  if (in(a, CramBase, WindowSize)) return CRAM[a - CramBase];
  // Both windows reach the same bytes: 0x181E has offset 0x1E, which transposes to VRAM[0x3C0],
  // also readable at 0x13C0.
  if (in(a, VramSwapped, WindowSize)) return VRAM[transposed(a)];
  if (in(a, CramSwapped, WindowSize)) return CRAM[transposed(a)];
  switch (a) {
    case PortP1: return P1;
    case PortP2: return P2;
    case PortSystem: return System;
    case PortDSW1: return DSW1 & Dsw1Fitted;
    case PortDSW2: return DSW2;
    default: break;
  }
  // Being const, Rd picks the image's const operator[], which never copies a shared image and
  // gives 0 when there is none.
  if (a >= ImageBase) return rom[a - ImageBase];
  return OpenBus;
}

void Game::Wr(uint16_t a, uint8_t v) {
  if (in(a, RamBase, RamSize)) {
    RAM[a - RamBase] = v;
  } else if (in(a, PaletteBase, PaletteSize)) {
    Palette[a - PaletteBase] = v;
  } else if (in(a, VramBase, WindowSize)) {
    VRAM[a - VramBase] = v;
  } else if (in(a, CramBase, WindowSize)) {
    CRAM[a - CramBase] = v;
  } else if (in(a, VramSwapped, WindowSize)) {
    VRAM[transposed(a)] = v;
  } else if (in(a, CramSwapped, WindowSize)) {
    CRAM[transposed(a)] = v;
  } else if (a == PortVidCtl) {
    VidCtl = v;
  } else if (a == PortSound) {
    // Commands queue in order, whereas VidCtl and Scroll keep just the last value written.
    SndCmds.push_back(v);
  } else if (a == PortScroll) {
    Scroll = v;
  }
  // Everything else (input ports, program image, gaps) ignores writes.
}

uint8_t Game::Rom(uint16_t a) const {
  if (a < ImageBase) fault("rom read below 0xB000");
  return rom[a - ImageBase];
}

// Only the pointer to prog is kept, so it must outlive the board; no thread starts until
// StartTask.
std::unique_ptr<Game> newRunning(std::span<const uint8_t> image, const Program& prog) {
  auto g = std::make_unique<Game>();
  // The non-const begin() allocates a zeroed image, which supplies the padding after a short copy.
  std::copy_n(image.begin(), std::min(image.size(), g->rom.size()), g->rom.begin());
  g->prog = &prog;
  g->SndCmds.reserve(64);  // a frame sends a few: the queue never grows in play
  g->resume = std::make_shared<handoff>();
  g->yield = std::make_shared<handoff>();
  return g;
}

void emit(Game& g, EventKind kind, int64_t enemy, int64_t points) {
  if (!g.OnEvent) return;
  g.OnEvent(Event{kind, enemy, points, g.RAM[CellPlayer] & 1});
}

namespace {
std::atomic<FaultReport> faultReport{nullptr};
}  // namespace

void SetFaultReport(FaultReport report) { faultReport.store(report); }

void fault(const std::string& msg) {
#ifdef KESTROVE_FAULTS_THROW
  throw Fault{msg};
#endif
  // Loaded once, so the pointer tested is the one called even if another thread replaces it.
  if (FaultReport report = faultReport.load()) {
    report(msg);
  } else {
    std::fprintf(stderr, "%s\n", msg.c_str());
  }
  // _Exit skips destructors and need not flush streams, so stderr is flushed first.
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace game
