// The dispatcher's six entries (self-test, attract, demonstration, credit
// screen, play, game over with initials) and the program they make with the
// per-frame routines.
#include <array>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

// Runs the machine as a chain of entries: each entry function here sets RamMode, shows its screens
// or plays its game, and returns the entry to follow. Attract leads to the demonstration, credit
// to play, and game over to credit or attract; runPlay picks what follows a demonstration or a
// game. RamMode is set first because the coin interrupt and the inputs routine act on it
// meanwhile.
uint16_t attract(Game& g) {
  g.RAM[RamMode] = ModeAttract;
  g.RAM[RamInGame] = 0;
  g.RAM[RamTwoPlayer] = 0;
  title(g);
  cast(g);
  howToPlay(g);
  hiTable(g);
  return EntryDemo;
}

uint16_t demo(Game& g) {
  g.RAM[RamMode] = ModeDemo;
  g.RAM[RamInGame] = 0;
  g.RAM[RamTwoPlayer] = 0;
  g.RAM[RamPlayers] = 1;
  // The demonstrations take turns; each replays the same game every time: its
  // level, its seed and its scripted controls are all that steer it.
  const uint16_t demos = table(g, TocDemo);
  const int count = g.Rom(demos);
  if (g.RAM[RamDemoNext] >= count) g.RAM[RamDemoNext] = 0;
  // The table opens with its count byte, so demonstration 2 starts at demos + 1 + 2 * DemoRecord.
  const uint16_t d = static_cast<uint16_t>(demos + 1 + DemoRecord * g.RAM[RamDemoNext]);
  g.RAM[RamDemoNext] = static_cast<uint8_t>((g.RAM[RamDemoNext] + 1) % count);
  g.RAM[RamDemoLevel] = g.Rom(static_cast<uint16_t>(d + DmLevel));
  for (int k = 0; k < 4; ++k) g.RAM[RamRng + k] = g.Rom(static_cast<uint16_t>(d + DmSeed + k));
  setRamWord(g, RamDemoPtr, word(g, static_cast<uint16_t>(d + DmScript)));
  // Zero frames left makes scriptStep fetch the first step on the first frame of play.
  g.RAM[RamDemoLeft] = 0;
  g.RAM[RamDemoOver] = 0;
  const uint16_t next = runPlay(g, true);
  g.Wr(PortSound, snd::StopAll);
  return next;
}

uint16_t credit(Game& g) {
  g.RAM[RamMode] = ModeCredit;
  g.RAM[RamInGame] = 0;
  blankScreen(g, PalAttract);
  g.Wr(PortSound, snd::StopMusic);
  drawHud(g);
  drawTree(g, 5);
  for (;;) {
    const int c = g.RAM[RamCredits];
    const bool free = freePlay(g);
    drawText(g, TxPushBoth);
    if (!free) {
      drawText(g, TxCredit);
      putNumber(g, 18, 18, art::InkWhite, c, 2, false);
    }
    drawCredits(g);
    // Tested before the one-player start, so both buttons held give a two-player game; with a
    // single credit they fall through to one player.
    if (startPressed(g, 2) && (free || c >= 2)) {
      if (!free) g.RAM[RamCredits] = static_cast<uint8_t>(c - 2);
      g.RAM[RamPlayers] = 2;
      break;
    }
    if (startPressed(g, 1) && (free || c >= 1)) {
      if (!free) g.RAM[RamCredits] = static_cast<uint8_t>(c - 1);
      g.RAM[RamPlayers] = 1;
      break;
    }
    frame(g);
  }
  return EntryPlay;
}

uint16_t play(Game& g) {
  g.RAM[RamMode] = ModePlay;
  g.RAM[RamTwoPlayer] = g.RAM[RamPlayers] == 2 ? 1 : 0;
  g.RAM[RamPlayer] = 0;
  g.RAM[RamInGame] = 1;
  return runPlay(g, false);
}

uint16_t gameOver(Game& g) {
  g.RAM[RamMode] = ModeOver;
  clearSprites(g);
  drawHud(g);
  drawText(g, TxGameOver);
  music(g, snd::GameOver);
  for (int t = 0; t < 3 * FramesPerSecond; ++t) frame(g);
  keepScores(g);
  g.RAM[RamInGame] = 0;
  g.RAM[RamNewRanks] = 0;
  for (int p = 0; p < g.RAM[RamPlayers]; ++p) {
    // Ranked inside the loop, since player 1's entry may have moved the table down. A score of
    // zero, or one too low, gives HiEntries and is skipped.
    const int rank = hiRank(g, score(g, p));
    if (rank < HiEntries) enterInitials(g, p, rank);
  }
  // enterInitials may leave player 2 current and the picture flipped for a cocktail table.
  g.RAM[RamPlayer] = 0;
  g.Wr(PortVidCtl, 0);
  if (g.RAM[RamNewRanks] != 0) {
    blankScreen(g, PalAttract);
    g.Wr(PortSound, snd::StopMusic);
    drawHud(g);
    drawText(g, TxHiHead);
    for (int t = 0; t < 3 * FramesPerSecond; ++t) {
      drawHiTable(g, 9, g.RAM[RamNewRanks]);
      frame(g);
    }
  }
  // Coins during a game only add credits, as coin() jumps from attract and demo modes alone; those
  // left over are taken up here.
  return (g.RAM[RamCredits] > 0 && !freePlay(g)) ? EntryCredit : EntryAttract;
}

constexpr std::array<Entry, 6> Entries = {{
    {EntrySelfTest, selfTest},
    {EntryAttract, attract},
    {EntryDemo, demo},
    {EntryCredit, credit},
    {EntryPlay, play},
    {EntryGameOver, gameOver},
}};

}  // namespace

}  // namespace game::kes

namespace game {

const Program& kestrove() {
  static const Program p{kes::Entries, kes::EntrySelfTest, kes::powerOn, kes::coin, kes::video, kes::inputs,
                         nullptr, kes::stepPlayer};
  return p;
}

}  // namespace game
