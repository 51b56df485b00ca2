// A real board running Kestrove from the program image built out of rom/, and
// the few moves the tests make on it: frames, coins, buttons, a started game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/kestrove.h"
#include "rom/tools/program.h"

namespace kestest {

namespace kes = game::kes;

inline const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> img = rom::buildProgram(KESTROVE_ROM_DIR);
  return img;
}

// The image with its checksum word made to fit whatever was changed in it.
inline void fixSum(std::vector<uint8_t>& img) {
  const uint16_t sum = rom::programSum(img);
  img[kes::RomChecksum - kes::RomBase] = static_cast<uint8_t>(sum & 0xFF);
  img[kes::RomChecksum - kes::RomBase + 1] = static_cast<uint8_t>(sum >> 8);
}

// Whether a text stands on one of the screen's rows, decoded from the font banks.
inline bool textOnScreen(const game::Game& g, const std::string& text) {
  for (int row = 0; row < 30; ++row) {
    std::string s;
    for (int col = 0; col < 30; ++col) {
      const uint16_t code = kes::charAt(g, col, row);
      const int c = code & 0xFF;
      s += (code >> 8) <= 3 && c >= 32 && c <= 95 ? static_cast<char>(c) : ' ';
    }
    if (s.find(text) != std::string::npos) return true;
  }
  return false;
}

// A level's earth registers 8-15 and background page, as its level file gives
// them (read back from the built image: the level files are their one source).
inline uint8_t levelEarth(const game::Game& g, int layout, int reg) {
  return g.Rom(static_cast<uint16_t>(kes::levelRecord(g, layout) + kes::LvEarth + reg - 8));
}
inline int levelPage(const game::Game& g, int layout) {
  return g.Rom(static_cast<uint16_t>(kes::levelRecord(g, layout) + kes::LvPage));
}

struct Board {
  std::unique_ptr<game::Game> g;
  std::vector<game::Event> events;

  explicit Board(uint8_t dsw1 = 0x3F, uint8_t dsw2 = 0xEB, const std::vector<uint8_t>& img = image()) : g(game::New(img)) {
    g->DSW1 = dsw1;
    g->DSW2 = dsw2;
    g->OnEvent = [this](const game::Event& e) { events.push_back(e); };
  }

  uint8_t ram(uint16_t a) const { return g->RAM[a]; }
  uint8_t mode() const { return g->RAM[kes::RamMode]; }

  void frame() {
    g->Frame();
    g->SndCmds.clear();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Runs frames until cond holds; false if it did not within limit frames.
  bool until(const std::function<bool()>& cond, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (cond()) return true;
      frame();
    }
    return cond();
  }
  void coin() {
    g->Coin();
    frame();
  }
  // A start button (1 or 2) held for four frames.
  void start(int players) {
    g->System = static_cast<uint8_t>(0x07 & ~(players == 2 ? 2 : 1));
    frames(4);
    g->System = 0x07;
  }
  // Control byte (active high) on both control ports.
  void hold(uint8_t ctl) {
    g->P1 = static_cast<uint8_t>(~ctl);
    g->P2 = static_cast<uint8_t>(~ctl);
  }
  bool attract() {
    return until([&] { return mode() == kes::ModeAttract; }, 200);
  }
  // Power-on to a game in play, Wren at her start and able to move.
  bool play(int players = 1) {
    if (!attract()) return false;
    coin();
    if (players == 2 && kes::coinage(*g) != 0) coin();
    start(players);
    return until([&] { return mode() == kes::ModePlay && ram(kes::RamPlayState) == kes::PlayOn; }, 400);
  }
  int wrenX() const { return kes::wrenX(*g); }
  int wrenY() const { return kes::wrenY(*g); }
  uint8_t cell(int c, int r) const { return kes::cellAt(*g, c, r); }
  void setCell(int c, int r, uint8_t v) { kes::setCell(*g, c, r, v); }
  // Opens a cell as digging would, its gem (if any) gone and the gem count kept true.
  void dig(int c, int r) {
    if (cell(c, r) & kes::CellGem) g->RAM[kes::block(*g) + kes::PbGems]--;
    setCell(c, r, kes::CellDug);
  }
  int64_t score(int p = 0) const { return kes::score(*g, p); }
  int count(game::EventKind k) const {
    int n = 0;
    for (const auto& e : events) n += e.Kind == k ? 1 : 0;
    return n;
  }
};

// The text on screen row `row` (blank cells as spaces), decoded from the font banks.
inline std::string rowText(const game::Game& g, int row) {
  std::string s;
  for (int col = 0; col < 30; ++col) {
    const uint16_t code = kes::charAt(g, col, row);
    const int c = code & 0xFF;
    s += (code >> 8) <= 3 && c >= 32 && c <= 95 ? static_cast<char>(c) : ' ';
  }
  return s;
}

inline bool onScreen(const game::Game& g, const std::string& text) {
  for (int row = 0; row < 30; ++row)
    if (rowText(g, row).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace kestest
