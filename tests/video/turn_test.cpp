// The turn from the frame of colour indexes to the picture, both ways it is
// done, against the rule itself: output (x, y) = pal[frame[256 (x + 8) + 247 - y]].
#include "video/turn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct turnCase {
  std::string name;
  std::vector<uint8_t> frame;  // 65536 indexes, 0 to 15
  int64_t stride;              // of the output, in bytes
};

std::array<rgba::Color, 16> palette(uint32_t seed) {
  std::mt19937 rng(seed);
  std::array<rgba::Color, 16> pal;
  for (auto& c : pal) {
    c = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
         static_cast<uint8_t>(rng())};
  }
  return pal;
}

std::vector<turnCase> cases() {
  std::vector<turnCase> out;
  out.push_back({"all zero", std::vector<uint8_t>(65536, 0), 960});
  std::vector<uint8_t> ramp(65536);
  for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<uint8_t>((i + i / 256) % 16);
  out.push_back({"diagonal ramp", ramp, 960});
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> f(65536);
    for (auto& b : f) b = static_cast<uint8_t>(rng() % 16);
    out.push_back({"random " + std::to_string(seed), f, 960});
  }
  out.push_back({"random, wider rows", out.back().frame, 960 + 4 * 13});
  return out;
}

void checkRule(const turnCase& tc, const std::array<rgba::Color, 16>& pal, const std::vector<uint8_t>& out) {
  for (int64_t y = 0; y < 240; y++) {
    for (int64_t x = 0; x < 240; x++) {
      const rgba::Color want = pal[tc.frame[static_cast<size_t>(256 * (x + 8) + 247 - y)]];
      const uint8_t* p = &out[static_cast<size_t>(y * tc.stride + 4 * x)];
      if (rgba::Color{p[0], p[1], p[2], p[3]} != want) {
        ADD_FAILURE() << tc.name << ": pixel (" << x << ", " << y << ")";
        return;
      }
    }
  }
}

TEST(Turn, BothWaysFollowTheRule) {
  for (const turnCase& tc : cases()) {
    const auto pal = palette(static_cast<uint32_t>(tc.stride));
    const size_t size = static_cast<size_t>(240 * tc.stride);
    std::vector<uint8_t> plain(size, 0xEE), shuffled(size, 0xEE);
    video::turnPortable(tc.frame.data(), pal, plain.data(), tc.stride);
    checkRule(tc, pal, plain);
    if (video::turnShuffled(tc.frame.data(), pal, shuffled.data(), tc.stride)) {
      EXPECT_EQ(shuffled, plain) << tc.name;  // the bytes between rows left alone as well
    }
  }
}

}  // namespace

namespace {

// A frame that differs from was in a few scattered pixels, one of them on the
// edge of the visible window, and one outside it.
std::vector<uint8_t> touched(std::vector<uint8_t> f, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int k = 0; k < 12; k++) {
    size_t at = rng() % 65536;
    f[at] = static_cast<uint8_t>((f[at] + 1 + rng() % 14) % 16);
  }
  f[256 * 8 + 247] ^= 1;        // output (0, 0)
  f[256 * 247 + 8] ^= 2;        // output (239, 239)
  f[256 * 3 + 100] ^= 4;        // not shown
  return f;
}

