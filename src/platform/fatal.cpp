#include "platform/fatal.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/runner.h"

namespace platform {

FatalSinks PlatformSinks() {
#ifdef _WIN32
  return {true, true};
#else
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  const bool display = set("DISPLAY") || set("WAYLAND_DISPLAY");
  return {true, display && ::isatty(2) == 0};
#endif
}

namespace {

// The file first: the box waits for the user, and the log must hold the
// message whatever happens to the process meanwhile.
void toSinks(const std::string& msg, const std::string& configDir, FatalSinks sinks) {
  if (sinks.logFile) AppendLog(configDir, msg).Ignore();  // said on the standard error stream already
  if (sinks.messageBox) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kestrove", msg.c_str(), nullptr);
}

}  // namespace

void ReportFatal(const std::string& msg, const std::string& configDir, FatalSinks sinks) {
  LogLine(msg);
  toSinks(msg, configDir, sinks);
}

void ReportFault(const std::string& msg, const std::string& configDir, FatalSinks sinks) {
  std::fprintf(stderr, "%s\n", msg.c_str());
  std::fflush(stderr);
  toSinks("Kestrove stopped: the game program failed (" + msg + ")", configDir, sinks);
}

}  // namespace platform
