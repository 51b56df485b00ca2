// The SDL2 runner: a resizable window fed at a fixed 60 updates a second,
// drawing at the display's rate, the logical screen scaled uniformly to fit,
// centred, with black margins; keyboard, mouse, touch and gamepads; and the
// audio device that pulls 16-bit stereo frames on SDL's audio thread. Without
// a sound output the program plays on in silence, and takes up a device that
// appears later.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/runner.h"

namespace platform {

// The audio device and what feeds it, owned by whoever opens it; it must stay
// where it is while open, since SDL's audio thread calls through it.
struct Audio {
  std::function<void(std::span<uint8_t>)> pull;  // fills 16-bit stereo frames, on SDL's audio thread
  uint32_t device = 0;                           // SDL's device id; 0 while closed
  std::string wanted;                            // the output device's name; empty for the system's default
  bool subsystem = false;                        // SDL's audio is initialised
  bool page = false;        // in the browser: the page's own output plays (webaudio.h), not SDL's
  bool pageFailed = false;  // it could not start there: SDL's plays
  std::atomic<bool> running{false};  // SDL's audio thread has called back once
};

struct WindowOptions {
  std::string title;
  int64_t width = 0, height = 0;  // the picture's size: the first window is a whole multiple of it
  std::string exeDir;     // where a gamecontrollerdb.txt may sit beside the program
  std::string configDir;  // the user's kestrove configuration directory, or empty
  const rgba::Image* icon = nullptr;  // the window's icon, when given
  WindowPlace place;      // where the window was last time, when known
  Audio* audio = nullptr; // the sound output, opened again by the loop when it goes or was never there
};

// Opens the audio device at 48 000 Hz, 16-bit signed stereo, with a buffer of
// about 60 ms, pulling from pull, and starts it: the wanted device, or the
// system's default where that cannot be opened. In the browser the page's
// own output comes first (an AudioWorklet, about 43 ms ahead), SDL's where
// it cannot play. The error gives SDL's reason ("audio: ...", Refused).
result::Done OpenAudio(Audio& out, std::function<void(std::span<uint8_t>)> pull);
void CloseAudio(Audio& out);

// Runs the loop until the window is closed or Update returns Quit. win, when
// given, receives the program's window controls. Succeeds after a regular
// end; otherwise the error says what could not be opened ("window: ...").
result::Done RunSDL(Callbacks& cb, const WindowOptions& opt, Window* win);

// The SDL scancode the runner reads as k (KeyEnter: Return; the keypad's
// Enter is read as it too).
int ScancodeOf(Key k);

}  // namespace platform
