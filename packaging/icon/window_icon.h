// The window's icon, written at build time by kestrove-icons from the same art
// as the program's icon files.
#pragma once

#include <cstdint>

#include "rgba/rgba.h"

namespace icon {

extern const int WindowW;
extern const int WindowH;
extern const uint8_t WindowRGBA[];  // WindowW × WindowH pixels, R G B A, row by row

// The same pixels as an image.
rgba::Image WindowImage();

}  // namespace icon
