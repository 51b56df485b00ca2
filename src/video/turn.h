// The last step of a board picture: the visible 240 x 240 window of the
// 256 x 256 frame of colour indexes, read out a quarter turn round and
// coloured. Output pixel (x, y) is pal[frame[256 * (x + 8) + 247 - y]].
#pragma once

#include <array>
#include <cstdint>

#include "rgba/rgba.h"

namespace video {

// Writes the 240 rows of 240 pixels from top on, stride bytes apart.
void turn(const uint8_t* frame, const std::array<rgba::Color, 16>& pal, uint8_t* top, int64_t stride);

// The two ways turn works: in plain words, and with the SSSE3 byte shuffle,
// which says false (and writes nothing) where the processor lacks it.
void turnPortable(const uint8_t* frame, const std::array<rgba::Color, 16>& pal, uint8_t* top, int64_t stride);
bool turnShuffled(const uint8_t* frame, const std::array<rgba::Color, 16>& pal, uint8_t* top, int64_t stride);

// The same for a picture that already shows the frame was, in the same
// palette: only the blocks whose indexes differ from was's are written, and
// was takes their indexes, so that it then holds the visible window of frame
// (was null: all blocks are written). Each way skips the blocks it turns at
// once, 8 x 8 pixels plainly and 16 x 8 with the shuffle.
// dirty, when given, says which of the frame's 8 x 8 blocks may differ from
// was (bit c of dirty[r]: frame rows 8 r.., columns 8 c..); the others are
// taken to be the same and not compared.
// wrote, when given (30 words, cleared by the caller), gets the output's 8 x 8
// blocks that were written (bit c of wrote[r]: output rows 8 r.., columns 8 c..).
void turnChanged(const uint8_t* frame, uint8_t* was, const std::array<rgba::Color, 16>& pal, uint8_t* top,
                 int64_t stride, const uint32_t* dirty = nullptr, uint32_t* wrote = nullptr);
void turnPortableChanged(const uint8_t* frame, uint8_t* was, const std::array<rgba::Color, 16>& pal,
                         uint8_t* top, int64_t stride, const uint32_t* dirty = nullptr, uint32_t* wrote = nullptr);
bool turnShuffledChanged(const uint8_t* frame, uint8_t* was, const std::array<rgba::Color, 16>& pal,
                         uint8_t* top, int64_t stride, const uint32_t* dirty = nullptr, uint32_t* wrote = nullptr);

}  // namespace video
