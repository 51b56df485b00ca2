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

// The idle measure: how long a Wren who never moves lives on a level. It
// never rises from level 1 to 10, nothing past level 10 (each later pass's
// first and last level) is gentler than level 10, and each of the five
// settings stands clearly apart from the next (by the sum over levels 1-10).
TEST(Ramp, TheClimbNeverEasesAndTheSettingsStandApart) {
  std::vector<int64_t> sums;
  for (const auto& s : kestest::Settings) {
    std::vector<int> life(41);
    int64_t sum = 0;
    for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 21, 30, 31, 40}) {
      life[level] = idleLife(s.dsw1, s.dsw2, level);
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

// The bots' clear rate past level 10: played from a level's start with a
// dozen lives (the field kept from life to life), no bot clears a later level
// for fewer lives than it clears level 10 for. Its clears a life played over
// two seeds may stand at most a quarter above level 10's (the sample is
// small, and a change anywhere moves the random draws a bot meets); where a
// bot never clears level 10 no later clear is allowed. The sample is the gem
// collector at EASY and NORMAL and the crusher at EASY, where they still
// clear level 10 (the crusher at NORMAL clears level 10 about once in a
// hundred lives, and neither clears it at HARDER or FAST in twelve lives);
// kestrove-bots prints the whole table, every setting and more seeds.
TEST(Ramp, NoLaterLevelIsClearedMoreEasilyThanLevel10) {
  constexpr int lives = 12, seeds = 2;
  constexpr int64_t limit = 60LL * 60 * 15;
  struct rate {
    int cleared = 0, played = 0;
  };
  auto measure = [&](auto makeBot, const kestest::setting& s, int level) {
    rate r;
    for (int seed = 0; seed < seeds; ++seed) {
      const kestest::levelResult l = kestest::playLevel(makeBot(), s.dsw1, s.dsw2, level, seed, lives, limit);
      r.cleared += l.cleared ? 1 : 0;
      r.played += l.played();
    }
    return r;
  };
  auto check = [&](const char* name, auto makeBot, const kestest::setting& s) {
    const rate ten = measure(makeBot, s, 10);
    ASSERT_GT(ten.played, 0) << name << " " << s.name;
    EXPECT_GT(ten.cleared, 0) << name << " " << s.name << ": the sample says nothing if level 10 is never cleared";
    std::printf("%s, %s: level 10 cleared %d in %d lives", name, s.name, ten.cleared, ten.played);
    for (int level : {11, 20, 21, 40}) {
      const rate later = measure(makeBot, s, level);
      ASSERT_GT(later.played, 0) << name << " " << s.name << " level " << level;
      std::printf("; %d: %d in %d", level, later.cleared, later.played);
      // later.cleared / later.played <= 5/4 * ten.cleared / ten.played
      EXPECT_LE(4 * later.cleared * ten.played, 5 * ten.cleared * later.played)
          << name << " " << s.name << ": level " << level << " cleared " << later.cleared << " in " << later.played
          << " lives, level 10 " << ten.cleared << " in " << ten.played;
    }
    std::printf("\n");
  };
  const auto greedy = [] { return kestest::greedy{}; };
  check("gem collector", greedy, kestest::Settings[0]);
  check("gem collector", greedy, kestest::Settings[1]);
  check("crusher", [] { return kestest::crusher{}; }, kestest::Settings[0]);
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
