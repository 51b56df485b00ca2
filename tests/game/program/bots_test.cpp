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

// Frames an idle Wren lives on the given level with the given switches.
int idleLife(uint8_t dsw1, uint8_t dsw2, int level) {
  Board b(dsw1, dsw2);
  if (!b.play()) return -1;
  if (level > 1) {
    b.g->RAM[kes::blockOf(0) + kes::PbLevel] = static_cast<uint8_t>(level - 1);
    b.g->RAM[kes::RamPlayState] = kes::PlayClear;
    kes::setRamWord(*b.g, kes::RamStateTime, 400);
    if (!b.until([&] { return b.ram(kes::RamLevel1) == level && b.ram(kes::RamPlayState) == kes::PlayOn; }, 800))
      return -1;
  }
  int t = 0;
  while (b.ram(kes::RamPlayState) == kes::PlayOn && t < 20000) {
    b.frame();
    ++t;
  }
  return t;
}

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

  // An idle Wren on level 3: each step of DIFFICULTY, and CREATURE SPEED FAST,
  // shortens her life clearly.
  const struct {
    const char* name;
    uint8_t dsw1, dsw2;
  } settings[] = {
      {"EASY", 0x3C, 0xEB}, {"NORMAL", 0x3F, 0xEB}, {"HARD", 0x3E, 0xEB}, {"HARDER", 0x3D, 0xEB},
  };
  int last = -1;
  for (const auto& s : settings) {
    const int life = idleLife(s.dsw1, s.dsw2, 3);
    std::printf("idle on level 3, %s: %d frames\n", s.name, life);
    if (last >= 0) {
      EXPECT_LT(life, last * 9 / 10) << s.name;
    }
    last = life;
  }
  const int normal = idleLife(0x3F, 0xEB, 3), fast = idleLife(0x3F, 0xE3, 3);
  std::printf("idle on level 3, NORMAL and FAST: %d frames\n", fast);
  EXPECT_LT(fast, normal * 9 / 10);
}

}  // namespace
