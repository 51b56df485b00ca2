// The headless runner: the same program on a fake platform, one draw per
// update, no window and no audio device; input comes from a script.
//
//   [SOURCE...] [-classic|--classic] --updates N [--script FILE] [--shot U:FILE.png]... [--wav FILE.wav]
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/runner.h"

namespace platform {

struct HeadlessOptions {
  int64_t updates = 0;
  std::string script;
  std::multimap<int64_t, std::string> shots;  // update -> PNG path
  std::string wav;
  std::vector<std::string> programArgs;       // argv[0], the sources and -classic, for the program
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

// Parses the command line; an error message when it is malformed.
std::string ParseHeadless(const std::vector<std::string>& args, HeadlessOptions& out);
// Parses a script; an error message naming the line when one is malformed.
std::string ParseScript(const std::string& text, std::vector<ScriptEvent>& out);

// Keeps the scripted devices and turns events into each update's Input.
struct scriptState {
  std::array<bool, KeyCount> held{};
  std::map<int64_t, Gamepad> pads;
  int64_t mouseX = 0, mouseY = 0;
  bool mouseHeld = false;

  Input apply(const std::vector<ScriptEvent>& events, int64_t update);
};

// Runs cb for opt.updates updates. Returns the exit status: 0 after the last
// update or when the program quits, 2 when the script or a file fails.
int RunHeadless(Callbacks& cb, const HeadlessOptions& opt);

// 48 kHz 16-bit stereo WAV of the given PCM bytes.
std::vector<uint8_t> wavFile(const std::vector<uint8_t>& pcm);

}  // namespace platform
