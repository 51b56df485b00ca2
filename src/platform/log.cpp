#include <cstdio>
#include <ctime>

#include "platform/runner.h"

namespace platform {

void LogLine(const std::string& msg) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  std::fprintf(stderr, "%s %s\n", stamp, msg.c_str());
  std::fflush(stderr);
}

}  // namespace platform
