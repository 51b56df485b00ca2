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

// An error value: a message, an optional cause, and for an incomplete set the
// missing-files details.
struct MissingError {
  std::vector<std::string> Missing;  // names of the rows not found, in table order
  bool Orvell = false;               // the other variant's marker file was among them
  std::vector<std::string> Sources;  // the sources searched, as given
  std::string Error() const;
};

struct Error {
  std::string msg;
  std::shared_ptr<const Error> cause;          // the wrapped error, when there is one
  std::shared_ptr<const MissingError> missing;  // set for the missing-files error
  const std::string& Message() const { return msg; }
  // The MissingError of this error or of any error it wraps; null when none.
  const MissingError* AsMissing() const;
};

// Either a loaded set or an error.
struct Loaded {
  std::unique_ptr<ROMs> roms;
  std::shared_ptr<const Error> err;
  explicit operator bool() const { return roms != nullptr; }
};

// "%v" of a list: the elements separated by single spaces inside brackets.
std::string listText(const std::vector<std::string>& items);

Loaded LoadMulti(const std::vector<std::string>& sources);
// Part of the loader's interface for a build that carries its ROM set inside
// the program: this one carries none, so LoadEmbedded always fails and the
// program never calls it. loadZip is kept whole and tested for such a build.
Loaded LoadEmbedded();
// Fills r from one zip archive held in memory; used by LoadEmbedded.
Loaded loadZip(std::unique_ptr<ROMs> r, std::string_view zipBytes, const std::string& source);
// Copies data into the stretch of row after the size check; an error message otherwise.
std::shared_ptr<const Error> put(ROMs& r, const romFile& row, std::string_view data);

}  // namespace assets
