// Balance, proved by bots playing level 1 on a real board with the factory
// switches: standing still and firing loses, digging under boulders to crush
// the creatures that follow wins, and flailing about loses soon.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <queue>
#include <random>

#include "game/program/codes.h"
#include "game/program/fixture.h"
#include "game/program/kestrove.h"
#include "game/program/bots.h"

namespace {

using kestest::Board;
namespace kes = game::kes;


struct outcome {
  bool cleared = false;   // level 1 was cleared
  bool over = false;      // the game ended
  int64_t frames = 0;     // frames of play until then
  int64_t crushPoints = 0, sparkPoints = 0, gemPoints = 0;
  int crushed = 0;
};

// Plays from power-on with a bot choosing the control byte every frame, until
// level 1 is cleared, the game is over or limit frames have passed.
template <class F>
outcome play(F bot, int64_t limit) {
  Board b;
  outcome o;
  if (!b.play()) return o;
  b.events.clear();
  const int64_t hit[] = {0, kes::scoreWord(*b.g, kes::ScHit), kes::scoreWord(*b.g, kes::ScHit + 2), kes::scoreWord(*b.g, kes::ScHit + 4)};
  while (o.frames < limit) {
    b.hold(bot(*b.g));
    b.frame();
    ++o.frames;
    if (b.ram(kes::RamLevel1) >= 2) {
      o.cleared = true;
      break;
    }
    if (b.mode() != kes::ModePlay) {
      o.over = true;
      break;
    }
  }
  for (const auto& e : b.events) {
    if (e.Kind == game::EventDrop) o.crushPoints += e.Points;
    if (e.Kind == game::EventHit) o.sparkPoints += hit[e.Enemy];
    if (e.Kind == game::EventBonus) o.gemPoints += e.Points;
    if (e.Kind == game::EventSquash) ++o.crushed;
  }
  return o;
}

void print(const char* who, const outcome& o) {
  std::printf("%s: %s after %lld frames; crushed %d for %lld, spark %lld, gems and chest %lld\n", who,
              o.cleared ? "cleared" : o.over ? "game over" : "still playing", static_cast<long long>(o.frames),
              o.crushed, static_cast<long long>(o.crushPoints), static_cast<long long>(o.sparkPoints),
              static_cast<long long>(o.gemPoints));
}

// Stands where she starts and throws the spark the moment it is ready.
uint8_t camper(const game::Game& g) {
  if (g.RAM[kes::RamPlayState] != kes::PlayOn) return 0;
  if (g.RAM[kes::RamSpark] != kes::SparkReady) return 0;
  return (g.RAM[kes::RamBlink] & 1) ? kes::InFire : 0;
}


TEST(Bots, StandingStillAndFiringLoses) {
  const outcome o = play(camper, 40000);
  print("camper", o);
  EXPECT_FALSE(o.cleared);
  EXPECT_TRUE(o.over) << "it loses its lives";
}

TEST(Bots, DiggingUnderBouldersCrushesAndClears) {
  const outcome o = play(kestest::crusher{}, 40000);
  print("crusher", o);
  EXPECT_TRUE(o.cleared) << "it clears level 1";
  EXPECT_GE(o.crushed, 2);
  EXPECT_GT(o.crushPoints, o.sparkPoints) << "the boulders score more than the spark";
}

// Changes her way at random every few steps and throws the spark at random.
struct flailer {
  std::mt19937 rng{2024};
  uint8_t ctl = 0;
  uint8_t operator()(const game::Game&) {
    if (rng() % 12 == 0) ctl = static_cast<uint8_t>(uint8_t{1} << (rng() % 4));
    return static_cast<uint8_t>(ctl | (rng() % 30 == 0 ? kes::InFire : 0));
  }
};

TEST(Bots, FlailingAboutLosesSoon) {
  const outcome o = play(flailer{}, 3 * 60 * kes::FramesPerSecond);
  print("flailer", o);
  EXPECT_FALSE(o.cleared);
  EXPECT_TRUE(o.over) << "three lives gone within three minutes";
}

}  // namespace
