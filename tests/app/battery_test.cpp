// The high score table across runs of the program: the board's battery RAM is
// written to hiscores.bin when the game changes it, read back at start, kept
// through F4, and a damaged file gives the table of a fresh board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/app.h"
#include "game/program/kestrove.h"

namespace fs = std::filesystem;
namespace kes = game::kes;

namespace {

struct home {
  fs::path dir = fs::temp_directory_path() / ("kes-battery-" + std::to_string(::getpid()));
  home() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  ~home() { fs::remove_all(dir); }
  fs::path file() const { return dir / "kestrove" / "hiscores.bin"; }
};

std::unique_ptr<app::app> start() {
  auto s = app::startUp({"kestrove", std::string(KESTROVE_BIN_DIR) + "/kestrove.zip"}, "");
  EXPECT_TRUE(s) << s.message();
  return std::move(s->a);
}

void run(app::app& a, int updates) {
  platform::Input none;
  for (int i = 0; i < updates; i++) a.Update(none);
  a.disk.Flush();  // the files are written off the update thread
}

std::string best(const game::Game& g) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += static_cast<char>(g.RAM[kes::RamHiscores + i]);
  return s + " " + std::to_string(kes::hiscore(g, 0));
}

// What the initials entry leaves: a new best in the table and the battery RAM.
void newBest(game::Game& g) {
  const uint8_t entry[] = {'Z', 'E', 'N', 0x50, 0xC3, 0x00};  // 50000
  for (int k = 0; k < kes::HiRecord; ++k) g.RAM[kes::RamHiscores + k] = entry[k];
  kes::storeHiscores(g);
}

TEST(Battery, TheTableOutlastsClosingTheProgramAndF4) {
  home h;
  {
    auto a = start();
    run(*a, 100);
    EXPECT_FALSE(fs::exists(h.file())) << "nothing to keep before a new entry";
    EXPECT_EQ(best(*a->g), "WRN 20000");
    newBest(*a->g);
    run(*a, 2);
    ASSERT_TRUE(fs::exists(h.file()));
    EXPECT_EQ(fs::file_size(h.file()), game::NVRAMSize);
  }
  auto a = start();
  run(*a, 100);
  EXPECT_EQ(best(*a->g), "ZEN 50000") << "read back at the next start";
  platform::Input reset;
  reset.pressed[platform::KeyF4] = reset.held[platform::KeyF4] = true;
  a->Update(reset);
  run(*a, 100);
  EXPECT_EQ(best(*a->g), "ZEN 50000") << "kept through a machine reset";
}

TEST(Battery, ADamagedFileGivesTheFreshTable) {
  home h;
  std::string sound;
  {
    auto a = start();
    run(*a, 10);
    newBest(*a->g);
    run(*a, 2);
    std::ifstream f(h.file(), std::ios::binary);
    sound.assign(std::istreambuf_iterator<char>(f), {});
  }
  ASSERT_EQ(sound.size(), game::NVRAMSize);
  std::string flipped = sound;
  flipped[kes::NvTable + 1] ^= 0x01;
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"one bit flipped", flipped},
      {"cut short", sound.substr(0, 40)},
      {"too long", sound + "x"},
      {"empty", ""},
      {"text", std::string(game::NVRAMSize, 'A')},
  };
  for (const auto& c : cases) {
    std::ofstream(h.file(), std::ios::binary | std::ios::trunc) << c.content;
    auto a = start();
    run(*a, 10);
    EXPECT_EQ(best(*a->g), "WRN 20000") << c.what;
    newBest(*a->g);
    run(*a, 2);
    EXPECT_EQ(fs::file_size(h.file()), game::NVRAMSize) << c.what << ": the next entry writes a sound file";
  }
}

}  // namespace
