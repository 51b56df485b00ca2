// The application object: the board, its picture, its sound and its statistics,
// driven one update at a time by a runner (the SDL window or the headless one).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/pad.h"
#include "app/pcm.h"
#include "assets/assets.h"
#include "dipui/screen.h"
#include "files/files.h"
#include "game/game.h"
#include "platform/input.h"
#include "platform/runner.h"
#include "rgba/rgba.h"
#include "sound/synth.h"
#include "stats/stats.h"
#include "video/video.h"

namespace app {

inline constexpr double frameStep = 0.9574;  // board frames per update (57.444 a second)
inline constexpr int64_t coinPulse = 3;      // board frames the coin bit stays up
inline constexpr int64_t noticeFrames = 150; // drawn frames a notice stays
inline constexpr int64_t statsInterval = 600;  // updates between periodic statistics saves
inline constexpr dipui::Rect dipButton{3, 200, 65, 12};

// What the window shows while the editor is closed. L and the right bumper
// step through them in this order; each one's logical size and drawing are
// one row of the table in views.cpp.
enum class View : int64_t {
  Landscape = 0,  // the 384 x 216 canvas: a landscape layout, the panels, the DIP button
  Board = 1,      // the 240 x 240 board picture alone
  Tall = 2,       // the board picture stretched to 240 x 320
};
inline constexpr int64_t viewCount = 3;
View nextView(View v);

struct app {
  std::unique_ptr<game::Game> g;
  std::unique_ptr<video::Renderer> r;
  rgba::Image screen = rgba::New(240, 240);  // the board picture of the current frame
  std::unique_ptr<sound::Synth> synth;
  double acc = 0;
  int64_t coin = 0;
  View view = View::Landscape;
  rgba::Image land = rgba::New(384, 216);
  padTracker pad;
  bool relaxed = false;
  int64_t notice = 0;
  std::string noticeMsg;
  bool plus = true;
  std::unique_ptr<stats::Tracker> tr;
  int64_t trFrames = 0;
  std::unique_ptr<assets::ROMs> roms;
  std::unique_ptr<dipui::Screen> dip;
  bool hoverBtn = false;
  std::array<bool, 5> prevNav{};
  int64_t dipMX = 0, dipMY = 0;
  int64_t frames = 0;

  std::unique_ptr<assets::Gfx> gfx;     // decoded graphics the renderer reads
  pcm audio;                            // the audio stream over synth
  bool coinCarry = false;               // a coin whose update ran no board frame
  platform::Window window;              // set by the runner
  files::Writer disk;                   // writes the files off the update thread

  platform::Step Update(const platform::Input& input);
  void Draw(rgba::Image& target);
  std::pair<int64_t, int64_t> Layout(int64_t outsideW, int64_t outsideH) const;
  // Runs this update's board frames; true when at least one ran.
  bool runBoard(bool coinEvent);
  void resetMachine();
  // Hands the statistics to disk; at exit, follow with disk.Flush().
  void saveStats();
  void drawNotice(rgba::Image& target);
  void say(const std::string& msg);

  // The DIP editor's side of the shell (dip_editor.cpp). Each takes this
  // update's input and pad poll from the update that calls it.
  void openDips(bool fromPad);
  void dipOpenInput(const platform::Input& input, const padState& p);
  void updateDips(const platform::Input& input, const padState& p);
  void saveDips();

 private:
  platform::Step updateEditor(const platform::Input& input);
  platform::Step updatePlay(const platform::Input& input);
};

// The DIP editor for the game's switches, with hooks onto the app's current board.
std::unique_ptr<dipui::Screen> newDIPScreen(app& a);
// dips.json: the two switch bytes kept between runs (dip_file.cpp).
void loadDips(game::Game& g);
std::string dipsFile();

// Preference files in the user's configuration directory.
std::string plusFile();
std::string relaxedFile();
std::string statsFile();
bool loadPlus();
void savePlus(bool on);
bool loadRelaxed();
void saveRelaxed(bool on);
// The same, written by w on its thread.
void savePlus(bool on, files::Writer& w);
void saveRelaxed(bool on, files::Writer& w);

// ROM discovery and the ROM problem message. exeDir is the executable's
// folder and home the user's home folder, each empty when unknown.
std::vector<std::string> findROMs(const std::vector<std::string>& args, const std::string& exeDir,
                                  const std::string& home);
std::string romProblem(const assets::Error& err, const std::vector<std::string>& found);

// The ROM problem window's program: shows msg on a 240 x 240 screen.
struct errApp {
  std::string msg;
  platform::Step Update(const platform::Input&) { return platform::Step::Continue; }
  void Draw(rgba::Image& target) const;
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) const { return {240, 240}; }
};

// Start-up up to the window: the ROM set, preferences, board, renderer,
// editor, statistics and synthesiser. On a ROM problem, app is empty and
// problem holds the message for the ROM problem window.
struct started {
  std::unique_ptr<app> a;
  std::string problem;
};
started startUp(const std::vector<std::string>& args, const std::string& exeDir);

// Callbacks for a runner over the app (audio through the app's pcm adapter).
platform::Callbacks callbacks(app& a);
platform::Callbacks callbacks(errApp& e);

}  // namespace app
