/*
 * Dispatches a DOM event on the browser's main thread without waiting for it.
 */
#include "app/watch.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace app {

void replayEnded() {
#ifdef __EMSCRIPTEN__
  MAIN_THREAD_ASYNC_EM_ASM({ window.dispatchEvent(new CustomEvent('kestrove-replay-end')); });
#endif
}

}  // namespace app
