// The attract loop's screens: the title, the cast, how to play and the high
// score table, and the blank screen and timed wait they share with the other
// entries.
#include <array>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {


void blankScreen(Game& g, PaletteId pal) {
  backgroundOff(g);
  g.Wr(PortVidCtl, 0);
  clearScreen(g);
  clearSprites(g);
  setPalette(g, pal);
}

// Attract screens wait frame by frame; a start with credits (or free play) goes
// to the credit screen, as a coin does through its interrupt.
void attractWait(Game& g, int frames, TextId blinkText) {
  for (int t = 0; t < frames; ++t) {
    frame(g);
    if ((g.RAM[RamCredits] > 0 || freePlay(g)) && g.RAM[RamStart] != 0) JumpTo(EntryCredit);
    if (blinkText != TextCount) {
      if ((g.RAM[RamBlink] & 32) != 0) drawText(g, blinkText);
      else clearText(g, blinkText);
    }
  }
}

void drawTree(Game& g, int row) {
  for (int r = 0; r < art::TreeRows; ++r)
    for (int c = 0; c < art::TreeCols; ++c)
      putChar(g, 13 + c, row + r, static_cast<uint16_t>(art::Tree + art::TreeCols * r + c));
}

// The level of the demonstration that ends this loop, on the screens that
// stand still: so the loops of a round differ, and a board started afresh
// (the host's quiet restart) takes over only where the round begins again,
// and the demonstrations still take their turns.
void drawDemoNext(Game& g) {
  const uint16_t demos = table(g, TocDemo);
  const int count = g.Rom(demos);
  const int next = g.RAM[RamDemoNext] < count ? g.RAM[RamDemoNext] : 0;
  const int level = g.Rom(static_cast<uint16_t>(demos + 1 + DemoRecord * next + DmLevel));
  drawText(g, TxDemoNext);
  putNumber(g, 23, 28, art::InkYellow, level, level >= 10 ? 2 : 1, false);
}

void title(Game& g) {
  blankScreen(g, PalTitle);
  showPage(g, art::TitlePage);
  for (int r = 0; r < art::LogoRows; ++r)
    for (int c = 0; c < art::LogoCols; ++c)
      putChar(g, 1 + c, 4 + r, static_cast<uint16_t>(art::Logo + art::LogoCols * r + c));
  drawTree(g, 11);
  drawText(g, TxTitleTag);
  drawText(g, TxTitleMaker);
  drawHud(g);
  music(g, snd::Title);
  // Along the cave floor Wren hurries by, a beetle at her heels.
  const CreatureKind& beetle = kindOf(static_cast<int>(Creature::Beetle));
  for (int t = 0; t < 6 * FramesPerSecond; ++t) {
    const int x = t * 3 / 4 - 16;
    const uint8_t step = static_cast<uint8_t>((t / 6) % art::WrenFrames);
    setShadow(g, 1, SpriteShown, static_cast<uint8_t>(art::WrenWalkRight + step), static_cast<uint8_t>(231 - x), 8 + 190);
    setShadow(g, 2, SpriteShown, static_cast<uint8_t>(beetle.walk + (t / 6) % beetle.walkFrames),
              static_cast<uint8_t>(231 - (x - 40)), 8 + 190);
    attractWait(g, 1, freePlay(g) ? TxTitleFree : TxTitleInsert);
  }
}

void cast(Game& g) {
  blankScreen(g, PalAttract);
  drawHud(g);
  drawDemoNext(g);
  drawText(g, TxCastHead);
  struct Member {
    TextId name;
    uint8_t sprite;
    int frames;
    int points;
  };
  // The creatures as their table has them, then the treasures.
  constexpr size_t kinds = CreatureKinds.size();
  std::array<Member, kinds + 2> members{};
  for (size_t k = 0; k < kinds; ++k) {
    const CreatureKind& c = CreatureKinds[k];
    members[k] = {c.name, c.walk, c.walkFrames, scoreWord(g, c.hitScore)};
  }
  members[kinds] = {TxCastGem, art::Gem, art::GemFrames, scoreWord(g, ScGem)};
  members[kinds + 1] = {TxCastChest, art::Chest, 1, scoreWord(g, ScChestStep)};
  // One member more every half second, each animated in its own sprite record.
  auto show = [&](int k) {
    const Member& m = members[k];
    const int row = 8 + 3 * k + (k >= static_cast<int>(kinds) ? 1 : 0);
    const uint8_t code = static_cast<uint8_t>(m.sprite + (g.RAM[RamBlink] / 8) % m.frames);
    setShadow(g, 1 + k, SpriteShown, code, 231 - 64, static_cast<uint8_t>(8 * row + 4));
    // The creatures' numbers are what a spark's stun scores, the treasures' what they are worth.
    if (k == 0) drawText(g, TxCastStunned);
    if (k == static_cast<int>(kinds)) drawText(g, TxCastPoints);
    drawTextAt(g, m.name, 11, row);
    putNumber(g, 19, row, art::InkYellow, m.points, 5, false);
  };
  const int count = static_cast<int>(members.size());
  for (int t = 0; t < (count + 1) * FramesPerSecond / 2 + 4 * FramesPerSecond; ++t) {
    const int shown = t / (FramesPerSecond / 2);
    for (int k = 0; k < count && k < shown; ++k) show(k);
    attractWait(g, 1, TextCount);
  }
}

// How to play: the boulders' crush values, the spark's reach, the streak, the chest.
void howToPlay(Game& g) {
  blankScreen(g, PalAttract);
  drawHud(g);
  drawDemoNext(g);
  drawText(g, TxHowHead);
  drawText(g, TxHowDig);
  drawText(g, TxHowDrop);
  setShadow(g, 1, SpriteShown, art::Boulder, static_cast<uint8_t>(231 - 24), 8 + 52);
  // One creature, then two to four (rows 11 to 17), and what the drop scores.
  for (int n = 1; n <= 4; ++n) {
    const int row = 9 + 2 * n;
    putNumber(g, 5, row, art::InkYellow, n, 1, true);
    drawTextAt(g, n == 1 ? TxHowCreature : TxHowCreatures, 7, row);
    putNumber(g, 18, row, art::InkYellow, scoreWord(g, ScCrush + 2 * (n - 1)), 5, false);
  }
  setShadow(g, 2, SpriteShown, art::BeetleCrushed, static_cast<uint8_t>(231 - 24), static_cast<uint8_t>(8 + 8 * 13));
  drawText(g, TxHowSpark);
  putNumber(g, 16, 21, art::InkYellow, g.Rom(static_cast<uint16_t>(table(g, TocSpeeds) + SpSparkReach)), 1, true);
  const uint16_t sc = table(g, TocScores);
  drawText(g, TxHowGems);
  putNumber(g, 3, 23, art::InkYellow, g.Rom(static_cast<uint16_t>(sc + ScStreakLen)), 1, true);
  putNumber(g, 20, 23, art::InkYellow, scoreWord(g, ScStreak), 5, false);
  drawText(g, TxHowChest);
  // The drop's multipliers: a stunned creature, and the chain of a level's drops.
  drawText(g, TxHowStunned);
  putNumber(g, 11, 19, art::InkYellow, g.Rom(static_cast<uint16_t>(sc + ScStunned)), 1, true);
  putNumber(g, 28, 19, art::InkYellow, g.Rom(static_cast<uint16_t>(sc + ScChain)), 1, true);
  attractWait(g, 6 * FramesPerSecond, TextCount);
}

void hiTable(Game& g) {
  blankScreen(g, PalAttract);
  drawHud(g);
  drawDemoNext(g);
  drawText(g, TxHiHead);
  drawHiTable(g, 9, 0);
  attractWait(g, 4 * FramesPerSecond, TextCount);
}

}  // namespace game::kes
