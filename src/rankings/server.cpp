/*
 * Serves the rankings over HTTP: recordings come in by POST, and the listing goes out as JSON and
 * as a page, with the browser build beside it. Start fills one Server, starts its workers, binds
 * the port and then listens on a thread of its own. A submission is checked, put in the store as a
 * job and followed there until a worker has recorded the outcome. Handlers run on several threads,
 * so cfg and site are fixed before listening begins, the limiters lock and waiting is atomic.
 */
#include "rankings/server.h"

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "rankings/limits.h"
#include "rankings/page.h"
#include "rankings/workers.h"

namespace rankings {

using json = nlohmann::json;

namespace {

// A file of the browser build, read once at start-up: a request's path only
// ever picks one of these by name, never a file on the disk.
struct webFile {
  std::string bytes, type;
};

// routes sends nosniff, so a browser will not guess a type and a script needs its right one here.
// Only the last extension counts, and its case matters.
std::string typeOf(const std::string& name) {
  static const std::map<std::string, std::string> types{
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
      {".png", "image/png"}, {".json", "application/json"}, {".css", "text/css"}};
  auto it = types.find(std::filesystem::path(name).extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

// The browser build's files by name; Unreadable when the folder cannot be
// listed, Missing when it holds no page. (The error codes keep the file system's own
// exceptions out of the server's start.)
result::Of<std::map<std::string, webFile>> readSite(const std::string& dir) {
  std::map<std::string, webFile> out;
  std::error_code ec;
  // A failed open or step ends the loop with ec set, which is reported below. fec is separate so
  // that one file that cannot be examined is skipped without ending the listing.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::directory_entry& e = *it;
    std::error_code fec;
    if (!e.is_regular_file(fec)) continue;
    const std::string name = e.path().filename().string();
    const uintmax_t size = e.file_size(fec);
    if (fec || name.empty() || name[0] == '.' || size > (256u << 20)) continue;
    auto bytes = [&]() -> std::optional<std::string> {
      FILE* f = std::fopen(e.path().c_str(), "rb");
      if (!f) return std::nullopt;
      std::string s(size_t(size), '\0');
      const size_t n = std::fread(s.data(), 1, s.size(), f);
      std::fclose(f);
      if (n != s.size()) return std::nullopt;
      return s;
    }();
    if (bytes) out[name] = {std::move(*bytes), typeOf(name)};
  }
  using result::Kind;
  if (ec) return result::Fail(Kind::Unreadable, "cannot read the browser build in " + dir + ": " + ec.message());
  if (!out.count("kestrove.html")) return result::Fail(Kind::Missing, dir + " holds no kestrove.html");
  return out;
}

json runJSON(const Run& r) {
  return {{"id", r.id},
          {"name", r.name},
          {"score", r.score},
          {"level", r.level},
          {"frames", r.frames},
          {"settings", {{"dsw1", r.dsw1}, {"dsw2", r.dsw2}, {"controls", r.relaxed ? "relaxed" : "original"},
                        {"factory", Factory(r.dsw1, r.dsw2, r.relaxed)},
                        {"text", SettingsText(r.dsw1, r.dsw2, r.relaxed)}}},
          {"verified", true},
          {"verified_at", r.verified},
          {"recording", "/api/runs/" + std::to_string(r.id)}};
}

void reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}
void fail(httplib::Response& res, int status, const std::string& err) { reply(res, status, {{"error", err}}); }

// A whole decimal number in [1, most]; 0 when the text is not one.
int64_t number(const std::string& s, int64_t most) {
  // At most 18 digits, so even 999999999999999999 fits in an int64_t and the loop cannot overflow.
  // "007" gives 7.
  if (s.empty() || s.size() > 18) return 0;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= most ? v : 0;
}

}  // namespace

struct Server {
  Config cfg;
  // Borrowed: the caller must keep the ROM set alive until the server is gone.
  const ROMSet* set = nullptr;
  Pool pool;
  Workers workers;
  httplib::Server http;
  std::thread thread;
  RateLimit submits, requests;
  std::map<std::string, webFile> site;
  std::atomic<int> waiting{0};  // submissions waiting for their proof
  int port = 0;

