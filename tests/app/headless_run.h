// Running kestrove-headless from a test, and reading its PNG shots back.
// Needs KESTROVE_HEADLESS and KESTROVE_ROMSET defined by the test's CMake.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/files.h"
#include "rgba/rgba.h"

namespace headless {

namespace fs = std::filesystem;

inline uint32_t be32(const std::string& s, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The 8-bit RGBA PNGs the runner writes (one zlib stream, every row unfiltered).
inline std::optional<rgba::Image> readPNG(const fs::path& path) {
  auto bytes = files::ReadAll(path.string(), 16 << 20);
  if (!bytes || bytes->size() < 8 || bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  const std::string& s = *bytes;
  uint32_t w = 0, h = 0;
  std::string z;
  for (size_t at = 8; at + 12 <= s.size();) {
    uint32_t len = be32(s, at);
    std::string type = s.substr(at + 4, 4);
    if (at + 12 + len > s.size()) return std::nullopt;
    if (type == "IHDR") {
      w = be32(s, at + 8);
      h = be32(s, at + 12);
      if (s[at + 16] != 8 || s[at + 17] != 6) return std::nullopt;
    } else if (type == "IDAT") {
      z += s.substr(at + 8, len);
    }
    at += 12 + len;
  }
  std::vector<uint8_t> raw(static_cast<size_t>(h) * (w * 4 + 1));
  uLongf rawLen = raw.size();
  if (uncompress(raw.data(), &rawLen, reinterpret_cast<const Bytef*>(z.data()), z.size()) != Z_OK ||
      rawLen != raw.size()) {
    return std::nullopt;
  }
  rgba::Image im = rgba::New(w, h);
  for (uint32_t y = 0; y < h; y++) {
    const uint8_t* row = raw.data() + y * (w * 4 + 1);
    if (row[0] != 0) return std::nullopt;
    std::copy(row + 1, row + 1 + w * 4, im.Pix.begin() + static_cast<ptrdiff_t>(y * w * 4));
  }
  return im;
}

struct result {
  int status = -1;
  std::map<int64_t, rgba::Image> shots;  // the shots that were taken, by update
  std::string wav;                       // the sound, when asked for
  std::string err;                       // what the program wrote on standard error
};

// The program over this build's ROM set with `config` as its configuration
// home, for a number of updates, with a script, shots after the given updates
// and, when asked, the sound. Its own files go to a work folder beside config,
// so config holds only what the program writes there. Extra arguments (e.g.
// "-classic") are passed as they are.
inline result run(const fs::path& config, const std::string& script, int64_t updates,
                  const std::vector<int64_t>& shotsAt, bool sound = false, const std::string& extra = "") {
  fs::create_directories(config);
  fs::path work = config.parent_path() / (config.filename().string() + "-run");
  fs::create_directories(work);
  std::ofstream(work / "script.txt") << script;
  std::string cmd = "XDG_CONFIG_HOME='" + config.string() + "' '" + KESTROVE_HEADLESS + "' '" + KESTROVE_ROMSET +
                    "' " + extra + " --updates " + std::to_string(updates) + " --script '" +
                    (work / "script.txt").string() + "'";
  for (int64_t u : shotsAt) {
    cmd += " --shot " + std::to_string(u) + ":'" + (work / (std::to_string(u) + ".png")).string() + "'";
  }
  if (sound) cmd += " --wav '" + (work / "sound.wav").string() + "'";
  cmd += " 2>'" + (work / "stderr.txt").string() + "'";
  result r;
  int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  for (int64_t u : shotsAt) {
    fs::path p = work / (std::to_string(u) + ".png");
    if (!fs::exists(p)) continue;
    auto im = readPNG(p);
    EXPECT_TRUE(im) << p << " is not a PNG of ours";
    if (im) r.shots.emplace(u, std::move(*im));
  }
  if (sound) r.wav = files::ReadAll((work / "sound.wav").string(), 64 << 20).value_or("");
  r.err = files::ReadAll((work / "stderr.txt").string()).value_or("");
  fs::remove_all(work);
  return r;
}

}  // namespace headless
