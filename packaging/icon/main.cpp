// kestrove-icons: draws the program's icon from the game's art.
//
//   kestrove-icons SRCROOT OUTDIR   writes OUTDIR/kestrove-SIZE.png for every size,
//                                   OUTDIR/kestrove.ico and OUTDIR/window_icon.cpp
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "packaging/icon/icon.h"
#include "rgba/png.h"

namespace fs = std::filesystem;

namespace {

// Writes through a temporary file, so a build stopped half-way leaves no
// half file that looks new.
void write(const fs::path& path, const std::string& bytes) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error(path.string() + ": cannot write");
  }
  fs::rename(tmp, path);
}

std::string str(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kestrove-icons SRCROOT OUTDIR\n");
    return 2;
  }
  try {
    rom::Art art = rom::readArt(argv[1]);
    fs::path out = argv[2];
    fs::create_directories(out);
    std::vector<rgba::Image> images;
    for (int size : icon::Sizes) {
      images.push_back(icon::Draw(art, size));
      write(out / ("kestrove-" + std::to_string(size) + ".png"), str(rgba::EncodePNG(images.back())));
    }
    write(out / "kestrove.ico", str(icon::EncodeICO(images)));
    std::vector<rgba::Image> window;
    for (int size : icon::WindowSizes) window.push_back(icon::Draw(art, size));
    write(out / "window_icon.cpp", icon::WindowIconSource(window));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrove-icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
