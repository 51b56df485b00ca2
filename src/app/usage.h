// What `--help` and `--version` print: the options, the keys in effect, the
// gamepad, where the files live and where the ROM set is looked for.
#pragma once

#include <string>
#include <vector>

namespace app {

// The program's version, from the build.
std::string version();

// The usage text of a program; extraOptions are lines of options of its own
// (the headless runner's), printed after the program's.
std::string usage(const std::string& program, const std::vector<std::string>& extraOptions);

// True when args (after the program name) hold exactly the flag given.
bool hasFlag(const std::vector<std::string>& args, const char* flag);

}  // namespace app
