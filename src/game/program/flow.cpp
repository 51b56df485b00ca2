// The game program's frame of reference: power-on, the coin interrupt, the two
// per-frame routines, and the six dispatcher entries (self-test, attract,
// demonstration, credit screen, play, game over with initials), plus service mode.
#include <array>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

void frame(Game& g) { vblankWork(g); }

bool startPressed(Game& g, int players) { return (g.RAM[RamStart] & (players == 2 ? 2 : 1)) != 0; }

namespace {

bool edge(const Game& g, uint8_t bit) { return (g.RAM[RamCtl] & bit) != 0 && (g.RAM[RamCtlPrev] & bit) == 0; }

// ---------------------------------------------------------------- per-frame routines

void powerOn(Game& g) {
  // Nothing reads a table before the image has been found sound.
  if (const ImageFault f = imageFault(g); !f.what.empty()) stopBoard(g, f);
  g.RAM[RamDsw1] = g.Rd(PortDSW1);
  g.RAM[RamDsw2] = g.Rd(PortDSW2);
  loadHiscores(g);
  g.RAM[RamRng] = 0x4B;
  g.RAM[RamRng + 1] = 0x45;
  g.RAM[RamRng + 2] = 0x53;
  g.RAM[RamRng + 3] = 0x54;
  g.Wr(PortVidCtl, 0);
  g.Wr(PortScroll, 0);
  g.Wr(PortSound, snd::StopAll);
}

void coin(Game& g) {
  g.Wr(PortSound, snd::Coin);  // the coin is always heard, DEMO SOUNDS or not
  switch (coinage(g)) {
    case Coin1Play1: g.RAM[RamCredits]++; break;
    case Coin1Play2: g.RAM[RamCredits] += 2; break;
    case Coin2Play1:
      if (g.RAM[RamCoinHalf]) g.RAM[RamCredits]++;
      g.RAM[RamCoinHalf] ^= 1;
      break;
    default: break;
  }
  if (g.RAM[RamCredits] > 99) g.RAM[RamCredits] = 99;
  const uint8_t mode = g.RAM[RamMode];
  if (mode != ModeService) drawCredits(g);  // the service pages have no status areas
  if ((mode == ModeAttract || mode == ModeDemo) && g.RAM[RamCredits] > 0) JumpTo(EntryCredit);
}

void video(Game& g) {
  for (int rec = 0; rec < SpriteCount; ++rec) {
    g.Wr(spriteAddr(rec, SpriteAttr), g.RAM[shadowAddr(rec, SpriteAttr)]);
    g.Wr(spriteAddr(rec, SpriteCode), g.RAM[shadowAddr(rec, SpriteCode)]);
    if (rec == PlayerSprite) continue;  // Wren's position lives in her record
    g.Wr(spriteAddr(rec, SpritePosA), g.RAM[shadowAddr(rec, SpritePosA)]);
    g.Wr(spriteAddr(rec, SpritePosB), g.RAM[shadowAddr(rec, SpritePosB)]);
  }
}

uint8_t scriptStep(Game& g) {
  if (g.RAM[RamDemoLeft] == 0) {
    const uint16_t p = ramWord(g, RamDemoPtr);
    if (p < RomBase || g.Rom(p) == 0) {
      g.RAM[RamDemoOver] = 1;
      return 0;
    }
    g.RAM[RamDemoLeft] = g.Rom(p);
    g.RAM[RamDemoCtl] = g.Rom(static_cast<uint16_t>(p + 1));
    setRamWord(g, RamDemoPtr, static_cast<uint16_t>(p + 2));
  }
  g.RAM[RamDemoLeft]--;
  return g.RAM[RamDemoCtl];
}

void inputs(Game& g) {
  setRamWord(g, RamFrame, static_cast<uint16_t>(ramWord(g, RamFrame) + 1));
  g.RAM[RamBlink]++;
  g.RAM[RamStartPrev] = g.RAM[RamStart];
  g.RAM[RamStart] = static_cast<uint8_t>(~g.Rd(PortSystem) & SysStarts);
  const bool demo = g.RAM[RamMode] == ModeDemo;
  uint8_t ctl = 0;
  if (demo && g.RAM[RamPlayState] == PlayOn) {
    ctl = scriptStep(g);
  } else if (!demo) {
    const bool second = cocktail(g) && (g.RAM[RamPlayer] & 1) != 0;
    ctl = static_cast<uint8_t>(~g.Rd(second ? PortP2 : PortP1) & InControls);
  }
  g.RAM[RamCtl] = ctl;
  stir(g, demo ? ctl : static_cast<uint8_t>(ctl ^ g.RAM[RamFrame]));
}

bool stepPlayer(Game& g) { return stepWren(g); }

// ---------------------------------------------------------------- screens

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
    setShadow(g, 1, 1, static_cast<uint8_t>(art::WrenWalkRight + step), static_cast<uint8_t>(231 - x), 8 + 190);
    setShadow(g, 2, 1, static_cast<uint8_t>(beetle.walk + (t / 6) % beetle.walkFrames),
              static_cast<uint8_t>(231 - (x - 40)), 8 + 190);
    attractWait(g, 1, freePlay(g) ? TxTitleFree : TxTitleInsert);
  }
}

