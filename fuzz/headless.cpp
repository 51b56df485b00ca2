// The headless runner's script and command line. The input is a script, a
// NUL byte, then one argument a line. The script's events are played over the
// updates they name (up to a bound), as a run would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t nul = all.find('\0');
  std::string script = all.substr(0, nul);

  std::vector<platform::ScriptEvent> events;
  if (platform::ParseScript(script, events)) {
    if (!std::is_sorted(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.at < b.at; })) {
      __builtin_trap();
    }
    platform::scriptState devices;
    platform::Input in;
    int64_t last = events.empty() ? 0 : std::min<int64_t>(events.back().at, 3000);
    for (int64_t u = 1; u <= last; u++) devices.applyInto(events, u, in);
  }

  std::vector<std::string> args = {"kestrove-headless"};
  if (nul != std::string::npos) {
    std::string rest = all.substr(nul + 1);
    for (size_t at = 0; at <= rest.size();) {
      size_t nl = rest.find('\n', at);
      if (nl == std::string::npos) nl = rest.size();
      args.push_back(rest.substr(at, nl - at));
      at = nl + 1;
    }
  }
  platform::HeadlessOptions opt;
  if (platform::ParseHeadless(args, opt)) {
    if (opt.updates < 0) __builtin_trap();
    if (!opt.verify && !opt.shots.empty() && opt.shots.rbegin()->first > opt.updates) __builtin_trap();
  }
  return 0;
}
