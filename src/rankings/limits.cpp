/*
 * Decides which names pass and, under one mutex, refills and spends a token bucket for each
 * address, dropping refilled buckets when the map is full.
 */
#include "rankings/limits.h"

#include <algorithm>

namespace rankings {

bool ValidName(std::string_view name) {
  if (name.size() != 3) return false;
  bool letter = false;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') letter = true;
    else if (c != '.' && c != ' ') return false;
  }
  return letter || name.find('.') != std::string_view::npos;
}

bool RateLimit::Take(const std::string& addr, std::chrono::steady_clock::time_point now) {
  std::lock_guard<std::mutex> l(m);
  if (buckets.size() >= maxAddresses && !buckets.count(addr)) {
    // Forget the addresses whose buckets have filled up again: they lose nothing.
    for (auto it = buckets.begin(); it != buckets.end();) {
      const double mins = std::chrono::duration<double, std::ratio<60>>(now - it->second.at).count();
      it = it->second.tokens + mins * perMinute >= perMinute ? buckets.erase(it) : std::next(it);
    }
    if (buckets.size() >= maxAddresses) return false;
  }
  auto [it, fresh] = buckets.try_emplace(addr, bucket{perMinute, now});
  bucket& b = it->second;
  // A fresh bucket starts full, so only an older one is refilled for the time passed: at 12 a
  // minute, 3 tokens left alone for 30 seconds become 9. The cap keeps a long absence from saving
  // up more than 12.
  if (!fresh) {
    const double mins = std::chrono::duration<double, std::ratio<60>>(now - b.at).count();
    b.tokens = std::min(perMinute, b.tokens + mins * perMinute);
    b.at = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace rankings
