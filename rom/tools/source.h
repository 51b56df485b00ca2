// What the builder's text sources share: one syntax for numbers, so a value
// reads the same in the art, the levels and tables, and the music.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace rom {

// A whole word as a number: decimal, or hexadecimal after 0x, with an optional
// sign; a leading 0 is decimal, never octal. Nothing when the word is not one.
inline std::optional<long> parseNumber(const std::string& w) {
  const size_t digits = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
  const bool hex = w.size() > digits + 2 && w[digits] == '0' && (w[digits + 1] == 'x' || w[digits + 1] == 'X');
  if (w.size() == digits) return std::nullopt;
  size_t used = 0;
  long v = 0;
  try {
    v = std::stol(w, &used, hex ? 16 : 10);
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
  if (used != w.size()) return std::nullopt;
  return v;
}

}  // namespace rom
