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

// A folder that cannot be searched (or one full of names) ends the search
// with no name instead of looking for ever.
TEST(ScreenshotName, NoNameWhenTheFolderCannotTell) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mday = 1;
  int asked = 0;
  EXPECT_EQ(app::screenshotName(t, [&](const std::string&) -> std::optional<bool> {
              asked++;
              return std::nullopt;
            }).kind(),
            result::Kind::Unreadable);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(app::screenshotName(t, [](const std::string&) { return true; }).kind(), result::Kind::Failed);
}

}  // namespace
