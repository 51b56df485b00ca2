// A bot that plays Kestrove well, for the balance tests and for recording the
// demonstrations: it digs under boulders to crush the creatures that follow
// her, gathers gems, takes the chest and uses the spark when a creature is in
// its reach.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <queue>

#include "game/game.h"
#include "game/program/kestrove.h"

namespace kestest {

namespace kes = game::kes;

inline constexpr int Cols = kes::FieldCols, Rows = kes::FieldRows;
inline bool onField(int c, int r) { return c >= 0 && r >= 0 && c < Cols && r < Rows; }
inline bool boulderAt(const game::Game& g, int c, int r) { return onField(c, r) && (kes::cellAt(g, c, r) & kes::CellBoulder); }
// A boulder or hard rock: no way through for her.
inline bool solidAt(const game::Game& g, int c, int r) {
  return onField(c, r) && (kes::cellAt(g, c, r) & (kes::CellBoulder | kes::CellRock));
}
inline bool dugAt(const game::Game& g, int c, int r) { return onField(c, r) && (kes::cellAt(g, c, r) & kes::CellDug); }

// Whether cell (cc, cr) lies within the spark's reach ahead of Wren along open tunnel.
inline bool inLine(const game::Game& g, int wc, int wr, int cc, int cr) {
  int dx = 0, dy = 0;
  kes::dirDelta(g.RAM[kes::RamDir] & 15, dx, dy);
  if (dx == 0 && dy == 0) return false;
  for (int k = 1; k <= 3; ++k) {
    const int c = wc + k * dx, r = wr + k * dy;
    if (!kes::open(g, c, r)) return false;
    if (c == cc && r == cr) return true;
  }
  return false;
}

// Steps along open tunnel from Wren's cell to cell (c, r); 99 when none lead there.
inline int tunnelSteps(const game::Game& g, int wc, int wr, int c, int r) {
  std::array<int, kes::FieldCells> d{};
  d.fill(-1);
  std::queue<int> q;
  d[wr * Cols + wc] = 0;
  q.push(wr * Cols + wc);
  const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, -1, 1};
  while (!q.empty()) {
    const int k = q.front();
    q.pop();
    if (k == r * Cols + c) return d[k];
    for (int e = 0; e < 4; ++e) {
      const int nc = k % Cols + dc[e], nr = k / Cols + dr[e];
      if (!kes::open(g, nc, nr) || d[nr * Cols + nc] >= 0) continue;
      d[nr * Cols + nc] = d[k] + 1;
      q.push(nr * Cols + nc);
    }
  }
  return 99;
}

inline uint8_t towards(int wc, int wr, int c, int r) {
  if (c > wc) return kes::InRight;
  if (c < wc) return kes::InLeft;
  if (r < wr) return kes::InUp;
  if (r > wr) return kes::InDown;
  return 0;
}

// Digs under boulders to crush the creatures that follow her: with a creature
// on her heels she heads for a cell of earth under a resting boulder, digs
// into it and out to the side, and the boulder comes down on her follower.
// Otherwise she gathers gems, keeping out from under boulders, and uses the
// spark when a creature is in its reach.
struct crusher {
  int planX = -1, planY = -1, exitX = -1, exitY = -1;  // the lure cell and the way out of it
  // Her habits, the same for every game unless a recording tries others: the
  // frames she waits when play begins, how near (in tunnel steps) a follower
  // must be before she goes into a lure, and how near one must be for her to
  // set a trap at all.
  int hold = 0, lureGap = 1, chaseRange = 8;
  int played = 0;

