#include "files/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace files {

bool MakeDirs(const std::string& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
#ifdef _WIN32
  fs::create_directories(dir, ec);
#else
  // Create each missing level with mode 0755 (less the umask), as mkdir -p does.
  fs::path p;
  for (const auto& part : fs::path(dir)) {
    p /= part;
    if (p.empty() || fs::is_directory(p, ec)) continue;
    if (::mkdir(p.c_str(), 0755) != 0 && !fs::is_directory(p, ec)) return false;
  }
#endif
  return fs::is_directory(dir, ec);
}

#ifndef _WIN32
namespace {

bool writeFd(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace
#endif

bool WriteAtomic(const std::string& path, std::string_view data) {
  fs::path target(path);
  fs::path dir = target.parent_path();
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
#ifdef _WIN32
  std::string tmp = (dir / ("." + target.filename().string() + ".tmp")).string();
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    f.flush();
    if (!f) {
      f.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);  // replaces an existing file on Windows too
  if (ec) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
#else
  std::string tmp = tmpl;
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0644) == 0 && writeFd(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
#endif
}

std::optional<std::string> ReadAll(const std::string& path, uint64_t limit) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec || size > limit) return std::nullopt;
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::string s(static_cast<size_t>(size), '\0');
  f.read(s.data(), static_cast<std::streamsize>(size));
  s.resize(static_cast<size_t>(f.gcount()));
  if (f.bad()) return std::nullopt;
  return s;
}

std::string ConfigDir() {
  fs::path base;
#if defined(_WIN32)
  if (const char* a = std::getenv("APPDATA"); a && *a) base = a;
#elif defined(__APPLE__)
  if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / "Library" / "Application Support";
#else
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && fs::path(x).is_absolute()) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = fs::path(h) / ".config";
  }
#endif
  if (base.empty()) return "";
  return (base / "kestrove").string();
}

}  // namespace files
