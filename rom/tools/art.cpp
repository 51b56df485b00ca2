/*
 * Turns the text art and map sources into graphics ROM bytes. readArt parses the art files into
 * one picture list, then checks names and codes across the whole list, which also fills the table
 * of tile codes by name. The two encoders turn each picture and split its colour values into three
 * bit planes, at addresses set by its code, so the order of the files does not matter to them.
 * readMap looks tile names up in that table, so it needs an Art that readArt has finished.
 */
#include "rom/tools/art.h"

#include <sstream>
#include <stdexcept>

#include "rom/tools/source.h"

namespace fs = std::filesystem;

namespace rom {
namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// "legend C V": C is any one character, '#' and '"' too, so a legend line is
// split at blanks only; a comment may follow.
void legendLine(const Line& l, std::map<char, uint8_t>& legend) {
  std::istringstream in(l.text);
  std::string key, ch, value, more;
  in >> key >> ch >> value >> more;
  // "legend # 3 # wall" passes: ch is "#", value is "3" and more is the "#" that opens the
  // comment.
  if (ch.size() != 1 || value.empty() || !(more.empty() || more[0] == '#')) l.fail("expected \"legend CHARACTER VALUE\"");
  legend[ch[0]] = static_cast<uint8_t>(l.number(value, 0, 7, "colour value"));
}

void header(const Line& l, Picture& p) {
  const std::string& kind = l.words()[0];
  l.want(kind + " NAME CODE");
  p.name = l.words()[1];
  p.where = l.where();
  p.kind = kind == "char" ? Kind::Char : kind == "sprite" ? Kind::Sprite : Kind::Tile;
  p.size = p.kind == Kind::Char ? 8 : 16;
  // Sprite 255 ends at character 4 * 255 + 3 = 1023, the highest code a char may have.
  const int last = p.kind == Kind::Char ? 1023 : p.kind == Kind::Sprite ? 255 : 63;
  p.code = l.number(2, 0, last, kind == "char" ? "character code" : kind + " code");
}

void pixelRow(const Line& row, const std::map<char, uint8_t>& legend, Picture& p) {
  // The encoders index size rows by size columns without checking, so the length must be exact.
  if (static_cast<int>(row.text.size()) != p.size) {
    row.fail("row of " + std::to_string(row.text.size()) + " pixels, want " + std::to_string(p.size));
  }
  std::vector<uint8_t> pixels;
  for (char ch : row.text) {
    auto it = legend.find(ch);
    if (it == legend.end()) row.fail(std::string("no legend for '") + ch + "'");
    pixels.push_back(it->second);
  }
  p.rows.push_back(row.text);
  p.pixels.push_back(std::move(pixels));
}

// Legends stay in force to the end of the file. A picture's rows are taken as
// drawn, so '#' can be a pixel.
void readFile(const Source& s, Art& art) {
  std::map<char, uint8_t> legend;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const Line& l = s.lines[i];
    std::string first;
    std::istringstream(l.text) >> first;
    if (first == "legend") {
      legendLine(l, legend);
      continue;
    }
    if (l.words().empty()) continue;
    const std::string& key = l.words()[0];
    if (key != "char" && key != "sprite" && key != "tile") l.fail("unknown word: " + key);
    // The reference stays good because no other picture is appended until this one's rows are
    // read.
    Picture& p = art.pictures.emplace_back();
    header(l, p);
    eachRow(s, i, static_cast<size_t>(p.size), "picture " + p.name, [&](const Line& row) { pixelRow(row, legend, p); });
    // Steps over the rows just read: a char headed at index 10 leaves i at 18, and the loop goes
    // on at 19.
    i += static_cast<size_t>(p.size);
  }
}

// Characters and sprites share the graphics ROM: sprite s is characters 4s..4s+3.
void checkOverlaps(Art& art) {
  // These maps point into art.pictures, which must not grow while they are in use.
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
    // Sprite 5 takes characters 20 to 23, so it clashes with char 21.
    int first = p.kind == Kind::Char ? p.code : 4 * p.code;
    int count = p.kind == Kind::Char ? 1 : 4;
    for (int c = first; c < first + count; c++) {
      if (charUse.count(c)) fail(p.where, p.name + " overlaps " + charUse[c]->name + " at character " + std::to_string(c));
      charUse[c] = &p;
    }
  }
}

// Bits are set and never cleared, so the output must start as zeros.
void setBit(std::vector<uint8_t>& out, size_t index, int bit) { out[index] |= static_cast<uint8_t>(1 << bit); }

// Stored [row][col] of a 16 x 16 picture: the screen shows stored row a as
// column a and stored column b as row 15 - b.
uint8_t stored16(const Picture& p, int r, int c) { return p.pixels[15 - c][r]; }
// The same turn for 8 x 8: stored (0, 0) is the bottom left pixel, drawn row 7, column 0.
uint8_t stored8(const Picture& p, int r, int c) { return p.pixels[7 - c][r]; }

// Byte within a plane of the row r, column c of 16 x 16 item i.
size_t byte16(int i, int r, int c) { return static_cast<size_t>(32 * i + (c < 8 ? 16 : 0) + r); }

}  // namespace

Art readArt(const fs::path& root) {
  Art art;
  for (const std::string& rel : sourceFiles(root, "art")) readFile(readSource(root, rel), art);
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
        // Sprite 1, row 2, column 9 goes to byte 32 + 0 + 2 = 34, bit 6; column 1 of that row goes
        // to byte 50.
        size_t idx = p.kind == Kind::Char ? static_cast<size_t>(8 * p.code + r) : byte16(p.code, r, c);
        for (int plane = 0; plane < 3; plane++) {
          // Each plane is 8192 bytes, so value 5 sets its bit at idx and at 16384 + idx.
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
          // Value 1 has only plane 0 set, so it lands in the last 2048 bytes, from 4096 up.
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
    const std::string rel = "bgmap/page" + std::to_string(page) + ".txt";
    if (!fs::exists(root / rel)) continue;  // a missing page is all tile 0
    const Source s = readSource(root, rel);
    int q = 0;
    for (const Line* l : s.statements()) {
      if (q >= 16) l->fail("more than 16 rows");
      const auto& w = l->words();
      if (w.size() != 16) l->fail("row of " + std::to_string(w.size()) + " tiles, want 16");
      for (size_t u = 0; u < 16; u++) {
        // Names are tried before numbers, so a tile whose name is all digits wins over the tile
        // with that number.
        auto it = art.tileCodes.find(w[u]);
        int code = it != art.tileCodes.end() ? it->second : -1;
        if (code < 0) {
          if (w[u].find_first_not_of("0123456789") != std::string::npos) l->fail("unknown tile " + w[u]);
          code = l->number(w[u], 0, 63, "tile number");
        }
        // Page 2, row 3, column 5 is byte 512 + 48 + 5 = 565.
        out[static_cast<size_t>(256 * page + 16 * q) + u] = static_cast<uint8_t>(code);
      }
      q++;
    }
    // Too many rows stop at the extra line, but too few show only here; a page that passes has
    // filled all its 256 bytes.
    if (q != 16) s.failAtEnd("page of " + std::to_string(q) + " rows, want 16");
  }
  return out;
}

}  // namespace rom
