// The 384 x 216 landscape canvas: the middle of the board picture in a centre
// column, its status areas moved into the side panels.
#pragma once

#include <array>
#include <cstdint>

#include "rgba/rgba.h"
#include "video/video.h"

namespace video {

void Landscape(rgba::Image& canvas, const rgba::Image& board);
void LandscapePlus(rgba::Image& canvas, const rgba::Image& board);
// What a canvas holds of LandscapePlus's last picture, for LandscapePlusKept.
struct PlusKept {
  // The canvas holds the layout's last picture, and all that was drawn over
  // it since stayed inside the side panels.
  bool canvas = false;
  // What is drawn over the side panels is the same again.
  bool panels = false;
  // The 8 x 8 blocks of the board picture changed since that picture (bit c
  // of (*changed)[r]: rows 8 r.., columns 8 c..); null when any may have.
  const std::array<uint32_t, 30>* changed = nullptr;
};

// LandscapePlus onto a canvas that may hold its last picture: without k.canvas
// the whole canvas is drawn; with it the centre column takes only the changed
// blocks of the board (all of them without k.changed), and the side panels are
// left as they are when k.panels says their overlay is the same and none of
// their status areas changed on the board, else drawn again. Answers whether
// the side panels were drawn.
bool LandscapePlusKept(rgba::Image& canvas, const rgba::Image& board, const PlusKept& k);

// The wide layouts show each player's picture upright: for a board that flips
// its picture for cocktail play (VidCtlFlip), the state an unflipped board
// would draw the same picture from (the flip bit cleared, the background
// register naming the same page). The layouts cut fixed areas from the
// picture, which only an upright one has in their places.
State Upright(const State& s);

void fill(rgba::Image& im, int64_t x, int64_t y, int64_t w, int64_t h, rgba::Color c);
void blit(rgba::Image& dst, const rgba::Image& src, int64_t sx, int64_t sy, int64_t w, int64_t h,
          int64_t dx, int64_t dy);

}  // namespace video
