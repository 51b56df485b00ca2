// kestrove-headless: the program's start-up and app object on a fake platform,
// for tests and pictures (see platform/headless.h for the command line).
#include <algorithm>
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
#ifndef KESTROVE_NO_RANKINGS
#include "rankings/client.h"
#endif
#include "replay/format.h"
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

// "OPTION VALUE" taken out of the arguments; false when the option is there
// without its value.
bool takeOption(std::vector<std::string>& args, const std::string& option, std::string& value) {
  for (size_t i = 1; i < args.size(); i++) {
    if (args[i] != option) continue;
    if (i + 1 >= args.size()) return false;
    value = args[i + 1];
    args.erase(args.begin() + ptrdiff_t(i), args.begin() + ptrdiff_t(i) + 2);
    return true;
  }
  return true;
}

// --submit URL: sends a recording to a rankings server and prints its answer;
// 0 when the run is listed.
int submitRun(const std::string& server, const std::string& name, const std::string& body) {
#ifdef KESTROVE_NO_RANKINGS
  (void)name, (void)body;
  std::fprintf(stderr, "kestrove-headless: %s: this build sends nothing\n", server.c_str());
  return 1;
#else
  result::Of<rankings::Answer> answer = rankings::SubmitRun(server, name, body);
  if (!answer) {
    std::fprintf(stderr, "kestrove-headless: %s: %s\n", server.c_str(), answer.error().Message().c_str());
    return 1;
  }
  const rankings::Answer& a = *answer;
  std::printf("%d %s\n", a.status, a.body.c_str());
  return a.status == 200 || a.status == 201 ? 0 : 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = arguments(argc, argv);
  if (app::wantsHelp(args)) {
    std::vector<std::string> help = platform::HeadlessHelp;
    help.push_back("  --submit URL          send the --replay recording (without --updates), or the last game");
    help.push_back("                        the run finished, to the rankings server at URL; print its answer");
    help.push_back("  --name ABC            the name it is ranked under (the initials entered, else AAA)");
    std::fputs(app::usage("kestrove-headless", help).c_str(), stdout);
    return 0;
  }
  if (app::hasFlag(args, "--version")) {
    std::printf("kestrove-headless %s\n", app::version().c_str());
    return 0;
  }
  // --submit URL [--name ABC]: the --replay recording as it is when no
  // updates are asked for, else the last game the run finished.
  std::string submitTo, name;
  if (!takeOption(args, "--submit", submitTo) || !takeOption(args, "--name", name)) {
    std::fprintf(stderr, "kestrove-headless: --submit needs a URL and --name three letters\n");
    return 2;
  }
  const bool updates = std::find(args.begin(), args.end(), "--updates") != args.end();
  if (!submitTo.empty() && !updates) {
    std::vector<std::string> rest = args;
    const std::string path = app::takeReplayArg(rest).value_or("");
    if (path.empty()) {
      std::fprintf(stderr, "kestrove-headless: --submit needs --replay FILE or --updates N\n");
      return 2;
    }
    auto body = files::ReadAll(path, replay::MaxFileSize);
    if (!body) {
      std::fprintf(stderr, "kestrove-headless: cannot read %s\n", path.c_str());
      return 1;
    }
    return submitRun(submitTo, name.empty() ? "AAA" : name, *body);
  }
  platform::HeadlessOptions opt;
  if (result::Done parsed = platform::ParseHeadless(args, opt); !parsed) {
    std::fprintf(stderr, "kestrove-headless: %s\n", parsed.error().Message().c_str());
    return 2;
  }
  // --verify re-runs the whole recording once, in its check: the program
  // starts with no playback, which would re-run the part before its last game.
  result::Of<std::string> verified = "";
  if (opt.verify) verified = app::takeReplayArg(opt.programArgs);
  result::Of<app::started> started = app::startUp(opt.programArgs, platform::ExecutableDir(args.empty() ? "" : args[0]));
  if (!started) {
    platform::LogLine(started.error().Message());
    app::errApp e{started.error().Message()};
    auto cb = app::callbacks(e);
    platform::RunHeadless(cb, opt);
    return 1;
  }
  app::started& s = *started;
  if (!s.replay) {
    std::fprintf(stderr, "kestrove-headless: %s\n", s.replay.error().Message().c_str());
    return 1;
  }
  if (opt.verify) return app::verifyReplay(*s.a, verified.value_or(""));
  // Scripted runs are the same whatever the machine's speed: F8 waits for its load.
  s.a->loadWait = std::chrono::hours(1);
  s.a->batchFrames = true;
  s.a->ranked.keepAlways = !submitTo.empty();
  auto cb = app::callbacks(*s.a);
  int status = platform::RunHeadless(cb, opt);
  s.a->saveStats();
  s.a->disk.Flush();
  if (status != 0 || submitTo.empty()) return status;
  if (!s.a->ranked.finished) {
    std::fprintf(stderr, "kestrove-headless: --submit: no game was over in the run\n");
    return 1;
  }
  const std::string who = !name.empty() ? name : !s.a->ranked.name.empty() ? s.a->ranked.name : "AAA";
  return submitRun(submitTo, who, replay::Encode(*s.a->ranked.finished));
}
