// The description of the board's DIP switch banks that the editor shows and
// edits: which bit of each port byte a numbered switch drives, the factory
// bytes, and the named setting fields built from those bits. A switch that is
// ON reads as 0 in its bit, one that is OFF reads as 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dipui {

// One value of a field.
struct Setting {
  uint8_t Value = 0;  // the field's bits in place within its mask, not shifted down
  std::string Name{};
  bool Warn = false;  // the board does not run normally with this value
};

// A named setting made of one or more bits of one bank.
struct Field {
  int64_t Bank = 0;  // index into Spec::Banks
  uint8_t Mask = 0;
  std::string Name{};
  std::vector<Setting> Settings{};  // in the order clicks cycle through them
  std::string Other{};              // shown when no setting matches; empty shows "?"

  // The index of the first setting matching v's bits within Mask, or -1.
  int64_t match(uint8_t v) const;
  // The text for the field's value in port byte v; bits outside Mask never matter.
  std::string Describe(uint8_t v) const;
  // The same text, as a view of this field's own strings (no copy made).
  std::string_view describe(uint8_t v) const;
};

// One bank of eight switches driving one byte-wide port.
struct Bank {
  std::string Name{};
  std::string Port{};
  uint8_t Default = 0;             // the factory value of the whole port byte
  std::array<int64_t, 8> Switch{};  // for bit i, the switch (1–8) driving it; 0 for none

  // The lowest bit driven by switch n, or -1 when no bit is.
  int64_t bitFor(int64_t n) const;
};

// Every Field's Bank indexes Banks, every Field has at least one Setting, the
// Settings of a field are distinct and lie within its Mask, and a switch
// number occurs at most once in a bank.
struct Spec {
  std::string Title{};
  std::vector<Bank> Banks{};  // a bank's position here is its index everywhere else
  std::vector<Field> Fields{};
  std::vector<std::string> Notes{};

  // A fresh list of each bank's Default, in bank order.
  std::vector<uint8_t> Defaults() const;
};

}  // namespace dipui
