// Strict integer reads from parsed JSON, for both kinds of document.
#include "jsonread/jsonread.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

template <class J>
void checkInt64() {
  struct Case {
    const char* text;
    bool ok;
    int64_t want;  // out afterwards, starting from 7
  };
  const Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-42", true, -42},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"null", true, 7},  // leaves the value as it was
      {"9223372036854775808", false, 7},  // one past the signed range
      {"18446744073709551616", false, 7},  // beyond 64 bits: read as a fraction
      {"1.5", false, 7},
      {"1.0", false, 7},  // a whole number written as a fraction is still one
      {"\"63\"", false, 7},
      {"true", false, 7},
      {"[1]", false, 7},
      {"{\"v\":1}", false, 7},
  };
  for (const Case& c : cases) {
    int64_t out = 7;
    EXPECT_EQ(jsonread::Int64(J::parse(c.text), out), c.ok) << c.text;
    EXPECT_EQ(out, c.want) << c.text;
  }
}

TEST(Int64, PlainDocuments) { checkInt64<nlohmann::json>(); }
TEST(Int64, OrderedDocuments) { checkInt64<nlohmann::ordered_json>(); }

}  // namespace