  uint8_t operator()(const game::Game& g) {
    if (g.RAM[kes::RamPlayState] != kes::PlayOn) {
      planX = -1;
      return 0;
    }
    if (played++ < hold) return 0;
    const int wc = (kes::wrenX(g) + 8) / 16, wr = (kes::wrenY(g) + 8) / 16;
    std::array<bool, kes::FieldCells> danger{}, beside{};  // creatures' cells, and the cells next to them
    uint8_t fire = 0;
    int nearest = 99;
    for (int i = 0; i < kes::CreatureSlots; ++i) {
      const uint16_t s = static_cast<uint16_t>(kes::RamCreatures + 16 * i);
      const uint8_t st = g.RAM[s + kes::CrState];
      if (st != kes::CrActive && st != kes::CrEmerging) continue;
      const int cc = (g.RAM[s + kes::CrX] + 8) / 16, cr = (g.RAM[s + kes::CrY] + 8) / 16;
      danger[cr * Cols + cc] = true;
      for (int e = 0; e < 4; ++e) {
        const int ac = cc + (e == 0) - (e == 1), ar = cr + (e == 2) - (e == 3);
        if (onField(ac, ar)) beside[ar * Cols + ac] = true;
      }
      if (st == kes::CrActive) nearest = std::min(nearest, tunnelSteps(g, wc, wr, cc, cr));
      if (inLine(g, wc, wr, cc, cr) && (g.RAM[kes::RamBlink] & 1)) fire = kes::InFire;
    }
    for (int k = 0; k < kes::BoulderSlots; ++k) {
      const uint16_t bs = static_cast<uint16_t>(kes::RamBoulders + 16 * k);
      const uint8_t st = g.RAM[bs + kes::BdState];
      if (st != kes::BdWobble && st != kes::BdFall) continue;
      const int c = g.RAM[bs + kes::BdX] / 16;
      for (int r = g.RAM[bs + kes::BdY] / 16; r < Rows; ++r) danger[r * Cols + c] = true;
    }
    // Carrying out a lure: into the cell under the boulder, then out to the side.
    const bool aligned = kes::wrenX(g) % 16 == 0 && kes::wrenY(g) % 16 == 0;
    if (planX >= 0) {
      const uint8_t out = towards(planX, planY, exitX, exitY);
      if (wc == exitX && wr == exitY && aligned) {
        planX = -1;
      } else if ((wc == planX && wr == planY) || (wc == exitX && wr == exitY)) {
        return out;  // through and out, all the way
      } else if (std::abs(wc - planX) + std::abs(wr - planY) == 1) {
        // At the way in: wait for the follower to close up, then go.
        if (aligned && nearest > lureGap && nearest < 99) return 0;
        return towards(wc, wr, planX, planY);
      } else {
        planX = -1;
      }
    }
    const bool chased = nearest <= chaseRange;  // a creature on her trail: time to set a trap
    // The chest at the den is worth a detour.
    const int denC = kes::denCol(g), denR = kes::denRow(g);  // where the field is played (mirrored later)
    const bool chest = g.RAM[kes::block(g) + kes::PbChest] == kes::ChestWaiting;
    // Breadth first over the cells she can dig or walk, away from danger:
    // chased, for a lure; else (or with no lure near) for the nearest gem.
    const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, -1, 1};
    const int start = wr * Cols + wc;
    std::array<int, kes::FieldCells> from{};
    int goal = -1;
    for (int pass = chased ? 0 : 1; pass < 2 && goal < 0; ++pass) {
      const bool lures = pass == 0;
      from.fill(-1);
      std::array<int, kes::FieldCells> dist{};
      std::queue<int> q;
      from[start] = start;
      q.push(start);
      while (!q.empty() && goal < 0) {
        const int k = q.front();
        q.pop();
        const int c = k % Cols, r = k / Cols;
        for (int d = 0; d < 4 && goal < 0; ++d) {
          const int nc = c + dc[d], nr = r + dr[d];
          if (!onField(nc, nr)) continue;
          const int n = nr * Cols + nc;
          if (from[n] >= 0 || danger[n] || solidAt(g, nc, nr)) continue;
          if (!lures && beside[n]) continue;  // gathering, she keeps a cell away from them
          const bool underBoulder = boulderAt(g, nc, nr - 1) && !dugAt(g, nc, nr);
          const bool gem = (kes::cellAt(g, nc, nr) & kes::CellGem) != 0;
          if (underBoulder && lures) {
            // A lure: entered from the side or from below, with a way out
            // sideways into fresh earth that is not under a boulder itself.
            if (dr[d] > 0 || dist[k] >= 3) continue;
            for (int side : {dc[d] != 0 ? dc[d] : 1, dc[d] != 0 ? dc[d] : -1}) {
              const int xc = nc + side;
              if (!onField(xc, nr) || solidAt(g, xc, nr) || danger[nr * Cols + xc] || dugAt(g, xc, nr)) continue;
              if (boulderAt(g, xc, nr - 1)) continue;
              bool fresh = true;  // no tunnel round it but the lure: the follower must come through
              for (int e = 0; e < 4; ++e) {
                const int ac = xc + dc[e], ar = nr + dr[e];
                if ((ac != nc || ar != nr) && dugAt(g, ac, ar)) fresh = false;
              }
              if (!fresh) continue;
              from[n] = k;
              goal = n;
              planX = nc;
              planY = nr;
              exitX = xc;
              exitY = nr;
              break;
            }
            continue;
          }
          if (underBoulder && !gem) continue;  // only for a gem does she dig in under one
          from[n] = k;
          dist[n] = dist[k] + 1;
          q.push(n);
          if (!lures && (gem || (chest && nc == denC && nr == denR))) goal = n;
        }
      }
    }
    if (goal < 0) {
      planX = -1;
      return fire;
    }
    int step = goal;
    while (from[step] != start) step = from[step];
    if (step != goal) planX = -1;  // the lure is further off: go nearer first, and look again
    return static_cast<uint8_t>(towards(wc, wr, step % Cols, step / Cols) | fire);
  }
};

