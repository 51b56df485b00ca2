// Where the running program lives.
#pragma once

#include <string>

namespace platform {

// The folder that holds the running executable, in UTF-8; argv0 is the
// fallback where the system cannot say. Empty when neither tells.
std::string ExecutableDir(const std::string& argv0);

}  // namespace platform
