// Replaces the global operator new and delete with counting ones over malloc.
// The size of each block is kept in a header in front of it, so delete knows
// what it frees whichever form of delete is called.
#include "count.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <execinfo.h>

namespace {

std::atomic<uint64_t> allocs{0}, bytes{0};
std::atomic<int64_t> live{0}, peak{0};
std::atomic<bool> tracing{false};
thread_local bool inTrace = false;  // backtrace() may allocate itself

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
  allocs.fetch_add(1, std::memory_order_relaxed);
  bytes.fetch_add(n, std::memory_order_relaxed);
  int64_t now = live.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed) + static_cast<int64_t>(n);
  int64_t was = peak.load(std::memory_order_relaxed);
  while (now > was && !peak.compare_exchange_weak(was, now, std::memory_order_relaxed)) {
  }
  if (tracing.load(std::memory_order_relaxed) && !inTrace) {
    inTrace = true;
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
  return {allocs.load(std::memory_order_relaxed), bytes.load(std::memory_order_relaxed),
          live.load(std::memory_order_relaxed), peak.load(std::memory_order_relaxed)};
}

void Trace(bool on) { tracing.store(on, std::memory_order_relaxed); }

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
