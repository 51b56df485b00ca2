// Play: a game of one or two players (or the demonstration), life by life; a
// life is the level's intro, then frames of play until Wren is caught or the
// level is cleared.
#include <string>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

// The dying sequence lasts as long as the lost-life tune (3.7 s), so the next
// life's level-start call never cuts it.
constexpr int DyingFrames = 215;

void showAll(Game& g) {
  showWren(g);
  for (int i = 0; i < CreatureSlots; ++i) showCreature(g, i);
  for (int k = 0; k < BoulderSlots; ++k) showBoulder(g, k);
  showSpark(g);
}

void glint(Game& g) {
  const uint8_t phase = (g.RAM[RamBlink] & 32) != 0 ? 1 : 0;
  if (phase == g.RAM[RamGlint]) return;
  g.RAM[RamGlint] = phase;
  for (int r = 0; r < FieldRows; ++r)
    for (int c = 0; c < FieldCols; ++c)
      if ((cellAt(g, c, r) & CellGem) != 0) drawCell(g, c, r);
}

bool allRemoved(const Game& g) {
  const uint16_t pb = block(g);
  const int n = rosterLen(g);
  if (g.RAM[pb + PbOut] < n || g.RAM[pb + PbRemoved] < n || golemOut(g)) return false;
  for (int i = 0; i < CreatureSlots; ++i)
    if (targetable(g, i)) return false;
  return true;
}

void blinkLabel(Game& g) {
  const bool two = g.RAM[RamPlayers] == 2;
  const TextId label = (g.RAM[RamPlayer] & 1) ? Tx2Up : Tx1Up;
  if (!g.RAM[RamInGame]) return;
  if ((g.RAM[RamBlink] & 16) != 0) clearText(g, label);
  else drawText(g, label);
  if (two) drawText(g, (g.RAM[RamPlayer] & 1) ? Tx1Up : Tx2Up);
}

// The game's own consistency checks: a record out of its range means a fault
// in the program, and the board stops with what was found.
void check(Game& g) {
  for (int i = 0; i < CreatureSlots; ++i) {
    const uint16_t s = cr(i);
    const int st = g.RAM[s + CrState], kind = g.RAM[s + CrKind];
    if (st > CrStunned) fault("creature " + std::to_string(i) + ": bad state " + std::to_string(st));
    if (st != CrFree && !isCreature(kind)) fault("creature " + std::to_string(i) + ": bad kind " + std::to_string(kind));
    if (st != CrFree && g.RAM[s + CrGolem] >= (kindOf(kind).late ? golems(g) : 1))
      fault("creature " + std::to_string(i) + ": bad golem " + std::to_string(g.RAM[s + CrGolem]));
    if (st != CrFree && (g.RAM[s + CrX] > 16 * (FieldCols - 1) || g.RAM[s + CrY] > 16 * (FieldRows - 1)))
      fault("creature " + std::to_string(i) + ": off the field");
  }
  for (int k = 0; k < BoulderSlots; ++k)
    if (g.RAM[bd(k) + BdState] > BdPopup) fault("boulder " + std::to_string(k) + ": bad state");
  const int x = wrenX(g), y = wrenY(g);
  if (x < 0 || x > 16 * (FieldCols - 1) || y < 0 || y > 16 * (FieldRows - 1)) fault("Wren is off the field");
  int gems = 0;
  for (int r = 0; r < FieldRows; ++r)
    for (int c = 0; c < FieldCols; ++c) gems += (cellAt(g, c, r) & CellGem) != 0 ? 1 : 0;
  if (gems != g.RAM[block(g) + PbGems])
    fault("gem count " + std::to_string(g.RAM[block(g) + PbGems]) + " but " + std::to_string(gems) + " on the field");
}

void playFrame(Game& g) {
  uint8_t ctl = g.RAM[RamCtl];
  if (g.Relaxed && g.RAM[RamInGame]) ctl = relaxInput(g, ctl);
  wrenControl(g, ctl);
  collect(g);
  spark(g, ctl);
  creatures(g);
  boulders(g);
  const uint16_t pb = block(g);
  const uint16_t t = ramWord(g, static_cast<uint16_t>(pb + PbTime));
  if (t < 0xFFFF) setRamWord(g, static_cast<uint16_t>(pb + PbTime), static_cast<uint16_t>(t + 1));
  if (g.RAM[RamStreakTime] < 255) g.RAM[RamStreakTime]++;
  if (g.RAM[RamFreeze] > 0) g.RAM[RamFreeze]--;
  glint(g);
  blinkLabel(g);
  g.RAM[RamCtlPrev] = ctl;
  check(g);
  if (g.RAM[RamPlayState] == PlayOn && (g.RAM[pb + PbGems] == 0 || allRemoved(g))) {
    g.RAM[RamPlayState] = PlayClear;
    setRamWord(g, RamStateTime, 0);
    music(g, snd::LevelClear);
  }
}

// The level's tally under "LEVEL CLEAR", a line every half second: the gems
// gathered, the creatures crushed, and a bonus for the seconds to spare
// before the golem's time (the score table's points a second), which is
// added to the score.
// The clear lasts as long as its jingle (36 rows of 60 interrupts, 2.2 s) and
// a beat more, so the next level's intro follows without a silence.
constexpr int ClearFrames = 135;
constexpr int TallyLeft = 5, TallyRight = 24, TallyTop = 10, TallyBottom = 20;  // the panel, in character cells

int timeBonus(const Game& g) {
  const uint16_t pb = block(g);
  const int seconds = golemSeconds(g);
  const int taken = ramWord(g, static_cast<uint16_t>(pb + PbTime)) / FramesPerSecond;
  return taken < seconds ? (seconds - taken) * scoreWord(g, ScTimeBonus) : 0;
}

void tallyLine(Game& g, TextId id, int64_t v) {
  drawText(g, id);
  const uint16_t rec = textRecord(g, id);
  const int col = g.Rom(rec), row = g.Rom(static_cast<uint16_t>(rec + 1)), len = g.Rom(static_cast<uint16_t>(rec + 3));
  putNumber(g, col + len - 5, row, art::InkBoxed, v, 5, false);
}

void tally(Game& g, int t) {
  const uint16_t pb = block(g);
  if (t == 30) tallyLine(g, TxTallyGems, g.RAM[pb + PbGemsTaken]);
  if (t == 60) tallyLine(g, TxTallyCrushed, g.RAM[pb + PbCrushes]);
  if (t == 90) {
    const int bonus = timeBonus(g);
    setRamWord(g, RamTimeBonus, static_cast<uint16_t>(bonus));
    tallyLine(g, TxTallyTime, bonus);
    if (bonus > 0) addScore(g, bonus);
  }
}

// The dying and clearing sequences keep the boulders going but stop everything else.
void dyingFrame(Game& g) {
  boulders(g);
  const int t = ramWord(g, RamStateTime);
  const int frame = t / 15 < art::WrenDieFrames ? t / 15 : art::WrenDieFrames - 1;
  setShadow(g, PlayerSprite, SpriteShown, static_cast<uint8_t>(art::WrenDie + frame), 0, 0);
}

void setFlip(Game& g) {
  const bool flip = cocktail(g) && (g.RAM[RamPlayer] & 1) != 0 && g.RAM[RamInGame] != 0;
  g.Wr(PortVidCtl, flip ? VidCtlFlip : 0);
}

