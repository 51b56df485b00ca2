// The run loop's side of the program: what a runner (the SDL window, or the
// headless one) calls, and what it offers back.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "platform/fit.h"
#include "platform/input.h"
#include "result/result.h"
#include "rgba/rgba.h"

namespace platform {

// Waiting: the update handed a board frame to the game's task and goes on
// when it is back (Callbacks' Begin and Resume).
enum class Step { Continue, Quit, Waiting };

// What a runner knows of its display.
struct Display {
  double hz = 0;       // refresh rate; 0 when unknown
  bool vsync = false;  // a present waits for the display's next refresh
};

// One pass of a run loop, as the program's pacing decides it from the clock.
struct Pass {
  int64_t updates = 0;  // updates to run now, each with its input read just before it
  bool draw = false;    // then draw and present
  int64_t wakeAt = 0;   // the clock reading at which the next pass is due
};

struct Callbacks {
  std::function<Step(const Input&)> Update;            // one tick, 60 a second
  // The same tick in parts, for a runner that may not wait (the browser
  // page's thread): Begin runs it until it waits for the game's task
  // (Waiting) or to its end; Ready says, never waiting, whether the task is
  // back; Resume goes on (Waiting again, or the tick's end). Sleeper: the
  // word to wait on from outside while it holds -1 (null: poll Ready).
  std::function<Step(const Input&)> Begin;
  std::function<bool()> Ready;
  std::function<Step()> Resume;
  std::function<const int*()> Sleeper;
  std::function<void(rgba::Image&)> Draw;              // paint the logical screen (cleared first)
  std::function<std::pair<int64_t, int64_t>(int64_t, int64_t)> Layout;  // outside size -> logical size
  // The picture is a screen that takes touches all over (the DIP editor's):
  // a runner whose own controls lie over the picture (the page's) moves
  // them away meanwhile. May be empty.
  std::function<bool()> Editing;
  std::function<void(std::span<uint8_t>)> Audio;       // fill 16-bit stereo frames (may be empty)
  // Given a monotonic clock reading in nanoseconds: what this pass does.
  std::function<Pass(int64_t now, const Display&)> Pace;
  // The window went out of the player's sight (minimised, or another window
  // took the focus): true; back in sight: false. Called on changes only.
  std::function<void(bool away)> Away;
  // A message of the runner's own for the notice line (the sound output went or came back).
  std::function<void(const std::string&)> Say;
  // The window's place changed (moved, resized, full screen on or off), once
  // it has settled; and once more at the end when it changed since.
  std::function<void(const WindowPlace&)> Placed;
};

// The notice when the program plays without sound.
inline constexpr const char* NoSoundNotice = "NO SOUND OUTPUT: PLAYING ON IN SILENCE";

// What the program may ask of its window.
struct Window {
  std::function<void()> ToggleFullscreen;
  // Moves the sound to the next output device, the system's default coming
  // after the last one; returns the name of the device now wanted (empty for
  // the default) and whether it is playing.
  std::function<std::pair<std::string, bool>()> NextSoundDevice;
};

// The local date and time now, on every platform.
std::tm LocalNow();

// The date and time, then the message, as one line on the standard error stream.
void LogLine(const std::string& msg);

// The same entry as text, ending in a line feed.
std::string LogEntry(const std::string& msg);

// The log file in the configuration directory, kept where no one would see the
// standard error stream (a windowed program on Windows).
inline constexpr const char* LogFileName = "kestrove.log";

// The log's bound: a file grown past it keeps its newest entries, about half
// of it, before the next one is added.
inline constexpr size_t LogLimit = 64 * 1024;

// Appends the entry to LogFileName in dir, creating dir (0755) when missing.
// The error when dir is empty (Missing) or the file cannot be written
// (Unwritable). Every caller has said the entry on the standard error stream
// already: the log file is the second place, so callers may ignore this.
result::Done AppendLog(const std::string& dir, const std::string& msg);

}  // namespace platform
