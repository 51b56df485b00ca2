// The headless runner: the same program on a fake platform, one draw per
// update, no window and no audio device; input comes from a script.
//
//   [SOURCE...] [-classic|--classic] [--replay FILE] --updates N [--script FILE] [--shot U:FILE.png]... [--wav FILE.wav]
//   [SOURCE...] --replay FILE --verify
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/runner.h"

namespace platform {

// The most sound bytes a WAV file holds: its sizes are 32-bit, the RIFF size
// counting 36 bytes of header besides the frames (whole 4-byte frames only).
inline constexpr uint64_t maxWavData = (0xFFFFFFFFull - 36) / 4 * 4;

struct HeadlessOptions {
  int64_t updates = 0;
  std::string script;
  std::multimap<int64_t, std::string> shots;  // update -> PNG path
  std::string wav;
  bool verify = false;                        // check the --replay recording's scores instead of running
  std::vector<std::string> programArgs;       // argv[0], the sources, -classic and --replay FILE, for the program
  uint64_t wavLimit = maxWavData;             // sound bytes the WAV may take (lowered by tests)
};

// One scripted input event, applied before update `at` runs.
struct ScriptEvent {
  int64_t at = 0;
  enum Kind { KeyDown, KeyUp, PadConnect, PadDisconnect, PadButton, PadAxis, MouseMove, MouseDown, MouseUp, TouchAt } kind{};
  int64_t a = 0, b = 0;  // key; pad index and button/axis; mouse or touch x, y
  double value = 0;      // axis value, or 1/0 for a button down/up
};

// The runner's own options, one line each, for --help.
extern const std::vector<std::string> HeadlessHelp;

// Parses the command line; the error (Invalid) when it is malformed: a missing
// or bad value, an option the runner does not know, a shot after the last update.
result::Done ParseHeadless(const std::vector<std::string>& args, HeadlessOptions& out);
// Parses a script; the error (Invalid) names the line when one is malformed.
// The events come out in update order (lines of one update in file order).
result::Done ParseScript(const std::string& text, std::vector<ScriptEvent>& out);

// Keeps the scripted devices and turns events into each update's Input.
// Updates are applied in increasing order over events in update order.
struct scriptState {
  std::array<bool, KeyCount> held{};
  std::map<int64_t, Gamepad> pads;
  int64_t mouseX = 0, mouseY = 0;
  bool mouseHeld = false;
  size_t next = 0;  // the first event not yet applied

  Input apply(const std::vector<ScriptEvent>& events, int64_t update);
  // The same into in, reusing its lists, so that the steady state allocates nothing.
  void applyInto(const std::vector<ScriptEvent>& events, int64_t update, Input& in);
};

// A WAV file written as the sound comes: the header with its sizes open, the
// frames, then the sizes filled in by close. Frames past limit are dropped
// and full is set.
struct wavStream {
  std::ofstream f;
  std::string path;   // the file, for its errors
  uint64_t data = 0;  // sound bytes written
  uint64_t limit = maxWavData;
  bool full = false;

  result::Done open(const std::string& file);  // Unwritable: "FILE: cannot write"
  void add(std::span<const uint8_t> frames);
  // Fixes the header and closes the file; the error when any write failed.
  result::Done close();
};

// Runs cb for opt.updates updates. Returns the exit status: 0 after the last
// update or when the program quits, 2 when the script or a file fails or the
// sound outgrew the WAV file.
// One screen and one sound block serve every update: nothing grows with the run.
int RunHeadless(Callbacks& cb, const HeadlessOptions& opt);

// The 44-byte header of a 48 kHz 16-bit stereo WAV holding data sound bytes.
std::array<uint8_t, 44> wavHeader(uint32_t data);

}  // namespace platform
