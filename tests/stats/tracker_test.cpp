/*
 * Simulated board frames drive the statistics tracker here, and the tests check the counters it
 * leaves. Each scripted step writes memory cells into a game::Game, passes events to the tracker
 * and then calls Frame(), which reads those cells. Events arrive before that call, so they are
 * judged by the playing state left by the previous frame. The suites cover game starts and ends,
 * two players, levels, walked steps, when Dirty is set, moving to another board, and counters at
 * the int64_t limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "stats/stats.h"

namespace {

using game::Event;
using stats::Counts;

// What the game program leaves in the observed cells at the end of a frame.
struct Cells {
  // With everything zero no game is on, so a script names just the cells it cares about.
  uint8_t inGame = 0, two = 0, player = 0, lvl1 = 0, lvl2 = 0;
  uint8_t a = 0, b = 0;  // position bytes of sprite record 7
};

// One board frame: the cells it leaves, the events it reports while it runs,
// and whether the shell saved (cleared Dirty) just before it.
struct Step {
  Cells c;
  std::vector<Event> ev = {};
  // Clearing Dirty before the frame makes the final flag tell whether this frame or a later one
  // set it, rather than the start of the game.
  bool saved = false;
};

Event ev(game::EventKind k, int64_t player = 0, int64_t enemy = 0, int64_t points = 0) {
  // The order differs from the helper's parameters: Event takes enemy and points before the
  // player, whereas the scripts name the player first.
  return Event{k, enemy, points, player};
}

constexpr Cells idle{};
constexpr Cells play1{.inGame = 1};
constexpr Cells play2{.inGame = 1, .two = 1};

// The board comes before the tracker because stats::New(g) needs it during initialisation. Cells
// and tracker state persist between calls of run(), so a second script continues where the first
// one stopped.
struct Board {
  game::Game g;
  std::unique_ptr<stats::Tracker> t = stats::New(g);

  void run(const std::vector<Step>& script) {
    for (const auto& s : script) {
      if (s.saved) t->Dirty = false;
      g.RAM[0x1B] = s.c.inGame;
      g.RAM[0x21] = s.c.two;
      g.RAM[0x1F] = s.c.player;
      g.RAM[0x61] = s.c.lvl1;
      g.RAM[0x62] = s.c.lvl2;
      g.VRAM[960] = s.c.a;  // board 0x181E through the transposed window
      g.VRAM[992] = s.c.b;  // board 0x181F
      // Events must come before Frame(), as they would while a board frame runs. That is why
      // events in the first frame of play are dropped while those in the frame that ends the game
      // still count.
      for (const auto& e : s.ev) t->Event(e);
      t->Frame();
    }
  }
};

// A new tracker knows its board but leaves the board's event handler unset, unlike Rebind, which
// sets it. Board::run therefore hands its events to the tracker directly.
TEST(Tracker, NewWatchesBoardWithOnePlayerAndZeroCounters) {
  game::Game g;
  auto t = stats::New(g);
  EXPECT_EQ(t->g, &g);
  EXPECT_EQ(t->Players, 1);
  EXPECT_EQ(t->Cur, 0);
  EXPECT_FALSE(t->Playing);
  EXPECT_FALSE(t->Dirty);
  EXPECT_EQ(t->GameP[0], Counts{});
  EXPECT_EQ(t->LifeP[1], Counts{});
  for (const auto& icon : t->Icons) EXPECT_FALSE(icon.has_value());
  EXPECT_FALSE(g.OnEvent) << "the shell binds the handler after loading the file";
}

// Scripts of whole frames, checked by the counters they leave behind.
struct ScriptCase {
  // The trailing defaults describe the usual outcome: one player, the first one current, a game
  // still on, and Dirty set because starting a game marks it and no save followed. The name
  // becomes part of the test name, so it may hold letters and digits but no spaces.
  const char* name;
  std::vector<Step> script;
  Counts game1, game2, life1, life2;
  int64_t players = 1, cur = 0;
  bool playing = true;
  bool dirty = true;
};

class Script : public testing::TestWithParam<ScriptCase> {};

// Both players are compared in full, so a count that lands with the wrong player, or in just one
// of the game and all-time sets, fails.
TEST_P(Script, LeavesCounters) {
  const auto& c = GetParam();
  Board b;
  b.run(c.script);
  const auto& t = *b.t;
  EXPECT_EQ(t.GameP[0], c.game1);
  EXPECT_EQ(t.GameP[1], c.game2);
  EXPECT_EQ(t.LifeP[0], c.life1);
  EXPECT_EQ(t.LifeP[1], c.life2);
  EXPECT_EQ(t.Players, c.players);
  EXPECT_EQ(t.Cur, c.cur);
  EXPECT_EQ(t.Playing, c.playing);
  EXPECT_EQ(t.Dirty, c.dirty);
}

const std::vector<Event> everyKind{
    ev(game::EventShot),          ev(game::EventHit, 0, 1),  ev(game::EventHit, 0, 3),
    ev(game::EventSquash, 0, 2),  ev(game::EventDrop, 0, 0, 2000),
    ev(game::EventPiece),         ev(game::EventBonus, 0, 0, 50)};
// Enemy kinds run from 1 while the arrays start at 0, so hits on kinds 1 and 3 give {1, 0, 1}. A
// bonus worth 50 points adds 1, since bonuses are counted rather than summed. Games comes from the
// play frame before the events.
const Counts afterEveryKind{.Games = 1, .Pieces = 1, .Bonus = 1, .Shots = 1,
                            .Hit = {1, 0, 1}, .Squash = {0, 1, 0}, .BestDrop = 2000};

// Cases about Dirty put a save before the last frame or the one before it. Events of an unknown
// kind or for a player outside 0 and 1 leave the flag clear, yet a known event with an enemy
// number outside 1 to 3, or a drop below the best, sets it. Steps do not: moving from 100 to 108
// counts one step and Dirty stays false. A level sets it when it beats the all-time best, so
// reaching 4 in a second game after an earlier 6 does not.
INSTANTIATE_TEST_SUITE_P(
    Tracker, Script,
    testing::Values(
        ScriptCase{"NothingBeforeAnyGame",
                   {{idle, everyKind}, {idle, everyKind}},
                   {}, {}, {}, {}, 1, 0, false, false},
        ScriptCase{"EventsOfTheFirstFrameOfPlayAreNotCounted",
                   {{idle}, {play1, everyKind}},
                   {.Games = 1}, {}, {.Games = 1}, {}},
        ScriptCase{"EveryKindCountsInGameAndLife",
                   {{play1}, {play1, everyKind}},
                   afterEveryKind, {}, afterEveryKind, {}},
        ScriptCase{"EventsOfTheFrameInWhichTheGameEndsCount",
                   {{play1}, {idle, {ev(game::EventShot)}}, {idle, {ev(game::EventShot)}}},
                   {.Games = 1, .Shots = 1}, {}, {.Games = 1, .Shots = 1}, {},
                   1, 0, false},
        ScriptCase{"TwoPlayerGameCountsAGameForBoth",
                   {{play2}},
                   {.Games = 1}, {.Games = 1}, {.Games = 1}, {.Games = 1}, 2},
        ScriptCase{"EventsGoToTheirOwnPlayerNotTheCurrentOne",
                   {{play2},
                    {{.inGame = 1, .two = 1, .player = 0},
                     {ev(game::EventShot, 1), ev(game::EventHit, 1, 2), ev(game::EventPiece, 0)}}},
                   {.Games = 1, .Pieces = 1}, {.Games = 1, .Shots = 1, .Hit = {0, 1, 0}},
                   {.Games = 1, .Pieces = 1}, {.Games = 1, .Shots = 1, .Hit = {0, 1, 0}}, 2},
        ScriptCase{"CurrentPlayerIsBitZeroOfTheCell",
                   {{play2}, {{.inGame = 1, .two = 1, .player = 0x03}}},
                   {.Games = 1}, {.Games = 1}, {.Games = 1}, {.Games = 1}, 2, 1},
        ScriptCase{"ANewGameClearsThisGameButNotAllTime",
                   {{play2}, {play2, {ev(game::EventShot, 1), ev(game::EventDrop, 0, 0, 900)}},
                    {idle}, {{.inGame = 1, .player = 1}}},
                   {.Games = 1}, {},
                   {.Games = 2, .BestDrop = 900}, {.Games = 1, .Shots = 1}, 1, 1},
        ScriptCase{"CountersOfAFinishedGameStayUntilTheNext",
                   {{play1}, {play1, {ev(game::EventBonus, 0, 0, 50)}}, {idle}, {idle}},
                   {.Games = 1, .Bonus = 1}, {}, {.Games = 1, .Bonus = 1}, {}, 1, 0, false},
        ScriptCase{"PlayersOutsideZeroAndOneAndUnknownKindsAreIgnored",
                   {{play1},
                    {play1,
                     {ev(game::EventShot, 2), ev(game::EventShot, -1), ev(0), ev(7), ev(99, 0, 1)},
                     true}},
                   {.Games = 1}, {}, {.Games = 1}, {}, 1, 0, true, false},
        ScriptCase{"UnknownEnemyKindCountsNothingButMarksDirty",
                   {{play1},
                    {play1, {ev(game::EventHit, 0, 0), ev(game::EventSquash, 0, 4)}, true}},
                   {.Games = 1}, {}, {.Games = 1}, {}},
        ScriptCase{"LowerDropKeepsTheBestButMarksDirty",
                   {{play1},
                    {play1, {ev(game::EventDrop, 0, 0, 4000)}},
                    {play1, {ev(game::EventDrop, 0, 0, 1000)}, true}},
                   {.Games = 1, .BestDrop = 4000}, {}, {.Games = 1, .BestDrop = 4000}, {}},
        ScriptCase{"NewGameMarksDirty",
                   {{play1}, {idle, {}, true}, {play1}},
                   {.Games = 1}, {}, {.Games = 2}, {}},
        ScriptCase{"LevelsFollowBothCellsAlsoInAOnePlayerGame",
                   {{{.inGame = 1, .lvl1 = 3, .lvl2 = 5}}},
                   {.Games = 1, .BestLevel = 3}, {.BestLevel = 5},
                   {.Games = 1, .BestLevel = 3}, {.BestLevel = 5}},
        ScriptCase{"BestLevelIsNeverLowered",
                   {{{.inGame = 1, .lvl1 = 4}}, {{.inGame = 1, .lvl1 = 2}, {}, true}},
                   {.Games = 1, .BestLevel = 4}, {}, {.Games = 1, .BestLevel = 4}, {},
                   1, 0, true, false},
        ScriptCase{"ANewAllTimeBestLevelMarksDirty",
                   {{{.inGame = 1, .lvl1 = 2}}, {{.inGame = 1, .lvl1 = 3}, {}, true}},
                   {.Games = 1, .BestLevel = 3}, {}, {.Games = 1, .BestLevel = 3}, {}},
        ScriptCase{"ABestLevelOnlyOfThisGameIsNotDirty",
                   {{{.inGame = 1, .lvl1 = 6}}, {idle}, {play1}, {{.inGame = 1, .lvl1 = 4}, {}, true}},
                   {.Games = 1, .BestLevel = 4}, {}, {.Games = 2, .BestLevel = 6}, {},
                   1, 0, true, false},
        ScriptCase{"StepsDoNotMarkDirty",
                   {{{.inGame = 1, .a = 100}}, {{.inGame = 1, .a = 108}, {}, true}},
                   {.Games = 1, .Steps = 1}, {}, {.Games = 1, .Steps = 1}, {},
                   1, 0, true, false},
        ScriptCase{"StepsGoToTheCurrentPlayer",
                   {{{.inGame = 1, .two = 1, .player = 1, .b = 50}},
                    {{.inGame = 1, .two = 1, .player = 1, .b = 58}}},
                   {.Games = 1}, {.Games = 1, .Steps = 1}, {.Games = 1}, {.Games = 1, .Steps = 1},
                   2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Walking: position moves per frame, summed over both bytes, counted only
// from 1 to 12 units, in whole steps of 8.
struct WalkCase {
  const char* name;
  std::vector<std::pair<uint8_t, uint8_t>> path;  // (A, B) per frame of one game
  // dist is what is left over after whole steps of 8 have been taken out.
  int64_t steps, dist;
};

class Walk : public testing::TestWithParam<WalkCase> {};

TEST_P(Walk, CountsSteps) {
  const auto& c = GetParam();
  Board b;
  std::vector<Step> script;
  // The whole path lies in one game. Its first pair just sets the starting position, so a path of
  // n pairs yields n - 1 moves.
  for (auto [a, bb] : c.path) script.push_back({{.inGame = 1, .a = a, .b = bb}});
  b.run(script);
  EXPECT_EQ(b.t->GameP[0].Steps, c.steps);
  EXPECT_EQ(b.t->LifeP[0].Steps, c.steps);
  EXPECT_EQ(b.t->dist, c.dist);
}

// Moves of 5 and 5 make 10: one step with 2 left. For (100, 40) to (97, 45) the distances 3 and 5
// add up to exactly 8. In the jump case the 96 units are dropped but the position is still taken
// over, so 200 to 204 adds 4 to the earlier 4. Going from 255 to 0 reads as 255 units, not 1.
INSTANTIATE_TEST_SUITE_P(
    Tracker, Walk,
    testing::Values(
        WalkCase{"FiveAndFiveMakeOneStepAndTwoLeft", {{100, 40}, {105, 40}, {110, 40}}, 1, 2},
        WalkCase{"ThirteenInOneFrameIsAJump", {{100, 40}, {113, 40}}, 0, 0},
        WalkCase{"TwelveInOneFrameCounts", {{100, 40}, {100, 52}}, 1, 4},
        WalkCase{"BothBytesAddUp", {{100, 40}, {97, 45}}, 1, 0},
        WalkCase{"BackwardsCountsToo", {{100, 40}, {96, 40}, {92, 40}}, 1, 0},
        WalkCase{"StandingStillCountsNothing", {{100, 40}, {100, 40}, {100, 40}}, 0, 0},
        WalkCase{"AJumpDoesNotBreakTheWalkAfterIt",
                 {{100, 40}, {104, 40}, {200, 40}, {204, 40}}, 1, 0},
        WalkCase{"ManyFramesOfOneUnit",
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}},
                 1, 1},
        WalkCase{"WrappingByteIsAJump", {{255, 40}, {0, 40}}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first game leaves 6 units. Had the change from 106 to 110 counted as a move, the total would
// be 10 and a step would appear already.
TEST(Tracker, FirstFrameOfANewGameHasNoEarlierPosition) {
  Board b;
  // The last game ends with Wren at 100, the next one starts 4 units away:
  // that is a new position, not a move.
  b.run({{{.inGame = 1, .a = 100}}, {{.inGame = 1, .a = 106}}, {idle},
         {{.inGame = 1, .a = 110}}});
  EXPECT_EQ(b.t->LifeP[0].Steps, 0);
  EXPECT_EQ(b.t->dist, 6) << "the remainder is carried over into the next game";
  // The same game goes on: 110 to 112 adds 2 to the 6 carried over and completes a step, which is
  // credited to the new game.
  b.run({{{.inGame = 1, .a = 112}}});
  EXPECT_EQ(b.t->LifeP[0].Steps, 1);
  EXPECT_EQ(b.t->GameP[0].Steps, 1);
}

// The copy is taken after the idle frame, so the change from playing to not playing is already
// past. The next frame alters the player, levels and position while the in-game cell is 0, and
// none of them may be taken over.
TEST(Tracker, FramesOutsideAGameChangeNothing) {
  Board b;
  b.run({{{.inGame = 1, .two = 1, .player = 1, .lvl1 = 2, .lvl2 = 3, .a = 100}}, {idle}});
  auto before = *b.t;
  b.run({{{.inGame = 0, .two = 1, .player = 0, .lvl1 = 9, .lvl2 = 9, .a = 104}}});
  EXPECT_EQ(b.t->Cur, before.Cur);
  EXPECT_EQ(b.t->Level, before.Level);
  EXPECT_EQ(b.t->Players, before.Players);
  EXPECT_EQ(b.t->px, before.px);
  EXPECT_EQ(b.t->py, before.py);
  EXPECT_EQ(b.t->GameP[0], before.GameP[0]);
  EXPECT_EQ(b.t->LifeP[1], before.LifeP[1]);
}

// Comparing addresses shows that Game() and Life() refer to the stored counters themselves. The
// shot arrives before Frame() has made player 1 current, and it still goes to that player because
// the event carries its own player number.
TEST(Tracker, GameAndLifeAreThoseOfTheCurrentPlayer) {
  Board b;
  b.run({{play2}, {{.inGame = 1, .two = 1, .player = 1}, {ev(game::EventShot, 1)}}});
  EXPECT_EQ(&b.t->Game(), &b.t->GameP[1]);
  EXPECT_EQ(&b.t->Life(), &b.t->LifeP[1]);
  EXPECT_EQ(b.t->Game().Shots, 1);
}

TEST(Tracker, RebindWatchesTheNewBoardAndStartsANewGame) {
  Board b;
  b.run({{play1}, {play1, {ev(game::EventShot)}}});
  game::Game fresh;
  // Rebind sets Playing to false, so the next Frame() finds the cell at 1 and starts a game,
  // although this board was in play before it was attached.
  fresh.RAM[0x1B] = 1;  // already in play: still a new game for the tracker
  b.t->Rebind(fresh);
  EXPECT_EQ(b.t->g, &fresh);
  EXPECT_FALSE(b.t->Playing);
  ASSERT_TRUE(fresh.OnEvent);

  fresh.OnEvent(ev(game::EventShot));  // during the first frame: not counted
  b.t->Frame();
  // All-time figures survive the change of board: one game on each gives 2. The shots below add up
  // likewise, one from the old board and one from the new, while the shot sent before the first
  // Frame() is lost.
  EXPECT_EQ(b.t->LifeP[0].Games, 2);
  EXPECT_EQ(b.t->GameP[0].Shots, 0);
  fresh.OnEvent(ev(game::EventShot));
  b.t->Frame();
  EXPECT_EQ(b.t->GameP[0].Shots, 1);
  EXPECT_EQ(b.t->LifeP[0].Shots, 2);

  // If this cell were still read, the tracker would see the game end.
  b.g.RAM[0x1B] = 0;  // the old board is no longer read
  b.t->Frame();
  EXPECT_TRUE(b.t->Playing);
}

// All-time counters loaded at their largest (a file of many years, or one
// written by hand) stay there: every increment saturates instead of wrapping.
TEST(Tracker, CountersAtTheirLimitStayThere) {
  constexpr int64_t top = INT64_MAX;
  // The values follow the member order of Counts. The third, BestLevel, is an ordinary 7; it is a
  // maximum rather than a running count, and the level cells stay at 0 here, so it must come out
  // unchanged.
  Counts full{top, top, 7, top, top, top, {top, top, top}, {top, top, top}, top};
  Board b;
  b.t->LifeP = {full, full};
  // The script touches each saturated counter: both players gain a game, the events cover the rest
  // between them, and the last two frames move 12 units each. Those 24 units make three steps for
  // player 0.
  b.run({{{.inGame = 1, .two = 1, .a = 10}},
         {{.inGame = 1, .two = 1, .a = 10},
          {ev(game::EventShot), ev(game::EventHit, 0, 1), ev(game::EventHit, 1, 2),
           ev(game::EventSquash, 0, 3), ev(game::EventSquash, 1, 1), ev(game::EventPiece),
           ev(game::EventBonus, 1), ev(game::EventDrop, 0, 0, 500)}},
         {{.inGame = 1, .two = 1, .a = 22}},
         {{.inGame = 1, .two = 1, .a = 34}}});
  // Adding 1 to INT64_MAX would overflow, which is undefined for signed integers in C++, so each
  // all-time counter must still hold exactly the value it was loaded with.
  for (size_t i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.t->LifeP[i], full);
  }
  EXPECT_EQ(b.t->GameP[0].Steps, 3) << "the game's own counters go on counting";
  EXPECT_EQ(b.t->GameP[0].Shots, 1);
  EXPECT_EQ(b.t->GameP[1].Hit[1], 1);
  EXPECT_EQ(b.t->GameP[0].BestDrop, 500);
}

// One below the limit still counts, and then stops.
TEST(Tracker, CountersCountUpToTheLimit) {
  Board b;
  b.t->LifeP[0].Games = INT64_MAX - 1;
  b.t->LifeP[0].Shots = INT64_MAX - 1;
  // Each counter is raised twice from one below the limit: Games by the two starts of play, Shots
  // by two events in the same frame. The first raise reaches INT64_MAX and the second leaves it
  // there.
  b.run({{play1}, {play1, {ev(game::EventShot), ev(game::EventShot)}}, {idle}, {play1}});
  EXPECT_EQ(b.t->LifeP[0].Games, INT64_MAX);
  EXPECT_EQ(b.t->LifeP[0].Shots, INT64_MAX);
  EXPECT_EQ(b.t->GameP[0].Shots, 0) << "a new game began in the last frame";
}

}  // namespace
