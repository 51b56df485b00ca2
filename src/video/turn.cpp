// Turning the frame: 8 x 8 blocks of colour indexes are read a word a frame
// row, turned over as byte matrices, and looked up in the palette a row of
// output at a time.
#include "video/turn.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define KESTROVE_SHUFFLE 1
#endif

namespace video {
namespace {

// Turns an 8 x 8 byte matrix over its diagonal: byte k of m[i] (bits 8k up)
// moves to byte i of m[k]. Three rounds swap blocks of 4, 2 and 1 bytes.
inline void transpose8(uint64_t (&m)[8]) {
  for (int i = 0; i < 4; i++) {
    uint64_t a = m[i], b = m[i + 4];
    m[i] = (a & 0x00000000FFFFFFFFull) | (b << 32);
    m[i + 4] = (a >> 32) | (b & 0xFFFFFFFF00000000ull);
  }
  for (int i : {0, 1, 4, 5}) {
    uint64_t a = m[i], b = m[i + 2];
    constexpr uint64_t lo = 0x0000FFFF0000FFFFull;
    m[i] = (a & lo) | ((b << 16) & ~lo);
    m[i + 2] = ((a >> 16) & lo) | (b & ~lo);
  }
  for (int i : {0, 2, 4, 6}) {
    uint64_t a = m[i], b = m[i + 1];
    constexpr uint64_t lo = 0x00FF00FF00FF00FFull;
    m[i] = (a & lo) | ((b << 8) & ~lo);
    m[i + 1] = ((a >> 8) & lo) | (b & ~lo);
  }
}

// The block of output columns bx … bx + 7, rows by … by + 7, as colour
// indexes: m[k] holds output row by + 7 - k, its byte j column bx + j.
inline void block(const uint8_t* frame, int bx, int by, uint64_t (&m)[8]) {
  const uint8_t* src = frame + 256 * (bx + 8) + (240 - by);
  for (int x = 0; x < 8; x++) std::memcpy(&m[x], src + 256 * x, 8);
  transpose8(m);
}

// Whether the frame's bytes behind output block (bx, by), w columns wide,
// are those of was; where they are not, was takes them.
// dirty, when given, names the frame's 8 x 8 blocks that may differ (bit c of
// dirty[r]: rows 8 r.., columns 8 c..); the others are not compared.
inline bool same(const uint8_t* frame, uint8_t* was, const uint32_t* dirty, int bx, int by, int w) {
  if (was == nullptr) return false;
  if (dirty != nullptr) {
    // Output columns bx.. are frame rows bx + 8..; output rows by.. are frame columns 240 - by...
    const int r = bx / 8 + 1, c = 30 - by / 8;
    const uint32_t bits = dirty[r] | (w > 8 ? dirty[r + 1] : 0);
    if ((bits >> c & 1) == 0) return true;
  }
  const size_t at = static_cast<size_t>(256 * (bx + 8) + (240 - by));
  uint64_t diff = 0;
  for (int x = 0; x < w; x++) {
    uint64_t a, b;
    std::memcpy(&a, frame + at + static_cast<size_t>(256 * x), 8);
    std::memcpy(&b, was + at + static_cast<size_t>(256 * x), 8);
    diff |= a ^ b;
  }
  if (diff == 0) return true;
  for (int x = 0; x < w; x++) std::memcpy(was + at + static_cast<size_t>(256 * x), frame + at + static_cast<size_t>(256 * x), 8);
  return false;
}

// The frame's block columns (bit c: columns 8 c..) of which some block may
// differ from was: those of dirty, or all when either is missing.
inline uint32_t dirtyColumns(const uint8_t* was, const uint32_t* dirty) {
  if (was == nullptr || dirty == nullptr) return ~uint32_t{0};
  uint32_t cols = 0;
  for (int r = 0; r < 32; r++) cols |= dirty[r];
  return cols;
}

}  // namespace

void turnPortable(const uint8_t* frame, const std::array<rgba::Color, 16>& pal, uint8_t* top, int64_t stride) {
  turnPortableChanged(frame, nullptr, pal, top, stride, nullptr);
}

void turnPortableChanged(const uint8_t* frame, uint8_t* was, const std::array<rgba::Color, 16>& pal,
                         uint8_t* top, int64_t stride, const uint32_t* dirty, uint32_t* wrote) {
  // Every pair of colours as the eight bytes two neighbouring pixels take in
  // memory, indexed by (right << 4) | left: two pixels are one load and one store.
  uint64_t one[16];
  for (size_t c = 0; c < 16; c++) {
    const uint8_t px[8] = {pal[c].R, pal[c].G, pal[c].B, pal[c].A, 0, 0, 0, 0};
    std::memcpy(&one[c], px, 8);
  }
  uint64_t two[256];
  for (size_t c = 0; c < 256; c++) two[c] = one[c & 15] | one[c >> 4] << 32;
  const uint32_t cols = dirtyColumns(was, dirty);
  for (int by = 0; by < 240; by += 8) {
    if ((cols >> (30 - by / 8) & 1) == 0) continue;  // no block of this output row may differ
    for (int bx = 0; bx < 240; bx += 8) {
      if (same(frame, was, dirty, bx, by, 8)) continue;
      if (wrote != nullptr) wrote[by / 8] |= uint32_t{1} << (bx / 8);
      uint64_t m[8];
      block(frame, bx, by, m);
      uint8_t* row = top + (by + 7) * stride + 4 * bx;
      for (int k = 0; k < 8; k++, row -= stride) {
        // Indexes are below 16: fold each odd byte into the even one below it.
        const uint64_t pairs = m[k] | m[k] >> 4;
        const uint64_t p0 = two[pairs & 0xFF], p1 = two[pairs >> 16 & 0xFF];
        const uint64_t p2 = two[pairs >> 32 & 0xFF], p3 = two[pairs >> 48 & 0xFF];
        std::memcpy(row, &p0, 8);
        std::memcpy(row + 8, &p1, 8);
        std::memcpy(row + 16, &p2, 8);
        std::memcpy(row + 24, &p3, 8);
      }
    }
  }
}

#ifdef KESTROVE_SHUFFLE

namespace {

// Sixteen pixels a row: each colour byte looked up for all sixteen indexes at
// once, then the four byte planes interleaved into pixels.
__attribute__((target("ssse3"))) void shuffled(const uint8_t* frame, uint8_t* was,
                                               const std::array<rgba::Color, 16>& pal, uint8_t* top,
                                               int64_t stride, const uint32_t* dirty, uint32_t* wrote) {
  alignas(16) uint8_t planes[4][16];
  for (size_t c = 0; c < 16; c++) {
    planes[0][c] = pal[c].R;
    planes[1][c] = pal[c].G;
    planes[2][c] = pal[c].B;
    planes[3][c] = pal[c].A;
  }
  const __m128i R = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
  const __m128i G = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
  const __m128i B = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
  const __m128i A = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3]));
  const uint32_t cols = dirtyColumns(was, dirty);
  for (int by = 0; by < 240; by += 8) {
    if ((cols >> (30 - by / 8) & 1) == 0) continue;  // no block of this output row may differ
    for (int bx = 0; bx < 240; bx += 16) {
      if (same(frame, was, dirty, bx, by, 16)) continue;
      if (wrote != nullptr) wrote[by / 8] |= uint32_t{3} << (bx / 8);
      uint64_t left[8], right[8];
      block(frame, bx, by, left);
      block(frame, bx + 8, by, right);
      uint8_t* row = top + (by + 7) * stride + 4 * bx;
      for (int k = 0; k < 8; k++, row -= stride) {
        const __m128i idx = _mm_set_epi64x(static_cast<int64_t>(right[k]), static_cast<int64_t>(left[k]));
        const __m128i r = _mm_shuffle_epi8(R, idx), g = _mm_shuffle_epi8(G, idx);
        const __m128i b = _mm_shuffle_epi8(B, idx), a = _mm_shuffle_epi8(A, idx);
        const __m128i rgLo = _mm_unpacklo_epi8(r, g), rgHi = _mm_unpackhi_epi8(r, g);
        const __m128i baLo = _mm_unpacklo_epi8(b, a), baHi = _mm_unpackhi_epi8(b, a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_unpacklo_epi16(rgLo, baLo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 16), _mm_unpackhi_epi16(rgLo, baLo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 32), _mm_unpacklo_epi16(rgHi, baHi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 48), _mm_unpackhi_epi16(rgHi, baHi));
      }
    }
  }
}

