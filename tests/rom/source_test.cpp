// The one number syntax of every text source under rom/.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rom/tools/source.h"

namespace {

TEST(SourceNumbers, DecimalOrHexNeverOctal) {
  const struct {
    const char* word;
    std::optional<long> value;
  } cases[] = {
      {"0", 0},      {"90", 90},        {"090", 90},     {"08", 8},   {"010", 10}, {"-12", -12},
      {"+7", 7},     {"0x1F", 31},      {"0XFF", 255},   {"-0x10", -16},
      {"", std::nullopt}, {"-", std::nullopt}, {"0x", std::nullopt}, {"1a", std::nullopt},
      {"x1", std::nullopt}, {"1.5", std::nullopt}, {"0x1G", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rom::parseNumber(c.word), c.value) << '"' << c.word << '"';
}

}  // namespace
