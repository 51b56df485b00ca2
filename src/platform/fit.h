// Where the window goes and how big it is, from the displays' usable areas
// (the screen less the taskbar or panels), their scaling and what the last
// run left. A pure function, so every kind of display can be tried in a test.
//
// The first window takes the largest whole multiple of the picture that
// leaves more than a fifth of the usable area free on both axes, counted in the
// display's own pixels (so the picture stays crisp on a scaled display): 3x on
// 1920 x 1080, 2x on 1366 x 768. Where not even 1x fits that way, 1x where it
// fits the usable area at all, else the largest size of the picture's shape
// that does. It is centred on the first display, its title bar inside the
// usable area.
//
// A saved window whose title bar shows on no current display (a monitor that
// has gone, a smaller one) is placed as a first window, keeping its size when
// that still fits; otherwise its position stays, its size made to fit.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

struct Area {
  int64_t x = 0, y = 0, w = 0, h = 0;  // in the units window positions are given in
};

struct DisplayArea {
  Area usable;        // the display less its taskbars and panels
  double scale = 1;   // display pixels per unit of Area (1.5 at 150 % where units are points)
};

struct WindowPlace {
  bool known = false;  // false: nothing saved
  Area at;             // the window's inside (without its frame), windowed
  bool fullscreen = false;
};

// The room a window's frame takes above its inside: the title bar.
inline constexpr int64_t TitleBar = 32;
// How much of the title bar must show on a display for a saved place to stand.
inline constexpr int64_t TitleShown = 48;

// The first display in the list is the primary one. Nothing fits without a
// display: the saved place (or the picture at 3x) is returned as it is.
WindowPlace FitWindow(std::span<const DisplayArea> displays, const WindowPlace& saved, int64_t pictureW,
                      int64_t pictureH);

}  // namespace platform