bool haveShuffle() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return have;
}

}  // namespace

bool turnShuffledChanged(const uint8_t* frame, uint8_t* was, const std::array<rgba::Color, 16>& pal,
                         uint8_t* top, int64_t stride, const uint32_t* dirty, uint32_t* wrote) {
  if (!haveShuffle()) return false;
  shuffled(frame, was, pal, top, stride, dirty, wrote);
  return true;
}

#else

bool turnShuffledChanged(const uint8_t*, uint8_t*, const std::array<rgba::Color, 16>&, uint8_t*, int64_t,
                         const uint32_t*, uint32_t*) {
  return false;
}

#endif

bool turnShuffled(const uint8_t* frame, const std::array<rgba::Color, 16>& pal, uint8_t* top, int64_t stride) {
  return turnShuffledChanged(frame, nullptr, pal, top, stride, nullptr);
}

void turn(const uint8_t* frame, const std::array<rgba::Color, 16>& pal, uint8_t* top, int64_t stride) {
  turnChanged(frame, nullptr, pal, top, stride, nullptr);
}

void turnChanged(const uint8_t* frame, uint8_t* was, const std::array<rgba::Color, 16>& pal, uint8_t* top,
                 int64_t stride, const uint32_t* dirty, uint32_t* wrote) {
  if (!turnShuffledChanged(frame, was, pal, top, stride, dirty, wrote)) {
    turnPortableChanged(frame, was, pal, top, stride, dirty, wrote);
  }
}

}  // namespace video
