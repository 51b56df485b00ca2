// kestrove-rankings: the HTTP side. Routes:
//   POST /api/runs?name=ABC    a recording (application/octet-stream): 201 and the
//                              proven run as JSON, 200 with the first id for a
//                              recording already listed, 4xx and {"error": ...}
//   GET  /api/scores[?settings=factory][&limit=N]   {"scores": [...]}, best first
//   GET  /api/runs/ID          the recording's bytes
//   GET  /                     the page: the table, with a "Watch" link per run
//   GET  /play/FILE            the browser build's files, when a folder of them is given
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rankings/store.h"
#include "rankings/verify.h"

namespace rankings {

struct Config {
  std::string host = "127.0.0.1";
  int port = 0;                  // 0: any free port (Port tells which)
  Limits lim;
  int workers = 2;               // verification threads of this server
  int requestThreads = 16;       // HTTP threads
  double submitsPerMinute = 12;  // per address
  double requestsPerMinute = 600;
  std::string web;               // a folder of the browser build, served under /play/
  std::string webURL;            // or where the browser build is served (the Watch links point there)
  std::string name = "rankings"; // this server, in the jobs it proves
};

struct Server;
struct ServerDeleter {
  void operator()(Server* s) const;
};
using ServerPtr = std::unique_ptr<Server, ServerDeleter>;

// Binds, starts the workers and serves on a thread of its own; the error says
// what could not be started (the browser build's folder, a database
// connection, the address).
result::Of<ServerPtr> Start(const Config& cfg, const ROMSet& set, Opener open);
int Port(const Server& s);
// Blocks until the server stops (a signal, or Stop from another thread).
void Wait(Server& s);
void Stop(Server& s);

}  // namespace rankings
