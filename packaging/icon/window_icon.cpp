#include "packaging/icon/window_icon.h"

namespace icon {

rgba::Image WindowImage() {
  rgba::Image im = rgba::New(WindowW, WindowH);
  im.Pix.assign(WindowRGBA, WindowRGBA + static_cast<size_t>(WindowW) * WindowH * 4);
  return im;
}

}  // namespace icon
