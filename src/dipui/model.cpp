/*
 * Finds which setting a port byte selects and which bit a numbered switch drives, and lists the
 * factory bytes.
 */
#include "dipui/model.h"

namespace dipui {

int64_t Field::match(uint8_t v) const {
  for (size_t i = 0; i < Settings.size(); i++) {
    // Values are compared in place, unshifted: mask 0x0C and byte 0xF7 leave 0x04, so the setting
    // must hold 0x04.
    if (Settings[i].Value == (v & Mask)) return static_cast<int64_t>(i);
  }
  return -1;
}

std::string Field::Describe(uint8_t v) const { return std::string(describe(v)); }

std::string_view Field::describe(uint8_t v) const {
  const int64_t i = match(v);
  if (i >= 0) return Settings[static_cast<size_t>(i)].Name;
  return Other.empty() ? std::string_view("?") : std::string_view(Other);
}

int64_t Bank::bitFor(int64_t n) const {
  for (size_t i = 0; i < Switch.size(); i++) {
    if (Switch[i] == n) return static_cast<int64_t>(i);
  }
  return -1;
}

std::vector<uint8_t> Spec::Defaults() const {
  std::vector<uint8_t> out;
  out.reserve(Banks.size());
  for (const Bank& b : Banks) out.push_back(b.Default);
  return out;
}

}  // namespace dipui
