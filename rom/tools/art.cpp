#include "rom/tools/art.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "rom/tools/source.h"

namespace fs = std::filesystem;

namespace rom {
namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

std::vector<fs::path> sortedFiles(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string trimEnd(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  return s;
}

// Outside pictures, a line starting with '#' is a comment, and a header line
// may end in " # comment". Picture rows and legends are taken as they are, so
// '#' can be a pixel.
std::string stripComment(const std::string& line) {
  std::string s = trimEnd(line);
  if (s.starts_with("#")) return "";
  if (s.starts_with("legend ")) return s;
  auto h = s.find(" #");
  return trimEnd(h == std::string::npos ? s : s.substr(0, h));
}

int parseNumber(const std::string& tok, const std::string& where) {
  const std::optional<long> v = rom::parseNumber(tok);
  if (!v || *v < INT_MIN || *v > INT_MAX) fail(where, "not a number: " + tok);
  return static_cast<int>(*v);
}

struct reader {
  std::string file;
  std::map<char, uint8_t> legend;
  Art& art;

  std::string at(int line) const { return file + ":" + std::to_string(line); }

  void header(const std::string& line, int n, Picture& p) {
    std::istringstream in(line);
    std::string kind, extra;
    in >> kind >> p.name;
    std::string code;
    in >> code;
    if (p.name.empty() || code.empty() || (in >> extra)) fail(at(n), "expected: " + kind + " NAME CODE");
    p.where = at(n);
    p.code = parseNumber(code, at(n));
    if (kind == "char") {
      p.kind = Kind::Char;
      p.size = 8;
      if (p.code < 0 || p.code > 1023) fail(at(n), "character code out of 0-1023");
    } else if (kind == "sprite") {
      p.kind = Kind::Sprite;
      p.size = 16;
      if (p.code < 0 || p.code > 255) fail(at(n), "sprite code out of 0-255");
    } else {
      p.kind = Kind::Tile;
      p.size = 16;
      if (p.code < 0 || p.code > 63) fail(at(n), "tile code out of 0-63");
    }
  }

  void pixelRow(const std::string& line, int n, Picture& p) {
    if (static_cast<int>(line.size()) != p.size) {
      fail(at(n), "row of " + std::to_string(line.size()) + " pixels, want " + std::to_string(p.size));
    }
    std::vector<uint8_t> row;
    for (char ch : line) {
      auto it = legend.find(ch);
      if (it == legend.end()) fail(at(n), std::string("no legend for '") + ch + "'");
      row.push_back(it->second);
    }
    p.rows.push_back(line);
    p.pixels.push_back(std::move(row));
  }

  void read(const fs::path& path) {
    std::ifstream in(path);
    if (!in) fail(path.string(), "cannot read");
    std::string raw;
    int n = 0;
    Picture* open = nullptr;
    while (std::getline(in, raw)) {
      n++;
      if (open && static_cast<int>(open->pixels.size()) < open->size) {
        std::string row = trimEnd(raw);
        if (row.empty()) fail(at(n), "picture " + open->name + " has too few rows");
        pixelRow(row, n, *open);
        continue;
      }
      std::string line = stripComment(raw);
      open = nullptr;
      if (line.empty()) continue;
      if (line.starts_with("legend ")) {
        std::istringstream ls(line.substr(7));
        std::string ch, val;
        ls >> ch >> val;
        if (ch.size() != 1) fail(at(n), "legend needs one character");
        int v = parseNumber(val, at(n));
        if (v < 0 || v > 7) fail(at(n), "colour value out of 0-7");
        legend[ch[0]] = static_cast<uint8_t>(v);
      } else if (line.starts_with("char ") || line.starts_with("sprite ") || line.starts_with("tile ")) {
        art.pictures.emplace_back();
        open = &art.pictures.back();
        header(line, n, *open);
      } else {
        fail(at(n), "unexpected line: " + line);
      }
    }
    if (open && static_cast<int>(open->pixels.size()) < open->size) {
      fail(open->where, "picture " + open->name + " has too few rows");
    }
  }
};

// Characters and sprites share the graphics ROM: sprite s is characters 4s..4s+3.
void checkOverlaps(Art& art) {
  std::map<int, const Picture*> charUse;
  std::map<std::string, const Picture*> names[3];
  std::map<int, const Picture*> tileUse;
  for (const Picture& p : art.pictures) {
    auto& byName = names[static_cast<int>(p.kind)];
    if (byName.count(p.name)) fail(p.where, "name " + p.name + " used twice (first at " + byName[p.name]->where + ")");
    byName[p.name] = &p;
    if (p.kind == Kind::Tile) {
      if (tileUse.count(p.code)) fail(p.where, "tile code used twice (first at " + tileUse[p.code]->where + ")");
      tileUse[p.code] = &p;
      art.tileCodes[p.name] = p.code;
      continue;
    }
    int first = p.kind == Kind::Char ? p.code : 4 * p.code;
    int count = p.kind == Kind::Char ? 1 : 4;
    for (int c = first; c < first + count; c++) {
      if (charUse.count(c)) fail(p.where, p.name + " overlaps " + charUse[c]->name + " at character " + std::to_string(c));
      charUse[c] = &p;
    }
  }
}

void setBit(std::vector<uint8_t>& out, size_t index, int bit) { out[index] |= static_cast<uint8_t>(1 << bit); }

// Stored [row][col] of a 16 x 16 picture: the screen shows stored row a as
// column a and stored column b as row 15 - b.
uint8_t stored16(const Picture& p, int r, int c) { return p.pixels[15 - c][r]; }
uint8_t stored8(const Picture& p, int r, int c) { return p.pixels[7 - c][r]; }

// Byte within a plane of the row r, column c of 16 x 16 item i.
size_t byte16(int i, int r, int c) { return static_cast<size_t>(32 * i + (c < 8 ? 16 : 0) + r); }

}  // namespace

Art readArt(const fs::path& root) {
  Art art;
  for (const auto& f : sortedFiles(root / "art", ".txt")) {
    reader rd{fs::relative(f, root.parent_path()).string(), {}, art};
    rd.read(f);
  }
  checkOverlaps(art);
  return art;
}

std::vector<uint8_t> encodeGfx(const Art& art) {
  std::vector<uint8_t> out(24576, 0);
  for (const Picture& p : art.pictures) {
    if (p.kind == Kind::Tile) continue;
    for (int r = 0; r < p.size; r++) {
      for (int c = 0; c < p.size; c++) {
        uint8_t v = p.kind == Kind::Char ? stored8(p, r, c) : stored16(p, r, c);
        size_t idx = p.kind == Kind::Char ? static_cast<size_t>(8 * p.code + r) : byte16(p.code, r, c);
        for (int plane = 0; plane < 3; plane++) {
          if (v & (1 << plane)) setBit(out, static_cast<size_t>(8192 * plane) + idx, 7 - (c % 8));
        }
      }
    }
  }
  return out;
}

std::vector<uint8_t> encodeTiles(const Art& art) {
  std::vector<uint8_t> out(6144, 0);
  for (const Picture& p : art.pictures) {
    if (p.kind != Kind::Tile) continue;
    for (int r = 0; r < 16; r++) {
      for (int c = 0; c < 16; c++) {
        uint8_t v = stored16(p, r, c);
        for (int plane = 0; plane < 3; plane++) {
          // Tile planes are stored most significant first.
          size_t base = static_cast<size_t>(2048 * (2 - plane));
          if (v & (1 << plane)) setBit(out, base + byte16(p.code, r, c), 7 - (c % 8));
        }
      }
    }
  }
  return out;
}

std::vector<uint8_t> readMap(const fs::path& root, const Art& art) {
  std::vector<uint8_t> out(2048, 0);
  for (int page = 0; page < 8; page++) {
    fs::path path = root / "bgmap" / ("page" + std::to_string(page) + ".txt");
    std::ifstream in(path);
    if (!in) continue;  // a missing page is all tile 0
    std::string file = fs::relative(path, root.parent_path()).string();
    std::string raw;
    int n = 0, q = 0;
    while (std::getline(in, raw)) {
      n++;
      std::string line = stripComment(raw);
      if (line.empty()) continue;
      std::istringstream words(line);
      std::string w;
      int u = 0;
      std::string where = file + ":" + std::to_string(n);
      if (q >= 16) fail(where, "more than 16 rows");
      while (words >> w) {
        if (u >= 16) fail(where, "more than 16 tiles in a row");
        auto it = art.tileCodes.find(w);
        int code = it != art.tileCodes.end() ? it->second : -1;
        if (code < 0) {
          if (w.find_first_not_of("0123456789") != std::string::npos) fail(where, "unknown tile " + w);
          code = parseNumber(w, where);
          if (code > 63) fail(where, "tile number out of 0-63");
        }
        out[static_cast<size_t>(256 * page + 16 * q + u)] = static_cast<uint8_t>(code);
        u++;
      }
      if (u != 16) fail(where, "row of " + std::to_string(u) + " tiles, want 16");
      q++;
    }
    if (q != 16) fail(file, "page of " + std::to_string(q) + " rows, want 16");
  }
  return out;
}

}  // namespace rom
