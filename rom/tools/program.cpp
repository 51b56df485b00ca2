// Builds the game program's image from the text tables under rom/levels/ and
// rom/program/. Every table is checked as it is read, so a typo in a level or
// a table stops the build with the file and line instead of a strange game.
#include "rom/tools/program.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>

#include "game/program/kinds.h"
#include "game/program/romlayout.h"
#include "rom/tools/source.h"

namespace rom {

namespace kes = game::kes;
namespace fs = std::filesystem;

namespace {

void putWord(std::vector<uint8_t>& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Board colour byte of red and green levels 0-7 and blue 0-3 (stored inverted).
uint8_t colour(const Line& l, size_t at) {
  const int r = l.number(at, 0, 7, "red"), g = l.number(at + 1, 0, 7, "green"), b = l.number(at + 2, 0, 3, "blue");
  // Before the inversion red sits in bits 0-2, green in bits 3-5 and blue in bits 6-7. Full red (7
  // 0 0) is 0x07 and is stored as 0xF8; black is stored as 0xFF.
  return static_cast<uint8_t>(~(r | (g << 3) | (b << 6)));
}

// Points are counted in tens: the score's last digit is always 0.
int points(const Line& l, size_t at, int lo, int hi) {
  const int v = l.number(at, lo, hi, "points");
  if (v % 10 != 0) l.fail("points must be multiples of 10");
  return v;
}

bool printable(const std::string& t) {
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Gives the position of w in names, or -1 when it is absent. Callers use the position as a record
// number, so the order of the name array fixes the layout of the table.
template <size_t N>
int indexOf(const std::array<std::string_view, N>& names, const std::string& w) {
  auto at = std::find(names.begin(), names.end(), w);
  return at == names.end() ? -1 : static_cast<int>(at - names.begin());
}

// ---- levels

std::string rosterLetters() {
  std::string letters;
  for (const kes::KindRow& r : kes::Kinds)
    if (r.letter != 0) letters += std::string(letters.empty() ? "" : " or ") + r.letter + " (" + std::string(r.name) + ")";
  return letters;
}

// Turns one level file into a record of LevelRecordSize bytes. The first pass takes the statements
// in whatever order they come, stores the settings and collects the grid rows. The grid is judged
// only afterwards, when all its rows are at hand, because whether a cell is allowed depends on its
// neighbours.
std::vector<uint8_t> readLevel(const fs::path& root, int n) {
  char rel[32];
  std::snprintf(rel, sizeof rel, "levels/level%02d.txt", n);
  const Source s = readSource(root, rel);
  std::vector<uint8_t> rec(kes::LevelRecordSize, 0);
  Keys keys;
  std::string name;
  std::vector<int> roster;
  std::vector<Line> grid;
  // Points into s.lines, so it holds as long as s does; the require for "grid" below makes sure it
  // is set before the grid checks use it.
  const Line* gridHead = nullptr;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const Line& l = s.lines[i];
    const auto& w = l.words();
    if (w.empty()) continue;
    if (w[0] != "earth") keys.once(l, w[0]);  // each earth register is a key of its own
    if (w[0] == "name") {
      name = l.rest(1);
      if (name.empty() || name.size() > kes::NameLen || !printable(name)) l.fail("name: 1 to 16 printable characters");
    } else if (w[0] == "page") {
      l.want("page N");
      rec[kes::LvPage] = static_cast<uint8_t>(l.number(1, 0, 7, "page"));
    } else if (w[0] == "golem") {
      l.want("golem FRAMES");
      rec[kes::LvGolem] = static_cast<uint8_t>(l.number(1, 5, 255, "golem"));
    } else if (w[0] == "roster") {
      for (size_t k = 1; k < w.size(); ++k) {
        const int kind = w[k].size() == 1 ? kes::kindByLetter(w[k][0]) : 0;
        if (kind == 0) l.fail("roster: " + rosterLetters() + ", not " + w[k]);
        roster.push_back(kind);
      }
      if (roster.empty() || roster.size() > kes::RosterMax) l.fail("roster: 1 to 16 creatures");
    } else if (w[0] == "earth") {
      l.want("earth REGISTER RED GREEN BLUE");
      const int reg = l.number(1, 8, 15, "earth register");
      // Keyed by register, so the eight earth lines may come in any order but a register given
      // twice is an error.
      keys.once(l, "earth " + std::to_string(reg));
      rec[kes::LvEarth + reg - 8] = colour(l, 2);
    } else if (w[0] == "grid") {
      l.want("grid");
      gridHead = &l;
      eachRow(s, i, kes::FieldRows, "grid", [&](const Line& row) { grid.push_back(row); });
      // Steps over the rows just read so that they are not taken for statements; the loop's own
      // ++i then moves past the grid line itself.
      i += kes::FieldRows;
    } else {
      l.fail("unknown word: " + w[0]);
    }
  }
  // A missing statement would otherwise leave zeros in the record, and page 0, for one, is a valid
  // page.
  for (const char* k : {"name", "page", "golem", "roster"}) keys.require(s, k);
  for (int r = 8; r < 16; ++r) keys.require(s, "earth " + std::to_string(r));
  keys.require(s, "grid");

  name.resize(kes::NameLen, ' ');
  std::copy(name.begin(), name.end(), rec.begin() + kes::LvName);
  rec[kes::LvRosterLen] = static_cast<uint8_t>(roster.size());
  for (size_t k = 0; k < roster.size(); ++k) rec[kes::LvRoster + k] = static_cast<uint8_t>(roster[k]);

  // True for the cells that start out dug: tunnel, den and Wren's start. Positions outside the
  // field count as closed, so callers can ask about a neighbour without checking the edge first.
  auto open = [&](int c, int r) {
    if (c < 0 || r < 0 || c >= kes::FieldCols || r >= kes::FieldRows) return false;
    char ch = grid[r].text[c];
    return ch == '.' || ch == 'D' || ch == 'W';
  };
  // The whole grid's widths are checked before any cell is looked at, since the checks below also
  // read text[c] in the rows above and below.
  for (const Line& row : grid)
    if (static_cast<int>(row.text.size()) != kes::FieldCols) row.fail("grid row must be 14 cells wide");
  int wrens = 0, dens = 0, gems = 0;
  for (int r = 0; r < kes::FieldRows; ++r) {
    const Line& row = grid[r];
    for (int c = 0; c < kes::FieldCols; ++c) {
      char ch = row.text[c];
      uint8_t cell = 0;
      switch (ch) {
        case '#': break;
        case '*':
          // Digging out a gem never drops a boulder by chance: a boulder comes
          // down where the player means it to. A level that means a gem under
          // a boulder says so with '+'.
          if (r > 0 && grid[r - 1].text[c] == 'O') row.fail("a gem under a boulder: use '+' if the level means it");
          cell = kes::CellGem;
          ++gems;
          break;
        case '+':
          // Together with the check on '*' this means that each gem directly under a boulder is
          // written '+' and no other gem is. The top row has nothing above it, so '+' fails there.
          if (r == 0 || grid[r - 1].text[c] != 'O') row.fail("'+' is a gem under a boulder");
          cell = kes::CellGem;
          ++gems;
          break;
        case 'O':
          cell = kes::CellBoulder;
          // Earth, gems, rock and other boulders can carry a boulder. In the bottom row the cell
          // below is outside the field, counts as closed and passes.
          if (open(c, r + 1)) row.fail("a boulder must rest on earth, not over a tunnel");
          break;
        case 'X': cell = kes::CellRock; break;
        case 'D': cell = kes::CellDen; ++dens; rec[kes::LvDenCol] = c; rec[kes::LvDenRow] = r; break;
        case 'W': ++wrens; rec[kes::LvWrenCol] = c; rec[kes::LvWrenRow] = r; break;
        case '.': break;
        default: row.fail(std::string("unknown cell '") + ch + "' (use # . O * + X D W)");
      }
      // The den gets both bits, CellDen and CellDug; a plain tunnel and Wren's start get only
      // CellDug, and solid earth stays 0.
      if (open(c, r)) cell |= kes::CellDug;
      rec[kes::LvCells + r * kes::FieldCols + c] = cell;
    }
  }
  if (wrens != 1) gridHead->fail("the grid needs exactly one W (Wren's start)");
  if (dens != 1) gridHead->fail("the grid needs exactly one D (the den)");
  if (gems < 1 || gems > 255) gridHead->fail("the grid needs 1 to 255 gems");
  // Creatures leave the den through the tunnels; a walled-in den would keep them there.
  const int dc = rec[kes::LvDenCol], dr = rec[kes::LvDenRow];
  if (!open(dc + 1, dr) && !open(dc - 1, dr) && !open(dc, dr - 1) && !open(dc, dr + 1))
    grid[dr].fail("the den must open onto a tunnel");
  rec[kes::LvGems] = static_cast<uint8_t>(gems);
  return rec;
}

// ---- program tables

std::vector<uint8_t> readTexts(const fs::path& root) {
  const Source s = readSource(root, "program/texts.txt");
  // Records are gathered by text id, so the output follows the order of TextNames however the file
  // is sorted. Each is column, row, ink, length and then the characters, 4 + length bytes in all;
  // buildProgram relies on that to find where each one starts.
  std::array<std::vector<uint8_t>, kes::TextCount> recs;
  Keys keys;
  for (const Line* l : s.statements()) {
    l->want("NAME COLUMN ROW INK TEXT");
    const auto& w = l->words();
    const int id = indexOf(kes::TextNames, w[0]);
    if (id < 0) l->fail("unknown text name: " + w[0]);
    keys.once(*l, "text " + w[0]);
    const std::string& t = w[4];
    if (t.empty() || t.size() > kes::TextMax || !printable(t)) l->fail("text: 1 to 30 printable characters");
    const int col = l->number(1, 0, 29, "column"), row = l->number(2, 0, 29, "row");
    if (col + static_cast<int>(t.size()) > 30) l->fail("text runs off the screen");
    auto& r = recs[static_cast<size_t>(id)];
    r = {static_cast<uint8_t>(col), static_cast<uint8_t>(row), static_cast<uint8_t>(l->number(3, 0, 3, "ink")),
         static_cast<uint8_t>(t.size())};
    r.insert(r.end(), t.begin(), t.end());
  }
  std::vector<uint8_t> all;
  for (size_t id = 0; id < recs.size(); ++id) {
    keys.require(s, "text " + std::string(kes::TextNames[id]));
    all.insert(all.end(), recs[id].begin(), recs[id].end());
  }
  return all;
}

// " BEETLE WISP GOLEM": the speed and score tables have a column for every kind.
std::string kindColumns() {
  // The result becomes part of the form passed to want, while the readers take SpKinds columns
  // from the line, so kes::Kinds and SpKinds must agree in size.
  std::string form;
  for (const kes::KindRow& k : kes::Kinds) {
    form += ' ';
    for (char c : k.name) form += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return form;
}

// Fills a table of fixed size: SpHead bytes of general settings, then one SpeedRow for each
// difficulty and level. A statement writes to its own place, so the order of the lines in the file
// does not matter.
std::vector<uint8_t> readSpeeds(const fs::path& root) {
  const Source s = readSource(root, "program/speeds.txt");
  std::vector<uint8_t> t(kes::SpHead + kes::Difficulties * kes::LevelCount * kes::SpeedRow, 0);
  Keys keys;
  static constexpr std::array<std::string_view, 4> diffs = {"EASY", "NORMAL", "HARD", "HARDER"};
  // at is the place in the table and word the position on the line, with the keyword as 0: in
  // "wren walk SPEED dig SPEED" the speeds are words 2 and 4. An upper limit above 255 would let
  // the cast cut the value.
  auto byte = [&](const Line& l, int at, size_t word, int lo, int hi) {
    t[at] = static_cast<uint8_t>(l.number(word, lo, hi));
  };
  for (const Line* lp : s.statements()) {
    const Line& l = *lp;
    const std::string& k = l.words()[0];
    if (k == "wren") {
      l.want("wren walk SPEED dig SPEED");
      byte(l, kes::SpWrenWalk, 2, 1, 32);
      byte(l, kes::SpWrenDig, 4, 1, 32);
      if (t[kes::SpWrenDig] > t[kes::SpWrenWalk]) l.fail("digging must not be faster than walking");
    } else if (k == "spark") {
      l.want("spark SPEED reach CELLS recharge FRAMES miss FRAMES stun FRAMES");
      byte(l, kes::SpSpark, 1, 16, 96);
      byte(l, kes::SpSparkReach, 3, 1, 13);
      byte(l, kes::SpSparkHitRest, 5, 1, 255);
      byte(l, kes::SpSparkMissRest, 7, 1, 255);
      byte(l, kes::SpSparkStun, 9, 1, 255);
    } else if (k == "fast") {
      l.want("fast SPEED gap FRAMES");
      byte(l, kes::SpFastBonus, 1, 0, 16);
      byte(l, kes::SpFastGap, 3, 0, 128);
    } else if (k == "repeat") {
      l.want("repeat SPEED max SPEED");
      byte(l, kes::SpRepeatBonus, 1, 0, 16);
      byte(l, kes::SpRepeatMax, 3, 0, 32);
    } else if (k == "pass") {
      l.want("pass wisps N second-golem PASS after SECONDS");
      byte(l, kes::SpPassWisps, 2, 0, kes::PassWispsMax);
      byte(l, kes::SpSecondGolem, 4, 0, kes::SecondGolemPassMax);
      byte(l, kes::SpSecondAfter, 6, 0, kes::SecondAfterMax);
    } else {
      const int di = indexOf(diffs, k);
      if (di < 0) l.fail("unknown difficulty: " + k);
      l.want("DIFFICULTY LEVEL" + kindColumns() + " GAP FIRST");
      const int lv = l.number(1, 1, kes::LevelCount, "level");
      keys.once(l, k + " " + std::to_string(lv));
      // All levels of one difficulty come before the next difficulty: EASY 1 is row 0 and NORMAL 3
      // is row LevelCount + 2.
      const int at = kes::SpHead + (di * kes::LevelCount + lv - 1) * kes::SpeedRow;
      for (int c = 0; c < kes::SpKinds; ++c) byte(l, at + c, 2 + c, 1, 32);
      byte(l, at + kes::SpGap, 2 + kes::SpKinds, 16, 255);
      byte(l, at + kes::SpFirst, 3 + kes::SpKinds, 16, 255);
      // Skips the shared once below, because the key here is difficulty plus level; with the bare
      // word a second EASY line would count as a duplicate.
      continue;
    }
    keys.once(l, k);
  }
  for (const char* k : {"wren", "spark", "fast", "repeat", "pass"}) keys.require(s, k);
  for (std::string_view d : diffs)
    for (int lv = 1; lv <= kes::LevelCount; ++lv) keys.require(s, std::string(d) + " " + std::to_string(lv));
  return t;
}

std::vector<uint8_t> readScores(const fs::path& root) {
  const Source s = readSource(root, "program/scores.txt");
  std::vector<uint8_t> t(kes::ScoreTableSize, 0);
  Keys keys;
  // Stores a 16-bit word, low byte first. The largest value let in is 60000, which is 0xEA60 and
  // goes in as 0x60, 0xEA; a limit above 65535 would lose its top bits.
  auto word = [&](int at, int v) {
    t[at] = static_cast<uint8_t>(v & 0xFF);
    t[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto byte = [&](const Line& l, int at, size_t w, int lo, int hi) { t[at] = static_cast<uint8_t>(l.number(w, lo, hi)); };
  for (const Line* lp : s.statements()) {
    const Line& l = *lp;
    const std::string& k = l.words()[0];
    if (k == "gem") {
      l.want("gem POINTS");
      word(kes::ScGem, points(l, 1, 10, 9990));
    } else if (k == "streak") {
      l.want("streak POINTS every N within FRAMES");
      word(kes::ScStreak, points(l, 1, 10, 9990));
      byte(l, kes::ScStreakLen, 3, 2, 64);
      byte(l, kes::ScStreakGap, 5, 1, 255);
    } else if (k == "crush") {
      l.want("crush ONE TWO THREE FOUR FIVE");
      for (int c = 0; c < 5; ++c) word(kes::ScCrush + 2 * c, points(l, 1 + c, 10, 60000));
    } else if (k == "chest") {
      l.want("chest STEP cap MAX");
      word(kes::ScChestStep, points(l, 1, 10, 60000));
      word(kes::ScChestCap, points(l, 3, 10, 60000));
    } else if (k == "hit") {
      l.want("hit" + kindColumns());
      for (int c = 0; c < kes::SpKinds; ++c) word(kes::ScHit + 2 * c, points(l, 1 + c, 10, 60000));
    } else if (k == "freeze") {
      l.want("freeze FRAMES");
      byte(l, kes::ScFreeze, 1, 1, 255);
    } else if (k == "stunned") {
      l.want("stunned N");
      byte(l, kes::ScStunned, 1, 1, 8);
    } else if (k == "chain") {
      l.want("chain N");
      byte(l, kes::ScChain, 1, 1, 8);
    } else if (k == "timebonus") {
      l.want("timebonus POINTS");
      word(kes::ScTimeBonus, points(l, 1, 10, 600));
    } else if (k == "crackgem") {
      l.want("crackgem CHANCE");
      byte(l, kes::ScGemChance, 1, 0, 255);
    } else {
      l.fail("unknown word: " + k);
    }
    keys.once(l, k);
  }
  for (const char* k : {"gem", "streak", "crush", "chest", "hit", "freeze", "crackgem", "stunned", "chain", "timebonus"})
    keys.require(s, k);
  return t;
}

std::vector<uint8_t> readPalettes(const fs::path& root) {
  const Source s = readSource(root, "program/palettes.txt");
  std::vector<uint8_t> t(kes::PaletteCount * 16, 0xFF);  // unset registers are black
  Keys keys;
  for (const Section& p : sections(s, {"palette"})) {
    p.head->want("palette NAME");
    const std::string& name = p.head->words()[1];
    const int cur = indexOf(kes::PaletteNames, name);
    if (cur < 0) p.head->fail("unknown palette: " + name);
    keys.once(*p.head, "palette " + name);
    for (const Line* l : p.body) {
      l->want("REGISTER RED GREEN BLUE");
      t[cur * 16 + l->number(0, 0, 15, "register")] = colour(*l, 1);
    }
  }
  for (std::string_view name : kes::PaletteNames) keys.require(s, "palette " + std::string(name));
  return t;
}

// The demonstrations: "demo LEVEL S0 S1 S2 S3" (the seed bytes in hexadecimal)
// starts one, its script lines follow. base is the table's board address.
std::vector<uint8_t> readDemo(const fs::path& root, uint16_t base) {
  const Source s = readSource(root, "program/demo.txt");
  const std::vector<Section> demos = sections(s, {"demo"});
  if (demos.empty()) s.failAtEnd("no demonstration");
  if (demos.size() > kes::DemoMax) demos[kes::DemoMax].head->fail("more than " + std::to_string(kes::DemoMax) + " demonstrations");
  // The table is a count byte, one fixed-size record for each demonstration, then all the scripts.
  // Records go to t and scripts are gathered apart, because a record holds the address of its
  // script, which lies behind the last record.
  std::vector<uint8_t> t{static_cast<uint8_t>(demos.size())};
  std::vector<uint8_t> scripts;
  // Address of the first script. It is right only while DemoRecord equals the bytes added for each
  // record below: five in head and two for the address.
  int script = base + 1 + kes::DemoRecord * static_cast<int>(demos.size());
  for (const Section& d : demos) {
    const Line& h = *d.head;
    h.want("demo LEVEL S0 S1 S2 S3");
    std::array<uint8_t, 5> head{};
    head[kes::DmLevel] = static_cast<uint8_t>(h.number(1, 1, kes::DemoLevelMax, "level"));
    // The source gives the seed bytes without a prefix; 0x is added so that number reads them as
    // hexadecimal.
    for (size_t k = 0; k < 4; ++k) head[kes::DmSeed + k] = static_cast<uint8_t>(h.number("0x" + h.words()[2 + k], 0, 255, "seed"));
    if (d.body.empty()) h.fail("the script is empty");
    t.insert(t.end(), head.begin(), head.end());
    putWord(t, script);
    for (const Line* l : d.body) {
      l->want("FRAMES INPUT");
      const std::string& keysHeld = l->words()[1];
      uint8_t in = 0;
      // A lone - means nothing is held, so the loop has no letters to read and in stays 0. Letters
      // add up: RF sets the bits for right and fire in the same step.
      for (char c : keysHeld == "-" ? std::string() : keysHeld) {
        switch (c) {
          case 'R': in |= kes::InRight; break;
          case 'L': in |= kes::InLeft; break;
          case 'U': in |= kes::InUp; break;
          case 'D': in |= kes::InDown; break;
          case 'F': in |= kes::InFire; break;
          default: l->fail(std::string("input letters are R L U D F or -, not ") + c);
        }
      }
      scripts.push_back(static_cast<uint8_t>(l->number(0, 1, 255, "frames")));
      scripts.push_back(in);
    }
    // A frame count of 0 ends the script; the lines above cannot produce one, as their count
    // starts at 1.
    scripts.push_back(0);
    scripts.push_back(0);
    // Two bytes for each line and two for the end mark: a script of 3 lines takes 8 bytes, so the
    // next one starts 8 further on.
    script += 2 * static_cast<int>(d.body.size()) + 2;
  }
  t.insert(t.end(), scripts.begin(), scripts.end());
  return t;
}

std::vector<uint8_t> readHiscores(const fs::path& root) {
  const Source s = readSource(root, "program/hiscores.txt");
  std::vector<uint8_t> t;
  // Higher than the largest score allowed, so the first entry passes the order test. Equal scores
  // may follow each other.
  long prev = 1L << 30;
  for (const Line* l : s.statements()) {
    l->want("INITIALS SCORE");
    const std::string& initials = l->words()[0];
    if (initials.size() != 3 || !std::all_of(initials.begin(), initials.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      l->fail("initials: three letters A-Z");
    const int v = l->number(1, 0, 999990, "score");
    if (v % 10 != 0) l->fail("scores are multiples of 10");
    if (v > prev) l->fail("the table must be in falling order");
    prev = v;
    t.insert(t.end(), initials.begin(), initials.end());
    // Three bytes, low byte first, since 999990 does not fit in 16 bits: it is 0x0F4236 and goes
    // in as 0x36, 0x42, 0x0F.
    t.push_back(static_cast<uint8_t>(v & 0xFF));
    t.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    t.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
  }
  if (t.size() != kes::HiEntries * kes::HiRecord) s.failAtEnd("the table needs exactly 5 entries");
  return t;
}

}  // namespace

// Adds up the bytes of the image except the checksum's own two, so the result is the same before
// and after the sum is stored. It wraps at 16 bits: a total of 0x12345 gives 0x2345.
uint16_t programSum(const std::vector<uint8_t>& image) {
  uint32_t sum = 0;
  const size_t skip = kes::RomChecksum - kes::RomBase;
  for (size_t i = 0; i < image.size(); ++i)
    if (i != skip && i != skip + 1) sum += image[i];
  return static_cast<uint16_t>(sum);
}

// Writes the fixed header fields, then packs the tables one after another from RomTables and
// enters their addresses in the table of contents at RomToc. Unused bytes stay 0.
std::vector<uint8_t> buildProgram(const fs::path& romRoot) {
  std::vector<uint8_t> img(kes::RomSize, 0);
  auto off = [](uint16_t addr) { return static_cast<size_t>(addr - kes::RomBase); };
  std::copy(kes::MagicText.begin(), kes::MagicText.end(), img.begin() + off(kes::RomMagic));
  img[off(kes::RomFormat)] = kes::FormatVersion;
  const uint16_t entries[] = {kes::EntrySelfTest, kes::EntryAttract, kes::EntryDemo,
                              kes::EntryCredit, kes::EntryPlay, kes::EntryGameOver};
  // The byte at each entry address is that entry's number, 0 to 5, so the order of the list
  // matters.
  for (int k = 0; k < 6; ++k) img[off(entries[k])] = static_cast<uint8_t>(k);

  size_t at = off(kes::RomTables);
  // Copies data to the next free position, moves at past it and returns the board address where it
  // starts. The order of the calls therefore decides the addresses. A table that ends exactly at
  // the end of the image still fits.
  auto place = [&](const std::vector<uint8_t>& data) {
    if (at + data.size() > img.size()) throw std::runtime_error("program:0: the tables do not fit in the program image");
    std::copy(data.begin(), data.end(), img.begin() + at);
    uint16_t addr = static_cast<uint16_t>(kes::RomBase + at);
    at += data.size();
    return addr;
  };
  auto toc = [&](int slot, uint16_t addr) {
    img[off(kes::RomToc) + 2 * slot] = static_cast<uint8_t>(addr & 0xFF);
    img[off(kes::RomToc) + 2 * slot + 1] = static_cast<uint8_t>(addr >> 8);
  };

  // Index tables first (fixed size), filled in as the records are placed.
  std::vector<uint8_t> blankIndex(2 * kes::LevelCount, 0);
  uint16_t levelIndex = place(blankIndex);
  toc(kes::TocLevels, levelIndex);
  for (int n = 1; n <= kes::LevelCount; ++n) {
    uint16_t a = place(readLevel(romRoot, n));
    // Levels count from 1 and the index from 0: the address of level 3 is in bytes 4 and 5, low
    // byte first.
    img[off(levelIndex) + 2 * (n - 1)] = static_cast<uint8_t>(a & 0xFF);
    img[off(levelIndex) + 2 * (n - 1) + 1] = static_cast<uint8_t>(a >> 8);
  }

  std::vector<uint8_t> texts = readTexts(romRoot);
  std::vector<uint8_t> textIndex;
  // The texts go right behind their index, so their address is worked out before the index is
  // placed. Nothing may be placed between the index and the texts, or every entry would point to
  // the wrong spot.
  uint16_t textBase = static_cast<uint16_t>(kes::RomBase + at + 2 * kes::TextCount);
  // texts[p + 3] is the record's length byte, so after a text of 5 characters the next record
  // starts at p + 9.
  for (size_t p = 0; p < texts.size(); p += 4 + texts[p + 3]) putWord(textIndex, textBase + static_cast<int>(p));
  toc(kes::TocTexts, place(textIndex));
  place(texts);

  toc(kes::TocSpeeds, place(readSpeeds(romRoot)));
  toc(kes::TocScores, place(readScores(romRoot)));
  toc(kes::TocPalettes, place(readPalettes(romRoot)));
  // readDemo finishes before place moves at, so the base it gets is the address its table will
  // have.
  toc(kes::TocDemo, place(readDemo(romRoot, static_cast<uint16_t>(kes::RomBase + at))));
  toc(kes::TocHiscores, place(readHiscores(romRoot)));

  // Comes last because the sum covers the header, the indexes and all the tables; a byte changed
  // after this would no longer match it.
  uint16_t sum = programSum(img);
  img[off(kes::RomChecksum)] = static_cast<uint8_t>(sum & 0xFF);
  img[off(kes::RomChecksum) + 1] = static_cast<uint8_t>(sum >> 8);
  return img;
}

}  // namespace rom
