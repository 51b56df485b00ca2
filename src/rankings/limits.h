// What the server lets in: names in the game's own initials alphabet, and a
// per-address budget of requests (a token bucket per address).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rankings {

// Three characters, each a letter A-Z, a full stop or a space as the high
// score table holds them, not all spaces.
bool ValidName(std::string_view name);

struct RateLimit {
  double perMinute = 12;  // tokens a minute, and the most an address can save up
  size_t maxAddresses = 100000;  // addresses remembered; the fullest buckets are forgotten first

  // Takes a token for addr at now; false when its bucket is empty.
  bool Take(const std::string& addr, std::chrono::steady_clock::time_point now);

 private:
  struct bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  std::mutex m;
  std::unordered_map<std::string, bucket> buckets;
};

}  // namespace rankings