// Gathers gems and nothing else: the nearest gem by the cells she can dig or
// walk, keeping a cell away from every creature and out of a falling
// boulder's way, digging under boulders whenever a gem lies there, and using
// the spark when a creature is in its reach. She never aims a boulder.
struct greedy {
  uint8_t operator()(const game::Game& g) {
    if (g.RAM[kes::RamPlayState] != kes::PlayOn) return 0;
    const int wc = (kes::wrenX(g) + 8) / 16, wr = (kes::wrenY(g) + 8) / 16;
    std::array<bool, kes::FieldCells> danger{};
    uint8_t fire = 0;
    const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, -1, 1};
    for (int i = 0; i < kes::CreatureSlots; ++i) {
      const uint16_t s = static_cast<uint16_t>(kes::RamCreatures + 16 * i);
      const uint8_t st = g.RAM[s + kes::CrState];
      if (st != kes::CrActive && st != kes::CrEmerging) continue;
      const int cc = (g.RAM[s + kes::CrX] + 8) / 16, cr = (g.RAM[s + kes::CrY] + 8) / 16;
      danger[cr * Cols + cc] = true;
      for (int e = 0; e < 4; ++e)
        if (onField(cc + dc[e], cr + dr[e])) danger[(cr + dr[e]) * Cols + cc + dc[e]] = true;
      if (inLine(g, wc, wr, cc, cr) && (g.RAM[kes::RamBlink] & 1)) fire = kes::InFire;
    }
    for (int k = 0; k < kes::BoulderSlots; ++k) {
      const uint16_t bs = static_cast<uint16_t>(kes::RamBoulders + 16 * k);
      const uint8_t st = g.RAM[bs + kes::BdState];
      if (st != kes::BdWobble && st != kes::BdFall) continue;
      const int c = g.RAM[bs + kes::BdX] / 16;
      for (int r = g.RAM[bs + kes::BdY] / 16; r < Rows; ++r) danger[r * Cols + c] = true;
    }
    const int denC = kes::denCol(g), denR = kes::denRow(g);  // where the field is played (mirrored later)
    const bool chest = g.RAM[kes::block(g) + kes::PbChest] == kes::ChestWaiting;
    const int start = wr * Cols + wc;
    std::array<int, kes::FieldCells> from{};
    from.fill(-1);
    from[start] = start;
    std::queue<int> q;
    q.push(start);
    int goal = -1;
    while (!q.empty() && goal < 0) {
      const int k = q.front();
      q.pop();
      for (int d = 0; d < 4 && goal < 0; ++d) {
        const int nc = k % Cols + dc[d], nr = k / Cols + dr[d];
        if (!onField(nc, nr)) continue;
        const int n = nr * Cols + nc;
        if (from[n] >= 0 || danger[n] || solidAt(g, nc, nr)) continue;
        from[n] = k;
        q.push(n);
        if ((kes::cellAt(g, nc, nr) & kes::CellGem) || (chest && nc == denC && nr == denR)) goal = n;
      }
    }
    if (goal < 0) return fire;
    int step = goal;
    while (from[step] != start) step = from[step];
    return static_cast<uint8_t>(towards(wc, wr, step % Cols, step / Cols) | fire);
  }
};

// Stands where she starts and throws the spark the moment it is ready.
inline uint8_t camper(const game::Game& g) {
  if (g.RAM[kes::RamPlayState] != kes::PlayOn) return 0;
  if (g.RAM[kes::RamSpark] != kes::SparkReady) return 0;
  return (g.RAM[kes::RamBlink] & 1) ? kes::InFire : 0;
}

}  // namespace kestest
