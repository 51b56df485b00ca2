#include "files/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace files {

// Through char8_t, std::filesystem reads and writes UTF-8 on every platform.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string UTF8Of(const fs::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

#ifdef _WIN32
std::string UTF8OfWide(const wchar_t* w) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string s(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  s.pop_back();  // the terminator
  return s;
}

std::string Env(const char* name) {
  std::wstring wide(name, name + std::char_traits<char>::length(name));  // names are ASCII
  const wchar_t* v = ::_wgetenv(wide.c_str());
  return v ? UTF8OfWide(v) : "";
}
#else
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
#endif

bool MakeDirs(const std::string& dir) {
  std::error_code ec;
  if (fs::is_directory(PathOf(dir), ec)) return true;
#ifdef _WIN32
  fs::create_directories(PathOf(dir), ec);
#else
  // Create each missing level with mode 0755 (less the umask), as mkdir -p does.
  fs::path p;
  for (const auto& part : fs::path(dir)) {
    p /= part;
    if (p.empty() || fs::is_directory(p, ec)) continue;
    if (::mkdir(p.c_str(), 0755) != 0 && !fs::is_directory(p, ec)) return false;
  }
#endif
  return fs::is_directory(PathOf(dir), ec);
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
  fs::path target = PathOf(path);
  fs::path dir = target.parent_path();
#ifdef _WIN32
  fs::path tmp = dir / (u8"." + target.filename().u8string() + u8".tmp");
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    f.flush();
    if (!f) {
      f.close();
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);  // replaces an existing file on Windows too
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
#else
  std::string tmp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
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
  fs::path p = PathOf(path);
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  auto size = fs::file_size(p, ec);
  if (ec || size > limit) return std::nullopt;
  std::ifstream f(p, std::ios::binary);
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
  if (std::string a = Env("APPDATA"); !a.empty()) base = PathOf(a);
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
  return UTF8Of(base / "kestrove");
}

}  // namespace files
