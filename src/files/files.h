// Small, safe file operations shared by the preference, DIP and statistics files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// Creates dir and its missing parents with permission 0755; true when it exists afterwards.
bool MakeDirs(const std::string& dir);

// Writes data so that path holds either its old content or all of the new one,
// never a part: a temporary file in the same directory, flushed to disk, then
// renamed over path. The file gets permission 0644. False on any failure (the
// old file is then untouched and the temporary file removed).
bool WriteAtomic(const std::string& path, std::string_view data);

// Reads a whole file of at most limit bytes; nothing when it cannot be read or is larger.
std::optional<std::string> ReadAll(const std::string& path, uint64_t limit = 1 << 20);

// The per-user configuration directory joined with "kestrove": on Windows the
// roaming application-data folder, on macOS ~/Library/Application Support, else
// XDG_CONFIG_HOME or ~/.config. Empty when it cannot be determined.
std::string ConfigDir();

}  // namespace files