  void routes();
  void submit(const httplib::Request& req, httplib::Response& res);
  void scores(const httplib::Request& req, httplib::Response& res);
  void recording(const httplib::Request& req, httplib::Response& res);
  void page(const httplib::Request& req, httplib::Response& res);
};

// Stop must come first: destroying a std::thread that is still joinable ends the process.
void ServerDeleter::operator()(Server* s) const {
  Stop(*s);
  delete s;
}

void Server::routes() {
  // The first two isolate the page, which browsers require before they offer SharedArrayBuffer.
  // The third lets pages under such a policy load what is served here.
  http.set_default_headers({{"Cross-Origin-Opener-Policy", "same-origin"},
                            {"Cross-Origin-Embedder-Policy", "require-corp"},
                            {"Cross-Origin-Resource-Policy", "cross-origin"},
                            {"X-Content-Type-Options", "nosniff"}});
  // Runs before every route, so a submission spends a token from both budgets.
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!requests.Take(req.remote_addr, std::chrono::steady_clock::now())) {
      res.set_header("Retry-After", "60");
      fail(res, 429, "too many requests: try again in a minute");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // fail has already written its own JSON. Only an answer without a body, such as httplib's 413
    // for a payload over the limit, gets one here.
    if (!res.body.empty()) return;
    const char* err = res.status == 413 ? "the recording is too large"
                      : res.status == 404 ? "not found"
                                          : "the request cannot be served";
    fail(res, res.status, err);
  });
  http.Post("/api/runs", [this](const httplib::Request& q, httplib::Response& r) { submit(q, r); });
  http.Get("/api/scores", [this](const httplib::Request& q, httplib::Response& r) { scores(q, r); });
  http.Get(R"(/api/runs/(\d{1,18}))", [this](const httplib::Request& q, httplib::Response& r) { recording(q, r); });
  http.Get("/", [this](const httplib::Request& q, httplib::Response& r) { page(q, r); });
  http.Get(R"(/play/([A-Za-z0-9_.-]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
    auto it = site.find(req.matches[1].str());
    if (it == site.end()) return fail(res, 404, "not found");
    res.set_content(it->second.bytes, it->second.type.c_str());
  });
}

void Server::submit(const httplib::Request& req, httplib::Response& res) {
  if (!submits.Take(req.remote_addr, std::chrono::steady_clock::now())) {
    res.set_header("Retry-After", "60");
    return fail(res, 429, "too many submissions: try again in a minute");
  }
  const std::string name = req.get_param_value("name");
  if (!ValidName(name)) return fail(res, 400, "the name must be three of A-Z, '.' and ' '");
  if (req.get_header_value("Content-Type") != "application/octet-stream")
    return fail(res, 415, "the recording must be sent as application/octet-stream");
  if (result::Done fits = Precheck(req.body, cfg.lim); !fits) {
    return fail(res, StatusOf(fits.error()), fits.error().Message());
  }

  // A bounded number of requests wait for proofs, so the listing always has threads.
  struct slot {
    std::atomic<int>& n;
    ~slot() { n--; }
  } held{waiting};
  // Counted before the test, and held takes the count back on every return, this one included.
  // With 8 request threads 4 may wait; the fifth makes 5 > 4 and gets 503.
  if (++waiting > cfg.requestThreads / 2) return fail(res, 503, "the server is busy: try again later");

  auto c = pool.get();
  if (!c) return fail(res, 500, "the database cannot be reached");
  auto sub = (*c)->Submit(DigestOf(req.body), name, req.body);
  if (!sub) {
    c->drop();
    return fail(res, 500, "the database cannot be reached");
  }
  auto listed = [&](int64_t id, int status) {
    auto info = (*c)->RunInfo(id);
    if (!info || !*info) return fail(res, 500, "the database cannot be reached");
    reply(res, status, runJSON(**info));
  };
  if (sub->runId) return listed(sub->runId, 200);
  // Comes after Submit has stored the job, so a worker woken here can find it.
  workers.Wake();
  // The proof's time, and as long again for the queue ahead of it.
  const auto until = std::chrono::steady_clock::now() + 2 * cfg.lim.budget + std::chrono::seconds(5);
  for (;;) {
    auto st = (*c)->Status(sub->jobId);
    if (!st) {
      c->drop();
      return fail(res, 500, "the database cannot be reached");
    }
    // 201 goes only to the request whose insert made the job; a repeat of the same recording gets
    // 200.
    if (st->state == JobStatus::Done) return listed(st->runId, sub->fresh ? 201 : 200);
    if (st->state == JobStatus::Refused) return fail(res, st->status, st->err);
    if (st->state == JobStatus::Missing) return fail(res, 500, "the submission was lost");
    // Giving up leaves the job in the queue, and its digest leads a later send to that same job.
    if (std::chrono::steady_clock::now() > until)
      return fail(res, 503, "the server is busy: the recording will be verified; send it again later");
    // Each round reads the store again, since the outcome may come from the worker of another
    // server sharing the database.
    workers.WaitOutcome(std::chrono::milliseconds(50));
  }
}

void Server::scores(const httplib::Request& req, httplib::Response& res) {
  const std::string settings = req.has_param("settings") ? req.get_param_value("settings") : "all";
  if (settings != "all" && settings != "factory") return fail(res, 400, "settings must be factory or all");
  int64_t limit = 100;
  // The assignment is intended: 0 is how number refuses, so limit=0, limit=1001 and limit=x all
  // give 400, while a request without the parameter keeps 100.
  if (req.has_param("limit") && !(limit = number(req.get_param_value("limit"), 1000)))
    return fail(res, 400, "limit must be a number from 1 to 1000");
  auto c = pool.get();
  if (!c) return fail(res, 500, "the database cannot be reached");
  auto list = (*c)->Scores(settings == "factory", limit);
  if (!list) {
    c->drop();
    return fail(res, 500, "the database cannot be reached");
  }
  json out = json::array();
  for (const Run& r : *list) out.push_back(runJSON(r));
  res.set_header("Access-Control-Allow-Origin", "*");
  reply(res, 200, {{"scores", out}});
}

