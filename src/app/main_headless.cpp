// kestrove-headless: the program's start-up and app object on a fake platform,
// for tests and pictures (see platform/headless.h for the command line).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/headless.h"

namespace {

std::string executablePath(const char* argv0) {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return p.string();
  auto abs = std::filesystem::absolute(argv0, ec);
  return ec ? "" : abs.string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  platform::HeadlessOptions opt;
  if (std::string err = platform::ParseHeadless(args, opt); !err.empty()) {
    std::fprintf(stderr, "kestrove-headless: %s\n", err.c_str());
    return 2;
  }
  app::started s = app::startUp(opt.programArgs, executablePath(argv[0]));
  if (!s.a) {
    platform::LogLine(s.problem);
    app::errApp e{s.problem};
    auto cb = app::callbacks(e);
    platform::RunHeadless(cb, opt);
    return 1;
  }
  auto cb = app::callbacks(*s.a);
  int status = platform::RunHeadless(cb, opt);
  s.a->saveStats();
  return status;
}
