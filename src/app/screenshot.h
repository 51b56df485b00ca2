// Screenshots: the window's picture at its logical size, as a PNG in the
// screenshots folder of the configuration directory.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "result/result.h"

namespace app {

// screenshots/ in the configuration directory; empty when that is unknown.
std::string screenshotsDir();

// A file name for a screenshot taken at local time t that is not taken yet:
// kestrove-YYYYMMDD-HHMMSS.png, then -2, -3, ... for more in the same second.
// taken says whether a name is taken, or nothing when it cannot tell (the
// folder cannot be searched: Unreadable); Failed when the first thousand
// names are all taken.
result::Of<std::string> screenshotName(const std::tm& t, const std::function<std::optional<bool>(const std::string&)>& taken);

// A name screenshotName gives (any date and time).
bool screenshotOurs(const std::string& name);

}  // namespace app