// One life: the level's intro, play until Wren is lost or the level is cleared.
// Returns PlayDying or PlayClear (or PlayOn when the demonstration's script ran out).
uint8_t playLife(Game& g, bool demo) {
  const uint16_t pb = block(g);
  if (!g.RAM[pb + PbReady]) loadLevel(g);
  loadSpeeds(g);
  setFlip(g);
  clearScreen(g);
  resetActors(g);
  setPalette(g, PalPlay);
  setEarth(g, g.RAM[RamLayout]);
  showPage(g, g.Rom(static_cast<uint16_t>(lvRec(g) + LvPage)));
  g.RAM[RamGlint] = 0;
  drawField(g);
  placeWren(g, 16 * startCol(g), 16 * startRow(g));
  g.RAM[RamPlayState] = PlayIntro;
  drawHud(g);
  drawChain(g);
  if (demo) drawText(g, TxDemo);
  drawText(g, (g.RAM[RamPlayer] & 1) ? TxPlayer2 : TxPlayer1);
  drawText(g, TxReady);
  drawLevelName(g);
  setShadow(g, PlayerSprite, SpriteShown, art::WrenFront, 0, 0);
  music(g, snd::LevelStart);
  for (int t = 0; t < 120; ++t) frame(g);
  drawField(g);  // the intro's texts go
  g.RAM[RamPlayState] = PlayOn;
  music(g, golemOut(g) ? snd::Hurry : snd::InPlay);
  g.RAM[RamCtlPrev] = g.RAM[RamCtl];
  for (;;) {
    frame(g);
    switch (g.RAM[RamPlayState]) {
      case PlayOn:
        if (demo && g.RAM[RamDemoOver]) return PlayOn;  // only if a script ends before its play does
        playFrame(g);
        if (g.RAM[RamPlayState] == PlayOn) showAll(g);
        break;
      case PlayDying: {
        dyingFrame(g);
        const uint16_t t = ramWord(g, RamStateTime);
        setRamWord(g, RamStateTime, static_cast<uint16_t>(t + 1));
        for (int i = 0; i < CreatureSlots; ++i) {
          // The creature that caught her is not drawn over her fall.
          const uint16_t c = cr(i);
          if (absi(g.RAM[c + CrX] - wrenX(g)) < 16 && absi(g.RAM[c + CrY] - wrenY(g)) < 16) hideShadow(g, 1 + i);
          else showCreature(g, i);
        }
        for (int k = 0; k < BoulderSlots; ++k) showBoulder(g, k);
        hideShadow(g, 0);
        if (t >= DyingFrames) return PlayDying;
        break;
      }
      default: {
        const uint16_t t = ramWord(g, RamStateTime);
        setRamWord(g, RamStateTime, static_cast<uint16_t>(t + 1));
        if (t == 0) {
          // The tally stands on a solid panel over the field, nothing drawn over it.
          clearSprites(g);
          for (int row = TallyTop; row <= TallyBottom; ++row)
            for (int col = TallyLeft; col <= TallyRight; ++col) putChar(g, col, row, art::text(' ', art::InkBoxed));
          drawText(g, TxClear);
        }
        tally(g, t);
        hideShadow(g, PlayerSprite);
        if (t >= ClearFrames) return PlayClear;
        break;
      }
    }
  }
}

void startPlayer(Game& g, int p, int lives) {
  const uint16_t b = blockOf(p);
  for (int k = 0; k < 0x100; ++k) g.RAM[b + k] = 0;
  g.RAM[b + PbLives] = static_cast<uint8_t>(lives);
  g.RAM[b + PbLevel] = 1;
}

void switchTo(Game& g, int p) {
  g.RAM[RamPlayer] = static_cast<uint8_t>(p & 1);
  setFlip(g);
}

void playerOver(Game& g) {
  // In a two-player game each player's end is told before play goes on.
  clearSprites(g);
  drawText(g, (g.RAM[RamPlayer] & 1) ? TxPlayer2 : TxPlayer1);
  drawText(g, TxGameOver);
  music(g, snd::GameOver);
  for (int t = 0; t < 150; ++t) frame(g);
}

}  // namespace

uint16_t runPlay(Game& g, bool demo) {
  const int players = demo ? 1 : g.RAM[RamPlayers];
  startPlayer(g, 0, demo ? 1 : startLives(g));
  startPlayer(g, 1, players == 2 ? startLives(g) : 0);
  if (demo) g.RAM[blockOf(0) + PbLevel] = g.RAM[RamDemoLevel];
  g.RAM[RamLevel1] = g.RAM[blockOf(0) + PbLevel];
  g.RAM[RamLevel2] = players == 2 ? 1 : 0;
  switchTo(g, 0);
  for (;;) {
    const uint16_t pb = block(g);
    const uint8_t end = playLife(g, demo);
    if (demo) return EntryAttract;
    const int p = g.RAM[RamPlayer] & 1;
    if (end == PlayClear) {
      if (g.RAM[pb + PbLevel] < 255) g.RAM[pb + PbLevel]++;
      g.RAM[pb + PbReady] = 0;
      g.RAM[p ? RamLevel2 : RamLevel1] = g.RAM[pb + PbLevel];
      continue;
    }
    if (g.RAM[pb + PbLives] > 0) g.RAM[pb + PbLives]--;
    drawLives(g);
    const bool otherLeft = players == 2 && g.RAM[blockOf(p ^ 1) + PbLives] > 0;
    if (g.RAM[pb + PbLives] == 0 && otherLeft) playerOver(g);
    if (otherLeft) switchTo(g, p ^ 1);
    else if (g.RAM[pb + PbLives] == 0) return EntryGameOver;
  }
}

}  // namespace game::kes
