#include "platform/gamepads.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace platform {

namespace {

// SDL's controller buttons at their standard-layout numbers (6 and 7, the
// triggers, are axes in SDL).
constexpr std::pair<SDL_GameControllerButton, int> standardButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, 0},
    {SDL_CONTROLLER_BUTTON_B, 1},
    {SDL_CONTROLLER_BUTTON_X, 2},
    {SDL_CONTROLLER_BUTTON_Y, 3},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
    {SDL_CONTROLLER_BUTTON_BACK, 8},
    {SDL_CONTROLLER_BUTTON_START, 9},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 10},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 11},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 12},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 13},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 14},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 15},
    {SDL_CONTROLLER_BUTTON_GUIDE, 16},
};

constexpr std::pair<SDL_GameControllerAxis, int> standardTriggers[] = {
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 6},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 7},
};

constexpr SDL_GameControllerAxis standardAxes[] = {
    SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};

// SDL's axes run from -32768 to 32767; both ends become exactly -1 and 1.
double scaleAxis(Sint16 v) { return v < 0 ? v / 32768.0 : v / 32767.0; }

void addMappings(const std::string& dir) {
  if (dir.empty()) return;
  // Joined as text: SDL takes UTF-8 paths, as the program keeps them, which
  // std::filesystem on Windows would not give back.
  std::string file = dir + "/gamecontrollerdb.txt";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(std::u8string(file.begin(), file.end())), ec)) return;
  // SDL skips the lines it cannot use, so one bad line costs only that pad's mapping.
  SDL_GameControllerAddMappingsFromFile(file.c_str());
}

openPad* find(gamepads& g, SDL_JoystickID id) {
  auto it = std::find_if(g.pads.begin(), g.pads.end(), [id](const openPad& p) { return p.id == id; });
  return it == g.pads.end() ? nullptr : &*it;
}

void closePad(openPad& p) {
  if (p.controller) SDL_GameControllerClose(p.controller);
  if (p.joystick) SDL_JoystickClose(p.joystick);
  p.controller = nullptr;
  p.joystick = nullptr;
}

// Opens the device at a device index once: SDL announces a mapped pad both as
// a joystick and as a controller, and announces the pads openGamepads already
// opened when its events are first pumped.
void openDevice(gamepads& g, int index) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  if (id < 0 || find(g, id)) return;
  if (SDL_IsGameController(index)) {
    if (SDL_GameController* c = SDL_GameControllerOpen(index)) g.pads.push_back({id, c, nullptr});
  } else if (SDL_Joystick* j = SDL_JoystickOpen(index)) {
    g.pads.push_back({id, nullptr, j});
  }
}

void closeDevice(gamepads& g, SDL_JoystickID id) {
  openPad* p = find(g, id);
  if (!p) return;
  closePad(*p);
  g.pads.erase(g.pads.begin() + (p - g.pads.data()));
}

Gamepad readPad(const openPad& p) {
  Gamepad out;
  out.id = p.id;
  if (!p.controller) return out;  // no mapping: its buttons mean nothing to us
  out.standard = true;
  for (auto [b, n] : standardButtons) out.button[n] = SDL_GameControllerGetButton(p.controller, b) != 0;
  for (auto [a, n] : standardTriggers) {
    out.button[n] = SDL_GameControllerGetAxis(p.controller, a) > SDL_JOYSTICK_AXIS_MAX / 2;
  }
  for (size_t i = 0; i < std::size(standardAxes); ++i) {
    out.axis[i] = scaleAxis(SDL_GameControllerGetAxis(p.controller, standardAxes[i]));
  }
  return out;
}

}  // namespace

result::Done openGamepads(gamepads& g, const std::string& exeDir, const std::string& configDir) {
  if (!g.started) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      return result::Fail(result::Kind::Refused, std::string("gamepads: ") + SDL_GetError());
    }
    g.started = true;
  }
  addMappings(exeDir);
  addMappings(configDir);  // loaded last, so the player's own mapping wins
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openDevice(g, i);
  return {};
}

void handleGamepadEvent(gamepads& g, const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      openDevice(g, e.cdevice.which);
      break;
    case SDL_JOYDEVICEADDED:
      openDevice(g, e.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closeDevice(g, e.cdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      closeDevice(g, e.jdevice.which);
      break;
    default:
      break;
  }
}

std::vector<Gamepad> readGamepads(const gamepads& g) {
  std::vector<Gamepad> out;
  out.reserve(g.pads.size());
  for (const auto& p : g.pads) out.push_back(readPad(p));
  return out;
}

void closeGamepads(gamepads& g) {
  for (auto& p : g.pads) closePad(p);
  g.pads.clear();
  if (g.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  g.started = false;
}

}  // namespace platform
