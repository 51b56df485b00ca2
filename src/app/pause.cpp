// Pause: the board stops between two board frames. Nothing of it, of the
// statistics or of the sound program moves on while paused, so a game with
// pauses is the same game as without them, only later.
#include "app/app.h"

namespace app {
namespace {

constexpr const char* pausedNotice = "PAUSED";

}  // namespace

void app::setPaused(bool on) {
  paused = on;
  // The audio thread fades the sound out and then stops running the synthesiser.
  audio.Paused.store(on, std::memory_order_relaxed);
  if (on) {
    say(pausedNotice);
  } else if (noticeMsg == pausedNotice) {
    notice = 0;  // it goes when the pause does
  }
}

// The notice stays for as long as the pause; another notice (a screenshot's)
// shows for its time, then "PAUSED" comes back.
void app::holdPausedNotice() {
  if (notice < 1 || noticeMsg == pausedNotice) say(pausedNotice);
}

}  // namespace app
