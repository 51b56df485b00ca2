#include <cstdio>
#include <ctime>
#include <fstream>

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

bool AppendLog(const std::string& dir, const std::string& msg) {
  if (dir.empty() || !files::MakeDirs(dir)) return false;
  std::ofstream f(files::PathOf(dir) / LogFileName, std::ios::binary | std::ios::app);
  f << LogEntry(msg);
  f.flush();
  return static_cast<bool>(f);
}

}  // namespace platform
