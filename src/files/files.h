// Small, safe file operations shared by the preference, DIP and statistics files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// The program keeps paths as UTF-8 strings. On Windows std::filesystem reads
// and writes plain narrow strings in the C library's locale, not UTF-8, so
// paths cross between the two only through these.
std::filesystem::path PathOf(const std::string& utf8);
std::string UTF8Of(const std::filesystem::path& p);

// An environment variable as UTF-8; empty when unset.
std::string Env(const char* name);

#ifdef _WIN32
// A wide Windows string as UTF-8.
std::string UTF8OfWide(const wchar_t* w);
#endif

// Creates dir and its missing parents with permission 0755; true when it exists afterwards.
bool MakeDirs(const std::string& dir);

// Writes data so that path holds either its old content or all of the new one,
// never a part: a temporary file in the same directory, flushed to disk, then
// renamed over path. The file gets permission 0644. False on any failure (the
// old file is then untouched and the temporary file removed).
bool WriteAtomic(const std::string& path, std::string_view data);

// The largest file ReadAll takes by default: a guard against reading a huge
// file (a mistaken path, a damaged disk) into memory, far beyond any file of
// the program's own (preferences of a word, switches and statistics of a few
// hundred bytes).
inline constexpr uint64_t ReadLimit = uint64_t{16} << 20;

// Reads a whole file of at most limit bytes; nothing when it cannot be read or is larger.
std::optional<std::string> ReadAll(const std::string& path, uint64_t limit = ReadLimit);

// The per-user configuration directory joined with "kestrove": on Windows the
// roaming application-data folder, on macOS ~/Library/Application Support, else
// XDG_CONFIG_HOME or ~/.config. Empty when it cannot be determined.
std::string ConfigDir();

}  // namespace files
