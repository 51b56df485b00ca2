// UTF-8 decoding, one code point at a time. The program's texts are UTF-8;
// the editor's pixel font and the runner's debug font both walk them with this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace utf8 {

// One decoded code point and the bytes it took.
struct Rune {
  char32_t C = 0;
  size_t Len = 0;
};

inline constexpr char32_t Replacement = 0xFFFD;

// The code point at the start of s, {0, 0} for the empty string. An invalid
// sequence (a stray continuation byte, a cut or overlong sequence, a
// surrogate, a value beyond U+10FFFF) decodes as U+FFFD taking one byte, so
// every byte string walks to its end and no valid character is swallowed.
constexpr Rune Decode(std::string_view s) {
  constexpr Rune bad{Replacement, 1};
  if (s.empty()) return {0, 0};
  const auto b0 = static_cast<uint8_t>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  size_t len = 0;
  char32_t c = 0;
  char32_t least = 0;  // below this the sequence is an overlong encoding
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, least = 0x10000;
  } else {
    return bad;
  }
  if (s.size() < len) return bad;
  for (size_t i = 1; i < len; i++) {
    const auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return bad;
    c = c << 6 | (b & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return bad;
  return {c, len};
}

// The number of code points in s, each invalid byte counting as one.
constexpr int64_t Count(std::string_view s) {
  int64_t n = 0;
  while (!s.empty()) {
    s.remove_prefix(Decode(s).Len);
    n++;
  }
  return n;
}

}  // namespace utf8
