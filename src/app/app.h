// The application object: the board, its picture, its sound and its statistics,
// driven one update at a time by a runner (the SDL window or the headless one).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/desktop.h"
#include "app/keys.h"
#include "app/pad.h"
#include "app/pcm.h"
#include "app/submit.h"
#include "assets/assets.h"
#include "dipui/screen.h"
#include "files/files.h"
#include "game/game.h"
#include "platform/input.h"
#include "platform/runner.h"
#include "replay/format.h"
#include "replay/resim.h"
#include "replay/restart.h"
#include "replay/session.h"
#include "rgba/rgba.h"
#include "sound/synth.h"
#include "stats/stats.h"
#include "video/video.h"

namespace app {

inline constexpr double frameStep = 0.9574;  // board frames per update (57.444 a second)
inline constexpr int64_t coinPulse = 3;      // board frames the coin bit stays up
inline constexpr int64_t noticeFrames = 150; // drawn frames a notice stays

// The pixels a notice line covered on the logical screen, put back before the
// next draw, so that the views that redraw only what changed find their own
// last picture there as if no notice had been drawn.
struct underNotice {
  underNotice();                 // with room for a line across the widest screen
  const uint8_t* pix = nullptr;  // the screen they were taken from; none when null
  int64_t stride = 0;
  rgba::Rectangle at;            // where, inside that screen
  std::vector<uint8_t> bytes;    // its rows, one after another

  void save(const rgba::Image& im, rgba::Rectangle r);
  // Puts them back when im is the screen they came from; then holds none.
  void restore(rgba::Image& im);
};

// A notice line as DebugPrint draws it, made once for its text and place: the
// pixels it writes over any picture (the same whatever lies below), and a
// mask of them, then laid over the screen a row at a time.
struct noticeStamp {
  noticeStamp();                // with room for a line across the widest screen
  std::string text;
  int64_t x = 0, y = 0;
  rgba::Rectangle in;           // the image's bounds it was made for
  bool made = false;
  rgba::Image drawn;            // over DebugExtent within in; 0 where nothing is written
  std::vector<uint32_t> mask;   // all ones where drawn is written, a pixel each

  // What DebugPrint(im, text, x, y) draws.
  void draw(rgba::Image& im, std::string_view text, int64_t x, int64_t y);
};
inline constexpr int64_t statsInterval = 600;  // updates between periodic statistics saves
inline constexpr dipui::Rect dipButton{3, 200, 65, 12};
inline constexpr int64_t fastSteps = 8;
// How long F8 waits for its re-run before the game goes on beside it.
inline constexpr std::chrono::milliseconds loadWaitDefault{8};        // updates' worth of board frames a fast-forwarded update runs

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

// A saved state being read and re-run on a thread of its own (replays.cpp).
struct stateLoad {
  std::thread th;
  std::atomic<bool> done{false};
  std::atomic<bool> stop{false};
  replay::Recording rec;       // the state read
  replay::Resumed res;         // its re-run
  result::Done err;            // why it cannot be loaded: its kind picks the notice
  ~stateLoad();                // stops the re-run and waits for its thread
};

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
  underNotice under;  // what the last drawn notice covered (views.cpp)
  noticeStamp stamp;  // the notice line's pixels (views.cpp)
  bool plus = true;
  std::unique_ptr<stats::Tracker> tr;
  int64_t trFrames = 0;
  std::unique_ptr<assets::ROMs> roms;
  std::unique_ptr<dipui::Screen> dip;
  bool hoverBtn = false;
  // The plus layout's side panels kept between draws: the canvas holding its
  // last picture (none once anything else drew on the screen), what the
  // statistics panels showed there, and whether they stayed in the panels.
  const uint8_t* landKept = nullptr;
  stats::PanelsShown panelsShown;
  bool panelsInside = false;
  // How the DIP button was last drawn there: lit, disabled, starred.
  std::array<bool, 3> buttonShown{};
  std::array<bool, 5> prevNav{};
  int64_t dipMX = 0, dipMY = 0;
  int64_t frames = 0;

