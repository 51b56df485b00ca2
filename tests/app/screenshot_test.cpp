// Screenshot file names: the local time, and a count for more in one second.
#include "app/screenshot.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ScreenshotName, TimeStampedAndNeverOverAnEarlierOne) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;  // January
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  struct nameCase {
    std::set<std::string> taken;
    std::string want;
  };
  const nameCase cases[] = {
      {{}, "kestrove-20260105-070309.png"},
      {{"kestrove-20260105-070309.png"}, "kestrove-20260105-070309-2.png"},
      {{"kestrove-20260105-070309.png", "kestrove-20260105-070309-2.png"}, "kestrove-20260105-070309-3.png"},
      {{"kestrove-20260105-070308.png"}, "kestrove-20260105-070309.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::screenshotName(t, [&](const std::string& n) { return c.taken.count(n) > 0; }), c.want);
  }
}

}  // namespace
