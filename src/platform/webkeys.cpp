#include "platform/webkeys.h"

#include <emscripten.h>

#include <array>

namespace platform {
namespace {

std::array<int, KeyCount> fingers{};  // fingers holding each key now
std::array<bool, KeyCount> went{};    // went down since the last update

// The shape the page asks for: 0 any, 1 taller than wide, 2 wider than tall.
int wanted = 0;
int tries = 0;         // view presses left for the present wish
int64_t waitDraws = 0; // draws to wait for a press to show
bool pressView = false;

constexpr int maxTries = 3;  // the program's views, in turn

}  // namespace

void addPageKeys(Input& in) {
  for (int k = 0; k < KeyCount; k++) {
    if (fingers[k] > 0) in.held[k] = true;
    if (went[k]) in.pressed[k] = true;
  }
  went = {};
  if (pressView) {
    in.pressed[KeyL] = true;
    pressView = false;
  }
}

void followPageShape(int64_t w, int64_t h) {
  static int64_t shownW = 0, shownH = 0;
  if (w != shownW || h != shownH) {
    shownW = w;
    shownH = h;
    EM_ASM({ Module.kestroveLogical = $0 + 'x' + $1; }, static_cast<double>(w), static_cast<double>(h));
  }
  if (wanted == 0 || tries == 0) return;
  if ((wanted == 1 && h > w) || (wanted == 2 && w > h)) {
    tries = 0;
    return;
  }
  if (waitDraws > 0) {
    waitDraws--;
    return;
  }
  pressView = true;
  tries--;
  waitDraws = 6;
}

}  // namespace platform

extern "C" {

// name: a key's name as KeyByName reads it; down: 1 as a finger goes down, 0 as it comes up.
EMSCRIPTEN_KEEPALIVE void kestrovePageKey(const char* name, int down) {
  using namespace platform;
  const Key k = KeyByName(name);
  if (k == KeyCount) return;
  if (down) {
    fingers[k]++;
    went[k] = true;
  } else if (fingers[k] > 0) {
    fingers[k]--;
  }
}

// shape: 0 any, 1 tall (portrait), 2 wide (landscape).
EMSCRIPTEN_KEEPALIVE void kestrovePageShape(int shape) {
  using namespace platform;
  if (shape == wanted) return;
  wanted = shape;
  tries = shape == 0 ? 0 : maxTries;
  waitDraws = 0;
}

}
