// The replays folder: every finished game as a recording, the best ten and
// the last ten kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/format.h"

namespace replay {

inline constexpr size_t KeepBest = 10;
inline constexpr size_t KeepLast = 10;
inline constexpr std::string_view Extension = ".krec";

// The replays folder of a configuration directory; empty when it is.
std::string ReplaysDir(const std::string& configDir);

// A file name for a game that ended at stamp (a sortable date and time, such
// as "20261230-081500"), not yet taken in dir. Unreadable when the folder
// cannot be searched (no name is known to be free).
result::Of<std::string> NameFor(const std::string& dir, const std::string& stamp);

// Writes r into dir under a new name: the file's path, or why it could not be
// written (Unwritable for a folder that cannot be made or a file that cannot
// be written).
result::Of<std::string> Store(const std::string& dir, const Recording& r, const std::string& stamp);
// Store, then Prune (after a stored file only).
result::Of<std::string> Keep(const std::string& dir, const Recording& r, const std::string& stamp);

// Removes the recordings that are neither among the KeepLast newest (by name)
// nor among the KeepBest by their best score. Only the folder's own files are
// ever removed: regular files (never a link) named as Keep names them, that
// read as recordings of this version. Anything else stays and is not counted.
void Prune(const std::string& dir);

// A name Keep gives: YYYYMMDD-HHMMSS.krec or YYYYMMDD-HHMMSS-N.krec.
bool KeptName(std::string_view name);

// The present UTC date and time as "YYYYMMDD-HHMMSS".
std::string StampNow();

}  // namespace replay
