#include "files/files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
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

namespace {
bool makeDirs(const std::string& dir) {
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
}  // namespace

result::Done MakeDirs(const std::string& dir) {
  if (makeDirs(dir)) return {};
  return result::Fail(result::Kind::Unwritable, dir + ": cannot make the folder");
}

namespace {

// The file a write to path replaces: path itself, or the file at the end of
// its chain of symbolic links (a link that leads nowhere names the file to
// create). Empty when the chain does not end.
fs::path resolved(const fs::path& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; hops++) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return {};
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return {};
}

#ifndef _WIN32
bool writeFd(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A temporary file could not be made beside the file because the folder
// takes no new file: the only case in which the file is overwritten in place.
bool folderRefusesNewFiles(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Overwrites an existing regular file where it is, for a folder that takes no
// new file. Anything else at the path (a FIFO, a device) is left alone: the
// open does not wait for a reader.
bool writeInPlace(const fs::path& target, std::string_view data) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  bool ok = writeFd(fd, data) && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fsync(fd) == 0;
  return (::close(fd) == 0) && ok;
}

bool replace(const fs::path& target, std::string_view data) {
  fs::path dir = target.parent_path();
  std::string tmp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return folderRefusesNewFiles(errno) && writeInPlace(target, data);
  // An existing file keeps its permissions; a new one gets 0644.
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && writeFd(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}
#else
enum class streamed { ok, notMade, failed };

streamed writeStream(const fs::path& p, std::string_view data) {
  errno = 0;
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) return streamed::notMade;
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  f.flush();
  return f ? streamed::ok : streamed::failed;
}

bool replace(const fs::path& target, std::string_view data) {
  fs::path tmp = target.parent_path() / (u8"." + target.filename().u8string() + u8".tmp");
  std::error_code ec;
  streamed made = writeStream(tmp, data);
  const int err = errno;
  if (made != streamed::ok) {
    fs::remove(tmp, ec);
    // Only a folder that takes no new file has the existing file overwritten
    // in place; a full disk or any other failure leaves it as it was.
    return made == streamed::notMade && (err == EACCES || err == EPERM || err == EROFS) &&
           fs::is_regular_file(target, ec) && writeStream(target, data) == streamed::ok;
  }
  fs::rename(tmp, target, ec);  // replaces an existing file on Windows too
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}
#endif

// A name WriteAtomic gives its temporary file for name: ".name.XXXXXX" with
// mkstemp's six letters and digits, or ".name.tmp".
bool temporaryOf(const std::string& candidate, const std::string& name) {
  std::string prefix = "." + name + ".";
  if (!candidate.starts_with(prefix)) return false;
  std::string_view rest = std::string_view(candidate).substr(prefix.size());
  if (rest == "tmp") return true;
  if (rest.size() != 6) return false;
  for (char c : rest) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

result::Done WriteAtomic(const std::string& path, std::string_view data) {
  fs::path target = resolved(PathOf(path));
  const bool ok = !target.empty() && replace(target, data);
  if (!ok) {
    return result::Fail(result::Kind::Unwritable, path + ": cannot write the file (the old one stays)", Unwritten{path});
  }
#ifdef __EMSCRIPTEN__
  // In the browser the files live in memory; the page copies them to its
  // lasting storage after each write (from any thread: the page's own runs it).
  MAIN_THREAD_ASYNC_EM_ASM({ if (Module.kestroveSync) Module.kestroveSync(); });
#endif
  return {};
}

void RemoveStale(const std::string& path) {
  fs::path target = resolved(PathOf(path));
  if (target.empty()) return;
  std::string name = UTF8Of(target.filename());
  fs::path dir = target.parent_path();
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (temporaryOf(UTF8Of(it->path().filename()), name) && it->is_regular_file(sec)) stale.push_back(it->path());
  }
  for (const auto& p : stale) fs::remove(p, ec);
}

void RemoveStaleIn(const std::string& dir, const std::function<bool(const std::string&)>& ours) {
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(PathOf(dir), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = UTF8Of(it->path().filename());
    // ".NAME.XXXXXX": the name is what lies between the first dot and the last.
    const size_t last = name.rfind('.');
    if (name.size() < 3 || name[0] != '.' || last == 0 || last == std::string::npos) continue;
    const std::string of = name.substr(1, last - 1);
    std::error_code sec;
    if (ours(of) && temporaryOf(name, of) && fs::is_regular_file(it->symlink_status(sec))) stale.push_back(it->path());
  }
  for (const auto& p : stale) fs::remove(p, ec);
}

result::Of<std::string> ReadAll(const std::string& path, uint64_t limit) {
  const auto unreadable = [&] { return result::Fail(result::Kind::Unreadable, path + ": cannot read the file"); };
  std::error_code ec;
  fs::path p = PathOf(path);
  auto st = fs::status(p, ec);
  if (st.type() == fs::file_type::not_found ||
      (ec && (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory))) {
    return result::Fail(result::Kind::Missing, path + ": no such file");
  }
  // Only regular files are read: a folder, a FIFO or a device is no file of ours.
  if (ec || !fs::is_regular_file(st)) return unreadable();
  auto size = fs::file_size(p, ec);
  if (ec || size > limit) return unreadable();
  std::ifstream f(p, std::ios::binary);
  if (!f) return unreadable();
  std::string s(static_cast<size_t>(size), '\0');
  f.read(s.data(), static_cast<std::streamsize>(size));
  s.resize(static_cast<size_t>(f.gcount()));
  if (f.bad()) return unreadable();
  return s;
}

Writer::Writer() {
  jobs.reserve(MaxJobs);
  working.reserve(MaxJobs);
  th = std::thread([this] { run(); });
}

Writer::~Writer() {
  {
    std::lock_guard<std::mutex> l(mu);
    stopping = true;
  }
  wake.notify_one();
  th.join();
}

Writer::file& Writer::fileOf(const std::string& path) {
  for (const auto& each : files) {
    if (each->path == path) return *each;
  }
  return *files.emplace_back(std::make_unique<file>(file{path, {}, {}, false}));
}

void Writer::Put(const std::string& path, std::string_view bytes) {
  {
    std::lock_guard<std::mutex> l(mu);
    file& f = fileOf(path);
    f.bytes.assign(bytes);
    if (!f.waiting) waiting++;
    f.waiting = true;
  }
  wake.notify_one();
}

void Writer::Prepare(const std::string& path, size_t room) {
  std::lock_guard<std::mutex> l(mu);
  file& f = fileOf(path);
  f.bytes.reserve(room);  // the thread gives the other buffer as much at its first write
}

result::Done Writer::Run(std::function<void()> run, const std::string& key) {
  {
    std::lock_guard<std::mutex> l(mu);
    if (!key.empty()) {
      for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if (it->key == key) {
          jobs.erase(it);  // the newer one goes last, after the work before it
          break;
        }
      }
    }
    if (jobs.size() >= MaxJobs) return result::Fail(result::Kind::Refused, "too many jobs waiting for the disk");
    jobs.push_back({std::move(run), key});
  }
  wake.notify_one();
  return {};
}

void Writer::Fail(result::Error what) {
  std::lock_guard<std::mutex> l(mu);
  failures++;
  failed.push_back(std::move(what));
  anyFailed = true;
}

std::vector<result::Error> Writer::TakeFailures() {
  if (!anyFailed.load(std::memory_order_relaxed)) return {};
  std::lock_guard<std::mutex> l(mu);
  anyFailed = false;
  return std::exchange(failed, {});
}

void Writer::Flush() {
  std::unique_lock<std::mutex> l(mu);
  done.wait(l, [this] { return waiting == 0 && jobs.empty() && !busy; });
}

int64_t Writer::Failures() {
  std::lock_guard<std::mutex> l(mu);
  return failures;
}

void Writer::run() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  pthread_setname_np(pthread_self(), "kestrove-disk");  // for a debugger, top -H and the allocation counter
#endif
  std::unique_lock<std::mutex> l(mu);
  for (;;) {
    wake.wait(l, [this] { return stopping || waiting > 0 || !jobs.empty(); });
    if (waiting == 0 && jobs.empty()) return;  // stopping, and nothing left to do
    batch.clear();
    for (const auto& f : files) {
      if (!f->waiting) continue;
      f->waiting = false;
      f->writing.swap(f->bytes);
      // The caller's buffer as large as the one written: here, not at its next Put.
      if (f->bytes.capacity() < f->writing.capacity()) f->bytes.reserve(f->writing.capacity());
      batch.push_back(f.get());
    }
    waiting = 0;
    working.swap(jobs);
    busy = true;
    l.unlock();
    std::vector<result::Error> lost;
    for (const file* f : batch) {
      // A folder that cannot be made shows as the write that fails in it.
      MakeDirs(UTF8Of(PathOf(f->path).parent_path())).Ignore();
      if (result::Done w = WriteAtomic(f->path, f->writing); !w) lost.push_back(w.error());
    }
    for (auto& j : working) j.run();
    working.clear();
    l.lock();
    failures += int64_t(lost.size());
    if (!lost.empty()) {
      failed.insert(failed.end(), lost.begin(), lost.end());
      anyFailed = true;
    }
    busy = false;
    if (waiting == 0 && jobs.empty()) done.notify_all();
  }
}

InstanceLock::InstanceLock(InstanceLock&& o) noexcept : handle(std::exchange(o.handle, invalid)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& o) noexcept {
  if (this != &o) {
    release();
    handle = std::exchange(o.handle, invalid);
  }
  return *this;
}

InstanceLock::~InstanceLock() { release(); }

namespace {
[[maybe_unused]] result::Error heldElsewhere(const std::string& dir) {
  return result::Fail(result::Kind::Refused, dir + ": another copy of the program holds " + InstanceLock::LockName);
}
}  // namespace

#if defined(_WIN32)
result::Of<InstanceLock> InstanceLock::Take(const std::string& dir) {
  InstanceLock l;
  if (dir.empty() || !MakeDirs(dir)) return l;
  // Opened with no sharing: a second open fails while the first copy holds it.
  HANDLE h = ::CreateFileW((PathOf(dir) / LockName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_SHARING_VIOLATION) return heldElsewhere(dir);
    return l;
  }
  l.handle = reinterpret_cast<intptr_t>(h);
  return l;
}

void InstanceLock::release() {
  if (handle != invalid) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
  handle = invalid;
}
#elif defined(__EMSCRIPTEN__)
// One page's storage; the browser has no lock between tabs that we use.
result::Of<InstanceLock> InstanceLock::Take(const std::string&) { return InstanceLock{}; }
void InstanceLock::release() {}
#else
result::Of<InstanceLock> InstanceLock::Take(const std::string& dir) {
  InstanceLock l;
  if (dir.empty() || !MakeDirs(dir)) return l;
  int fd = ::open((PathOf(dir) / LockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return l;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool elsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    if (elsewhere) return heldElsewhere(dir);
    return l;
  }
  l.handle = fd;
  return l;
}

void InstanceLock::release() {
  if (handle != invalid) ::close(int(handle));
  handle = invalid;
}
#endif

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
