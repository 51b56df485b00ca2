#include <array>
#include <cstdint>
#include <cstdlib>

#include "stats/stats.h"

namespace stats {

namespace {

constexpr std::array<uint16_t, 2> cellLevel{game::CellLevel1, game::CellLevel2};

// Larger moves in one frame are jumps (a change of player, a new life), not walking.
constexpr int64_t maxStride = 12;
constexpr int64_t unitsPerStep = 8;

// Adds one, stopping at the largest value: a counter loaded from a file may
// already be there, and a wrapped counter would be saved negative.
void bump(int64_t& n) {
  if (n < INT64_MAX) n++;
}

void count(Counts& c, const game::Event& e) {
  switch (e.Kind) {
    case game::EventShot: bump(c.Shots); break;
    case game::EventHit:
      if (e.Enemy >= 1 && e.Enemy <= game::EnemyKinds) bump(c.Hit[e.Enemy - 1]);
      break;
    case game::EventSquash:
      if (e.Enemy >= 1 && e.Enemy <= game::EnemyKinds) bump(c.Squash[e.Enemy - 1]);
      break;
    case game::EventDrop:
      if (e.Points > c.BestDrop) c.BestDrop = e.Points;
      break;
    case game::EventPiece: bump(c.Pieces); break;
    case game::EventBonus: bump(c.Bonus); break;
  }
}

bool known(game::EventKind k) { return k >= game::EventShot && k <= game::EventBonus; }

}  // namespace

std::unique_ptr<Tracker> New(game::Game& board) {
  auto t = std::make_unique<Tracker>();
  t->g = &board;
  t->saveBytes.reserve(1024);  // the saves' bytes, made once
  return t;
}

void Tracker::Event(const game::Event& e) {
  if (!Playing || e.Player < 0 || e.Player > 1 || !known(e.Kind)) return;
  count(GameP[e.Player], e);
  if (Watching) return;
  count(LifeP[e.Player], e);
  Dirty = true;  // also for a hit or crush of an unknown enemy kind
}

void Tracker::Frame() {
  const auto& ram = g->RAM;
  bool inGame = ram[game::CellInGame] != 0;
  if (inGame && !Playing) {
    GameP = {};
    Players = 1;
    Cur = 0;
    if (!Watching) bump(LifeP[0].Games);
    GameP[0].Games = 1;
    if (ram[game::CellTwoPlayer] != 0) {
      Players = 2;
      if (!Watching) bump(LifeP[1].Games);
      GameP[1].Games = 1;
    }
    havePos = false;
    Dirty = Dirty || !Watching;
  }
  Playing = inGame;
  if (!inGame) return;

  Cur = ram[game::CellPlayer] & 1;
  for (size_t i = 0; i < 2; i++) {
    Level[i] = ram[cellLevel[i]];
    if (Level[i] > GameP[i].BestLevel) GameP[i].BestLevel = Level[i];
    if (!Watching && Level[i] > LifeP[i].BestLevel) {
      LifeP[i].BestLevel = Level[i];
      Dirty = true;
    }
  }

  int64_t x = g->Rd(game::PlayerPosB), y = g->Rd(game::PlayerPosA);
  if (havePos) {
    int64_t d = std::llabs(x - px) + std::llabs(y - py);
    if (d >= 1 && d <= maxStride) {
      dist += d;
      for (; dist >= unitsPerStep; dist -= unitsPerStep) {
        bump(GameP[Cur].Steps);
        if (!Watching) bump(LifeP[Cur].Steps);
      }
    }
  }
  px = x;
  py = y;
  havePos = true;
}

void Tracker::Rebind(game::Game& board) {
  g = &board;
  board.OnEvent = [this](const game::Event& e) { Event(e); };
  Playing = false;
}

}  // namespace stats
