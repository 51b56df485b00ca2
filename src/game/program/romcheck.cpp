// The program image checked before the game trusts it, at power-on and before
// any table is read: its sum, its format, and every table's place and the
// values the game relies on. A bad image stops the board with the game's own
// message on the screen, the way an arcade board halts on a ROM error; the
// host goes on running and shows it.
#include <string>

#include "game/program.h"
#include "game/program/codes.h"
#include "game/program/creatures.h"
#include "game/program/kestrove.h"
#include "sound/program/commands.h"

namespace game::kes {

namespace {

constexpr uint32_t ImageEnd = 0x10000;

// Reads of the image by address, each checked to lie inside it first.
class image {
 public:
  explicit image(const Game& g) : g(g) {}
  bool has(uint32_t a, uint32_t n) const { return a >= RomBase && a + n <= ImageEnd; }
  uint8_t at(uint32_t a) const { return g.rom[a - RomBase]; }
  uint16_t word(uint32_t a) const { return static_cast<uint16_t>(at(a) | at(a + 1) << 8); }
  uint16_t table(Toc slot) const { return word(RomToc + 2u * slot); }

 private:
  const Game& g;
};

std::string hex4(uint16_t v) {
  const char* digits = "0123456789ABCDEF";
  std::string s;
  for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 15];
  return s;
}

ImageFault tableFault(std::string where) { return {"ROM TABLE ERROR", std::move(where)}; }

ImageFault levelFault(const image& im, int layout) {
  const std::string name = "LEVEL " + std::to_string(layout + 1);
  const uint32_t lv = im.word(im.table(TocLevels) + 2u * layout);
  if (!im.has(lv, LevelRecordSize)) return tableFault(name + " RECORD");
  if (im.at(lv + LvPage) > 7) return tableFault(name + " PAGE");
  const int roster = im.at(lv + LvRosterLen);
  if (roster > RosterMax) return tableFault(name + " ROSTER LENGTH");
  for (int k = 0; k < roster; ++k) {
    const int kind = im.at(lv + LvRoster + k);
    if (!isCreature(kind) || kindOf(kind).late) return tableFault(name + " ROSTER KIND " + std::to_string(kind));
  }
  if (im.at(lv + LvWrenCol) >= FieldCols || im.at(lv + LvWrenRow) >= FieldRows) return tableFault(name + " START");
  if (im.at(lv + LvDenCol) >= FieldCols || im.at(lv + LvDenRow) >= FieldRows) return tableFault(name + " DEN");
  int gems = 0;
  for (int k = 0; k < FieldCells; ++k) {
    const uint8_t cell = im.at(lv + LvCells + k);
    gems += (cell & CellGem) != 0 ? 1 : 0;
    // Hard rock is a cell of its own: nothing dug, no gem, boulder or den in it.
    if ((cell & CellRock) != 0 && cell != CellRock) return tableFault(name + " ROCK");
    if ((cell & 0x0E) != 0) return tableFault(name + " CELL");
  }
  if (im.at(lv + LvGems) != gems) return tableFault(name + " GEM COUNT");
  return {};
}

ImageFault textFault(const image& im) {
  const uint32_t texts = im.table(TocTexts);
  if (!im.has(texts, 2u * TextCount)) return tableFault("TEXTS");
  for (int id = 0; id < TextCount; ++id) {
    const uint32_t t = im.word(texts + 2u * id);
    if (!im.has(t, 4) || !im.has(t, 4u + im.at(t + 3))) return tableFault("TEXT " + std::to_string(id));
  }
  return {};
}

// The script's pairs up to the closing frame count of 0, all inside the image.
bool scriptInside(const image& im, uint32_t a) {
  for (; im.has(a, 1); a += 2) {
    if (im.at(a) == 0) return true;
    if (!im.has(a, 2)) return false;
  }
  return false;
}

// The sum the image's checksum word must hold: every other byte of it.
uint16_t imageSum(const Game& g) {
  uint32_t sum = 0;
  for (uint32_t a = RomBase; a < ImageEnd; ++a)
    if (a != RomChecksum && a != RomChecksum + 1u) sum += g.rom[a - RomBase];
  return static_cast<uint16_t>(sum);
}

}  // namespace

