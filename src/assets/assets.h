// The ROM set: the 16 files of the board, collected from zip archives or
// folders into five regions, with size checks and the missing-files error.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/contract.h"
#include "result/result.h"

namespace assets {

struct ROMs {
  std::array<uint8_t, game::ImageSize> Main{};  // game program, board 0xB000..0xFFFF
  std::array<uint8_t, 4096> Sound{};    // sound program
  std::array<uint8_t, 24576> Gfx{};     // characters and sprites, 3 planes of 8192
  std::array<uint8_t, 6144> BGTiles{};  // background tiles, 3 planes of 2048
  std::array<uint8_t, 2048> BGMap{};    // 8 pages of 256 tile numbers
};

// One row of the ROM table: a file and the stretch of a region it fills.
struct romFile {
  const char* name;
  int region;  // 0 Main, 1 Sound, 2 Gfx, 3 BGTiles, 4 BGMap
  size_t offset;
  size_t size;
};

extern const std::array<romFile, 16> romTable;
inline constexpr const char* PrimaryArchive = "kestrove.zip";
inline constexpr const char* SiblingArchive = "orvell.zip";
inline constexpr const char* MarkerFile = "orv-p1.bin";  // a program file of the other variant

// The missing-files error's details: the Missing-kind error of an incomplete
// set carries one (result::Error::As<MissingError>()), whose Error() is the
// error's message.
struct MissingError {
  std::vector<std::string> Missing;  // names of the rows not found, in table order
  bool Orvell = false;               // the other variant's marker file was among them
  std::vector<std::string> Sources;  // the sources searched, as given
  std::string Error() const;
};

// The loader's errors: Missing with a MissingError for an incomplete set;
// Damaged for a file of the wrong size or a member failing its checksum;
// Unreadable for a source or file that cannot be read, whose cause (the same
// error without the source's name) stays reachable.
using Error = result::Error;

// Either a loaded set or an error.
using Loaded = result::Of<std::unique_ptr<ROMs>>;

// "%v" of a list: the elements separated by single spaces inside brackets.
std::string listText(const std::vector<std::string>& items);

Loaded LoadMulti(const std::vector<std::string>& sources);
// Part of the loader's interface for a build that carries its ROM set inside
// the program: this one carries none, so LoadEmbedded always fails and the
// program never calls it. loadZip is kept whole and tested for such a build.
Loaded LoadEmbedded();
// Fills r from one zip archive held in memory; used by LoadEmbedded.
Loaded loadZip(std::unique_ptr<ROMs> r, std::string_view zipBytes, const std::string& source);
// Copies data into the stretch of row after the size check; the size error otherwise.
result::Done put(ROMs& r, const romFile& row, std::string_view data);

}  // namespace assets
