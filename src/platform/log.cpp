#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "files/files.h"
#include "platform/runner.h"

namespace platform {

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

std::string LogEntry(const std::string& msg) {
  const std::tm local = LocalNow();
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  return std::string(stamp) + " " + msg + "\n";
}

void LogLine(const std::string& msg) {
  std::string entry = LogEntry(msg);
  std::fputs(entry.c_str(), stderr);
  std::fflush(stderr);
}

namespace {

// Where an entry begins: a line that starts with the stamp LogEntry writes.
bool entryAt(const std::string& text, size_t at) {
  static constexpr const char shape[] = "0000/00/00 00:00:00 ";
  if (text.size() - at < sizeof shape - 1) return false;
  for (size_t i = 0; i + 1 < sizeof shape; i++) {
    const char c = text[at + i];
    if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
  }
  return true;
}

// A log past its bound keeps its newest half, from the first whole entry in it.
void trim(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(files::PathOf(path), ec);
  if (ec || size <= LogLimit) return;
  // Only the tail is read, however large the file has grown.
  std::ifstream f(files::PathOf(path), std::ios::binary);
  if (!f) return;
  const uintmax_t from = size - LogLimit / 2 - 1;
  f.seekg(static_cast<std::streamoff>(from));
  std::string text(LogLimit / 2 + 1, '\0');
  f.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(f.gcount()));
  if (text.empty()) return;
  size_t at = 1;
  while (at < text.size() && !(text[at - 1] == '\n' && entryAt(text, at))) at++;
  // An old log that cannot be cut down grows instead: the entry still goes in.
  files::WriteAtomic(path, std::string_view(text).substr(at)).Ignore();
}

}  // namespace

result::Done AppendLog(const std::string& dir, const std::string& msg) {
  if (dir.empty()) return result::Fail(result::Kind::Missing, "no configuration directory for the log");
  if (result::Done made = files::MakeDirs(dir); !made) return made;
  const std::string path = files::UTF8Of(files::PathOf(dir) / LogFileName);
  trim(path);
  std::ofstream f(files::PathOf(dir) / LogFileName, std::ios::binary | std::ios::app);
  f << LogEntry(msg);
  f.flush();
  if (!f) return result::Fail(result::Kind::Unwritable, path + ": cannot write the log");
  return {};
}

}  // namespace platform
