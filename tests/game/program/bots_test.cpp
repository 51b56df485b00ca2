// Balance, proved by bots playing level 1 on a real board with the factory
// switches: standing still and firing loses, digging under boulders to crush
// the creatures that follow wins, and flailing about loses soon.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <queue>
#include <random>

#include "game/program/codes.h"
#include "game/program/fixture.h"
#include "game/program/kestrove.h"
#include "game/program/bots.h"
#include "game/program/games.h"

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

using kestest::camper;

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

namespace {

// ---------------------------------------------------------------- the ramp

using kestest::idleLife;

TEST(Ramp, CreaturesOutrunWrenByTheMiddleLevelsAndTheSwitchesStandApart) {
  Board b;
  const uint16_t head = kes::table(*b.g, kes::TocSpeeds);
  const int walk = b.g->Rom(static_cast<uint16_t>(head + kes::SpWrenWalk));
  auto beetle = [&](int difficulty, int level) {
    return b.g->Rom(static_cast<uint16_t>(kes::speedRow(*b.g, difficulty, level - 1) + kes::SpBeetle));
  };
  EXPECT_LE(beetle(1, 1), walk * 5 / 8) << "level 1 is gentle";
  for (int level = 5; level <= kes::LevelCount; ++level) EXPECT_GT(beetle(1, level), walk) << "level " << level;
  for (int level = 2; level <= kes::LevelCount; ++level) EXPECT_GE(beetle(1, level), beetle(1, level - 1));
  for (int level = 1; level <= kes::LevelCount; ++level)
    for (int d = 1; d < kes::Difficulties; ++d) EXPECT_GE(beetle(d, level), beetle(d - 1, level) + 2) << level;
  EXPECT_GE(b.g->Rom(static_cast<uint16_t>(head + kes::SpFastBonus)), 3);

}

// The idle measure: how long a Wren who never moves lives on a level (the
// median of three seeds, so one lucky run of the random numbers does not
// decide it). It never rises from level 1 to 10, nothing past level 10 (each
// later pass's first and last level) is gentler than level 10, and each of
// the five settings stands clearly apart from the next (by the sum over
// levels 1-10).
TEST(Ramp, TheClimbNeverEasesAndTheSettingsStandApart) {
  std::vector<int64_t> sums;
  for (const auto& s : kestest::Settings) {
    std::vector<int> life(41);
    int64_t sum = 0;
    for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 21, 30, 31, 40}) {
      std::array<int, 3> runs{};
      for (int seed = 0; seed < 3; ++seed) runs[seed] = idleLife(s.dsw1, s.dsw2, level, seed);
      std::sort(runs.begin(), runs.end());
      life[level] = runs[1];
      ASSERT_GT(life[level], 0) << s.name << " level " << level;
      if (level <= 10) sum += life[level];
    }
    for (int level = 2; level <= 10; ++level) EXPECT_LE(life[level], life[level - 1]) << s.name << " level " << level;
    for (int level : {11, 20, 21, 30, 31, 40}) EXPECT_LE(life[level], life[10]) << s.name << " level " << level;
    std::printf("idle, %s: levels 1-10 %lld frames; level 1 %d, 10 %d, 11 %d, 20 %d, 21 %d, 30 %d, 31 %d, 40 %d\n",
                s.name, static_cast<long long>(sum), life[1], life[10], life[11], life[20], life[21], life[30], life[31],
                life[40]);
    sums.push_back(sum);
  }
  // EASY, NORMAL, HARD, HARDER, then NORMAL with the creatures FAST.
  for (size_t k = 1; k < sums.size(); ++k) EXPECT_LE(sums[k] * 100, sums[k - 1] * 92) << kestest::Settings[k].name;
}

// A bot's clear rate past level 10: the gem collector plays a level from its
// start with eight lives (the field kept from life to life) and clears no
// later level for fewer lives than level 10. Its clears a life played over
// two seeds may stand at most a quarter above level 10's (the sample is
// small, and a change anywhere moves the random draws the bot meets). It
// plays at EASY, the setting where it still clears later levels (levels 20,
// 30 and 40, the same layout, in the full table), and clears level 10 on
// both seeds within the eight lives, so a later level as easy would show.
// kestrove-bots prints the whole table: both bots, every setting, more levels
// and seeds, twelve lives.
TEST(Ramp, NoLaterLevelIsClearedMoreEasilyThanLevel10) {
  constexpr int lives = 8, seeds = 2;
  constexpr int64_t limit = 60LL * 60 * 15;
  const kestest::setting& easy = kestest::Settings[0];
  struct rate {
    int cleared = 0, played = 0;
  };
  auto measure = [&](int level) {
    rate r;
    for (int seed = 0; seed < seeds; ++seed) {
      const kestest::levelResult l = kestest::playLevel(kestest::greedy{}, easy.dsw1, easy.dsw2, level, seed, lives, limit);
      r.cleared += l.cleared ? 1 : 0;
      r.played += l.played();
    }
    return r;
  };
  const rate ten = measure(10);
  EXPECT_EQ(ten.cleared, seeds) << "the sample says little unless level 10 is cleared";
  std::printf("gem collector, EASY: level 10 cleared %d in %d lives", ten.cleared, ten.played);
  for (int level : {11, 20, 21, 40}) {
    const rate later = measure(level);
    ASSERT_GT(later.played, 0) << "level " << level;
    std::printf("; %d: %d in %d", level, later.cleared, later.played);
    // later.cleared / later.played <= 5/4 * ten.cleared / ten.played
    EXPECT_LE(4 * later.cleared * ten.played, 5 * ten.cleared * later.played)
        << "level " << level << " cleared " << later.cleared << " in " << later.played << " lives, level 10 "
        << ten.cleared << " in " << ten.played;
  }
  std::printf("\n");
}

}  // namespace

namespace {

// Aiming beats greed: at the factory settings a bot that lines boulders up on
// the creatures that follow her scores more than one that only gathers gems
// around them (median of a few seeds), and standing still scores nothing.
TEST(Bots, AimingScoresMoreThanGatheringGems) {
  const auto& normal = kestest::Settings[1];
  constexpr int64_t limit = 60LL * 60 * 15;
  std::vector<int64_t> aimed, greedy, camped;
  for (int seed = 0; seed < 3; ++seed) {
    aimed.push_back(kestest::playGame(kestest::crusher{}, normal.dsw1, normal.dsw2, seed, limit).score);
    greedy.push_back(kestest::playGame(kestest::greedy{}, normal.dsw1, normal.dsw2, seed, limit).score);
    camped.push_back(kestest::playGame(kestest::camper, normal.dsw1, normal.dsw2, seed, limit).score);
  }
  const int64_t a = kestest::median(aimed), gr = kestest::median(greedy), c = kestest::median(camped);
  std::printf("median scores: aiming %lld, gathering %lld, camping %lld\n", static_cast<long long>(a),
              static_cast<long long>(gr), static_cast<long long>(c));
  EXPECT_GT(a, gr * 5 / 4) << "aiming is clearly ahead";
  EXPECT_LT(c, gr / 10);
}

}  // namespace
