// Builds the game program's image from the text tables under rom/levels/ and
// rom/program/. Every table is checked as it is read, so a typo in a level or
// a table stops the build with the file and line instead of a strange game.
#include "rom/tools/program.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "game/program/kinds.h"
#include "game/program/romlayout.h"
#include "rom/tools/source.h"

namespace rom {

namespace kes = game::kes;
namespace fs = std::filesystem;

namespace {

struct Line {
  int no = 0;
  std::string text;
};

struct Source {
  std::string name;  // as shown in messages
  std::vector<Line> lines;
};

[[noreturn]] void fail(const Source& s, int line, const std::string& what) {
  throw std::runtime_error(s.name + ":" + std::to_string(line) + ": " + what);
}

Source readSource(const fs::path& root, const std::string& rel) {
  Source s;
  s.name = rel;
  std::ifstream in(root / rel);
  if (!in) throw std::runtime_error(rel + ":0: cannot read the file");
  std::string text;
  int no = 0;
  while (std::getline(in, text)) {
    ++no;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    s.lines.push_back({no, text});
  }
  return s;
}

// Splits a line into words; "quoted text" is one word (without the quotes) and
// '#' outside quotes starts a comment.
std::vector<std::string> words(const Source& s, const Line& l) {
  std::vector<std::string> out;
  size_t i = 0;
  const std::string& t = l.text;
  while (i < t.size()) {
    if (std::isspace(static_cast<unsigned char>(t[i]))) {
      ++i;
    } else if (t[i] == '#') {
      break;
    } else if (t[i] == '"') {
      size_t end = t.find('"', i + 1);
      if (end == std::string::npos) fail(s, l.no, "unterminated quoted text");
      out.push_back(t.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end]))) ++end;
      out.push_back(t.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

int number(const Source& s, int line, const std::string& w, int lo, int hi) {
  const std::optional<long> n = parseNumber(w);
  if (!n) fail(s, line, "not a number: " + w);
  const long v = *n;
  if (v < lo || v > hi) fail(s, line, w + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
  return static_cast<int>(v);
}

void expectCount(const Source& s, int line, const std::vector<std::string>& w, size_t n) {
  if (w.size() != n) fail(s, line, "expected " + std::to_string(n) + " words, found " + std::to_string(w.size()));
}

void putWord(std::vector<uint8_t>& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Board colour byte of red and green levels 0-7 and blue 0-3 (stored inverted).
uint8_t colour(const Source& s, int line, const std::vector<std::string>& w, size_t at) {
  int r = number(s, line, w[at], 0, 7);
  int g = number(s, line, w[at + 1], 0, 7);
  int b = number(s, line, w[at + 2], 0, 3);
  return static_cast<uint8_t>(~(r | (g << 3) | (b << 6)));
}

bool printable(const std::string& t) {
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// ---- levels ----

std::vector<uint8_t> readLevel(const fs::path& root, int n) {
  char rel[32];
  std::snprintf(rel, sizeof rel, "levels/level%02d.txt", n);
  Source s = readSource(root, rel);
  std::vector<uint8_t> rec(kes::LevelRecordSize, 0);
  std::string name;
  std::optional<int> page, golem;
  std::vector<int> roster;
  std::array<std::optional<uint8_t>, 8> earth;
  std::vector<std::string> grid;
  int gridLine = 0;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const Line& l = s.lines[i];
    auto w = words(s, l);
    if (w.empty()) continue;
    if (w[0] == "name") {
      name = l.text.substr(l.text.find("name") + 4);
      name.erase(0, name.find_first_not_of(' '));
      if (name.empty() || name.size() > kes::NameLen || !printable(name)) fail(s, l.no, "name: 1 to 16 printable characters");
    } else if (w[0] == "page") {
      expectCount(s, l.no, w, 2);
      page = number(s, l.no, w[1], 0, 7);
    } else if (w[0] == "golem") {
      expectCount(s, l.no, w, 2);
      golem = number(s, l.no, w[1], 5, 255);
    } else if (w[0] == "roster") {
      for (size_t k = 1; k < w.size(); ++k) {
        const int kind = w[k].size() == 1 ? kes::kindByLetter(w[k][0]) : 0;
        if (kind == 0) {
          std::string letters;
          for (const kes::KindRow& r : kes::Kinds)
            if (r.letter != 0)
              letters += std::string(letters.empty() ? "" : " or ") + r.letter + " (" + std::string(r.name) + ")";
          fail(s, l.no, "roster: " + letters + ", not " + w[k]);
        }
        roster.push_back(kind);
      }
      if (roster.empty() || roster.size() > kes::RosterMax) fail(s, l.no, "roster: 1 to 16 creatures");
    } else if (w[0] == "earth") {
      expectCount(s, l.no, w, 5);
      int reg = number(s, l.no, w[1], 8, 15);
      earth[reg - 8] = colour(s, l.no, w, 2);
    } else if (w[0] == "grid") {
      gridLine = l.no;
      for (size_t k = i + 1; k < s.lines.size() && grid.size() < kes::FieldRows; ++k) grid.push_back(s.lines[k].text);
      if (grid.size() != kes::FieldRows) fail(s, l.no, "grid: 12 rows of 14 cells");
      i += kes::FieldRows;
    } else {
      fail(s, l.no, "unknown word: " + w[0]);
    }
  }
  int last = s.lines.empty() ? 0 : s.lines.back().no;
  if (name.empty()) fail(s, last, "missing name");
  if (!page) fail(s, last, "missing page");
  if (!golem) fail(s, last, "missing golem");
  if (roster.empty()) fail(s, last, "missing roster");
  for (int r = 0; r < 8; ++r)
    if (!earth[r]) fail(s, last, "missing earth colour " + std::to_string(r + 8));
  if (grid.empty()) fail(s, last, "missing grid");

  name.resize(kes::NameLen, ' ');
  std::copy(name.begin(), name.end(), rec.begin() + kes::LvName);
  for (int r = 0; r < 8; ++r) rec[kes::LvEarth + r] = *earth[r];
  rec[kes::LvPage] = static_cast<uint8_t>(*page);
  rec[kes::LvGolem] = static_cast<uint8_t>(*golem);
  rec[kes::LvRosterLen] = static_cast<uint8_t>(roster.size());
  for (size_t k = 0; k < roster.size(); ++k) rec[kes::LvRoster + k] = static_cast<uint8_t>(roster[k]);

  auto open = [&](int c, int r) {
    if (c < 0 || r < 0 || c >= kes::FieldCols || r >= kes::FieldRows) return false;
    char ch = grid[r][c];
    return ch == '.' || ch == 'D' || ch == 'W';
  };
  int wrens = 0, dens = 0, gems = 0;
  for (int r = 0; r < kes::FieldRows; ++r) {
    int no = gridLine + 1 + r;
    if (static_cast<int>(grid[r].size()) != kes::FieldCols) fail(s, no, "grid row must be 14 cells wide");
    for (int c = 0; c < kes::FieldCols; ++c) {
      char ch = grid[r][c];
      uint8_t cell = 0;
      switch (ch) {
        case '#': break;
        case '*':
          // Digging out a gem never drops a boulder by chance: a boulder comes
          // down where the player means it to. A level that means a gem under
          // a boulder says so with '+'.
          if (r > 0 && grid[r - 1][c] == 'O') fail(s, no, "a gem under a boulder: use '+' if the level means it");
          cell = kes::CellGem;
          ++gems;
          break;
        case '+':
          if (r == 0 || grid[r - 1][c] != 'O') fail(s, no, "'+' is a gem under a boulder");
          cell = kes::CellGem;
          ++gems;
          break;
        case 'O':
          cell = kes::CellBoulder;
          if (open(c, r + 1)) fail(s, no, "a boulder must rest on earth, not over a tunnel");
          break;
        case 'X': cell = kes::CellRock; break;
        case 'D': cell = kes::CellDen; ++dens; rec[kes::LvDenCol] = c; rec[kes::LvDenRow] = r; break;
        case 'W': ++wrens; rec[kes::LvWrenCol] = c; rec[kes::LvWrenRow] = r; break;
        case '.': break;
        default: fail(s, no, std::string("unknown cell '") + ch + "' (use # . O * + X D W)");
      }
      if (open(c, r)) cell |= kes::CellDug;
      rec[kes::LvCells + r * kes::FieldCols + c] = cell;
    }
  }
  if (wrens != 1) fail(s, gridLine, "the grid needs exactly one W (Wren's start)");
  if (dens != 1) fail(s, gridLine, "the grid needs exactly one D (the den)");
  if (gems < 1 || gems > 255) fail(s, gridLine, "the grid needs 1 to 255 gems");
  // Creatures leave the den through the tunnels; a walled-in den would keep them there.
  const int dc = rec[kes::LvDenCol], dr = rec[kes::LvDenRow];
  if (!open(dc + 1, dr) && !open(dc - 1, dr) && !open(dc, dr - 1) && !open(dc, dr + 1))
    fail(s, gridLine + 1 + dr, "the den must open onto a tunnel");
  rec[kes::LvGems] = static_cast<uint8_t>(gems);
  return rec;
}

// ---- program tables ----

std::vector<uint8_t> readTexts(const fs::path& root) {
  Source s = readSource(root, "program/texts.txt");
  std::array<std::optional<std::vector<uint8_t>>, kes::TextCount> recs;
  for (const Line& l : s.lines) {
    auto w = words(s, l);
    if (w.empty()) continue;
    expectCount(s, l.no, w, 5);
    auto at = std::find(kes::TextNames.begin(), kes::TextNames.end(), w[0]);
    if (at == kes::TextNames.end()) fail(s, l.no, "unknown text name: " + w[0]);
    size_t id = static_cast<size_t>(at - kes::TextNames.begin());
    if (recs[id]) fail(s, l.no, "text defined twice: " + w[0]);
    const std::string& t = w[4];
    if (t.empty() || t.size() > kes::TextMax || !printable(t)) fail(s, l.no, "text: 1 to 30 printable characters");
    int col = number(s, l.no, w[1], 0, 29), row = number(s, l.no, w[2], 0, 29);
    if (col + static_cast<int>(t.size()) > 30) fail(s, l.no, "text runs off the screen");
    std::vector<uint8_t> r = {static_cast<uint8_t>(col), static_cast<uint8_t>(row),
                              static_cast<uint8_t>(number(s, l.no, w[3], 0, 3)), static_cast<uint8_t>(t.size())};
    r.insert(r.end(), t.begin(), t.end());
    recs[id] = r;
  }
  std::vector<uint8_t> all;
  for (size_t id = 0; id < recs.size(); ++id) {
    if (!recs[id]) fail(s, s.lines.empty() ? 0 : s.lines.back().no, "missing text: " + std::string(kes::TextNames[id]));
    all.insert(all.end(), recs[id]->begin(), recs[id]->end());
  }
  return all;
}

std::vector<uint8_t> readSpeeds(const fs::path& root) {
  Source s = readSource(root, "program/speeds.txt");
  std::vector<uint8_t> t(kes::SpHead + kes::Difficulties * kes::LevelCount * kes::SpeedRow, 0);
  std::vector<bool> seen(kes::Difficulties * kes::LevelCount, false);
  bool wren = false, spark = false, fast = false, repeat = false, pass = false;
  static constexpr std::array<std::string_view, 4> diffs = {"EASY", "NORMAL", "HARD", "HARDER"};
  for (const Line& l : s.lines) {
    auto w = words(s, l);
    if (w.empty()) continue;
    if (w[0] == "wren") {
      expectCount(s, l.no, w, 5);
      if (w[1] != "walk" || w[3] != "dig") fail(s, l.no, "wren walk N dig N");
      t[kes::SpWrenWalk] = static_cast<uint8_t>(number(s, l.no, w[2], 1, 32));
      t[kes::SpWrenDig] = static_cast<uint8_t>(number(s, l.no, w[4], 1, 32));
      if (t[kes::SpWrenDig] > t[kes::SpWrenWalk]) fail(s, l.no, "digging must not be faster than walking");
      wren = true;
    } else if (w[0] == "spark") {
      expectCount(s, l.no, w, 10);
      if (w[2] != "reach" || w[4] != "recharge" || w[6] != "miss" || w[8] != "stun")
        fail(s, l.no, "spark N reach N recharge N miss N stun N");
      t[kes::SpSpark] = static_cast<uint8_t>(number(s, l.no, w[1], 16, 96));
      t[kes::SpSparkReach] = static_cast<uint8_t>(number(s, l.no, w[3], 1, 13));
      t[kes::SpSparkHitRest] = static_cast<uint8_t>(number(s, l.no, w[5], 1, 255));
      t[kes::SpSparkMissRest] = static_cast<uint8_t>(number(s, l.no, w[7], 1, 255));
      t[kes::SpSparkStun] = static_cast<uint8_t>(number(s, l.no, w[9], 1, 255));
      spark = true;
    } else if (w[0] == "fast") {
      expectCount(s, l.no, w, 4);
      if (w[2] != "gap") fail(s, l.no, "fast SPEED gap FRAMES");
      t[kes::SpFastBonus] = static_cast<uint8_t>(number(s, l.no, w[1], 0, 16));
      t[kes::SpFastGap] = static_cast<uint8_t>(number(s, l.no, w[3], 0, 128));
      fast = true;
    } else if (w[0] == "repeat") {
      expectCount(s, l.no, w, 4);
      if (w[2] != "max") fail(s, l.no, "repeat N max N");
      t[kes::SpRepeatBonus] = static_cast<uint8_t>(number(s, l.no, w[1], 0, 16));
      t[kes::SpRepeatMax] = static_cast<uint8_t>(number(s, l.no, w[3], 0, 32));
      repeat = true;
    } else if (w[0] == "pass") {
      expectCount(s, l.no, w, 3);
      if (w[1] != "wisps") fail(s, l.no, "pass wisps N");
      t[kes::SpPassWisps] = static_cast<uint8_t>(number(s, l.no, w[2], 0, kes::PassWispsMax));
      pass = true;
    } else {
      expectCount(s, l.no, w, 4 + kes::SpKinds);
      auto d = std::find(diffs.begin(), diffs.end(), w[0]);
      if (d == diffs.end()) fail(s, l.no, "unknown difficulty: " + w[0]);
      int di = static_cast<int>(d - diffs.begin());
      int lv = number(s, l.no, w[1], 1, kes::LevelCount);
      int k = di * kes::LevelCount + lv - 1;
      if (seen[k]) fail(s, l.no, "row defined twice");
      seen[k] = true;
      uint8_t* row = &t[kes::SpHead + k * kes::SpeedRow];
      for (int k = 0; k < kes::SpKinds; ++k) row[k] = static_cast<uint8_t>(number(s, l.no, w[2 + k], 1, 32));
      row[kes::SpGap] = static_cast<uint8_t>(number(s, l.no, w[2 + kes::SpKinds], 16, 255));
      row[kes::SpFirst] = static_cast<uint8_t>(number(s, l.no, w[3 + kes::SpKinds], 16, 255));
    }
  }
  int last = s.lines.empty() ? 0 : s.lines.back().no;
  if (!wren || !spark || !fast || !repeat || !pass) fail(s, last, "missing wren, spark, fast, repeat or pass line");
  for (size_t k = 0; k < seen.size(); ++k)
    if (!seen[k])
      fail(s, last, "missing row " + std::string(diffs[k / kes::LevelCount]) + " " + std::to_string(k % kes::LevelCount + 1));
  return t;
}

std::vector<uint8_t> readScores(const fs::path& root) {
  Source s = readSource(root, "program/scores.txt");
  std::vector<uint8_t> t(kes::ScoreTableSize, 0);
  std::map<std::string, bool> seen;
  auto word = [&](int at, int v) {
    t[at] = static_cast<uint8_t>(v & 0xFF);
    t[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  for (const Line& l : s.lines) {
    auto w = words(s, l);
    if (w.empty()) continue;
    if (seen[w[0]]) fail(s, l.no, "defined twice: " + w[0]);
    seen[w[0]] = true;
    if (w[0] == "gem") {
      expectCount(s, l.no, w, 2);
      word(kes::ScGem, number(s, l.no, w[1], 10, 9990));
    } else if (w[0] == "streak") {
      expectCount(s, l.no, w, 6);
      if (w[2] != "every" || w[4] != "within") fail(s, l.no, "streak POINTS every N within FRAMES");
      word(kes::ScStreak, number(s, l.no, w[1], 10, 9990));
      t[kes::ScStreakLen] = static_cast<uint8_t>(number(s, l.no, w[3], 2, 64));
      t[kes::ScStreakGap] = static_cast<uint8_t>(number(s, l.no, w[5], 1, 255));
    } else if (w[0] == "crush") {
      expectCount(s, l.no, w, 6);
      for (int k = 0; k < 5; ++k) word(kes::ScCrush + 2 * k, number(s, l.no, w[1 + k], 10, 60000));
    } else if (w[0] == "chest") {
      expectCount(s, l.no, w, 4);
      if (w[2] != "cap") fail(s, l.no, "chest STEP cap MAX");
      word(kes::ScChestStep, number(s, l.no, w[1], 10, 60000));
      word(kes::ScChestCap, number(s, l.no, w[3], 10, 60000));
    } else if (w[0] == "hit") {
      expectCount(s, l.no, w, 1 + kes::SpKinds);
      for (int k = 0; k < kes::SpKinds; ++k) word(kes::ScHit + 2 * k, number(s, l.no, w[1 + k], 10, 60000));
    } else if (w[0] == "freeze") {
      expectCount(s, l.no, w, 2);
      t[kes::ScFreeze] = static_cast<uint8_t>(number(s, l.no, w[1], 1, 255));
    } else if (w[0] == "stunned") {
      expectCount(s, l.no, w, 2);
      t[kes::ScStunned] = static_cast<uint8_t>(number(s, l.no, w[1], 1, 8));
    } else if (w[0] == "chain") {
      expectCount(s, l.no, w, 2);
      t[kes::ScChain] = static_cast<uint8_t>(number(s, l.no, w[1], 1, 8));
    } else if (w[0] == "timebonus") {
      expectCount(s, l.no, w, 2);
      word(kes::ScTimeBonus, number(s, l.no, w[1], 10, 600));
    } else if (w[0] == "crackgem") {
      expectCount(s, l.no, w, 2);
      t[kes::ScGemChance] = static_cast<uint8_t>(number(s, l.no, w[1], 0, 255));
    } else {
      fail(s, l.no, "unknown word: " + w[0]);
    }
  }
  for (const char* k : {"gem", "streak", "crush", "chest", "hit", "freeze", "crackgem", "stunned", "chain", "timebonus"})
    if (!seen[k]) fail(s, s.lines.empty() ? 0 : s.lines.back().no, std::string("missing ") + k);
  for (int at : {kes::ScGem, kes::ScStreak, kes::ScCrush, kes::ScCrush + 2, kes::ScCrush + 4, kes::ScCrush + 6,
                 kes::ScCrush + 8, kes::ScChestStep, kes::ScChestCap, kes::ScTimeBonus}) {
    if ((t[at] | (t[at + 1] << 8)) % 10 != 0) fail(s, 0, "points must be multiples of 10");
  }
  for (int k = 0; k < kes::SpKinds; ++k)
    if ((t[kes::ScHit + 2 * k] | (t[kes::ScHit + 2 * k + 1] << 8)) % 10 != 0) fail(s, 0, "points must be multiples of 10");
  return t;
}

std::vector<uint8_t> readPalettes(const fs::path& root) {
  Source s = readSource(root, "program/palettes.txt");
  std::vector<uint8_t> t(kes::PaletteCount * 16, 0xFF);  // unset registers are black
  std::vector<bool> seen(kes::PaletteCount, false);
  int cur = -1;
  for (const Line& l : s.lines) {
    auto w = words(s, l);
    if (w.empty()) continue;
    if (w[0] == "palette") {
      expectCount(s, l.no, w, 2);
      auto at = std::find(kes::PaletteNames.begin(), kes::PaletteNames.end(), w[1]);
      if (at == kes::PaletteNames.end()) fail(s, l.no, "unknown palette: " + w[1]);
      cur = static_cast<int>(at - kes::PaletteNames.begin());
      if (seen[cur]) fail(s, l.no, "palette defined twice: " + w[1]);
      seen[cur] = true;
    } else {
      if (cur < 0) fail(s, l.no, "a register line before any palette line");
      expectCount(s, l.no, w, 4);
      int reg = number(s, l.no, w[0], 0, 15);
      t[cur * 16 + reg] = colour(s, l.no, w, 1);
    }
  }
  for (int k = 0; k < kes::PaletteCount; ++k)
    if (!seen[k]) fail(s, s.lines.empty() ? 0 : s.lines.back().no, "missing palette " + std::string(kes::PaletteNames[k]));
  return t;
}

// The demonstrations: "demo LEVEL S0 S1 S2 S3" (the seed bytes in hexadecimal)
// starts one, its script lines follow. base is the table's board address.
std::vector<uint8_t> readDemo(const fs::path& root, uint16_t base) {
  Source s = readSource(root, "program/demo.txt");
  struct demo {
    std::array<uint8_t, 5> head{};
    std::vector<uint8_t> script;
    int line = 0;
  };
  std::vector<demo> demos;
  for (const Line& l : s.lines) {
    auto w = words(s, l);
    if (w.empty()) continue;
    if (w[0] == "demo") {
      expectCount(s, l.no, w, 6);
      if (demos.size() == kes::DemoMax) fail(s, l.no, "more than " + std::to_string(kes::DemoMax) + " demonstrations");
      demo d;
      d.line = l.no;
      d.head[kes::DmLevel] = static_cast<uint8_t>(number(s, l.no, w[1], 1, kes::DemoLevelMax));
      for (int k = 0; k < 4; ++k) d.head[kes::DmSeed + k] = static_cast<uint8_t>(number(s, l.no, "0x" + w[2 + k], 0, 255));
      demos.push_back(d);
      continue;
    }
    if (demos.empty()) fail(s, l.no, "a script line before the first demo line");
    expectCount(s, l.no, w, 2);
    int n = number(s, l.no, w[0], 1, 255);
    uint8_t in = 0;
    if (w[1] != "-") {
      for (char c : w[1]) {
        switch (c) {
          case 'R': in |= kes::InRight; break;
          case 'L': in |= kes::InLeft; break;
          case 'U': in |= kes::InUp; break;
          case 'D': in |= kes::InDown; break;
          case 'F': in |= kes::InFire; break;
          default: fail(s, l.no, std::string("input letters are R L U D F or -, not ") + c);
        }
      }
    }
    demos.back().script.push_back(static_cast<uint8_t>(n));
    demos.back().script.push_back(in);
  }
  if (demos.empty()) fail(s, 0, "no demonstration");
  std::vector<uint8_t> t{static_cast<uint8_t>(demos.size())};
  int script = base + 1 + kes::DemoRecord * static_cast<int>(demos.size());
  for (const demo& d : demos) {
    if (d.script.empty()) fail(s, d.line, "the script is empty");
    t.insert(t.end(), d.head.begin(), d.head.end());
    putWord(t, script);
    script += static_cast<int>(d.script.size()) + 2;
  }
  for (const demo& d : demos) {
    t.insert(t.end(), d.script.begin(), d.script.end());
    t.push_back(0);
    t.push_back(0);
  }
  return t;
}

std::vector<uint8_t> readHiscores(const fs::path& root) {
  Source s = readSource(root, "program/hiscores.txt");
  std::vector<uint8_t> t;
  long prev = 1L << 30;
  for (const Line& l : s.lines) {
    auto w = words(s, l);
    if (w.empty()) continue;
    expectCount(s, l.no, w, 2);
    if (w[0].size() != 3 || !std::all_of(w[0].begin(), w[0].end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      fail(s, l.no, "initials: three letters A-Z");
    int v = number(s, l.no, w[1], 0, 999990);
    if (v % 10 != 0) fail(s, l.no, "scores are multiples of 10");
    if (v > prev) fail(s, l.no, "the table must be in falling order");
    prev = v;
    t.insert(t.end(), w[0].begin(), w[0].end());
    t.push_back(static_cast<uint8_t>(v & 0xFF));
    t.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    t.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
  }
  if (t.size() != kes::HiEntries * kes::HiRecord) fail(s, 0, "the table needs exactly 5 entries");
  return t;
}

}  // namespace

uint16_t programSum(const std::vector<uint8_t>& image) {
  uint32_t sum = 0;
  const size_t skip = kes::RomChecksum - kes::RomBase;
  for (size_t i = 0; i < image.size(); ++i)
    if (i != skip && i != skip + 1) sum += image[i];
  return static_cast<uint16_t>(sum);
}

std::vector<uint8_t> buildProgram(const fs::path& romRoot) {
  std::vector<uint8_t> img(kes::RomSize, 0);
  auto off = [](uint16_t addr) { return static_cast<size_t>(addr - kes::RomBase); };
  std::copy(kes::MagicText.begin(), kes::MagicText.end(), img.begin() + off(kes::RomMagic));
  img[off(kes::RomFormat)] = kes::FormatVersion;
  const uint16_t entries[] = {kes::EntrySelfTest, kes::EntryAttract, kes::EntryDemo,
                              kes::EntryCredit, kes::EntryPlay, kes::EntryGameOver};
  for (int k = 0; k < 6; ++k) img[off(entries[k])] = static_cast<uint8_t>(k);

  size_t at = off(kes::RomTables);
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
    img[off(levelIndex) + 2 * (n - 1)] = static_cast<uint8_t>(a & 0xFF);
    img[off(levelIndex) + 2 * (n - 1) + 1] = static_cast<uint8_t>(a >> 8);
  }

  std::vector<uint8_t> texts = readTexts(romRoot);
  std::vector<uint8_t> textIndex;
  uint16_t textBase = static_cast<uint16_t>(kes::RomBase + at + 2 * kes::TextCount);
  for (size_t p = 0; p < texts.size(); p += 4 + texts[p + 3]) putWord(textIndex, textBase + static_cast<int>(p));
  toc(kes::TocTexts, place(textIndex));
  place(texts);

  toc(kes::TocSpeeds, place(readSpeeds(romRoot)));
  toc(kes::TocScores, place(readScores(romRoot)));
  toc(kes::TocPalettes, place(readPalettes(romRoot)));
  toc(kes::TocDemo, place(readDemo(romRoot, static_cast<uint16_t>(kes::RomBase + at))));
  toc(kes::TocHiscores, place(readHiscores(romRoot)));

  uint16_t sum = programSum(img);
  img[off(kes::RomChecksum)] = static_cast<uint8_t>(sum & 0xFF);
  img[off(kes::RomChecksum) + 1] = static_cast<uint8_t>(sum >> 8);
  return img;
}

}  // namespace rom