void cast(Game& g) {
  blankScreen(g, PalAttract);
  drawHud(g);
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
    setShadow(g, 1 + k, 1, code, 231 - 64, static_cast<uint8_t>(8 * row + 4));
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
  drawText(g, TxHowHead);
  drawText(g, TxHowDig);
  drawText(g, TxHowDrop);
  setShadow(g, 1, 1, art::Boulder, static_cast<uint8_t>(231 - 24), 8 + 52);
  // One creature, then two to four (rows 11 to 17), and what the drop scores.
  for (int n = 1; n <= 4; ++n) {
    const int row = 9 + 2 * n;
    putNumber(g, 5, row, art::InkYellow, n, 1, true);
    drawTextAt(g, n == 1 ? TxHowCreature : TxHowCreatures, 7, row);
    putNumber(g, 18, row, art::InkYellow, scoreWord(g, ScCrush + 2 * (n - 1)), 5, false);
  }
  setShadow(g, 2, 1, art::BeetleCrushed, static_cast<uint8_t>(231 - 24), static_cast<uint8_t>(8 + 8 * 13));
  drawText(g, TxHowSpark);
  putNumber(g, 16, 20, art::InkYellow, g.Rom(static_cast<uint16_t>(table(g, TocSpeeds) + SpSparkReach)), 1, true);
  const uint16_t sc = table(g, TocScores);
  drawText(g, TxHowGems);
  putNumber(g, 3, 23, art::InkYellow, g.Rom(static_cast<uint16_t>(sc + ScStreakLen)), 1, true);
  putNumber(g, 20, 23, art::InkYellow, scoreWord(g, ScStreak), 5, false);
  drawText(g, TxHowChest);
  drawText(g, TxHowStunned);
  putNumber(g, 24, 18, art::InkYellow, g.Rom(static_cast<uint16_t>(sc + ScStunned)), 1, true);
  drawText(g, TxHowChain);
  putNumber(g, 28, 21, art::InkYellow, g.Rom(static_cast<uint16_t>(sc + ScChain)), 1, true);
  attractWait(g, 6 * FramesPerSecond, TextCount);
}

void hiTable(Game& g) {
  blankScreen(g, PalAttract);
  drawHud(g);
  drawText(g, TxHiHead);
  drawHiTable(g, 9, 0);
  attractWait(g, 4 * FramesPerSecond, TextCount);
}

// ---------------------------------------------------------------- entries

uint16_t selfTest(Game& g);
uint16_t service(Game& g);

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
  const uint16_t d = static_cast<uint16_t>(demos + 1 + DemoRecord * g.RAM[RamDemoNext]);
  g.RAM[RamDemoNext] = static_cast<uint8_t>((g.RAM[RamDemoNext] + 1) % count);
  g.RAM[RamDemoLevel] = g.Rom(static_cast<uint16_t>(d + DmLevel));
  for (int k = 0; k < 4; ++k) g.RAM[RamRng + k] = g.Rom(static_cast<uint16_t>(d + DmSeed + k));
  setRamWord(g, RamDemoPtr, word(g, static_cast<uint16_t>(d + DmScript)));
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
    const int rank = hiRank(g, score(g, p));
    if (rank < HiEntries) enterInitials(g, p, rank);
  }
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
  return (g.RAM[RamCredits] > 0 && !freePlay(g)) ? EntryCredit : EntryAttract;
}

