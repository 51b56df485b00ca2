// kestrove-rankings: a score server that lists only the runs it has proven by
// playing their recordings again.
//
//   kestrove-rankings --listen 127.0.0.1:PORT --data DIR [options]
//   kestrove-rankings --listen 127.0.0.1:PORT --database postgresql://... [options]
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rankings/server.h"

namespace {

const char* usage = R"(usage: kestrove-rankings --listen HOST:PORT (--data DIR | --database postgresql://...) [options]

  --listen HOST:PORT     where to serve (127.0.0.1:8090 by default)
  --data DIR             keep the rankings in DIR/rankings.sqlite (one server per folder)
  --database URI         keep them in PostgreSQL instead; several servers may share it
  --roms FILE            the ROM set the runs must have been played on
                         (kestrove.zip beside the program, or ../share/kestrove/kestrove.zip)
  --web DIR              serve the browser build in DIR under /play/ (the Watch links play there)
  --web-url URL          or point the Watch links at the browser build's page at URL
  --workers N            verification threads (2)
  --max-body BYTES       largest recording taken (4194304)
  --max-frames N         longest run taken, in board frames (417600, two hours)
  --budget SECONDS       verification time of one run (10)
  --submits-per-minute N submissions an address may send (12)
  --requests-per-minute N requests an address may send (600)
  --name NAME            this server, as the jobs it proves record it
)";

// Takes the whole text or nothing: stod alone would read "12x" as 12, so used must reach the end.
// Text with no number makes stod throw, which becomes false here, and zero and negative numbers
// fail too.
bool number(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && out > 0;
  } catch (...) {
    return false;
  }
}

// With the program in /opt/k/bin this tries /opt/k/bin/kestrove.zip, then
// /opt/k/bin/../share/kestrove/kestrove.zip. If the link cannot be resolved, dir is empty and both
// are looked up from the working directory, as is the name returned last.
std::string romsBeside(const std::string& argv0) {
  std::error_code ec;
  const auto dir = std::filesystem::canonical("/proc/self/exe", ec).parent_path();
  for (const auto& p : {dir / "kestrove.zip", dir / ".." / "share" / "kestrove" / "kestrove.zip"}) {
    if (std::filesystem::exists(p, ec)) return p.string();
  }
  (void)argv0;
  return "kestrove.zip";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  rankings::Config cfg;
  cfg.port = 8090;
  std::string data, database, roms;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    if (a == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
    // --help is handled above this test because it is the one option that takes no value.
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "kestrove-rankings: %s needs a value\n%s", a.c_str(), usage);
      return 2;
    }
    const std::string v = args[++i];
    double n = 0;
    bool ok = true;
    if (a == "--listen") {
      // The last colon splits the text, so a host with colons of its own keeps them: "::1:8090"
      // gives host "::1" and port 8090.
      const size_t colon = v.rfind(':');
      ok = colon != std::string::npos && number(v.substr(colon + 1), n) && n < 65536;
      if (ok) {
        cfg.host = v.substr(0, colon);
        cfg.port = int(n);
      }
    } else if (a == "--data") data = v;
    else if (a == "--database") database = v;
    else if (a == "--roms") roms = v;
    else if (a == "--web") cfg.web = v;
    else if (a == "--web-url") cfg.webURL = v;
    else if (a == "--name") cfg.name = v;
    else if (a == "--workers") ok = number(v, n) && (cfg.workers = int(n)) > 0;
    else if (a == "--max-body") ok = number(v, n) && (cfg.lim.maxBody = uint64_t(n)) > 0;
    else if (a == "--max-frames") ok = number(v, n) && (cfg.lim.maxFrames = int64_t(n)) > 0;
    else if (a == "--budget") ok = number(v, n) && (cfg.lim.budget = std::chrono::milliseconds(int64_t(n * 1000))).count() > 0;
    else if (a == "--submits-per-minute") ok = number(v, cfg.submitsPerMinute);
    else if (a == "--requests-per-minute") ok = number(v, cfg.requestsPerMinute);
    else {
      std::fprintf(stderr, "kestrove-rankings: unknown option %s\n%s", a.c_str(), usage);
      return 2;
    }
    // The counts are tested again after conversion, since a fraction passes number: --workers 0.5
    // becomes 0 and --budget 0.0005 becomes 0 milliseconds, and both end here.
    if (!ok) {
      std::fprintf(stderr, "kestrove-rankings: bad value for %s: %s\n", a.c_str(), v.c_str());
      return 2;
    }
  }
  // Equal means both or neither were given. Exactly one store must be chosen, and after this test
  // data.empty() alone tells which.
  if (data.empty() == database.empty()) {
    std::fprintf(stderr, "kestrove-rankings: give --data DIR or --database URI\n%s", usage);
    return 2;
  }
  if (roms.empty()) roms = romsBeside(argv[0]);
  auto set = rankings::LoadROMSet(roms);
  if (!set) {
    std::fprintf(stderr, "kestrove-rankings: %s\n", set.message().c_str());
    return 1;
  }
  auto open = data.empty() ? rankings::OpenPostgres(database) : rankings::OpenSQLite(data);
  if (!open) {
    std::fprintf(stderr, "kestrove-rankings: %s\n", open.message().c_str());
    return 1;
  }
  // The signals that end the server are taken here, on this thread alone.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // New threads inherit this mask, so it must be set before Start: a server thread with the
  // signals open could take SIGTERM and end the process without Stop. sigwait below also needs
  // them blocked.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // A write to a connection the other side has closed then fails with an error instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);

  // The server keeps a pointer to the ROM set, so set must outlive it. Locals are destroyed in
  // reverse order, and started goes first.
  auto started = rankings::Start(cfg, **set, *open);
  if (!started) {
    std::fprintf(stderr, "kestrove-rankings: %s\n", started.message().c_str());
    return 1;
  }
  std::printf("kestrove-rankings: listening on http://%s:%d/ (ROM set %s, %s)\n", cfg.host.c_str(),
              rankings::Port(**started), rankings::IdentityHex(**set).substr(0, 16).c_str(),
              data.empty() ? "PostgreSQL" : ("SQLite in " + data).c_str());
  // main sleeps in sigwait from here on; written to a pipe or a file, the line would otherwise
  // stay in the buffer until exit.
  std::fflush(stdout);
  int sig = 0;
  sigwait(&stop, &sig);
  rankings::Stop(**started);
  return 0;
}