void Server::recording(const httplib::Request& req, httplib::Response& res) {
  // 1 << 62 is above any 18-digit number, so the bound refuses nothing the route lets through.
  // Only zeros give id 0.
  const int64_t id = number(req.matches[1].str(), int64_t(1) << 62);
  auto c = pool.get();
  if (!c) return fail(res, 500, "the database cannot be reached");
  auto body = (*c)->Body(id);
  if (!body) {
    c->drop();
    return fail(res, 500, "the database cannot be reached");
  }
  // Two layers: the outer result above tells of a failed database, the inner optional of an id
  // with no run.
  if (!*body) return fail(res, 404, "no such run");
  res.set_header("Access-Control-Allow-Origin", "*");
  res.set_header("Content-Disposition", "attachment; filename=\"kestrove-" + std::to_string(id) + ".krec\"");
  res.set_content(**body, "application/octet-stream");
}

void Server::page(const httplib::Request& req, httplib::Response& res) {
  // Unlike in scores, any other value is no error and shows all settings.
  const bool factory = req.get_param_value("settings") == "factory";
  auto c = pool.get();
  if (!c) return fail(res, 500, "the database cannot be reached");
  auto list = (*c)->Scores(factory, 100);
  if (!list) {
    c->drop();
    return fail(res, 500, "the database cannot be reached");
  }
  PageLinks links;
  // A build served here wins over webURL and can use paths on this host. One elsewhere needs the
  // recording's full address, so origin is made from the Host the browser asked for.
  if (!site.empty()) links.watch = "/play/kestrove.html";
  else if (!cfg.webURL.empty()) {
    links.watch = cfg.webURL;
    links.origin = "http://" + req.get_header_value("Host");
  }
  // The page carries its styles in an inline block, which 'self' alone would block.
  res.set_header("Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'");
  res.set_content(Page(*list, factory, links), "text/html; charset=utf-8");
}

result::Of<ServerPtr> Start(const Config& cfg, const ROMSet& set, Opener open) {
  // From here an early return destroys s, and Stop in ServerDeleter ends what was already started,
  // such as the workers when the port cannot be bound.
  ServerPtr s(new Server);
  s->cfg = cfg;
  s->set = &set;
  s->pool.open = open;
  s->submits.perMinute = cfg.submitsPerMinute;
  s->requests.perMinute = cfg.requestsPerMinute;
  if (!cfg.web.empty()) {
    result::Of<std::map<std::string, webFile>> site = readSite(cfg.web);
    if (!site) return site.error();
    s->site = std::move(*site);
  }
  s->workers.open = open;
  s->workers.set = &set;
  s->workers.lim = cfg.lim;
  s->workers.name = cfg.name;
  if (result::Done working = s->workers.Start(cfg.workers); !working) return working.error();
  const int threads = cfg.requestThreads;
  // The count is copied because httplib calls this later, when the cfg reference may be gone.
  // httplib takes ownership of the pool.
  s->http.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
  s->http.set_payload_max_length(cfg.lim.maxBody);
  s->http.set_tcp_nodelay(true);
  s->http.set_read_timeout(10, 0);
  s->http.set_write_timeout(10, 0);
  s->routes();
  // Port 0 lets the system choose one, which Port then reports. Binding here and not on the thread
  // lets Start return the failure, seen as -1.
  if (cfg.port == 0) s->port = s->http.bind_to_any_port(cfg.host);
  else s->port = s->http.bind_to_port(cfg.host, cfg.port) ? cfg.port : -1;
  if (s->port <= 0) {
    return result::Fail(result::Kind::Refused, "cannot listen on " + cfg.host + ":" + std::to_string(cfg.port));
  }
  Server* raw = s.get();
  // listen_after_bind blocks until the server is stopped, so it needs its own thread. The raw
  // pointer stays good when s is handed to the caller, since the Server itself does not move.
  s->thread = std::thread([raw] { raw->http.listen_after_bind(); });
  return s;
}

int Port(const Server& s) { return s.port; }

void Wait(Server& s) {
  if (s.thread.joinable()) s.thread.join();
}

void Stop(Server& s) {
  // HTTP ends before the workers: while join waits for the handlers still running, submissions can
  // get their outcomes. With the workers stopped first, those would wait until their deadline. The
  // joinable test lets Stop run again from ServerDeleter.
  s.http.stop();
  if (s.thread.joinable()) s.thread.join();
  s.workers.Stop();
}

}  // namespace rankings
