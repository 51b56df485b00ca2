// The game program on a damaged program ROM whose checksum is still right:
// the set's own image with the input's changes, the sum fixed, run from power
// on through the self-test, a coin and a start into play, with the input's
// switches and controls. A fault (the game's own message) is an answer;
// a crash, a hang or undefined behaviour is not.
//
// The input: two switch bytes, then changes of three bytes each (a 16-bit
// little-endian offset into the image and the new byte), after a 0xFF 0xFF
// marker the controls, one byte per board frame (bits 0-4 the joystick and
// fire, 5 the two-player start, 6 a coin, 7 the one-player start). Without
// the marker a coin comes at frame 60 and the one-player start at frame 100;
// with it, only what the controls say, so the attract loop and the
// demonstration run when they say nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "assets/assets.h"
#include "game/game.h"

namespace {

constexpr size_t sumAt = 0x10;  // the image's own 16-bit sum of every other byte, little endian
constexpr int frames = 1200;

const assets::ROMs& romSet() {
  static const std::unique_ptr<assets::ROMs> set = [] {
    assets::Loaded l = assets::LoadMulti({KESTROVE_ROMSET});
    if (!l) {
      std::fprintf(stderr, "%s: %s\n", KESTROVE_ROMSET, l.error().Message().c_str());
      std::abort();
    }
    return std::move(*l);
  }();
  return *set;
}

void fixSum(std::array<uint8_t, 20480>& image) {
  uint32_t sum = 0;
  for (size_t i = 0; i < image.size(); i++) {
    if (i != sumAt && i != sumAt + 1) sum += image[i];
  }
  image[sumAt] = static_cast<uint8_t>(sum);
  image[sumAt + 1] = static_cast<uint8_t>(sum >> 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::array<uint8_t, 20480> image = romSet().Main;
  size_t at = 2;
  for (; at + 3 <= size; at += 3) {
    if (data[at] == 0xFF && data[at + 1] == 0xFF) break;
    size_t off = (data[at] | size_t{data[at + 1]} << 8) % image.size();
    image[off] = data[at + 2];
  }
  fixSum(image);
  const bool scripted = at + 2 <= size;
  at += 2;
  auto g = game::New(image);
  g->DSW1 = data[0];
  g->DSW2 = data[1];
  static const bool show = std::getenv("KESTROVE_FUZZ_FAULTS") != nullptr;  // name each fault
  for (int f = 0; f < frames && g->Faulted.empty(); f++) {
    uint8_t c = at < size ? data[at++] : 0;
    g->P1 = g->P2 = static_cast<uint8_t>(0xFF & ~(c & 0x1F));
    uint8_t sys = game::SysIdle;
    if ((!scripted && f >= 100 && f < 104) || (c & 0x80)) sys &= ~0x01;  // the one-player start
    if (c & 0x20) sys &= ~0x02;
    bool coin = scripted ? (c & 0x40) != 0 : f == 60;
    g->System = coin ? (sys | 0x40) : sys;
    if (coin) g->Coin();
    try {
      g->Frame();
    } catch (const game::Fault&) {
      break;  // a fault raised on the host side of the board
    }
    g->SndCmds.clear();
  }
  if (show && !g->Faulted.empty()) std::fprintf(stderr, "fault: %s\n", g->Faulted.c_str());
  return 0;
}
