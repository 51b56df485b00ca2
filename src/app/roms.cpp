// Finding the ROM archives, and explaining a ROM set that cannot be loaded.
#include <filesystem>
#include <system_error>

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

std::string romProblem(const assets::Error& err, const std::vector<std::string>& found) {
  if (found.empty()) return setNotFound;
  const assets::MissingError* m = err.AsMissing();
  if (!m) return "Could not load the ROMs:\n" + err.Message();
  std::string s = "Found:\n";
  for (const auto& p : found) s += "  " + lastElement(p) + "\n";
  s += "\nbut these files are missing:\n";
  for (size_t i = 0; i < m->Missing.size(); i++) {
    s += " " + m->Missing[i];
    if (i % 3 == 2) s += "\n";
  }
  if (m->Orvell) s += otherVariant;
  return s;
}

}  // namespace app
