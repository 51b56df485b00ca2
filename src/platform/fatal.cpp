#include "platform/fatal.h"

#include <SDL.h>

#include "platform/runner.h"

namespace platform {

void ReportFatal(const std::string& msg, const std::string& configDir, FatalSinks sinks) {
  LogLine(msg);
  // The file first: the box waits for the user, and the log must hold the
  // message whatever happens to the process meanwhile.
  if (sinks.logFile) AppendLog(configDir, msg);
  if (sinks.messageBox) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kestrove", msg.c_str(), nullptr);
}

}  // namespace platform
