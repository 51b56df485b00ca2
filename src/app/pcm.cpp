#include "app/pcm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace app {

size_t pcm::Read(std::span<uint8_t> p) {
  const size_t f = p.size() / 4;
  // Grow only for a larger read than any before, so the steady state of the
  // audio thread allocates nothing.
  if (buf.capacity() < f) {
    buf = std::vector<float>(f);
  } else if (buf.size() < f) {
    buf.resize(f);
  }
  const bool paused = Paused.load(std::memory_order_relaxed);
  const float volume = Volume.load(std::memory_order_relaxed);
  // Paused, only what is left of the fade is rendered; the rest is silence
  // and the synthesiser does not move on. Even an empty read hands the
  // pending commands to the sound program while it runs.
  size_t n = f;
  if (paused) n = std::min(f, static_cast<size_t>(std::ceil(gain * fadeFrames)));
  if (!paused || n > 0) s->Render(std::span<float>(buf.data(), n));
  std::fill(buf.begin() + static_cast<ptrdiff_t>(n), buf.begin() + static_cast<ptrdiff_t>(f), 0.0f);
  constexpr float step = 1.0f / fadeFrames;
  if (!paused && gain == 1.0f) {
    // Playing at full level (all but a fade's 5 ms): the loop below with its
    // gain of exactly 1 left out, which changes no product, and each frame
    // stored as one word.
    for (size_t i = 0; i < f; i++) {
      const float level = buf[i] * volume;
      const auto u = static_cast<uint16_t>(static_cast<int16_t>(level * 32767.0f));
      const uint32_t frame = uint32_t{u} | uint32_t{u} << 16;
      const uint8_t bytes[4] = {static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8),
                                static_cast<uint8_t>(frame >> 16), static_cast<uint8_t>(frame >> 24)};
      std::memcpy(&p[4 * i], bytes, 4);
    }
    return 4 * f;
  }
  for (size_t i = 0; i < f; i++) {
    if (paused) {
      gain = std::max(0.0f, gain - step);
    } else if (gain < 1) {
      gain = std::min(1.0f, gain + step);
    }
    const float level = (i < n ? buf[i] : 0.0f) * gain * volume;
    const auto v = static_cast<int16_t>(level * 32767.0f);
    const auto u = static_cast<uint16_t>(v);
    p[4 * i] = p[4 * i + 2] = static_cast<uint8_t>(u & 0xFF);
    p[4 * i + 1] = p[4 * i + 3] = static_cast<uint8_t>(u >> 8);
  }
  return 4 * f;
}

}  // namespace app
