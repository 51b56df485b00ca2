// What the DIP tests share: an app with what the editor needs and a
// configuration directory of its own, and this update's input to drive it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "game/game.h"
#include "game/program.h"
#include "stats/stats.h"

namespace dipstest {

namespace fs = std::filesystem;
using app::padState;
using platform::Key;

// A game program that only waits for the next frame, so that the shell's
// updates can run board frames without any ROM.
inline uint16_t idle(game::Game& g) {
  for (;;) game::vblankWork(g);
}
inline const std::array<game::Entry, 1> idleEntries{{{0x100, idle}}};
inline const game::Program idleProg{idleEntries, 0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// An app with what the editor needs (board, ROM regions for resets, tracker,
// editor) and a configuration directory of its own.
class Dips : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "dips-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tmp = tmpl;
    setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
    path = (tmp / "config" / "kestrove" / "dips.json").string();
    const char* h = std::getenv("HOME");
    home = h ? std::optional<std::string>(h) : std::nullopt;
  }
  void TearDown() override {
    a.reset();
    fs::remove_all(tmp);
    if (home) setenv("HOME", home->c_str(), 1);
  }

  // Neither XDG_CONFIG_HOME nor HOME: no configuration directory.
  void noConfigDir() {
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "", 1);
  }

  // The app as start-up makes it: the board, the saved switches, the editor.
  void start(bool idleBoard = false) {
    a = std::make_unique<app::app>();
    a->roms = std::make_unique<assets::ROMs>();
    a->g = idleBoard ? game::newRunning(a->roms->Main, idleProg) : game::New(a->roms->Main);
    app::loadDips(*a->g);
    a->dip = app::newDIPScreen(*a);
    a->tr = stats::New(*a->g);
  }

  void writeFile(const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // What the file holds once the app's writer thread has caught up.
  std::optional<std::string> fileBytes() const {
    if (a) a->disk.Flush();
    auto text = files::ReadAll(path);
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }

  // A fresh update's input: nothing pressed, the cursor where it was.
  void next() {
    platform::Input fresh;
    fresh.mouseX = input.mouseX;
    fresh.mouseY = input.mouseY;
    input = fresh;
  }
  void press(Key k) {
    input.pressed[k] = true;
    input.held[k] = true;
  }
  void point(int64_t x, int64_t y) {
    input.mouseX = x;
    input.mouseY = y;
  }
  // The middle of item i of the editor.
  std::pair<int64_t, int64_t> centre(int64_t i) const {
    dipui::Rect r = a->dip->Hits()[static_cast<size_t>(i)].R;
    return {r.X + r.W / 2, r.Y + r.H / 2};
  }

  fs::path tmp;
  std::string path;
  std::optional<std::string> home;
  platform::Input input;
  std::unique_ptr<app::app> a;
};

}  // namespace dipstest