ImageFault imageFault(const Game& g) {
  const image im(g);
  const uint16_t sum = imageSum(g), want = im.word(RomChecksum);
  if (sum != want) return {"ROM CHECKSUM ERROR", "SUM " + hex4(sum) + " WANT " + hex4(want)};
  for (size_t k = 0; k < MagicText.size(); ++k)
    if (im.at(RomMagic + static_cast<uint32_t>(k)) != static_cast<uint8_t>(MagicText[k]))
      return {"ROM FORMAT ERROR", "NOT A KESTROVE PROGRAM"};
  if (im.at(RomFormat) != FormatVersion)
    return {"ROM FORMAT ERROR", "FORMAT " + std::to_string(im.at(RomFormat)) + " WANT " + std::to_string(FormatVersion)};

  if (!im.has(im.table(TocLevels), 2u * LevelCount)) return tableFault("LEVELS");
  for (int layout = 0; layout < LevelCount; ++layout)
    if (ImageFault f = levelFault(im, layout); !f.what.empty()) return f;
  if (ImageFault f = textFault(im); !f.what.empty()) return f;
  if (!im.has(im.table(TocSpeeds), SpHead + Difficulties * LevelCount * SpeedRow)) return tableFault("SPEEDS");
  if (im.at(im.table(TocSpeeds) + SpPassWisps) > PassWispsMax) return tableFault("PASS WISPS");
  if (im.at(im.table(TocSpeeds) + SpSecondGolem) > SecondGolemPassMax ||
      im.at(im.table(TocSpeeds) + SpSecondAfter) > SecondAfterMax)
    return tableFault("SECOND GOLEM");
  const uint32_t scores = im.table(TocScores);
  if (!im.has(scores, ScoreTableSize)) return tableFault("SCORES");
  if (im.at(scores + ScStreakLen) == 0) return tableFault("GEM STREAK LENGTH 0");
  if (im.at(scores + ScStunned) < 1 || im.at(scores + ScStunned) > 8) return tableFault("STUNNED CRUSH");
  if (im.at(scores + ScChain) < 1 || im.at(scores + ScChain) > 8) return tableFault("DROP CHAIN");
  if (!im.has(im.table(TocPalettes), 16u * PaletteCount)) return tableFault("PALETTES");
  const uint32_t demos = im.table(TocDemo);
  if (!im.has(demos, 1) || im.at(demos) < 1 || im.at(demos) > DemoMax ||
      !im.has(demos, 1u + DemoRecord * im.at(demos)))
    return tableFault("DEMONSTRATIONS");
  for (uint32_t k = 0; k < im.at(demos); ++k) {
    const uint32_t d = demos + 1 + DemoRecord * k;
    const int level = im.at(d + DmLevel);
    if (level < 1 || level > DemoLevelMax || !scriptInside(im, im.word(d + DmScript)))
      return tableFault("DEMONSTRATION " + std::to_string(k + 1));
  }
  if (!im.has(im.table(TocHiscores), HiEntries * HiRecord)) return tableFault("HIGH SCORES");
  return {};
}

void stopBoard(Game& g, const ImageFault& f) {
  g.RAM[RamMode] = ModeStopped;
  g.RAM[RamInGame] = 0;
  g.Wr(PortVidCtl, 0);
  backgroundOff(g);
  for (int r = 0; r < PaletteSize; ++r) g.Wr(static_cast<uint16_t>(PaletteBase + r), art::AttractPalette[r]);
  clearScreen(g);
  clearSprites(g);
  g.Wr(PortSound, snd::StopAll);
  const auto centred = [&](int row, int ink, const std::string& line) {
    putText(g, (30 - static_cast<int>(line.size())) / 2, row, ink, line.c_str());
  };
  centred(12, art::InkRed, f.what);
  centred(14, art::InkWhite, f.where);
  centred(17, art::InkYellow, "BOARD STOPPED");
  // Interrupts off: the board only waits for frames from now on.
  for (;;) {
    g.coinIRQ = false;
    waitVblank(g);
    g.Frames++;
  }
}

}  // namespace game::kes
