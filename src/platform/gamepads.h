// The SDL game-controller side of the runner: opens pads as they come and go
// and reads them in the standard layout the program understands.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "result/result.h"

namespace platform {

// One opened device. A joystick SDL has no mapping for is kept too (as a raw
// joystick) so that it is listed, but it reads as standard = false.
struct openPad {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;  // set when SDL knows its layout
  SDL_Joystick* joystick = nullptr;          // set for a pad without a mapping
};

// The opened pads, in the order they were connected.
struct gamepads {
  std::vector<openPad> pads;
  bool started = false;  // the game-controller subsystem is ours to stop
};

// Starts SDL's game-controller subsystem, adds the mappings of gamecontrollerdb.txt
// in exeDir and in configDir (each when present; SDL's built-in database is always
// there) and opens every pad already connected. The error when the subsystem
// cannot start ("gamepads: ...", Refused); the program then runs without pads.
result::Done openGamepads(gamepads& g, const std::string& exeDir, const std::string& configDir);

// Hot-plugging: opens and closes pads on SDL's device added/removed events; other
// events are ignored, so every event may be passed in.
void handleGamepadEvent(gamepads& g, const SDL_Event& e);

// The current state of every opened pad in the standard layout, as of the last
// time SDL pumped its events.
std::vector<Gamepad> readGamepads(const gamepads& g);

// Closes every pad and stops the subsystem started by openGamepads.
void closeGamepads(gamepads& g);

}  // namespace platform
