/*
 * Saves recordings under names built from a time stamp and deletes those that no longer earn a
 * place. Keep calls Store, which makes the folder, gets a free name from NameFor and writes the
 * file; Prune then lists the folder, reads the scores back and removes the rest. KeptName has to
 * accept what NameFor builds from a StampNow stamp, or Prune would pass those files over.
 */
#include "replay/folder.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>

#include "files/files.h"

namespace replay {
namespace fs = std::filesystem;

std::string ReplaysDir(const std::string& configDir) {
  // Joined with "replays", an empty directory would name a folder under the working directory.
  if (configDir.empty()) return "";
  return files::UTF8Of(files::PathOf(configDir) / "replays");
}

result::Of<std::string> NameFor(const std::string& dir, const std::string& stamp) {
  for (int n = 1; n < 1000000; n++) {
    std::string name = stamp + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(Extension);
    std::error_code ec;
    auto st = fs::symlink_status(files::PathOf(dir) / files::PathOf(name), ec);
    // Tested before ec, since a missing file may set ec as well. A dangling link counts as taken.
    // The second game of one stamp gets "-2", the third "-3".
    if (st.type() == fs::file_type::not_found) return name;
    if (ec) return result::Fail(result::Kind::Unreadable, dir + ": cannot search the folder for a free name");
  }
  return result::Fail(result::Kind::Failed, dir + ": no free name for " + stamp);
}

result::Of<std::string> Store(const std::string& dir, const Recording& r, const std::string& stamp) {
  if (result::Done made = files::MakeDirs(dir); !made) return made.error();
  result::Of<std::string> name = NameFor(dir, stamp);
  if (!name) return name;
  std::string path = files::UTF8Of(files::PathOf(dir) / files::PathOf(*name));
  if (result::Done w = WriteFile(path, r); !w) return w.error();
  return path;
}

result::Of<std::string> Keep(const std::string& dir, const Recording& r, const std::string& stamp) {
  result::Of<std::string> path = Store(dir, r, stamp);
  if (path) Prune(dir);
  return path;
}

bool KeptName(std::string_view name) {
  if (!name.ends_with(Extension)) return false;
  name.remove_suffix(Extension.size());
  auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (name.size() < 15 || !digits(name.substr(0, 8)) || name[8] != '-' || !digits(name.substr(9, 6))) return false;
  std::string_view rest = name.substr(15);
  if (rest.empty()) return true;
  // A hyphen and up to six digits cover the highest number NameFor tries, 999999.
  return rest[0] == '-' && rest.size() <= 7 && digits(rest.substr(1)) && rest[1] != '0';
}

void Prune(const std::string& dir) {
  struct kept {
    std::string name;
    int64_t best = 0;  // best score of the two players
  };
  std::vector<kept> all;
  std::error_code ec;
  // increment(ec): a folder that fails part way is pruned no further, never thrown out of.
  for (fs::directory_iterator it(files::PathOf(dir), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& e = *it;
    std::string name = files::UTF8Of(e.path().filename());
    std::error_code sec;
    // symlink_status: a link is never taken for what it leads to.
    if (!KeptName(name) || !fs::is_regular_file(e.symlink_status(sec))) continue;
    Decoded d = ReadFile(files::UTF8Of(e.path()));
    if (!d) continue;  // damaged or of another version: not ours to judge
    all.push_back({name, std::max(d->Scores[0], d->Scores[1])});
  }
  std::set<std::string> keep;
  std::sort(all.begin(), all.end(), [](const kept& a, const kept& b) { return a.name > b.name; });
  for (size_t i = 0; i < all.size() && i < KeepLast; i++) keep.insert(all[i].name);
  // Equal scores: the earlier game keeps its place.
  std::stable_sort(all.begin(), all.end(), [](const kept& a, const kept& b) {
    return a.best != b.best ? a.best > b.best : a.name < b.name;
  });
  for (size_t i = 0; i < all.size() && i < KeepBest; i++) keep.insert(all[i].name);
  // Removal waits until the listing is over, so it does not change a folder being walked. It also
  // holds for a listing cut short: a file outside both top tens of a part is outside those of the
  // whole. A file that cannot be removed stays for a later Prune.
  for (const kept& k : all) {
    if (!keep.count(k.name)) fs::remove(files::PathOf(dir) / files::PathOf(k.name), ec);
  }
}

std::string StampNow() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  char buf[32];
  // The fixed widths make text order follow time, which Prune's sort by name relies on.
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace replay
