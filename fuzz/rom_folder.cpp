// The ROM set loader on a folder. The input is a list of files, each a name
// byte (one of the set's names, the other variant's marker, a stranger, or a
// sub-folder), a 16-bit little-endian length and that many bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "assets/assets.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

std::string nameFor(uint8_t b) {
  constexpr std::array<const char*, 4> others = {"orv-p1.bin", "readme.txt", "kes-p1.BIN", "sub"};
  size_t i = b % (assets::romTable.size() + others.size());
  return i < assets::romTable.size() ? assets::romTable[i].name : others[i - assets::romTable.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fs::path dir = fuzz::scratch() / "set";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (size_t at = 0; at + 3 <= size;) {
    std::string name = nameFor(data[at]);
    size_t len = data[at + 1] | size_t{data[at + 2]} << 8;
    at += 3;
    if (len > size - at) len = size - at;
    if (name == "sub") {
      fs::create_directories(dir / name, ec);
    } else {
      std::ofstream(dir / name, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(len));
    }
    at += len;
  }
  assets::Loaded got = assets::LoadMulti({dir.string()});
  if (!got) {
    std::string msg = app::romProblem(got.error(), {dir.string()});
    if (msg.empty()) __builtin_trap();
  }
  return 0;
}
