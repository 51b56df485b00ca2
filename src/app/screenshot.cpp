#include "app/screenshot.h"

#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "files/files.h"
#include "platform/runner.h"
#include "rgba/png.h"

namespace app {

std::string screenshotsDir() { return inConfigDir("screenshots"); }

std::string screenshotName(const std::tm& t, const std::function<bool(const std::string&)>& taken) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string base = std::string("kestrove-") + stamp;
  std::string name = base + ".png";
  for (int n = 2; taken(name); n++) name = base + "-" + std::to_string(n) + ".png";
  return name;
}

void app::saveScreenshot(const rgba::Image& target) {
  std::string dir = screenshotsDir();
  if (dir.empty() || !files::MakeDirs(dir)) {
    say("SCREENSHOT NOT SAVED");
    return;
  }
  auto taken = [&](const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(files::PathOf(dir) / files::PathOf(name), ec) || ec;
  };
  std::string path = files::UTF8Of(files::PathOf(dir) / files::PathOf(screenshotName(platform::LocalNow(), taken)));
  std::vector<uint8_t> png = rgba::EncodePNG(target);
  bool ok = files::WriteAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  say(ok ? "SCREENSHOT SAVED" : "SCREENSHOT NOT SAVED");
}

}  // namespace app
