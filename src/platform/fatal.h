// Errors the program cannot go on after. The design's report is one log line
// on the standard error stream; a windowed program on Windows, or one started
// from a Linux desktop's menu, has no such stream anyone sees, so there the
// message also goes into kestrove.log in the configuration directory and into
// a message box.
#pragma once

#include <string>

namespace platform {

// Where a fatal error is reported besides the standard error stream.
struct FatalSinks {
  bool logFile = false;     // AppendLog into the configuration directory
  bool messageBox = false;  // an SDL message box, waiting for the user
};

// Where this platform reports them: on Windows always both; on Linux the log
// file always, and a message box when the program has a display but its
// standard error stream goes to no terminal (started from a menu), where a
// line there would be seen by no one.
FatalSinks PlatformSinks();

// Reports msg on the standard error stream and in sinks; the box's text is
// msg too, so what the user saw is what the log holds. configDir may be empty
// (no log file then). Call it before the process ends with status 1.
void ReportFatal(const std::string& msg, const std::string& configDir, FatalSinks sinks = PlatformSinks());

// A fault of the game program (what game::fault ends the process with): the
// message on the standard error stream as it stands, and in sinks said as
// "Kestrove stopped: the game program failed (msg)". Any thread may call it.
void ReportFault(const std::string& msg, const std::string& configDir, FatalSinks sinks = PlatformSinks());

}  // namespace platform
