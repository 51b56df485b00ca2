// The ROM set loader on the bytes of one archive: from memory, and from a
// file as the program opens it, with the ROM problem message made from what
// comes back. Whatever the bytes, a set or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string_view>

#include "app/app.h"
#include "assets/assets.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  assets::Loaded mem = assets::loadZip(std::make_unique<assets::ROMs>(), bytes, "fuzz.zip");
  if (!mem && mem.error().Message().empty()) __builtin_trap();  // every error says something

  std::string path = (fuzz::scratch() / "set.zip").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
  assets::Loaded file = assets::LoadMulti({path});
  if (!file) {
    std::string msg = app::romProblem(file.error(), {path});
    if (msg.empty()) __builtin_trap();
  }
  return 0;
}
