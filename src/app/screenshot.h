// Screenshots: the window's picture at its logical size, as a PNG in the
// screenshots folder of the configuration directory.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace app {

// screenshots/ in the configuration directory; empty when that is unknown.
std::string screenshotsDir();

// A file name for a screenshot taken at local time t that is not taken yet:
// kestrove-YYYYMMDD-HHMMSS.png, then -2, -3, ... for more in the same second.
std::string screenshotName(const std::tm& t, const std::function<bool(const std::string&)>& taken);

}  // namespace app
