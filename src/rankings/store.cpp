// The connection pool and the store's clock.
#include <chrono>
#include <ctime>

#include "rankings/store.h"

namespace rankings {

// Lends the most recently returned connection, or opens a new one. The lock is released before
// opening, so a slow open does not hold up other threads.
Result<Pool::Lease> Pool::get() {
  {
    std::lock_guard<std::mutex> l(m);
    if (!idle.empty()) {
      Lease out;
      out.pool = this;
      out.c = std::move(idle.back());
      idle.pop_back();
      return out;
    }
  }
  auto c = open();
  if (!c) return c.error();
  Lease out;
  out.pool = this;
  out.c = std::move(*c);
  return out;
}

void Pool::give(std::unique_ptr<Conn> c) {
  std::lock_guard<std::mutex> l(m);
  // Beyond 32 idle connections, c is not stored and closes as it goes out of scope.
  if (idle.size() < 32) idle.push_back(std::move(c));
}

std::string NowUTC() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // gmtime_r fills a local tm, so threads share no buffer.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace rankings
