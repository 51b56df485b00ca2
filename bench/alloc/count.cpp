// Replaces the global operator new and delete with counting ones over malloc.
// The size of each block is kept in a header in front of it, so delete knows
// what it frees whichever form of delete is called.
#include "count.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <chrono>
#include <cstring>
#include <thread>

#include <execinfo.h>
#include <pthread.h>

namespace {

// The update thread's and game task's calls apart from the background threads'
// from the start: a reader taking one total and then the other could else see
// a background call in one and not the other, and count it as the update's.
std::atomic<uint64_t> foreground{0}, bytes{0}, background{0};
std::atomic<int64_t> live{0}, peak{0};
std::atomic<bool> tracing{false};
thread_local bool inTrace = false;  // backtrace() may allocate itself
// Whether this thread is one of the program's background threads: 0 not yet
// looked at, 1 no, 2 yes. They name themselves before their first allocation.
thread_local int threadKind = 0;

bool onBackgroundThread() {
  if (threadKind == 0) {
    char name[16] = {};
#ifdef __linux__
    pthread_getname_np(pthread_self(), name, sizeof name);
#endif
    threadKind = std::strcmp(name, "kestrove-disk") == 0 || std::strcmp(name, "kestrove-load") == 0 ? 2 : 1;
  }
  return threadKind == 2;
}

// Big enough to keep every alignment up to max_align_t for the block after it.
constexpr size_t header = alignof(std::max_align_t);

void* take(size_t n, size_t align) {
  size_t front = align > header ? align : header;
  void* raw = nullptr;
  if (align > header) {
    raw = std::aligned_alloc(align, (front + n + align - 1) / align * align);
  } else {
    raw = std::malloc(front + n);
  }
  if (!raw) return nullptr;
  auto* p = static_cast<unsigned char*>(raw) + front;
  reinterpret_cast<size_t*>(p)[-1] = n;
  reinterpret_cast<size_t*>(p)[-2] = front;
  (onBackgroundThread() ? background : foreground).fetch_add(1, std::memory_order_relaxed);
  bytes.fetch_add(n, std::memory_order_relaxed);
  int64_t now = live.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed) + static_cast<int64_t>(n);
  int64_t was = peak.load(std::memory_order_relaxed);
  while (now > was && !peak.compare_exchange_weak(was, now, std::memory_order_relaxed)) {
  }
  if (tracing.load(std::memory_order_relaxed) && !inTrace && !onBackgroundThread()) {
    inTrace = true;
    std::fprintf(stderr, "allocation of %zu bytes\n", n);
    void* frames[24];
    int depth = backtrace(frames, 24);
    backtrace_symbols_fd(frames, depth, 2);
    static const char line[] = "----\n";
    fwrite(line, 1, sizeof line - 1, stderr);
    inTrace = false;
  }
  return p;
}

void give(void* p) {
  if (!p) return;
  auto* q = static_cast<unsigned char*>(p);
  size_t n = reinterpret_cast<size_t*>(q)[-1];
  size_t front = reinterpret_cast<size_t*>(q)[-2];
  live.fetch_sub(static_cast<int64_t>(n), std::memory_order_relaxed);
  std::free(q - front);
}

void* takeOrThrow(size_t n, size_t align) {
  void* p = take(n, align);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace benchalloc {

Totals Now() {
  const uint64_t fore = foreground.load(std::memory_order_relaxed);
  const uint64_t back = background.load(std::memory_order_relaxed);
  return {fore + back, back,
          bytes.load(std::memory_order_relaxed),
          live.load(std::memory_order_relaxed), peak.load(std::memory_order_relaxed)};
}

void Trace(bool on) { tracing.store(on, std::memory_order_relaxed); }

namespace {

// With KESTROVE_HEAP_LOG naming a file, a linked program writes there once a
// second, and at its end: seconds since start, live bytes, peak live bytes,
// and the process's resident and peak resident memory in kB. The line written
// at the end starts with "end".
struct heapLog {
  std::FILE* f = nullptr;
  std::atomic<bool> stop{false};
  std::thread sampler;
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();

  heapLog() {
    const char* path = std::getenv("KESTROVE_HEAP_LOG");
    if (!path || !*path) return;
    f = std::fopen(path, "w");
    if (!f) return;
    sampler = std::thread([this] {
      for (;;) {
        for (int i = 0; i < 10 && !stop.load(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (stop.load()) return;
        write("");
      }
    });
  }
  ~heapLog() {
    if (!f) return;
    stop.store(true);
    sampler.join();
    write("end ");
    std::fclose(f);
  }

  static long statusKB(const char* key) {
    std::FILE* s = std::fopen("/proc/self/status", "r");
    if (!s) return -1;
    char line[256];
    long v = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, s)) {
      if (std::strncmp(line, key, n) == 0) v = std::strtol(line + n, nullptr, 10);
    }
    std::fclose(s);
    return v;
  }

  // One line; the last, written as the program ends, starts with "end".
  void write(const char* tag) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(f, "%s%.1f %lld %lld %ld %ld\n", tag, t, static_cast<long long>(live.load()),
                 static_cast<long long>(peak.load()), statusKB("VmRSS:"), statusKB("VmHWM:"));
    std::fflush(f);
  }
};

heapLog theLog;

}  // namespace

void ResetPeak() { peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace benchalloc

void* operator new(size_t n) { return takeOrThrow(n, header); }
void* operator new[](size_t n) { return takeOrThrow(n, header); }
void* operator new(size_t n, std::align_val_t a) { return takeOrThrow(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, std::align_val_t a) { return takeOrThrow(n, static_cast<size_t>(a)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return take(n, header); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return take(n, header); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return take(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return take(n, static_cast<size_t>(a)); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, size_t) noexcept { give(p); }
void operator delete[](void* p, size_t) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }
