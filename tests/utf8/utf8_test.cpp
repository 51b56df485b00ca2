// UTF-8 decoding: valid sequences of every length, and every kind of bad one.
#include "utf8/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Decode, ValidSequencesAndBadOnesByteByByte) {
  struct Case {
    std::string in;
    char32_t c;
    size_t len;
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'é', 2},
      {"\xE2\x82\xAC", U'€', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xFF", 0xFFFD, 1},
      {"\x80", 0xFFFD, 1},                  // a lone continuation byte
      {"\xC3", 0xFFFD, 1},                  // cut short at the end
      {"\xC3" "A", 0xFFFD, 1},              // not followed by a continuation
      {"\xC0\x80", 0xFFFD, 1},              // overlong
      {"\xED\xA0\x80", 0xFFFD, 1},          // a surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1},      // beyond U+10FFFF
  };
  for (const Case& tc : cases) {
    const utf8::Rune r = utf8::Decode(tc.in);
    EXPECT_EQ(r.C, tc.c) << tc.in;
    EXPECT_EQ(r.Len, tc.len) << tc.in;
  }
}

TEST(Count, EachBadByteCountsAsOne) {
  struct Case {
    std::string in;
    int64_t n;
  };
  const Case cases[] = {
      {"", 0},
      {"RESET", 5},
      {"Zo\xC3\xAB", 3},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", 2},
      {"\xE2\x82z", 3},  // a cut sequence: two bad bytes and the z
      {"\xED\xA0\x80", 3},  // a surrogate, byte by byte
  };
  for (const Case& tc : cases) EXPECT_EQ(utf8::Count(tc.in), tc.n) << tc.in;
}

static_assert(utf8::Decode("\xC3\xA9").C == U'\u00E9', "usable at compile time");

}  // namespace
