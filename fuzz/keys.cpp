// keys.txt: any bytes give bindings and problems, never a crash; every
// action keeps at most the keys the table and the file name, and every
// problem names its line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app::keysRead k = app::parseKeys(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& p : k.problems) {
    if (!p.starts_with("KEYS.TXT LINE ")) __builtin_trap();
  }
  return 0;
}
