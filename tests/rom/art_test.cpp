// The ROM builder: art drawn as it looks on screen comes back on screen the
// same way through the board's decoding and renderer, and builds repeat exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "assets/assets.h"
#include "assets/gfx.h"
#include "rom/tools/art.h"
#include "video/video.h"

namespace fs = std::filesystem;

namespace {

// Owns a scratch ROM source folder for one test: the constructor makes it and the destructor
// deletes it with its contents, also when an ASSERT returns early.
struct tempRoot {
  // The process id keeps parallel test runs apart, and the counter keeps apart several roots made
  // within one process.
  fs::path path = fs::temp_directory_path() / ("kes-rom-" + std::to_string(::getpid()) + "-" + std::to_string(n()++));
  tempRoot() { fs::create_directories(path / "art"); }
  ~tempRoot() { fs::remove_all(path); }
  static int& n() {
    static int i = 0;
    return i;
  }
  void write(const std::string& rel, const std::string& text) const {
    fs::create_directories((path / rel).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a reader opens the file.
    std::ofstream(path / rel) << text;
  }
};

// An L-shaped mark in colour 3 with a single colour 5 dot: any turn or mirror shows.
const char* charArt =
    "legend . 0\nlegend # 3\nlegend o 5\n"
    "char mark 65\n"
    "#.......\n#.......\n#.......\n#......o\n#.......\n#.......\n#.......\n########\n";

// Draws a 16 by 16 sprite with no symmetry: colour 6 at the top left, colour 4 at the bottom
// right, and a bar of ten colour 4 pixels over x 2 to 11 in row 3.
std::string spriteArt() {
  std::string s = "legend . 0\nlegend # 4\nlegend o 6\nsprite blob 20\n";
  for (int y = 0; y < 16; y++) {
    std::string row(16, '.');
    if (y == 0) row[0] = 'o';
    if (y == 3) row.replace(2, 10, std::string(10, '#'));
    if (y == 15) row[15] = '#';
    s += row + "\n";
  }
  return s;
}

// Only row 1 is marked, at its two ends, so a tile shifted by one pixel or flipped vertically
// fails the checks.
std::string tileArt() {
  std::string s = "legend . 0\nlegend x 2\ntile stone 9\n";
  for (int y = 0; y < 16; y++) s += (y == 1 ? std::string("x..............x") : std::string(16, '.')) + "\n";
  return s;
}

// The ROM set lives on the heap, so its address stays the same when a built is moved. Members are
// destroyed in reverse order, gfx before roms.
struct built {
  std::unique_ptr<assets::ROMs> roms = std::make_unique<assets::ROMs>();
  std::unique_ptr<assets::Gfx> gfx;
};

// Takes drawn text through the whole path: parse, encode to ROM bytes, then decode as the game
// does. The map is read after the art because its pages may name tiles, such as "stone".
built build(const tempRoot& root) {
  rom::Art art = rom::readArt(root.path);
  built b;
  auto gfx = rom::encodeGfx(art);
  auto tiles = rom::encodeTiles(art);
  auto map = rom::readMap(root.path, art);
  // std::copy checks no bounds, so each encoded block must fit the ROM region it is copied into.
  std::copy(gfx.begin(), gfx.end(), b.roms->Gfx.begin());
  std::copy(tiles.begin(), tiles.end(), b.roms->BGTiles.begin());
  std::copy(map.begin(), map.end(), b.roms->BGMap.begin());
  b.gfx = assets::Decode(*b.roms);
  return b;
}

// Distinct colours for every register, so pixels tell their register.
video::State state() {
  video::State s;
  // Multiplying by 17 repeats the hex digit, so register 3 gets 0x33, inverted to 0xCC. The
  // sixteen bytes all differ.
  for (int c = 0; c < 16; c++) s.Palette[static_cast<size_t>(c)] = static_cast<uint8_t>(~(c * 17));
  return s;
}

// Converts the register's byte with the same palette function the assets offer, so the tests
// compare registers and hold no colour values of their own.
rgba::Color reg(const video::State& s, int r) {
  auto c = assets::Palette(s.Palette[static_cast<size_t>(r)]);
  return {c.r, c.g, c.b, 255};
}

TEST(ArtRoundTrip, CharacterShowsAsDrawn) {
  tempRoot root;
  root.write("art/a.txt", charArt);
  built b = build(root);
  auto r = video::New(*b.gfx);
  video::State s = state();
  const int col = 5, row = 7;  // screen cell; VRAM index 32*(row+1)+(col+1)
  // For column 5 and row 7 this is 32 * 8 + 6 = 262; the 65 is the code charArt gives its mark.
  s.VRAM[static_cast<size_t>(32 * (row + 1) + col + 1)] = 65;
  auto im = r->Image(s);
  const char* rows[] = {"#.......", "#.......", "#.......", "#......o", "#.......", "#.......", "#.......", "########"};
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      int want = rows[y][x] == '#' ? 3 : rows[y][x] == 'o' ? 5 : 0;
      ASSERT_EQ(im.At(8 * col + x, 8 * row + y), reg(s, want)) << x << "," << y;
    }
}

TEST(ArtRoundTrip, SpriteShowsAsDrawnAtItsPosition) {
  tempRoot root;
  root.write("art/s.txt", spriteArt());
  built b = build(root);
  auto r = video::New(*b.gfx);
  video::State s = state();
  const int sx = 40, sy = 60;  // top-left pixel on screen: A = 231 - sx, B = sy + 8
  // The four bytes of this sprite lie 32 apart, at 896, 928, 960 and 992. The second holds code 20
  // from spriteArt; the position bytes come to 191 and 68.
  s.VRAM[128 * 7] = 1;
  s.VRAM[128 * 7 + 32] = 20;
  s.VRAM[128 * 7 + 64] = 231 - sx;
  s.VRAM[128 * 7 + 96] = sy + 8;
  auto im = r->Image(s);
  EXPECT_EQ(im.At(sx, sy), reg(s, 6));
  EXPECT_EQ(im.At(sx + 2, sy + 3), reg(s, 4));
  EXPECT_EQ(im.At(sx + 11, sy + 3), reg(s, 4));
  // One pixel past the bar's end at x 11, so a bar that is shifted or stretched to the right fails
  // here.
  EXPECT_EQ(im.At(sx + 12, sy + 3), reg(s, 0));
  EXPECT_EQ(im.At(sx + 15, sy + 15), reg(s, 4));
  EXPECT_EQ(im.At(sx + 1, sy), reg(s, 0));
}

TEST(ArtRoundTrip, TileShowsOnTheMapPage) {
  tempRoot root;
  root.write("art/t.txt", tileArt());
  std::string page;
  for (int q = 0; q < 16; q++) {
    // Rows run over q and columns over u, so the named tile stands in row 3, column 2, and tile 0
    // fills the rest.
    for (int u = 0; u < 16; u++) page += (q == 3 && u == 2) ? "stone " : "0 ";
    page += "\n";
  }
  root.write("bgmap/page1.txt", page);
  built b = build(root);
  auto r = video::New(*b.gfx);
  video::State s = state();
  s.Scroll[0] = 0x10;  // background on, page 1 visible
  auto im = r->Image(s);
  const int tx = 16 * 2 - 8, ty = 16 * 3 - 7;  // the tile's top-left on screen
  // Background pixels use registers from 8 up: the tile's colour 2 is expected as register 10 and
  // its colour 0 as register 8.
  EXPECT_EQ(im.At(tx, ty + 1), reg(s, 10));
  EXPECT_EQ(im.At(tx + 15, ty + 1), reg(s, 10));
  EXPECT_EQ(im.At(tx + 1, ty + 1), reg(s, 8));
  EXPECT_EQ(im.At(tx, ty), reg(s, 8));
}

struct badArt {
  const char* name;
  std::string text;
  const char* message;  // part of the error
};

TEST(ArtErrors, ClearMessagesWithFileAndLine) {
  const badArt cases[] = {
      {"short row", "legend . 0\nchar a 1\n.......\n", "art/bad.txt:3: row of 7 pixels, want 8"},
      {"no legend", "legend . 0\nchar a 1\n.......q\n", "art/bad.txt:3: no legend for 'q'"},
      {"code range", "sprite big 256\n", "sprite code 256 is out of range 0..255"},
      {"too few rows", "legend . 0\nchar a 1\n........\n", "art/bad.txt:3: picture a has only 1 of its 8 rows"},
  };
  for (const auto& c : cases) {
    // A fresh root for each case, so that the reader meets just this case's bad.txt.
    tempRoot root;
    root.write("art/bad.txt", c.text);
    try {
      rom::readArt(root.path);
      // Reached only when readArt returns normally, which would otherwise let the case pass
      // without checking anything.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(ArtErrors, SpriteOverlappingACharacter) {
  tempRoot root;
  std::string text = "legend . 0\nchar c 81\n";
  for (int i = 0; i < 8; i++) text += "........\n";
  root.write("art/a.txt", text + spriteArt());  // sprite 20 is characters 80 to 83
  try {
    rom::readArt(root.path);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    // The later picture is named first, then the one already holding the character. Sprite 20
    // starts at 20 * 4 = 80, so character 81 is its second.
    EXPECT_NE(std::string(e.what()).find("blob overlaps c at character 81"), std::string::npos) << e.what();
  }
}

// A file that cannot be opened gives an empty string, not an error, so callers must rule out
// emptiness before comparing two results.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

// Every character the game's texts use is drawn in every ink bank, the ">"
// of a new high score's line among them.
TEST(RealArt, TheFontHasEveryGlyphTheGameWrites) {
  const rom::Art art = rom::readArt(KESTROVE_ROM_DIR);
  std::map<int, bool> drawn;
  for (const auto& p : art.pictures) {
    if (p.kind != rom::Kind::Char) continue;
    bool any = false;
    for (const auto& row : p.pixels)
      for (uint8_t v : row) any = any || v != 0;
    // A glyph counts as drawn if at least one pixel is not colour 0; an all-blank picture is
    // recorded as false.
    drawn[p.code] = any;
  }
  const std::string glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!\"'()+,-./:=>?";
  // Each ink bank is 256 codes further on, so 'A' (65) in ink 2 is 577. Indexing the map adds
  // false for a code without a picture, so a missing glyph fails just like a blank one.
  for (int ink = 0; ink < 4; ++ink)
    for (char c : glyphs) EXPECT_TRUE(drawn[256 * ink + c]) << "ink " << ink << " '" << c << "'";
}

TEST(Builder, RealSetBuildsTheSameBytesTwice) {
  fs::path out = fs::temp_directory_path() / ("kes-build-" + std::to_string(::getpid()));
  // The inner quotes keep a path with spaces as one argument when the shell splits the command.
  std::string cmd1 = std::string("\"") + KESTROVE_ROMBUILD + "\" \"" + KESTROVE_ROM_DIR + "\" \"" + (out / "a").string() + "\"";
  std::string cmd2 = std::string("\"") + KESTROVE_ROMBUILD + "\" \"" + KESTROVE_ROM_DIR + "\" \"" + (out / "b").string() + "\"";
  ASSERT_EQ(std::system(cmd1.c_str()), 0);
  ASSERT_EQ(std::system(cmd2.c_str()), 0);
  std::string za = slurp(out / "a" / "kestrove.zip");
  // Without this, two archives that were never written would both read as empty and compare equal.
  EXPECT_FALSE(za.empty());
  EXPECT_EQ(za, slurp(out / "b" / "kestrove.zip"));
  // Every file of the table at its full size, and the archive loads.
  for (const auto& row : assets::romTable) EXPECT_EQ(fs::file_size(out / "a" / "rom" / row.name), row.size) << row.name;
  auto got = assets::LoadMulti({(out / "a" / "kestrove.zip").string()});
  EXPECT_TRUE(got) << got.message();
  fs::remove_all(out);
}

}  // namespace
