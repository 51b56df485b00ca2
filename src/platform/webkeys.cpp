#include "platform/webkeys.h"

#include <emscripten.h>

#include <array>

namespace platform {
namespace {

std::array<int, KeyCount> fingers{};  // fingers holding each key now
std::array<bool, KeyCount> went{};    // went down since the last update

}  // namespace

void addPageKeys(Input& in) {
  for (int k = 0; k < KeyCount; k++) {
    if (fingers[k] > 0) in.held[k] = true;
    if (went[k]) in.pressed[k] = true;
  }
  went = {};
}

void tellPage(int64_t w, int64_t h, bool editing) {
  static int64_t shownW = 0, shownH = 0;
  static int shownEditing = -1;
  if (w != shownW || h != shownH) {
    shownW = w;
    shownH = h;
    EM_ASM({ Module.kestroveLogical = $0 + 'x' + $1; }, static_cast<double>(w), static_cast<double>(h));
  }
  if (int(editing) != shownEditing) {
    shownEditing = int(editing);
    EM_ASM(
        {
          Module.kestroveEditing = !!$0;
          if (typeof Kestrove !== 'undefined' && Kestrove.editorShown) Kestrove.editorShown(!!$0);
        },
        shownEditing);
  }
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

}
