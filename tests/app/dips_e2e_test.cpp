// The DIP editor driven through the headless program: keys, mouse and pad as
// a script, the pictures it draws, the dips.json it leaves behind, and what
// the game does with the switches after a reset.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dipui/screen.h"
#include "files/files.h"
#include "game/program/dipspec.h"
#include "rgba/rgba.h"

namespace {

namespace fs = std::filesystem;

// --- reading the shots back -----------------------------------------------------

uint32_t be32(const std::string& s, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The 8-bit RGBA PNGs the runner writes (one IDAT stream, every row unfiltered).
std::optional<rgba::Image> readPNG(const std::string& path) {
  auto bytes = files::ReadAll(path, 16 << 20);
  if (!bytes || bytes->size() < 8 || bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  const std::string& s = *bytes;
  uint32_t w = 0, h = 0;
  std::string z;
  for (size_t at = 8; at + 8 <= s.size();) {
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

// --- running the program ----------------------------------------------------------

struct runResult {
  int status = -1;
  std::map<int64_t, rgba::Image> shots;  // the shots that were taken, by update
  std::string wav;                       // the sound, when asked for
};

// The program in its own configuration directory, for a number of updates,
// with a script and shots after the given updates.
runResult runProgram(const fs::path& config, const std::string& script, int64_t updates,
                     const std::vector<int64_t>& shotsAt, bool sound = false) {
  fs::create_directories(config);
  fs::path scriptFile = config / "script.txt";
  std::ofstream(scriptFile) << script;
  std::string cmd = std::string("XDG_CONFIG_HOME='") + config.string() + "' '" + KESTROVE_HEADLESS + "' '" +
                    KESTROVE_ROMSET + "' --updates " + std::to_string(updates) + " --script '" +
                    scriptFile.string() + "'";
  for (int64_t u : shotsAt) {
    cmd += " --shot " + std::to_string(u) + ":'" + (config / ("shot" + std::to_string(u) + ".png")).string() + "'";
  }
  fs::path wav = config / "sound.wav";
  if (sound) cmd += " --wav '" + wav.string() + "'";
  cmd += " 2>'" + (config / "stderr.txt").string() + "'";
  runResult r;
  int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  for (int64_t u : shotsAt) {
    fs::path p = config / ("shot" + std::to_string(u) + ".png");
    if (!fs::exists(p)) continue;
    auto im = readPNG(p.string());
    EXPECT_TRUE(im) << p << " is not a PNG of ours";
    if (im) r.shots.emplace(u, std::move(*im));
    fs::remove(p);
  }
  if (sound) r.wav = files::ReadAll(wav.string(), 64 << 20).value_or("");
  return r;
}

// --- what the editor should look like --------------------------------------------

struct editorLook {
  uint8_t dsw1 = 0x3F, dsw2 = 0xEB;            // the bytes now
  std::vector<uint8_t> boot = {0x3F, 0xEB};    // the bytes at the last reset
  int64_t focus = -1;
  int64_t frames = 0;                          // the shell's update count at the shot
};

rgba::Image editorPicture(const editorLook& l) {
  std::array<uint8_t, 2> bytes{l.dsw1, l.dsw2};
  auto s = dipui::New(
      game::DIPSpec, [&](int64_t b) { return bytes[static_cast<size_t>(b)]; },
      [&](int64_t b, uint8_t v) { bytes[static_cast<size_t>(b)] = v; });
  s->Boot = l.boot;
  s->Open = true;
  s->Focus = l.focus;
  s->Frames = l.frames;
  rgba::Image im = rgba::New(384, 216);
  s->Draw(im);
  return im;
}

// The editor's items, as the program lays them out.
std::vector<dipui::Hit> editorHits() {
  auto s = dipui::New(
      game::DIPSpec, [](int64_t) -> uint8_t { return 0; }, [](int64_t, uint8_t) {});
  return s->Hits();
}

std::string clickAt(int64_t at, const dipui::Rect& r) {
  int64_t x = r.X + r.W / 2, y = r.Y + r.H / 2;
  return std::to_string(at) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(at + 1) + " mouse down\n" + std::to_string(at + 2) + " mouse up\n";
}

std::string key(int64_t at, const char* name, int64_t holdFor = 1) {
  return std::to_string(at) + " key " + name + " down\n" + std::to_string(at + holdFor) + " key " + name +
         " up\n";
}

bool same(const rgba::Image& a, const rgba::Image& b) { return a.W() == b.W() && a.H() == b.H() && a.Pix == b.Pix; }

// Pixels that differ between two pictures of the same size.
int64_t differing(const rgba::Image& a, const rgba::Image& b) {
  int64_t n = 0;
  for (int64_t y = 0; y < a.H(); y++) {
    for (int64_t x = 0; x < a.W(); x++) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return n;
}

class DipsProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "dips-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tmp = tmpl;
  }
  void TearDown() override { fs::remove_all(tmp); }

  std::optional<std::string> dipsJSON(const fs::path& config) const {
    return files::ReadAll((config / "kestrove" / "dips.json").string());
  }

  fs::path tmp;
  const std::vector<dipui::Hit> hits = editorHits();
};

}  // namespace

namespace {

// --- the editor in the program --------------------------------------------------

TEST_F(DipsProgram, TabClickEscapeAndTheFile) {
  fs::path config = tmp / "config";
  const dipui::Rect sw13 = hits[2].R;  // SW1-3, the lower bit of LIVES
  std::string script = key(1, "Tab") + clickAt(4, sw13) + key(10, "Escape") + key(20, "Escape");
  runResult r = runProgram(config, script, 40, {3, 8, 12, 19, 21});
  EXPECT_EQ(r.status, 0);

  ASSERT_TRUE(r.shots.count(3));
  EXPECT_TRUE(same(r.shots.at(3), editorPicture({.frames = 3}))) << "Tab opens the editor with no focus";

  // The moving cursor took the focus, the click flipped the switch.
  ASSERT_TRUE(r.shots.count(8));
  EXPECT_TRUE(same(r.shots.at(8), editorPicture({.dsw1 = 0x3B, .focus = 2, .frames = 8})));
  EXPECT_EQ(dipsJSON(config), R"({"DSW1":59,"DSW2":235})");

  // Escape closed the editor and the program ran on; the second Escape ended it.
  ASSERT_TRUE(r.shots.count(12)) << "the first Escape must not quit";
  EXPECT_GT(differing(r.shots.at(12), editorPicture({.dsw1 = 0x3B, .focus = 2, .frames = 12})), 20000);
  EXPECT_TRUE(r.shots.count(19));
  EXPECT_FALSE(r.shots.count(21)) << "the second Escape quits";
}

TEST_F(DipsProgram, ARestartShowsTheSavedValueAsApplied) {
  fs::path config = tmp / "config";
  runProgram(config, key(1, "Tab") + clickAt(4, hits[2].R), 10, {});
  ASSERT_EQ(dipsJSON(config), R"({"DSW1":59,"DSW2":235})");

  runResult r = runProgram(config, key(1, "Tab"), 5, {3});
  ASSERT_TRUE(r.shots.count(3));
  const rgba::Image& shot = r.shots.at(3);
  EXPECT_TRUE(same(shot, editorPicture({.dsw1 = 0x3B, .boot = {0x3B, 0xEB}, .frames = 3})))
      << "the loaded bytes are what the board started with: no CHANGED";
  EXPECT_FALSE(same(shot, editorPicture({.dsw1 = 0x3B, .frames = 3})));
  EXPECT_EQ(dipsJSON(config), R"({"DSW1":59,"DSW2":235})") << "opening the editor writes nothing";
}

// The launcher button's pixels in a landscape shot, drawn again in the given
// state: no pixel changes when the shot already shows that state.
bool showsButton(const rgba::Image& shot, bool hot, bool disabled, bool factory = true) {
  std::array<uint8_t, 2> bytes{static_cast<uint8_t>(factory ? 0x3F : 0x3B), 0xEB};
  auto s = dipui::New(
      game::DIPSpec, [&](int64_t b) { return bytes[static_cast<size_t>(b)]; }, [](int64_t, uint8_t) {});
  rgba::Image again = shot;
  s->DrawButton(again, {3, 200, 65, 12}, hot, disabled);
  return same(again, shot);
}

TEST_F(DipsProgram, TheLauncherButtonOpensOnlyWhenNoGameIsOn) {
  // Before any game: hovering lights the button, a click opens the editor.
  fs::path idle = tmp / "idle";
  runResult r = runProgram(idle, "2 mouse 20 205\n" + clickAt(4, {20, 205, 1, 1}), 12, {3, 8});
  ASSERT_TRUE(r.shots.count(3));
  EXPECT_TRUE(showsButton(r.shots.at(3), true, false));
  EXPECT_FALSE(showsButton(r.shots.at(3), false, true));
  ASSERT_TRUE(r.shots.count(8));
  auto ed = dipui::New(
      game::DIPSpec, [](int64_t b) -> uint8_t { return b == 0 ? 0x3F : 0xEB; }, [](int64_t, uint8_t) {});
  ed->Hover(20, 205);  // the cursor moved onto the editor's picture
  EXPECT_TRUE(same(r.shots.at(8), editorPicture({.focus = ed->Focus, .frames = 8})));

  // During a game it is dimmed and a click does nothing.
  fs::path playing = tmp / "playing";
  std::string game = key(30, "Digit5") + key(60, "Digit1", 4);
  r = runProgram(playing, game + "300 mouse 20 205\n" + clickAt(302, {20, 205, 1, 1}), 320, {301, 310});
  for (int64_t u : {301, 310}) {
    SCOPED_TRACE(u);
    ASSERT_TRUE(r.shots.count(u));
    EXPECT_TRUE(showsButton(r.shots.at(u), false, true)) << "dimmed, and not lit by the cursor";
  }
  EXPECT_GT(differing(r.shots.at(310), editorPicture({.frames = 310})), 20000) << "the editor stayed closed";
  // Tab still opens it during the game.
  r = runProgram(tmp / "tab", game + key(300, "Tab"), 305, {302});
  ASSERT_TRUE(r.shots.count(302));
  EXPECT_TRUE(same(r.shots.at(302), editorPicture({.frames = 302})));
}

}  // namespace