  std::unique_ptr<assets::Gfx> gfx;     // decoded graphics the renderer reads
  pcm audio;                            // the audio stream over synth
  bool coinCarry = false;               // a coin whose update ran no board frame
  platform::Window window;              // set by the runner
  std::array<uint8_t, game::NVRAMSize> batterySaved{};  // the board's battery RAM as last written
  // The board's battery RAM came from a recording (a playback, a load):
  // hiscores.bin keeps the player's own table and is not written from it.
  bool recordedBattery = false;
  std::array<uint8_t, game::NVRAMSize> loadedBattery{};  // the battery RAM a load or playback brought
  bool toldTableNotKept = false;        // "HIGH SCORE NOT KEPT" was said for this load
  replay::Identity romID{};             // the ROM set's, for recordings
  replay::Session session;              // the recording of this run, and a playback
  replay::Restart restart;              // the quiet restart in a long attract mode (replays.cpp)
  bool fastForward = false;             // a playback runs fastSteps times as fast
  files::InstanceLock instance;         // this copy alone writes the configuration folder
  files::Writer disk;                   // writes the files off the update thread
  keyBindings keys = defaultKeys();     // the keys in effect (keys.txt, pause.cpp)
  bool paused = false;                  // the board stands still (pause.cpp)
  bool shotWanted = false;              // the next Draw saves a screenshot (screenshot.cpp)
  windowPrefs desk;                     // window.txt (desktop.cpp)
  soundPrefs audioPrefs;                // sound.txt (desktop.cpp)
  bool awayPaused = false;              // the pause came from the player going away
  bool classic = false;                 // -classic: this run's view is not remembered
  std::chrono::milliseconds loadWait = loadWaitDefault;  // the headless runner waits for a load to finish
  bool batchFrames = false;             // the headless runner: board frames follow each other at once
  std::unique_ptr<stateLoad> loading;   // F8's re-run, while it runs beside the game
  submission ranked;                    // a game over offered to the rankings (submit.cpp)
  // The files written during play, their paths found at the first write
  // and kept (the configuration folder is this copy's for the run), so that a
  // save makes no string of its own.
  struct writtenFiles {
    std::string stats, battery, plus, relaxed;
  } paths;

  platform::Step Update(const platform::Input& input);
  // The same update in parts, for a runner that may not wait for the game's
  // task (the browser page's): Begin runs it up to a board frame it hands to
  // the task (Step::Waiting) or to its end; BoardDone says, never waiting,
  // whether that frame is back; Resume goes on from there (Waiting again
  // for the update's next board frame). BoardSleeper is Sleeper of the board
  // in flight (game.h), null when none is. Update is Begin, and a Resume
  // after each board frame comes back.
  platform::Step Begin(const platform::Input& input);
  bool BoardDone();
  const int* BoardSleeper();
  platform::Step Resume();
  void Draw(rgba::Image& target);
  // The logical screen for an outside (window, page) of that size; a turn
  // of the outside to tall or back steps the view (views.cpp).
  std::pair<int64_t, int64_t> Layout(int64_t outsideW, int64_t outsideH);
  // The picture is the editor's, which takes touches all over.
  bool Editing() const;
  // Starts this update's board frames; true when at least one is due (the
  // first is in flight on the board's task then, the rest follow it).
  bool runBoard(bool coinEvent);
  void resetMachine();
  // Hands the statistics to disk; at exit, follow with disk.Flush().
  void saveStats();
  void keepBattery();  // writes the battery RAM's file when the board changed it
  void drawNotice(rgba::Image& target);
  void say(std::string_view msg);  // into noticeMsg's own storage: a notice makes no string
  // A file the writer could not write: in the log, the log file and on the notice line.
  void reportLoss(const result::Error& lost);

  // Pause (pause.cpp): the board, the statistics and the sound stand still
  // between two board frames, with "PAUSED" on the notice line.
  void setPaused(bool on);
  void holdPausedNotice();
  // The desktop (desktop.cpp): the player left the window or came back; the
  // window's new place; the view remembered; the volume and sound output keys.
  void away(bool gone);
  void placed(const platform::WindowPlace& p);
  void keepView();
  void soundControls(const platform::Input& input);
  // Saves what target shows as a PNG in the screenshots folder (screenshot.cpp).
  void saveScreenshot(const rgba::Image& target);

  // Recordings (replays.cpp): a new one for a new board, a playback from a
  // file (the message when it cannot be played), the playback's keys, the
  // board frames an update's worth of time stands for, the save and load keys.
  void startRecording(replay::Origin from);
  result::Done startReplay(const std::string& path);
  std::string replayNotice() const;  // what a playback's keys are
  std::string submitOffer() const;   // the rankings' offer, with its key (submit.cpp)
  void replayControls(const platform::Input& input);
  int64_t boardSteps() const;
  void saveState();
  // F8: starts reading and re-running the saved state; true when it took
  // over within loadWait (otherwise it goes on beside the game).
  bool loadState();
  // Lets a finished load take over; true when one did.
  bool finishLoad();
  // The board, tracker and sound program become those of a re-run of the
  // recording's first frames, and the recording goes on from there.
  bool adoptRecording(const replay::Recording& r, int64_t frames);
  uint64_t adoptBoard(replay::Resumed& res);
  // After an update's board frames: runs the fresh board of the quiet restart
  // while the machine idles in attract mode, and lets it take over when the
  // running board shows its picture. True when a fresh board frame is in
  // flight (the update goes on in Resume, then takeOver); else it is done.
  bool restartQuietly();
  void takeOver();

  // The DIP editor's side of the shell (dip_editor.cpp). Each takes this
  // update's input and pad poll from the update that calls it.
  void openDips(bool fromPad);
  void dipOpenInput(const platform::Input& input, const padState& p);
  void updateDips(const platform::Input& input, const padState& p);
  void saveDips();

