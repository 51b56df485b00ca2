// kestrove-rombuild: builds the ROM set from the text sources under rom/.
//
//   kestrove-rombuild SRCROOT OUTDIR        writes OUTDIR/rom/<16 files> and OUTDIR/kestrove.zip
//   kestrove-rombuild --preview SRCROOT DIR writes PNG sheets of the art, as the screen shows it
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "assets/assets.h"
#include "rom/tools/art.h"
#include "rom/tools/preview.h"
#include "rom/tools/program.h"
#include "rom/tools/sound.h"

namespace fs = std::filesystem;

namespace {

// Hands the bytes back unchanged when there are exactly n of them and throws otherwise, because
// split cuts the regions at fixed offsets and a short one would be read past its end.
std::vector<uint8_t> sized(std::vector<uint8_t> v, size_t n, const char* what) {
  if (v.size() != n) {
    throw std::runtime_error(std::string(what) + ": " + std::to_string(v.size()) + " bytes, want " + std::to_string(n));
  }
  return v;
}

struct romFileData {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Cuts the regions into files in romTable order. A row's region value is used directly as the
// index into regions, so the list made in build must keep the order of those values; swapping two
// entries would put the wrong bytes under a file's name.
std::vector<romFileData> split(const std::vector<std::vector<uint8_t>>& regions) {
  std::vector<romFileData> files;
  for (const auto& row : assets::romTable) {
    const auto& reg = regions[static_cast<size_t>(row.region)];
    files.push_back({row.name, {reg.begin() + static_cast<long>(row.offset),
                                reg.begin() + static_cast<long>(row.offset + row.size)}});
  }
  return files;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened leaves the stream failed, so this test reports that too.
  if (!f) throw std::runtime_error(path.string() + ": cannot write");
}

// A zip with fixed member times and order, so every build gives the same bytes.
void writeZip(const fs::path& path, const std::vector<romFileData>& files) {
  // The archive is built under a .tmp name and renamed at the end, so a run that fails part way
  // leaves an earlier archive at path as it was.
  fs::path tmp = path;
  tmp += ".tmp";
  fs::remove(tmp);
  int err = 0;
  zip_t* z = zip_open(tmp.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error(path.string() + ": cannot create archive");
  for (const auto& f : files) {
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // files must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(z, f.bytes.data(), f.bytes.size(), 0);
    zip_int64_t idx = src ? zip_file_add(z, f.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      // Once zip_file_add succeeds the archive owns the source; after a failure it is still ours
      // to free.
      if (src) zip_source_free(src);
      zip_discard(z);
      throw std::runtime_error(path.string() + ": cannot add " + f.name);
    }
    zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), 315532800 + 86400, 0);  // 2 Jan 1980
    zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX, 0100644u << 16);
  }
  if (zip_close(z) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(z);
    throw std::runtime_error(path.string() + ": cannot write archive");
  }
  fs::rename(tmp, path);
}

int build(const fs::path& root, const fs::path& out) {
  rom::Art art = rom::readArt(root);
  // All regions are built before anything is written, so an error in the sources leaves the output
  // directory untouched.
  std::vector<std::vector<uint8_t>> regions = {
      sized(rom::buildProgram(root), std::tuple_size_v<decltype(assets::ROMs::Main)>, "program image"),
      sized(rom::buildSound(root), std::tuple_size_v<decltype(assets::ROMs::Sound)>, "sound image"),
      rom::encodeGfx(art), rom::encodeTiles(art), rom::readMap(root, art)};
  auto files = split(regions);
  fs::create_directories(out / "rom");
  for (const auto& f : files) writeFile(out / "rom" / f.name, f.bytes);
  writeZip(out / assets::PrimaryArchive, files);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--preview") {
      rom::Art art = rom::readArt(argv[2]);
      rom::writePreview(art, rom::encodeGfx(art), rom::encodeTiles(art), rom::readMap(argv[2], art), argv[3]);
      return 0;
    }
    if (argc != 3) {
      std::fprintf(stderr, "usage: kestrove-rombuild SRCROOT OUTDIR | --preview SRCROOT OUTDIR\n");
      return 2;
    }
    return build(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrove-rombuild: %s\n", e.what());
    return 1;
  }
}
