// The board's video: background pages, 1024 characters and 8 sprites composed
// into a 256 x 256 frame, read out a quarter turn round as a 240 x 240 picture.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "assets/gfx.h"
#include "rgba/rgba.h"

namespace video {

struct State {
  std::array<uint8_t, 1024> VRAM{};
  std::array<uint8_t, 1024> CRAM{};
  std::array<uint8_t, 16> Palette{};
  std::array<uint8_t, 2> Scroll{};  // byte 0: the board's Scroll register
  uint8_t VidCtl = 0;
};

struct Renderer {
  const assets::Gfx* G = nullptr;
  std::array<rgba::Color, 16> pal{};
  std::array<uint8_t, 65536> buf{};
  // The background alone, as drawn for the page registers and flip of bgKey.
  std::array<uint8_t, 65536> bgLayer{};
  int bgKey = -1;
  // The state buf was last composed from (composedValid once there is one).
  State composed;
  bool composedValid = false;
  // Brings buf from the composed state to s: the same frame DrawRaw makes,
  // with only the character cells whose code changed and the cells under
  // the sprites that changed composed again (all of it after a change of the
  // flip or the background registers).
  // Answers whether it composed only part of it, and marks the blocks it
  // composed in dirty (bit c of dirty[r]: frame rows 8 r.., columns 8 c..).
  bool compose(const State& s);
  std::array<uint32_t, 32> dirty{};
  bool bufIsKept = false;  // buf's shown part is what kept holds
  // What the image of the last keep shows: its frame, palette and pixels.
  std::array<uint8_t, 65536> kept{};
  std::array<rgba::Color, 16> keptPal{};
  const uint8_t* keptPix = nullptr;
  int64_t keptStride = 0;

  // Composes the frame of colour indexes; returns buf.
  const std::array<uint8_t, 65536>& DrawRaw(const State& s);
  // A new 240 x 240 picture of the state.
  rgba::Image Image(const State& s);
  // The same into an existing 240 x 240 image (no allocation).
  void pictureInto(const State& s, rgba::Image& out);
  // The same into an image that this renderer keeps: out holds the picture of
  // the last keep into it, unchanged since, so only the 8 x 8 blocks whose
  // colour indexes changed are coloured again (all of them after a change of
  // palette or of image).
  void keep(const State& s, rgba::Image& out);

  // Derived from G once, at creation, so composing a frame is word copies:
  // each character row as 8 pixel bytes and a mask of its lit pixels, for both
  // orientations, and each background row with the +8 register offset.
  std::vector<std::array<uint64_t, 8>> charRows[2], charMasks[2];
  std::vector<uint8_t> charBlank;  // 1 where a character has no lit pixel
  std::vector<std::array<std::array<uint8_t, 16>, 16>> bgRows[2];

  void drawBackground(const State& s, bool flip);
  void blit8(int code, int x, int y, bool flip);
  void blit16(int code, int x, int y, bool mirrorCols, bool mirrorRows);
};

std::unique_ptr<Renderer> New(const assets::Gfx& g);

}  // namespace video
