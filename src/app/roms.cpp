// Finding the ROM archives, and explaining a ROM set that cannot be loaded.
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/app.h"
#include "files/files.h"

namespace fs = std::filesystem;

namespace app {
namespace {

// Every line at most 33 characters, to fit the ROM problem window.
constexpr const char* setNotFound =
    "ROM set not found.\n"
    "\n"
    "Put kestrove.zip (or orvell.zip)\n"
    "next to the executable, or drag\n"
    "the archive onto the executable.\n"
    "\n"
    "This build runs the program of\n"
    "the kestrove set. It needs\n"
    "kes-p1.bin to kes-p5.bin; the\n"
    "set's graphics and sound files\n"
    "are needed as well.";

constexpr const char* otherVariant =
    "\n\n"
    "These files look like the orvell\n"
    "set (orv-p1.bin). The game here\n"
    "comes from the kestrove set,\n"
    "whose program ROMs differ. Use\n"
    "kestrove.zip, or a merged set\n"
    "that holds both.";

// Every line at most 33 characters, as above.
constexpr const char* insideZip =
    "Kestrove was started from inside\n"
    "its zip. Extract the whole zip\n"
    "first (right-click it, Extract\n"
    "All), then start kestrove.exe\n"
    "from the extracted folder.\n"
    "\n";

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

std::vector<fs::path> candidates(const std::string& exeDir, const std::string& home) {
  std::vector<fs::path> dirs = {"."};
  if (!exeDir.empty()) {
    fs::path d = files::PathOf(exeDir);
    dirs.insert(dirs.end(), {d, d / "roms", d / ".." / "Resources", d / ".." / ".." / ".."});
  }
  if (!home.empty()) dirs.push_back(files::PathOf(home));
  // Where an installed package puts the set (/usr/games/kestrove reads
  // /usr/share/kestrove). Last, so that a set of the user's own comes first.
  if (!exeDir.empty()) dirs.push_back(files::PathOf(exeDir) / ".." / "share" / "kestrove");
  return dirs;
}

bool separator(char c) { return c == '/' || (fs::path::preferred_separator == '\\' && c == '\\'); }

// The path's last element: the file or folder name without the folders above
// it. Trailing separators do not count ("roms/" is "roms", as shell completion
// writes a folder); a path of separators alone is "/" and the empty path ".".
std::string lastElement(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && separator(path[end - 1])) end--;
  if (end == 0) return path.empty() ? "." : "/";
  size_t start = end;
  while (start > 0 && !separator(path[start - 1])) start--;
  return path.substr(start, end - start);
}

}  // namespace

std::vector<std::string> findROMs(const std::vector<std::string>& args, const std::string& exeDir,
                                  const std::string& home) {
  std::vector<std::string> out;
  for (size_t i = 1; i < args.size(); i++) {
    if (!args[i].starts_with("-")) out.push_back(args[i]);
  }
  if (!out.empty()) return out;  // exactly as given
  for (const auto& dir : candidates(exeDir, home)) {
    for (const char* name : {assets::PrimaryArchive, assets::SiblingArchive}) {
      std::error_code ec;
      fs::path p = dir / name;
      fs::path abs = fs::absolute(p, ec);
      fs::path n = (ec ? p : abs).lexically_normal();
      std::string s = files::UTF8Of(n);
      if (std::find(out.begin(), out.end(), s) != out.end()) continue;
      if (fs::exists(fs::status(n, ec)) && !ec) out.push_back(s);
    }
  }
  return out;
}

std::string insideZipNote(const std::string& exeDir) {
  // Explorer runs a program inside a zip from %TEMP%\Temp1_NAME.zip\..., other
  // tools from %TEMP%\7zO..., %TEMP%\Rar$EX... or a folder named after the zip.
  std::string dir = exeDir;
  for (char& c : dir) c = c == '\\' ? '/' : c;
  size_t start = 0;
  while (start <= dir.size()) {
    size_t end = dir.find('/', start);
    std::string part = lower(dir.substr(start, end == std::string::npos ? std::string::npos : end - start));
    bool temp1 = part.size() > 6 && part.starts_with("temp") && part[4] >= '0' && part[4] <= '9' &&
                 part.find('_') != std::string::npos;
    if (part.ends_with(".zip") || temp1 || part.starts_with("7zo") || part.starts_with("rar$ex")) return insideZip;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

std::string romProblem(const assets::Error& err, const std::vector<std::string>& found) {
  if (found.empty()) return setNotFound;
  const assets::MissingError* m = err.As<assets::MissingError>();
  if (!m) return "Could not load the ROMs:\n" + err.Message();
  // A path given on the command line may not exist at all: it is not "found".
  std::string present, absent;
  for (const auto& p : found) {
    std::error_code ec;
    bool there = !p.empty() && fs::exists(fs::status(files::PathOf(p), ec)) && !ec;
    (there ? present : absent) += "  " + lastElement(p) + "\n";
  }
  std::string s;
  if (!present.empty()) s += "Found:\n" + present;
  if (!absent.empty()) s += (s.empty() ? "" : "\n") + std::string("Not found:\n") + absent;
  s += "\nbut these files are missing:\n";
  for (size_t i = 0; i < m->Missing.size(); i++) {
    s += " " + m->Missing[i];
    if (i % 3 == 2) s += "\n";
  }
  if (m->Orvell) s += otherVariant;
  return s;
}

namespace {

constexpr size_t windowColumns = 38;  // from x = 6 to the right edge of the 240-pixel screen

// Where the first piece of line ends and the rest begins.
std::pair<size_t, size_t> breakOf(std::string_view line) {
  for (size_t p = windowColumns; p >= 1; p--) {
    if (line[p - 1] == '/' || line[p - 1] == '\\') return {p, p};
    if (p < line.size() && line[p] == ' ') return {p, p + 1};
  }
  size_t p = windowColumns;
  while (p > 1 && (static_cast<unsigned char>(line[p]) & 0xC0) == 0x80) p--;  // not inside a UTF-8 character
  return {p, p};
}

}  // namespace

std::string windowText(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
    while (line.size() > windowColumns) {
      auto [end, next] = breakOf(line);
      out.append(line.substr(0, end)).push_back('\n');
      line.remove_prefix(next);
    }
    out.append(line);
    if (nl == std::string::npos) break;
    out.push_back('\n');
    start = nl + 1;
  }
  return out;
}

}  // namespace app
