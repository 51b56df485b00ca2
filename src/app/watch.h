// Watching a recording in the browser: the page is told when the playback
// has ended, so it can say so (packaging/web/watch.js). Nothing elsewhere.
#pragma once

namespace app {

void replayEnded();

}  // namespace app