 private:
  // The outside's shape as Layout last saw it, and the view a turn to tall
  // replaced; shapeChose while the view is the one a turn chose.
  bool shapeSeen = false, shapeTall = false, shapeChose = false;
  View wideView = View::Landscape;
  void followShape(int64_t w, int64_t h);
  void pickView(View v) {  // the player's pick (L, the right bumper)
    view = v;
    shapeChose = false;
  }
  bool inFrame = false;    // a board frame is on the board's task
  bool frameBack = false;  // and has come back (BoardDone took the hand-back)
  bool freshInFrame = false;  // that board is the quiet restart's fresh one
  game::Game& flying() { return freshInFrame ? restart.Flying() : *g; }
  bool saveAfter = false;  // the update's Save key, acted on once its board frames are back
  void startBoardFrame(bool coinEvent);
  bool boardFrameBack();  // after a board frame; false when the next one is in flight
  bool afterBoard(bool ran);  // false when a fresh board frame is in flight
  void afterRestart();
  platform::Step endUpdate(platform::Step s);
  platform::Step updateAny(const platform::Input& input);
  platform::Step updateEditor(const platform::Input& input);
  platform::Step updatePlay(const platform::Input& input);
};

// The DIP editor for the game's switches, with hooks onto the app's current board.
std::unique_ptr<dipui::Screen> newDIPScreen(app& a);
// window.txt and sound.txt into the app: the view (unless classic), the volume.
void loadDesktop(app& a, bool classic);
// dips.json: the two switch bytes kept between runs (dip_file.cpp).
void loadDips(game::Game& g);

// Preference files in the user's configuration directory, and where the
// statistics and switch files live (empty when that directory is unknown).
std::string inConfigDir(const char* name);  // any file of that directory
std::string plusFile();
std::string relaxedFile();
std::string statsFile();
std::string dipsFile();

// The board's battery-backed RAM (the high score table) in hiscores.bin.
std::string batteryFile();
void loadBattery(game::Game& g);  // leaves the memory as it is when the file is missing or the wrong size
// Hands the battery RAM to disk for path (batteryFile(); nothing when empty).
void saveBattery(const game::Game& g, files::Writer& disk, const std::string& path);
bool loadPlus();
void savePlus(bool on);
bool loadRelaxed();
void saveRelaxed(bool on);
// The same, written by w on its thread to path (plusFile(), relaxedFile();
// nothing when empty).
void savePlus(bool on, files::Writer& w, const std::string& path);
void saveRelaxed(bool on, files::Writer& w, const std::string& path);
// A file's path kept in slot, found by find the first time it is known.
const std::string& keptPath(std::string& slot, std::string (*find)());

// "--replay FILE" taken out of the arguments: the file (empty when there is
// no --replay), or Invalid ("--replay needs a file").
result::Of<std::string> takeReplayArg(std::vector<std::string>& args);
// The save state's file in the configuration directory; empty when it is unknown.
std::string stateFile();
// The headless runner's --verify: prints the frames and scores of a re-run of
// the playback's recording; 0 when the scores match the recording's.
int verifyReplay(app& a, const std::string& path);

// ROM discovery and the ROM problem message. exeDir is the executable's
// folder and home the user's home folder, each empty when unknown.
std::vector<std::string> findROMs(const std::vector<std::string>& args, const std::string& exeDir,
                                  const std::string& home);
std::string romProblem(const assets::Error& err, const std::vector<std::string>& found);
// The text as the ROM problem window shows it: lines longer than the window's
// 38 columns broken after a path separator or at a space (which goes), and
// where there is none, at the edge.
std::string windowText(const std::string& text);

// When the program runs from a folder that an archive tool unpacked it into
// for the moment (started from inside the release zip, without extracting
// it), the paragraph that says so, put before the ROM problem; else empty.
std::string insideZipNote(const std::string& exeDir);

// The ROM problem window's program: shows msg on a 240 x 240 screen; Escape
// or Return closes it, as its close button does.
struct errApp {
  std::string msg;
  platform::Step Update(const platform::Input& in) {
    bool done = in.pressed[platform::KeyEscape] || in.pressed[platform::KeyEnter];
    return done ? platform::Step::Quit : platform::Step::Continue;
  }
  void Draw(rgba::Image& target) const;
  std::pair<int64_t, int64_t> Layout(int64_t, int64_t) const { return {240, 240}; }
};

// Start-up up to the window: the ROM set, preferences, board, renderer,
// editor, statistics and synthesiser. The error's message is the ROM problem
// window's text (the loader's error, of its kind, as the cause), or Refused
// with alreadyRunning's when another copy holds the configuration folder.
struct started {
  std::unique_ptr<app> a;
  std::string replayPath;  // from --replay
  result::Done replay;     // the recording cannot be played: why (the app runs live)
};
result::Of<started> startUp(const std::vector<std::string>& args, const std::string& exeDir);
// The message when another copy of the program holds the configuration folder dir.
std::string alreadyRunning(const std::string& dir);

// Callbacks for a runner over the app (audio through the app's pcm adapter).
platform::Callbacks callbacks(app& a);
platform::Callbacks callbacks(errApp& e);

}  // namespace app
