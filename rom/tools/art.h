// Pixel art sources: characters, sprites and background tiles drawn as they
// look on screen, and their encoding into the board's graphics ROM planes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rom {

enum class Kind { Char, Sprite, Tile };

struct Picture {
  Kind kind = Kind::Char;
  std::string name;
  int code = 0;
  int size = 8;                     // 8 for characters, 16 for sprites and tiles
  std::vector<std::string> rows;    // as drawn: rows top to bottom, pixels left to right
  std::vector<std::vector<uint8_t>> pixels;  // colour values, [y][x] on screen
  std::string where;                // FILE:LINE of its header, for messages
};

struct Art {
  std::vector<Picture> pictures;
  std::map<std::string, int> tileCodes;  // tile name -> code, for the map pages
};

// Reads every art/*.txt under root (in name order). Throws std::runtime_error
// "FILE:LINE: what" on bad input, overlaps and codes used twice.
Art readArt(const std::filesystem::path& root);

// The Gfx region (24576 bytes: planes 0, 1, 2 of 8192) and the BGTiles region
// (6144 bytes: planes 2, 1, 0 of 2048).
std::vector<uint8_t> encodeGfx(const Art& art);
std::vector<uint8_t> encodeTiles(const Art& art);

// The background map: eight pages of 256 tile numbers from bgmap/pageN.txt.
std::vector<uint8_t> readMap(const std::filesystem::path& root, const Art& art);

}  // namespace rom
