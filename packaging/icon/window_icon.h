// The window's icon, written at build time by kestrove-icons from the same art
// as the program's icon files.
#pragma once

#include <cstdint>

#include "rgba/rgba.h"

namespace icon {

struct WindowIcon {
  int W = 0, H = 0;
  const uint8_t* RGBA = nullptr;  // W × H pixels, R G B A, row by row
};

// One picture for each of icon::WindowSizes, smallest first.
extern const WindowIcon WindowIcons[];
extern const int WindowIconCount;

// The picture of that size; an empty image when there is none.
rgba::Image WindowImage(int size);

// The picture the program gives its window. On Windows the 32-pixel one: the
// size of the big icon Windows takes from the program's resources, which it
// shrinks for the title bar. Elsewhere the 64-pixel one, which the desktop
// scales to what it shows.
rgba::Image WindowImage();

}  // namespace icon
