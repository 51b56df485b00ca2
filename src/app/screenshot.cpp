/*
 * Saves the window's picture as a PNG whose name carries the local time, and recognises such names
 * later. app::saveScreenshot makes the folder, lets screenshotName ask a callback about one
 * candidate after another, then encodes the image and writes it. screenshotOurs accepts the same
 * pattern so that start-up can tell leftovers of these names from other files; a change to the
 * name format has to be made in both.
 */
#include "app/screenshot.h"

#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "files/files.h"
#include "platform/runner.h"
#include "rgba/png.h"

namespace app {

std::string screenshotsDir() { return inConfigDir("screenshots"); }

result::Of<std::string> screenshotName(const std::tm& t,
                                       const std::function<std::optional<bool>(const std::string&)>& taken) {
  const auto noName = [](result::Kind k) {
    return result::Fail(k, "no free name for a screenshot (the folder cannot be searched)");
  };
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string base = std::string("kestrove-") + stamp;
  for (int n = 1; n <= 1000; n++) {
    std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    // This t is the callback's answer and hides the time parameter, which is already formatted
    // into base.
    std::optional<bool> t = taken(name);
    if (!t) return noName(result::Kind::Unreadable);
    if (!*t) return name;
  }
  return noName(result::Kind::Failed);
}

bool screenshotOurs(const std::string& name) {
  // kestrove-YYYYMMDD-HHMMSS.png or kestrove-YYYYMMDD-HHMMSS-N.png
  if (!name.starts_with("kestrove-") || !name.ends_with(".png")) return false;
  // The prefix is 9 characters and ".png" adds 4, hence 13: a name of 28 characters leaves the 15
  // of YYYYMMDD-HHMMSS. The checks above guarantee at least 13, so the subtraction cannot wrap.
  std::string_view mid = std::string_view(name).substr(9, name.size() - 13);
  auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (mid.size() < 15 || !digits(mid.substr(0, 8)) || mid[8] != '-' || !digits(mid.substr(9, 6))) return false;
  mid.remove_prefix(15);
  // Five characters are the dash and up to four digits, enough for -1000, the last suffix
  // screenshotName tries.
  return mid.empty() || (mid[0] == '-' && mid.size() <= 5 && digits(mid.substr(1)));
}

void app::saveScreenshot(const rgba::Image& target) {
  std::string dir = screenshotsDir();
  if (dir.empty() || !files::MakeDirs(dir)) {
    say("SCREENSHOT NOT SAVED");
    return;
  }
  auto taken = [&](const std::string& name) -> std::optional<bool> {
    std::error_code ec;
    auto st = std::filesystem::symlink_status(files::PathOf(dir) / files::PathOf(name), ec);
    // Tested before ec, because a file that is not there may set ec as well. Links are not
    // followed, so a dangling one counts as taken.
    if (st.type() == std::filesystem::file_type::not_found) return false;
    if (ec) return std::nullopt;
    return true;
  };
  result::Of<std::string> found = screenshotName(platform::LocalNow(), taken);
  if (!found) {
    platform::LogLine(dir + ": " + found.error().Message());
    say("SCREENSHOT NOT SAVED");
    return;
  }
  std::string path = files::UTF8Of(files::PathOf(dir) / files::PathOf(*found));
  std::vector<uint8_t> png = rgba::EncodePNG(target);
  bool ok = files::WriteAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())).ok();
  if (!ok) platform::LogLine(path + ": the screenshot could not be written");
  say(ok ? "SCREENSHOT SAVED" : "SCREENSHOT NOT SAVED");
}

}  // namespace app
