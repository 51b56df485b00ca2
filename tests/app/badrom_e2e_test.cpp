// A program ROM that fails its check, through the whole program: it starts,
// shows the board's own message and quits normally; before, a kes-p1.bin of
// random bytes ended the process with "rom read below 0xB000" and no window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/headless_run.h"

namespace fs = std::filesystem;

namespace {

// The ROM set of this build with kes-p1.bin replaced by random bytes.
void writeBadSet(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(KESTROVE_ROMDIR)) fs::copy_file(e.path(), dir / e.path().filename());
  std::mt19937 r(12);
  std::string bytes(4096, '\0');
  for (char& c : bytes) c = static_cast<char>(r());
  std::ofstream(dir / "kes-p1.bin", std::ios::binary) << bytes;
}

bool blackRows(const rgba::Image& im, int64_t y0, int64_t y1) {
  for (int64_t y = y0; y < y1; y++)
    for (int64_t x = 0; x < im.W(); x++) {
      const size_t i = static_cast<size_t>(y * im.W() + x) * 4;
      if (im.Pix[i] != 0 || im.Pix[i + 1] != 0 || im.Pix[i + 2] != 0) return false;
    }
  return true;
}

TEST(BadProgramRom, TheBoardShowsItsMessageAndTheProgramRunsOn) {
  writeBadSet(KESTROVE_ROMSET);
  fs::path config = fs::temp_directory_path() / ("kes-badrom-e2e-" + std::to_string(::getpid()));
  fs::remove_all(config);
  const int64_t last = 120;
  auto r = headless::run(config, "60 key Digit5 down\n63 key Digit5 up\n", last, {last}, false, "--classic");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.shots.count(last), 1u);
  const rgba::Image& im = r.shots.at(last);
  ASSERT_EQ(im.W(), 240);
  ASSERT_EQ(im.H(), 240);
  // The message's three lines (character rows 12, 14 and 17) and nothing else.
  EXPECT_FALSE(blackRows(im, 8 * 12, 8 * 13)) << "ROM CHECKSUM ERROR";
  EXPECT_FALSE(blackRows(im, 8 * 14, 8 * 15)) << "SUM ... WANT ...";
  EXPECT_FALSE(blackRows(im, 8 * 17, 8 * 18)) << "BOARD STOPPED";
  EXPECT_TRUE(blackRows(im, 0, 8 * 12));
  EXPECT_TRUE(blackRows(im, 8 * 13, 8 * 14));
  EXPECT_TRUE(blackRows(im, 8 * 15, 8 * 17));
  EXPECT_TRUE(blackRows(im, 8 * 18, 240));
  fs::remove_all(config);
  fs::remove_all(KESTROVE_ROMSET);
}

}  // namespace
