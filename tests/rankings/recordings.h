// Recordings for the rankings' tests, made at test time by the headless
// runner (a coin, a start, and Wren left standing until the game is over), so
// they always fit the game as it is; and variants of them made by re-encoding.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "files/files.h"
#include "replay/format.h"

namespace recordings {

namespace fs = std::filesystem;

// A work folder of this test program's own (its name and the process's id),
// made empty at first use and removed when the tests end.
inline fs::path WorkDir(const std::string& name) {
  static const fs::path dir = [&] {
    fs::path d = fs::temp_directory_path() / ("kestrove-" + name + "-test-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    struct cleanUp : ::testing::Environment {
      fs::path d;
      explicit cleanUp(fs::path p) : d(std::move(p)) {}
      void TearDown() override {
        std::error_code ec;
        fs::remove_all(d, ec);
      }
    };
    ::testing::AddGlobalTestEnvironment(new cleanUp(d));
    return d;
  }();
  return dir;
}

// A whole game from power-on to its game over, as the replays folder keeps it.
inline std::string Played(const fs::path& work) {
  const fs::path config = work / "config";
  fs::remove_all(config);
  auto r = headless::run(config, "30 key 5 down\n36 key 5 up\n90 key 1 down\n96 key 1 up\n", 12000, {});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const auto& e : fs::directory_iterator(config / "kestrove" / "replays")) {
    if (e.path().extension() == ".krec") return files::ReadAll(e.path().string()).value_or("");
  }
  ADD_FAILURE() << "the game left no recording";
  return "";
}

inline replay::Recording Decoded(const std::string& bytes) {
  auto d = replay::Decode(bytes);
  EXPECT_TRUE(d) << d.message();
  return d ? *d : replay::Recording{};
}

// The same game with n more board frames of the attract mode after its end:
// another recording of the same score.
inline std::string Longer(const std::string& bytes, size_t n) {
  replay::Recording r = Decoded(bytes);
  const replay::Input idle = r.Frames.back();
  r.Frames.insert(r.Frames.end(), n, idle);
  return replay::Encode(r);
}

}  // namespace recordings
