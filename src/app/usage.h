// What `--help` and `--version` print: the options, the keys in effect, the
// gamepad, where the files live and where the ROM set is looked for.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "result/result.h"

namespace app {

// The windowed program's options, one row each: --help lists them and
// checkOptions takes them; a test holds the manual page and README to them.
struct programOption {
  const char* names;  // its spellings, ", " between them
  const char* value;  // the word after it, or null
  const char* what;
};
extern const std::array<programOption, 4> programOptions;

// The program's version, from the build.
std::string version();

// The usage text of a program; extraOptions are lines of options of its own
// (the headless runner's), printed after the program's.
std::string usage(const std::string& program, const std::vector<std::string>& extraOptions);

// True when args (after the program name) hold exactly the flag given.
bool hasFlag(const std::vector<std::string>& args, const char* flag);
// True when args ask for the usage text: "--help" or "-h".
bool wantsHelp(const std::vector<std::string>& args);

// The windowed program's options checked: Invalid, with the message, for an
// option it does not know (or --replay without its file). The sources are not checked.
result::Done checkOptions(const std::vector<std::string>& args);

// A recording named as a source (a .krec file dropped on the program) is
// played back, as with --replay: the arguments with it turned into that.
std::vector<std::string> recordingsAsReplay(std::vector<std::string> args);

}  // namespace app
