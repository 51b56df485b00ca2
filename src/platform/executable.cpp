#include "platform/executable.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "files/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The executable's own path as the system gives it; empty when it cannot.
fs::path selfPath() {
#ifdef _WIN32
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return files::PathOf(files::UTF8OfWide(buf.c_str()));
    }
    buf.resize(buf.size() * 2);  // truncated: try a longer buffer
  }
#else
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
#endif
}

}  // namespace

std::string ExecutableDir(const std::string& argv0) {
  fs::path self = selfPath();
  if (self.empty() && !argv0.empty()) {
    std::error_code ec;
    self = fs::absolute(files::PathOf(argv0), ec);
    if (ec) self.clear();
  }
  return self.empty() ? "" : files::UTF8Of(self.parent_path());
}

}  // namespace platform
