// Small, safe file operations shared by the preference, DIP and statistics files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "result/result.h"

namespace files {

// The program keeps paths as UTF-8 strings. On Windows std::filesystem reads
// and writes plain narrow strings in the C library's locale, not UTF-8, so
// paths cross between the two only through these.
std::filesystem::path PathOf(const std::string& utf8);
std::string UTF8Of(const std::filesystem::path& p);

// An environment variable as UTF-8; empty when unset.
std::string Env(const char* name);

#ifdef _WIN32
// A wide Windows string as UTF-8.
std::string UTF8OfWide(const wchar_t* w);
#endif

// Creates dir and its missing parents with permission 0755. The error
// (Unwritable, "DIR: cannot make the folder") when it is not there afterwards.
result::Done MakeDirs(const std::string& dir);

// Writes data so that path holds either its old content or all of the new one,
// never a part: a temporary file in the same directory, flushed to disk, then
// renamed over path. An existing file keeps its permissions, a new one gets
// 0644. On any failure the old file is untouched and the temporary file
// removed, and the error is Unwritable, "PATH: cannot write the file (the old
// one stays)", with an Unwritten detail.
//
// A symbolic link at path is followed and the file it leads to is replaced, so
// the link stays. Where no temporary file can be made beside the file (a
// read-only folder holding a writable file: the temporary file is refused for
// want of permission), the existing regular file is overwritten in place
// instead: not crash-safe, but the only way the choice is kept. Any other
// failure to make the temporary file (no free inode, a name too long) leaves
// the old file as it is.
result::Done WriteAtomic(const std::string& path, std::string_view data);
// The detail of WriteAtomic's error: the file that was not written.
struct Unwritten {
  std::string path;
};

// The largest file ReadAll takes by default: a guard against reading a huge
// file (a mistaken path, a damaged disk) into memory, far beyond any file of
// the program's own (preferences of a word, switches and statistics of a few
// hundred bytes).
inline constexpr uint64_t ReadLimit = uint64_t{16} << 20;

// Removes the temporary files that WriteAtomic leaves beside path when the
// program is killed between making one and renaming it.
void RemoveStale(const std::string& path);
// The same for every file of dir whose name ours accepts: the temporary files
// of those names are removed (never a link, never any other file).
void RemoveStaleIn(const std::string& dir, const std::function<bool(const std::string&)>& ours);

// Reads a whole file of at most limit bytes. Nothing at the path is a
// Missing error ("PATH: no such file"): there is no file to keep. A file that
// exists but cannot be read (permissions, not a regular file, larger than
// limit) is Unreadable ("PATH: cannot read the file").
result::Of<std::string> ReadAll(const std::string& path, uint64_t limit = ReadLimit);

// Writes files on a thread of its own, so that the caller never waits for the
// disk. The caller makes the bytes; the thread creates the file's folder (0755)
// and replaces the file with WriteAtomic. Bytes put for a path that has not
// been written yet replace the older ones: the last version wins. Each path
// keeps its buffers from one write to the next (a program writes a handful of
// files again and again), so putting bytes no longer than a path's earlier
// ones allocates nothing on the caller's thread.
class Writer {
 public:
  Writer();
  ~Writer();  // writes whatever is still waiting, then ends the thread
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Put(const std::string& path, std::string_view bytes);
  // Makes path's buffers now, with room for files of room bytes, so that even
  // the first Put of such a file allocates nothing (for the files written in
  // play, at start-up). Writes nothing.
  void Prepare(const std::string& path, size_t room);
  // Runs job on the thread, after the writes waiting when it was handed over:
  // for disk work that is more than replacing one file (choosing a free name,
  // removing old files). Jobs run one at a time, in the order given. A job
  // with a key replaces a waiting job of the same key (a newer version of the
  // same work); at most MaxJobs wait: past that the job is refused (Refused).
  result::Done Run(std::function<void()> job, const std::string& key = "");
  static constexpr size_t MaxJobs = 64;
  // Waits until everything put or run so far is done (or has failed).
  void Flush();
  // Writes that failed since the start.
  int64_t Failures();
  // A job's own failure (counted with the failed writes).
  void Fail(result::Error what);
  // What failed since the last call: WriteAtomic's error for a write, a
  // job's own for a job. Cheap when nothing did.
  std::vector<result::Error> TakeFailures();

 private:
  void run();

  std::mutex mu;
  std::condition_variable wake;  // to the thread: work, or time to stop
  std::condition_variable done;  // to Flush: the thread went idle
  // A path put at least once: the bytes waiting for it and the ones being
  // written (only the thread touches those), swapped under the lock.
  struct file {
    std::string path;
    std::string bytes;
    std::string writing;
    bool waiting = false;
  };
  std::vector<std::unique_ptr<file>> files;  // never shrinks: the thread holds pointers into it
  size_t waiting = 0;                        // files with bytes waiting
  std::vector<file*> batch;                  // the thread's: the files it is writing now
  file& fileOf(const std::string& path);     // under the lock: path's, made the first time
  struct job {
    std::function<void()> run;
    std::string key;
  };
  std::vector<job> jobs;     // room for MaxJobs: handing a job over allocates nothing
  std::vector<job> working;  // the thread's: the jobs it runs now (swapped with jobs)
  std::vector<result::Error> failed;
  std::atomic<bool> anyFailed{false};
  bool busy = false;
  bool stopping = false;
  int64_t failures = 0;
  std::thread th;
};

// The one copy of the program that writes a configuration folder: a lock on
// LockName in it, held while the object lives (released by the system when
// the process ends, however it ends).
class InstanceLock {
 public:
  static constexpr const char* LockName = "kestrove.lock";
  // Takes the lock on dir (creating dir); Refused when another copy holds it.
  // A folder where no lock file can be made has no lock to take: the copy
  // runs, as it always did (a lock that is not held).
  static result::Of<InstanceLock> Take(const std::string& dir);
  InstanceLock() = default;
  InstanceLock(InstanceLock&& o) noexcept;
  InstanceLock& operator=(InstanceLock&& o) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();
  bool held() const { return handle != invalid; }

 private:
  static constexpr intptr_t invalid = -1;
  intptr_t handle = invalid;
  void release();
};

// The per-user configuration directory joined with "kestrove": on Windows the
// roaming application-data folder, on macOS ~/Library/Application Support, else
// XDG_CONFIG_HOME or ~/.config. Empty when it cannot be determined.
std::string ConfigDir();

}  // namespace files
