#include "app/pcm.h"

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
  // Even an empty read hands the pending commands to the sound program.
  s->Render(std::span<float>(buf.data(), f));
  for (size_t i = 0; i < f; i++) {
    const auto v = static_cast<int16_t>(buf[i] * 32767.0f);
    const auto u = static_cast<uint16_t>(v);
    p[4 * i] = p[4 * i + 2] = static_cast<uint8_t>(u & 0xFF);
    p[4 * i + 1] = p[4 * i + 3] = static_cast<uint8_t>(u >> 8);
  }
  return 4 * f;
}

}  // namespace app
