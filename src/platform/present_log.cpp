/*
 * Appends clock-stamped lines to one optional file, flushing each; while the file pointer is null,
 * steps and presents return at once.
 */
#include "platform/present_log.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

long long clockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PresentLog::~PresentLog() { Close(); }

void PresentLog::OpenFromEnvironment() {
  // An unset or empty variable leaves the log off; a log already open is kept, as reopening would
  // leak its handle.
  if (const char* path = std::getenv("KESTROVE_PRESENT_LOG"); path && *path && !file) file = std::fopen(path, "w");
}

void PresentLog::Close() {
  if (file) std::fclose(file);
  // Null lets the destructor run after an explicit Close without closing twice.
  file = nullptr;
}

void PresentLog::Step(const char* what) {
  if (!file) return;
  std::fprintf(file, "%s %lld\n", what, clockNow());
  std::fflush(file);
}

void PresentLog::Present(const rgba::Image& screen) {
  if (!file) return;
  uint64_t h = 1469598103934665603ull;
  // FNV-1a's xor-then-multiply, but on eight bytes a round, two RGBA pixels; memcpy avoids an
  // unaligned read.
  for (size_t i = 0; i + 8 <= screen.Pix.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, screen.Pix.data() + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  std::fprintf(file, "present %lld %lld %lld %016llx\n", clockNow(), static_cast<long long>(screen.W()),
               static_cast<long long>(screen.H()), static_cast<unsigned long long>(h));
  std::fflush(file);
}

}  // namespace platform