uint16_t selfTest(Game& g) {
  g.RAM[RamMode] = ModeTest;
  if (serviceMode(g)) return service(g);
  blankScreen(g, PalAttract);
  drawText(g, TxTestHead);
  for (int t = 0; t < 15; ++t) frame(g);
  // Work RAM past the machine cells must hold both bit patterns.
  for (uint16_t a = 0x100; a < RamSize; ++a) {
    const uint8_t keep = g.Rd(a);
    for (uint8_t pattern : {uint8_t{0x55}, uint8_t{0xAA}}) {
      g.Wr(a, pattern);
      if (g.Rd(a) != pattern) fault("RAM test failed at " + std::to_string(a));
    }
    g.Wr(a, keep);
  }
  drawText(g, TxRamOk);
  for (int t = 0; t < 15; ++t) frame(g);
  // Power-on found the image sound; this is the check the screen reports on.
  if (const ImageFault f = imageFault(g); !f.what.empty()) stopBoard(g, f);
  drawText(g, TxRomOk);
  for (int t = 0; t < 20; ++t) frame(g);
  return g.RAM[RamCredits] > 0 ? EntryCredit : EntryAttract;
}

// ---------------------------------------------------------------- service mode

void bits(Game& g, int col, int row, uint8_t v) {
  for (int b = 0; b < 8; ++b) putChar(g, col + b, row, art::text((v >> (7 - b)) & 1 ? '1' : '0', art::InkWhite));
}

void hex(Game& g, int col, int row, uint8_t v) {
  const char* digits = "0123456789ABCDEF";
  putChar(g, col, row, art::text(digits[v >> 4], art::InkYellow));
  putChar(g, col + 1, row, art::text(digits[v & 15], art::InkYellow));
}

void servicePage(Game& g, int page) {
  blankScreen(g, PalService);
  drawText(g, TxSvcHead);
  drawText(g, TxSvcNext);
  switch (page) {
    case 0:
      drawText(g, TxSvcInputs);
      drawText(g, TxSvcP1);
      drawText(g, TxSvcP2);
      drawText(g, TxSvcSys);
      drawText(g, TxSvcDips);
      drawText(g, TxSvcSw1);
      drawText(g, TxSvcSw2);
      break;
    case 1:
      drawText(g, TxSvcPalette);
      for (int k = 0; k < 7; ++k)
        for (int r = 7; r < 24; ++r)
          for (int c = 0; c < 3; ++c) putChar(g, 2 + 4 * k + c, r, static_cast<uint16_t>(SolidChar + k));
      for (int k = 0; k < 7; ++k) putNumber(g, 3 + 4 * k, 25, art::InkWhite, k + 1, 1, true);
      break;
    case 2:
      for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c) putChar(g, c, r, HatchChar);
      break;
    default:
      drawText(g, TxSvcSound);
      drawText(g, TxSvcCommand);
      drawText(g, TxSvcFire);
      break;
  }
}

uint16_t service(Game& g) {
  g.RAM[RamMode] = ModeService;
  const uint16_t s = RamService;  // +0 page, +1 sound command chosen
  g.RAM[s] = 0;
  g.RAM[s + 1] = snd::Title;
  servicePage(g, 0);
  for (;;) {
    frame(g);
    const bool next = (g.RAM[RamStart] & 1) != 0 && (g.RAM[RamStartPrev] & 1) == 0;
    if (next) {
      g.RAM[s] = static_cast<uint8_t>((g.RAM[s] + 1) % 4);
      servicePage(g, g.RAM[s]);
    }
    switch (g.RAM[s]) {
      case 0:
        bits(g, 10, 6, g.Rd(PortP1));
        bits(g, 10, 8, g.Rd(PortP2));
        bits(g, 10, 10, g.Rd(PortSystem));
        bits(g, 10, 15, g.RAM[RamDsw1]);
        hex(g, 20, 15, g.RAM[RamDsw1]);
        bits(g, 10, 17, g.RAM[RamDsw2]);
        hex(g, 20, 17, g.RAM[RamDsw2]);
        break;
      case 3: {
        if (edge(g, InUp)) g.RAM[s + 1]++;
        if (edge(g, InDown)) g.RAM[s + 1]--;
        if (edge(g, InFire)) g.Wr(PortSound, g.RAM[s + 1]);
        hex(g, 12, 10, g.RAM[s + 1]);
        break;
      }
      default: break;
    }
    g.RAM[RamCtlPrev] = g.RAM[RamCtl];
  }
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
