// stats.json: any bytes decode or are refused; what decodes encodes to a
// file that decodes to the same counters, and encodes the same again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/game.h"
#include "stats/stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto first = stats::decode(std::string(reinterpret_cast<const char*>(data), size));
  if (!first) return 0;
  game::Game board;
  auto t = stats::New(board);
  t->LifeP = {first->Life, first->Life2};
  std::string bytes = stats::encode(*t);
  auto second = stats::decode(bytes);
  if (!second || second->Life != first->Life || second->Life2 != first->Life2) __builtin_trap();
  t->LifeP = {second->Life, second->Life2};
  if (stats::encode(*t) != bytes) __builtin_trap();
  return 0;
}
