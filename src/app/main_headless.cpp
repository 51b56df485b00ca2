// kestrove-headless: the program's start-up and app object on a fake platform,
// for tests and pictures (see platform/headless.h for the command line).
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#endif

#include "app/app.h"
#include "app/usage.h"
#include "files/files.h"
#include "platform/executable.h"
#include "platform/headless.h"

namespace {

#ifdef _WIN32
// main's argv is in the ANSI code page, which cannot hold every file name;
// the wide command line can, and the program works in UTF-8.
std::vector<std::string> arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> args;
  for (int i = 0; i < n; i++) args.push_back(files::UTF8OfWide(wide[i]));
  ::LocalFree(wide);
  return args;
}
#else
std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = arguments(argc, argv);
  if (app::wantsHelp(args)) {
    std::fputs(app::usage("kestrove-headless", platform::HeadlessHelp).c_str(), stdout);
    return 0;
  }
  if (app::hasFlag(args, "--version")) {
    std::printf("kestrove-headless %s\n", app::version().c_str());
    return 0;
  }
  platform::HeadlessOptions opt;
  if (std::string err = platform::ParseHeadless(args, opt); !err.empty()) {
    std::fprintf(stderr, "kestrove-headless: %s\n", err.c_str());
    return 2;
  }
  app::started s = app::startUp(opt.programArgs, platform::ExecutableDir(args.empty() ? "" : args[0]));
  if (!s.a) {
    platform::LogLine(s.problem);
    app::errApp e{s.problem};
    auto cb = app::callbacks(e);
    platform::RunHeadless(cb, opt);
    return 1;
  }
  if (!s.replayError.empty()) {
    std::fprintf(stderr, "kestrove-headless: %s\n", s.replayError.c_str());
    return 1;
  }
  if (opt.verify) return app::verifyReplay(*s.a, s.replayPath);
  // Scripted runs are the same whatever the machine's speed: F8 waits for its load.
  s.a->loadWait = std::chrono::hours(1);
  auto cb = app::callbacks(*s.a);
  int status = platform::RunHeadless(cb, opt);
  s.a->saveStats();
  s.a->disk.Flush();
  return status;
}
