// Whole games played by bots on a real board, and the idle measure of a
// level's pressure: what the balance tests and the bots' table share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/program/bots.h"
#include "game/program/fixture.h"

namespace kestest {

// The five settings a designer keeps apart: four difficulties, and NORMAL with
// the creatures fast.
struct setting {
  const char* name;
  uint8_t dsw1, dsw2;
};
inline constexpr setting Settings[] = {
    {"EASY", 0x3C, 0xEB}, {"NORMAL", 0x3F, 0xEB}, {"HARD", 0x3E, 0xEB}, {"HARDER", 0x3D, 0xEB}, {"FAST", 0x3F, 0xE3},
};

struct gameResult {
  int levels = 0;       // levels cleared
  int64_t score = 0;    // the final score
  int64_t frames = 0;   // frames from the start to the end (or the limit)
  bool over = false;    // the game ended within the limit
  int64_t dropPoints = 0;  // of the score: boulder drops
  int crushed = 0;
  uint64_t trace = 0;  // a hash of the board's memory, screen and sound commands after every frame
};

// Folds the board's state after a frame into a running hash (FNV-1a): work
// RAM, video and colour RAM, the palette, the video registers and the sound
// commands of the frame. Two builds whose traces agree played alike.
inline void traceFrame(uint64_t& h, const game::Game& g) {
  if (h == 0) h = 1469598103934665603ULL;
  auto add = [&](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  };
  add(g.RAM.data(), g.RAM.size());
  add(g.VRAM.data(), g.VRAM.size());
  add(g.CRAM.data(), g.CRAM.size());
  add(g.Palette.data(), g.Palette.size());
  const uint8_t regs[] = {g.VidCtl, g.Scroll};
  add(regs, sizeof regs);
  add(g.SndCmds.data(), g.SndCmds.size());
}

// Power-on and the attract loop (its demonstrations included) for the given
// frames, traced.
inline uint64_t attractTrace(uint8_t dsw1, uint8_t dsw2, int frames) {
  Board b(dsw1, dsw2);
  uint64_t h = 0;
  for (int i = 0; i < frames; ++i) {
    b.g->Frame();
    traceFrame(h, *b.g);
    b.g->SndCmds.clear();
  }
  return h;
}

// A one-player game from power-on with the given switches; seed frames pass in
// the attract before the coin, so each seed meets its own random numbers.
template <class F>
gameResult playGame(F bot, uint8_t dsw1, uint8_t dsw2, int seed, int64_t limit) {
  Board b(dsw1, dsw2);
  gameResult r;
  if (!b.attract()) return r;
  b.frames(seed * 37);
  b.coin();
  b.start(1);
  while (r.frames < limit) {
    b.hold(b.mode() == kes::ModePlay ? bot(*b.g) : 0);
    b.g->Frame();
    traceFrame(r.trace, *b.g);
    b.g->SndCmds.clear();
    ++r.frames;
    if (b.mode() != kes::ModePlay && r.frames > 10) {
      r.over = true;
      break;
    }
  }
  for (const auto& e : b.events) {
    if (e.Kind == game::EventDrop) r.dropPoints += e.Points;
    if (e.Kind == game::EventSquash) ++r.crushed;
  }
  r.levels = b.ram(kes::RamLevel1) - 1;
  r.score = b.score(0);
  return r;
}

// A one-player game in play on the given level, Wren at her start: the level
// before it is ended as if cleared (without its tally), so the level starts
// as a player who reached it meets it, with a fresh field and every life.
inline bool skipTo(Board& b, int level) {
  if (level <= 1) return true;
  b.g->RAM[kes::blockOf(0) + kes::PbLevel] = static_cast<uint8_t>(level - 1);
  b.g->RAM[kes::RamPlayState] = kes::PlayClear;
  kes::setRamWord(*b.g, kes::RamStateTime, 400);
  return b.until([&] { return b.ram(kes::RamLevel1) == level && b.ram(kes::RamPlayState) == kes::PlayOn; }, 800);
}

// Frames an idle Wren lives on the given level with the given switches; seed
// frames pass in the attract before the coin, so each seed meets its own
// random numbers.
inline int idleLife(uint8_t dsw1, uint8_t dsw2, int level, int seed = 0) {
  Board b(dsw1, dsw2);
  if (!b.attract()) return -1;
  b.frames(seed * 37);
  b.coin();
  b.start(1);
  if (!b.until([&] { return b.mode() == kes::ModePlay && b.ram(kes::RamPlayState) == kes::PlayOn; }, 400)) return -1;
  if (!skipTo(b, level)) return -1;
  int t = 0;
  while (b.ram(kes::RamPlayState) == kes::PlayOn && t < 20000) {
    b.frame();
    ++t;
  }
  return t;
}

struct levelResult {
  bool cleared = false;  // the level was cleared before the lives ran out (or the limit)
  int lives = 0;         // lives lost on it
  int64_t frames = 0;    // frames from the level's start to its end
  uint64_t trace = 0;    // the board's trace over those frames
  // Lives played: the lost ones and the one that cleared it.
  int played() const { return lives + (cleared ? 1 : 0); }
};

// A bot plays one level from its start with the given lives (the field stays
// as she left it from life to life, as in a game), until the level is
// cleared, the lives are gone or limit frames have passed; seed frames pass
// in the attract before the coin, so each seed meets its own random numbers.
// A bot's clear rate on a level is its clears a life played: over some seeds,
// the levels cleared over the lives played, lost or clearing.
template <class F>
levelResult playLevel(F bot, uint8_t dsw1, uint8_t dsw2, int level, int seed, int lives, int64_t limit) {
  Board b(dsw1, dsw2);
  levelResult r;
  if (!b.attract()) return r;
  b.frames(seed * 37);
  b.coin();
  b.start(1);
  if (!b.until([&] { return b.mode() == kes::ModePlay && b.ram(kes::RamPlayState) == kes::PlayOn; }, 400) ||
      !skipTo(b, level))
    return r;
  b.g->RAM[kes::blockOf(0) + kes::PbLives] = static_cast<uint8_t>(lives);
  uint8_t state = b.ram(kes::RamPlayState);
  while (r.frames < limit && b.mode() == kes::ModePlay && b.ram(kes::RamLevel1) == level) {
    b.hold(bot(*b.g));
    b.g->Frame();
    traceFrame(r.trace, *b.g);
    b.g->SndCmds.clear();
    ++r.frames;
    // Deaths counted as they come (an extra life would hide one in the count left).
    if (b.ram(kes::RamPlayState) == kes::PlayDying && state != kes::PlayDying) ++r.lives;
    state = b.ram(kes::RamPlayState);
  }
  r.cleared = b.ram(kes::RamLevel1) > level;
  return r;
}

template <class T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : v[v.size() / 2];
}

}  // namespace kestest
