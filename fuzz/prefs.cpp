// dips.json and the two one-word preference files, read as the program reads
// them at start from its configuration folder. The first byte picks the file,
// the rest is its content.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/app.h"
#include "game/game.h"
#include "scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("XDG_CONFIG_HOME", fuzz::scratch().c_str(), 1);
  std::filesystem::create_directories(fuzz::scratch() / "kestrove");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string path = data[0] % 3 == 0 ? app::dipsFile() : data[0] % 3 == 1 ? app::plusFile() : app::relaxedFile();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  switch (data[0] % 3) {
    case 0: {
      game::Game board;
      app::loadDips(board);
      break;
    }
    case 1:
      // Only the word itself (with white space about it) turns the layout off.
      if (text == "classic" && app::loadPlus()) __builtin_trap();
      if (text.find("classic") == std::string::npos && !app::loadPlus()) __builtin_trap();
      break;
    default:
      if (text == "relaxed\n" && !app::loadRelaxed()) __builtin_trap();
      if (text.find("relaxed") == std::string::npos && app::loadRelaxed()) __builtin_trap();
      break;
  }
  return 0;
}