TEST(Turn, ChangedBlocksOnlyGiveTheWholeTurn) {
  for (const turnCase& tc : cases()) {
    const auto pal = palette(7);
    const size_t size = static_cast<size_t>(240 * tc.stride);
    const std::vector<uint8_t> now = touched(tc.frame, 9);
    std::vector<uint8_t> whole(size, 0xEE);
    video::turnPortable(now.data(), pal, whole.data(), tc.stride);
    // The frame's 8 x 8 blocks that differ between the two frames, as the renderer names them.
    static std::array<uint32_t, 32> mask;
    mask.fill(0);
    for (size_t i = 0; i < now.size(); i++) {
      if (now[i] != tc.frame[i]) mask[i / 256 / 8] |= uint32_t{1} << (i % 256 / 8);
    }
    using way = void (*)(const uint8_t*, uint8_t*, const std::array<rgba::Color, 16>&, uint8_t*, int64_t);
    const way ways[] = {
        [](const uint8_t* f, uint8_t* w, const std::array<rgba::Color, 16>& p, uint8_t* t, int64_t s) {
          video::turnPortableChanged(f, w, p, t, s);
        },
        [](const uint8_t* f, uint8_t* w, const std::array<rgba::Color, 16>& p, uint8_t* t, int64_t s) {
          if (!video::turnShuffledChanged(f, w, p, t, s)) video::turnPortableChanged(f, w, p, t, s);
        },
        [](const uint8_t* f, uint8_t* w, const std::array<rgba::Color, 16>& p, uint8_t* t, int64_t s) {
          video::turnChanged(f, w, p, t, s);
        },
        // Told which blocks changed, both ways compare only those.
        [](const uint8_t* f, uint8_t* w, const std::array<rgba::Color, 16>& p, uint8_t* t, int64_t s) {
          video::turnPortableChanged(f, w, p, t, s, mask.data());
        },
        [](const uint8_t* f, uint8_t* w, const std::array<rgba::Color, 16>& p, uint8_t* t, int64_t s) {
          if (!video::turnShuffledChanged(f, w, p, t, s, mask.data())) video::turnPortableChanged(f, w, p, t, s, mask.data());
        },
    };
    for (way changed : ways) {
      std::vector<uint8_t> kept(size, 0xEE);
      video::turnPortable(tc.frame.data(), pal, kept.data(), tc.stride);
      std::vector<uint8_t> before = kept;
      std::vector<uint8_t> was = tc.frame;
      changed(now.data(), was.data(), pal, kept.data(), tc.stride);
      EXPECT_EQ(kept, whole) << tc.name;
      // was now holds the new frame where it is shown, and the old elsewhere.
      for (size_t i = 0; i < was.size(); i++) {
        const size_t row = i / 256, col = i % 256;
        const bool shown = row >= 8 && row < 248 && col >= 8 && col < 248;
        if (was[i] != (shown ? now[i] : tc.frame[i])) {
          ADD_FAILURE() << tc.name << ": index " << i;
          break;
        }
      }
      // Nothing changed: nothing is written, even over a spoilt picture.
      std::vector<uint8_t> spoilt(size, 0x55);
      was = tc.frame;
      changed(tc.frame.data(), was.data(), pal, spoilt.data(), tc.stride);
      EXPECT_EQ(spoilt, std::vector<uint8_t>(size, 0x55)) << tc.name;
      // No earlier frame: all of it.
      changed(now.data(), nullptr, pal, before.data(), tc.stride);
      EXPECT_EQ(before, whole) << tc.name;
    }
  }
}

}  // namespace

namespace {

// The blocks a changed turn says it wrote are the blocks it wrote: over a
// spoilt picture, exactly the 8 x 8 output blocks it coloured again.
TEST(Turn, ChangedTurnNamesTheBlocksItWrote) {
  for (const turnCase& tc : cases()) {
    const auto pal = palette(11);
    const size_t size = static_cast<size_t>(240 * tc.stride);
    const std::vector<uint8_t> now = touched(tc.frame, 4);
    using way = void (*)(const uint8_t*, uint8_t*, const std::array<rgba::Color, 16>&, uint8_t*, int64_t, uint32_t*);
    const way ways[] = {
        [](const uint8_t* f, uint8_t* w, const std::array<rgba::Color, 16>& p, uint8_t* t, int64_t s, uint32_t* o) {
          video::turnPortableChanged(f, w, p, t, s, nullptr, o);
        },
        [](const uint8_t* f, uint8_t* w, const std::array<rgba::Color, 16>& p, uint8_t* t, int64_t s, uint32_t* o) {
          if (!video::turnShuffledChanged(f, w, p, t, s, nullptr, o)) video::turnPortableChanged(f, w, p, t, s, nullptr, o);
        },
    };
    for (way changed : ways) {
      for (bool first : {false, true}) {  // first: no earlier frame, so every block
        std::vector<uint8_t> spoilt(size, 0x55), was = tc.frame;
        std::array<uint32_t, 30> wrote{};
        changed(now.data(), first ? nullptr : was.data(), pal, spoilt.data(), tc.stride, wrote.data());
        std::array<uint32_t, 30> written{};
        for (int64_t y = 0; y < 240; y++)
          for (int64_t x = 0; x < 240; x++) {
            uint32_t px;
            std::memcpy(&px, &spoilt[static_cast<size_t>(y * tc.stride + 4 * x)], 4);
            if (px != 0x55555555u) written[static_cast<size_t>(y / 8)] |= uint32_t{1} << (x / 8);
          }
        EXPECT_EQ(wrote, written) << tc.name << (first ? ", no earlier frame" : "");
        if (first) {
          EXPECT_EQ(wrote[29], (uint32_t{1} << 30) - 1) << tc.name;
        }
      }
    }
  }
}

}  // namespace
