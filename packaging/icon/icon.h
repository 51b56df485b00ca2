// The program's icon, drawn from the game's own art: a gem from the tunnels
// for the small sizes, the crystal tree of the title for the large ones, each
// on a dark tile, the art scaled by whole pixels so it stays crisp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rgba/rgba.h"
#include "rom/tools/art.h"

namespace icon {

// The sizes written for the Windows icon file and the Linux icon theme.
constexpr std::array<int, 7> Sizes = {16, 24, 32, 48, 64, 128, 256};

// The sizes of the pictures compiled in for the window (window_icon.h).
constexpr std::array<int, 2> WindowSizes = {32, 64};

// Art pictures are colour values 0-7 (0 is transparent), row by row.
struct Art {
  int W = 0, H = 0;
  std::vector<uint8_t> V;
};

// The gem sprite, and the crystal tree put together from its characters,
// each cut to the box of its visible pixels. Throws std::runtime_error when
// the art lacks them.
Art Gem(const rom::Art& art);
Art Tree(const rom::Art& art);

// The icon at size × size pixels.
rgba::Image Draw(const rom::Art& art, int size);

// A Windows icon file holding the images, smallest first: 32-bit pictures
// with their transparency masks, and the 256-pixel one as PNG (as Windows
// itself stores it). Every image must be square, from 1 to 256 pixels.
std::vector<uint8_t> EncodeICO(const std::vector<rgba::Image>& images);

// A C++ source defining icon::WindowIcons and WindowIconCount (declared in
// packaging/icon/window_icon.h) with the pixels of the images.
std::string WindowIconSource(const std::vector<rgba::Image>& images);

}  // namespace icon
