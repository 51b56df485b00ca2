/*
 * Finds a compiled-in window picture by its width and copies its pixels into a new image, with a
 * default size chosen by platform.
 */
#include "packaging/icon/window_icon.h"

namespace icon {

rgba::Image WindowImage(int size) {
  for (int i = 0; i < WindowIconCount; i++) {
    const WindowIcon& w = WindowIcons[i];
    if (w.W != size) continue;
    rgba::Image im = rgba::New(w.W, w.H);
    im.Pix.assign(w.RGBA, w.RGBA + static_cast<size_t>(w.W) * w.H * 4);
    return im;
  }
  return {};
}

rgba::Image WindowImage() {
#ifdef _WIN32
  return WindowImage(32);
#else
  return WindowImage(64);
#endif
}

}  // namespace icon
