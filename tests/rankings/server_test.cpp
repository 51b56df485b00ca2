// The rankings server over HTTP on loopback, on SQLite and (when
// KESTROVE_TEST_POSTGRES names a database of its own) on PostgreSQL: the same
// suite for both.
#include <httplib.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "rankings/client.h"
#include "rankings/recordings.h"
#include "rankings/server.h"
#include "rankings/workers.h"
#include "replay/identity.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

fs::path workDir() { return recordings::WorkDir("rankings"); }
// Made before the tests run, so the folder's removal is registered in time.
const fs::path madeAtStart = workDir();

// One game for the whole suite: the runner takes a second or two for it.
const std::string& game() {
  static const std::string bytes = recordings::Played(workDir() / "game");
  return bytes;
}

// Loads the ROM set once and hands out a reference into a static, so the servers and workers of
// every test can keep pointing at it after the call.
const rankings::ROMSet& romSet() {
  static result::Of<rankings::ROMSetPtr> s = rankings::LoadROMSet(KESTROVE_ROMSET);
  if (!s) ADD_FAILURE() << s.message();
  return **s;
}

const char* postgres() { return std::getenv("KESTROVE_TEST_POSTGRES"); }

// A fresh, empty database of the kind the test runs on.
rankings::Opener freshStore(const std::string& kind) {
  if (kind == "sqlite") {
    // The counter gives each call a folder of its own (db-0, db-1 and so on), so the runs one test
    // submits never show up in the listing of the next.
    static int n = 0;
    const fs::path dir = workDir() / ("db-" + std::to_string(n++));
    fs::remove_all(dir);
    auto o = rankings::OpenSQLite(dir.string());
    EXPECT_TRUE(o) << o.message();
    return o ? *o : rankings::Opener{};
  }
  PGconn* c = PQconnectdb(postgres());
  EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  // DROP TABLE IF EXISTS raises a notice for a table that isn't there, as on the first run; this
  // setting keeps it out of the output. Both tables must be gone before OpenPostgres, because
  // every PostgreSQL test uses the same database.
  PQclear(PQexec(c, "SET client_min_messages = warning"));
  PQclear(PQexec(c, "DROP TABLE IF EXISTS jobs, runs"));
  PQfinish(c);
  auto o = rankings::OpenPostgres(postgres());
  EXPECT_TRUE(o) << o.message();
  return o ? *o : rankings::Opener{};
}

// Returns the body and sets status, with 0 standing for no HTTP answer at all. The name goes into
// the query as it is, so a caller wanting a quote or a space must percent-encode it.
std::string post(int port, const std::string& name, const std::string& body, const std::string& type,
                 int& status) {
  httplib::Client cl("127.0.0.1", port);
  // The server answers only once the run is proven or refused, so the wait has to cover a full
  // replay of the game.
  cl.set_read_timeout(60, 0);
  auto r = cl.Post(("/api/runs?name=" + name).c_str(), body, type.c_str());
  status = r ? r->status : 0;
  return r ? r->body : "";
}

// One server on one fresh store per test, with the store's kind as the test parameter. A test
// calls start() itself, so it can set its limits first; submit and get then talk to the port that
// start() stored.
struct Rankings : ::testing::TestWithParam<std::string> {
  rankings::ServerPtr server;
  int port = 0;

  void SetUp() override {
    if (GetParam() == "postgres" && !postgres()) GTEST_SKIP() << "KESTROVE_TEST_POSTGRES is not set";
    ASSERT_FALSE(game().empty());
  }

  // GoogleTest's ASSERT macros need a function that returns void, so the server and its port are
  // handed on through the members.
  void start(rankings::Config cfg = {}) {
    auto open = freshStore(GetParam());
    ASSERT_TRUE(open);
    auto s = rankings::Start(cfg, romSet(), open);
    ASSERT_TRUE(s) << s.message();
    server = std::move(*s);
    port = rankings::Port(*server);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

  json submit(const std::string& body, int& status, const std::string& name = "ABC") {
    const std::string text = post(port, name, body, "application/octet-stream", status);
    auto j = json::parse(text, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << text;
    return j;
  }
  json get(const std::string& path, int& status) {
    httplib::Client cl("127.0.0.1", port);
    auto r = cl.Get(path.c_str());
    status = r ? r->status : 0;
    return r ? json::parse(r->body, nullptr, false) : json();
  }
};

TEST_P(Rankings, AProvenRunIsListedOnceAndItsRecordingServed) {
  start();
  const replay::Recording rec = recordings::Decoded(game());
  int status = 0;
  json first = submit(game(), status);
  ASSERT_EQ(status, 201) << first;
  EXPECT_EQ(first["name"], "ABC");
  EXPECT_EQ(first["score"], std::max(rec.Scores[0], rec.Scores[1]));
  EXPECT_EQ(first["frames"], int64_t(rec.Frames.size()));
  EXPECT_GE(first["level"].get<int64_t>(), 1);
  EXPECT_EQ(first["verified"], true);
  EXPECT_EQ(first["settings"]["factory"], true);

  json again = submit(game(), status, "XYZ");
  EXPECT_EQ(status, 200) << again;
  EXPECT_EQ(again["id"], first["id"]);
  EXPECT_EQ(again["name"], "ABC");  // the first submission's

  json list = get("/api/scores", status);
  ASSERT_EQ(status, 200);
  ASSERT_EQ(list["scores"].size(), 1u);
  EXPECT_EQ(list["scores"][0]["id"], first["id"]);
  EXPECT_FALSE(list["scores"][0]["verified_at"].get<std::string>().empty());

  httplib::Client cl("127.0.0.1", port);
  auto bytes = cl.Get(("/api/runs/" + std::to_string(first["id"].get<int64_t>())).c_str());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->status, 200);
  EXPECT_EQ(bytes->body, game());
  auto none = cl.Get("/api/runs/999999");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
}

TEST_P(Rankings, TheListingIsBestFirstAndFiltersBySettings) {
  start();
  // The same game, and the same game on DEMO SOUNDS OFF (which plays alike),
  // each a run of its own.
  replay::Recording quiet = recordings::Decoded(game());
  // The switch is flipped in the recording's own DSW2 and in every frame's, so it tells the same
  // setting throughout. XOR changes it whichever way the played game had it.
  quiet.DSW2 ^= game::DipDemoSounds;
  for (auto& f : quiet.Frames) f.DSW2 ^= game::DipDemoSounds;
  int status = 0;
  // And the same game with the relaxed controls on from its start (Wren
  // stands still: they change nothing she does).
  replay::Recording relaxed = recordings::Decoded(game());
  for (size_t f = size_t(relaxed.GameStart); f < relaxed.Frames.size(); f++) relaxed.Frames[f].Relaxed = true;
  json a = submit(game(), status, "AAA");
  ASSERT_EQ(status, 201) << a;
  json b = submit(replay::Encode(quiet), status, "B.B");
  ASSERT_EQ(status, 201) << b;
  EXPECT_EQ(b["settings"]["factory"], false);
  EXPECT_NE(b["settings"]["text"].get<std::string>().find("DEMO SOUNDS"), std::string::npos) << b;
  json c = submit(replay::Encode(relaxed), status, "C.C");
  ASSERT_EQ(status, 201) << c;
  EXPECT_EQ(c["settings"]["controls"], "relaxed");
  EXPECT_EQ(c["settings"]["factory"], false);
  EXPECT_EQ(c["settings"]["text"], "RELAXED CONTROLS");
  EXPECT_EQ(a["settings"]["controls"], "original");

  json all = get("/api/scores", status);
  ASSERT_EQ(all["scores"].size(), 3u);
  EXPECT_EQ(all["scores"][0]["id"], a["id"]);  // equal scores: the earlier proof first
  // Of the three, b has a changed switch and c relaxed controls; each alone is enough to lose the
  // factory mark, so only AAA is left.
  json factory = get("/api/scores?settings=factory", status);
  ASSERT_EQ(factory["scores"].size(), 1u);
  EXPECT_EQ(factory["scores"][0]["name"], "AAA");
  get("/api/scores?settings=cheat", status);
  EXPECT_EQ(status, 400);
  get("/api/scores?limit=0", status);
  EXPECT_EQ(status, 400);
}

// A recording re-encoded whole (its checksum right) after a change.
std::string changed(const std::function<void(replay::Recording&)>& f) {
  replay::Recording r = recordings::Decoded(game());
  f(r);
  return replay::Encode(r);
}

TEST_P(Rankings, RefusesWhatItCannotProveWithAReason) {
  rankings::Config cfg;
  cfg.lim.maxBody = 64 << 10;
  cfg.lim.maxFrames = 200000;
  // All requests come from one address, and the header loop alone sends 157, so the limit has to
  // be far above that or the answers would turn into 429.
  cfg.submitsPerMinute = 1000;
  start(cfg);
  std::string huge = game();
  // The length 8 is given because the bytes hold zeros, at which a plain C string would end, and a
  // shorter replacement would shift what follows. The checksum is left as it was, so the expected
  // "too long" shows that the claimed count is refused ahead of any complaint about damage.
  huge.replace(125, 8, std::string("\xff\xff\xff\x0f\x00\x00\x00\x00", 8));  // 2^28 frames claimed
  std::string flipped = game();
  // The byte is changed without re-encoding, so the checksum no longer fits; changed() is for the
  // cases that must get past it.
  flipped[flipped.size() / 2] ^= 0x5a;
  const struct {
    const char* what;
    std::string body;
    int status;
    const char* err;
  } cases[] = {
      {"empty", "", 400, "not a recording"},
      {"text", "hello, rankings", 400, "not a recording"},
      {"cut short", game().substr(0, game().size() - 9), 400, "damaged"},
      {"a flipped byte", flipped, 400, "damaged"},
      {"too large", std::string(100 << 10, 'x'), 413, "too large"},
      {"a huge claim", huge, 422, "too long"},
      {"another version", changed([](auto& r) { r.Version = 9; }), 422, "version"},
      {"another ROM set", changed([](auto& r) { r.ROMs[0] ^= 1; }), 422, "ROM set"},
      {"a score it did not reach", changed([](auto& r) { r.Scores[0] += 10; }), 422, "does not verify"},
      {"no game", changed([](auto& r) { r.GameStart = 0; }), 422, "no game"},
      {"a game not over", changed([](auto& r) {
         // Keeps 600 frames after the start and clears the sounds and scores, which belonged to
         // the full game, so that the missing game over is the reason left to refuse it.
         r.Frames.resize(size_t(r.GameStart) + 600);
         r.SoundAt.clear();
         r.Scores = {0, 0};
       }), 422, "before its game is over"},
  };
  for (const auto& c : cases) {
    int status = 0;
    json j = submit(c.body, status);
    EXPECT_EQ(status, c.status) << c.what << ": " << j;
    EXPECT_NE(j.value("error", "").find(c.err), std::string::npos) << c.what << ": " << j;
  }
  // Every cut of the recording, and every byte of its header spoiled in turn.
  for (size_t cut = 0; cut < game().size(); cut += 7) {
    int status = 0;
    submit(game().substr(0, cut), status);
    EXPECT_TRUE(status == 400 || status == 422) << "cut at " << cut << ": " << status;
  }
  for (size_t at = 0; at < 157; at++) {
    std::string spoiled = game();
    // Inverting changes all eight bits, so every spoiled byte differs from the original. Both
    // codes are accepted because the header also holds fields such as the frame count, at bytes
    // 125 to 132, where a bad value can give 422 instead of 400.
    spoiled[at] = char(~spoiled[at]);
    int status = 0;
    submit(spoiled, status);
    EXPECT_TRUE(status == 400 || status == 422) << "byte " << at << ": " << status;
  }
  int status = 0;
  EXPECT_EQ(get("/api/scores", status)["scores"].size(), 0u);

  // The request itself.
  const struct {
    const char* name;
    const char* type;
    int status;
  } requests[] = {{"AB", "application/octet-stream", 400},     {"ABCD", "application/octet-stream", 400},
                  {"abc", "application/octet-stream", 400},    {"A%27B", "application/octet-stream", 400},
                  {"%20%20%20", "application/octet-stream", 400}, {"ABC", "text/plain", 415}};
  // The recording is a good one, so the name or the type is the cause of each refusal. %27 is a
  // quote and %20 a space, and the last row pairs a valid name with a wrong type.
  for (const auto& r : requests) {
    post(port, r.name, game(), r.type, status);
    EXPECT_EQ(status, r.status) << r.name << " " << r.type;
  }
}

TEST_P(Rankings, ARunOverItsTimeBudgetIsStoppedAndRefused) {
  rankings::Config cfg;
  // A millisecond is far less than a replay of the whole game takes, so the proof is cut off by
  // the budget and not by a fault in the recording.
  cfg.lim.budget = std::chrono::milliseconds(1);
  start(cfg);
  const auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  json j = submit(game(), status);
  EXPECT_EQ(status, 422) << j;
  EXPECT_NE(j.value("error", "").find("too long to verify"), std::string::npos) << j;
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_EQ(get("/api/scores", status)["scores"].size(), 0u);
}

TEST_P(Rankings, AnAddressIsLimitedInItsSubmissions) {
  rankings::Config cfg;
  // Two tokens: the first submission takes one and the duplicate, though it adds nothing, takes
  // the other, so the third is turned away with 429.
  cfg.submitsPerMinute = 2;
  start(cfg);
  int status = 0;
  submit(game(), status);
  EXPECT_EQ(status, 201);
  submit(game(), status);
  EXPECT_EQ(status, 200);
  json j = submit(game(), status);
  EXPECT_EQ(status, 429) << j;
  get("/api/scores", status);  // reading is not a submission
  EXPECT_EQ(status, 200);
}

TEST_P(Rankings, ThePageListsTheRunsWithWatchLinksAndServesOnlyItsOwnFiles) {
  const fs::path site = workDir() / "site";
  fs::create_directories(site);
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before the server starts.
  std::ofstream(site / "kestrove.html") << "<!doctype html><title>the game</title>";
  std::ofstream(site / "kestrove.js") << "// the program";
  rankings::Config cfg;
  cfg.web = site.string();
  start(cfg);
  int status = 0;
  json run = submit(game(), status, "W.N");
  ASSERT_EQ(status, 201);
  httplib::Client cl("127.0.0.1", port);
  auto page = cl.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<td>W.N</td>"), std::string::npos) << page->body;
  const std::string watch = "/play/kestrove.html?replay=%2Fapi%2Fruns%2F" + std::to_string(run["id"].get<int64_t>());
  EXPECT_NE(page->body.find("href=\"" + watch + "\">Watch</a>"), std::string::npos) << page->body;
  EXPECT_EQ(page->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");

  auto js = cl.Get("/play/kestrove.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->body, "// the program");
  // These paths climb upwards with plain and with percent-encoded dots, and also ask for a missing
  // file, the bare folder and a path outside /play; each is expected to give an ordinary 404.
  for (const char* path : {"/play/../server_test", "/play/%2e%2e/etc/passwd", "/play/nothing.js", "/etc/passwd",
                           "/play/", "/api/runs/1/../../x"}) {
    auto r = cl.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
  }
}

// With the browser build served elsewhere, the Watch links point there and
// name the recording by this server's full address, as the request reached it.
TEST_P(Rankings, WatchLinksPointAtABrowserBuildServedElsewhere) {
  rankings::Config cfg;
  cfg.webURL = "https://play.example/kestrove.html";
  start(cfg);
  int status = 0;
  json run = submit(game(), status, "ELS");
  ASSERT_EQ(status, 201);
  httplib::Client cl("127.0.0.1", port);
  auto page = cl.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // A relative path would be looked up on the other host, so the whole address goes in, its colons
  // escaped as %3A and its slashes as %2F.
  const std::string watch = "https://play.example/kestrove.html?replay=http%3A%2F%2F127.0.0.1%3A" + std::to_string(port) +
                            "%2Fapi%2Fruns%2F" + std::to_string(run["id"].get<int64_t>());
  EXPECT_NE(page->body.find("href=\"" + watch + "\">Watch</a>"), std::string::npos) << page->body;
  auto play = cl.Get("/play/kestrove.html");
  ASSERT_TRUE(play);
  EXPECT_EQ(play->status, 404) << "no browser build of its own to serve";
}

TEST_P(Rankings, TheGamesOwnClientSubmitsAndReadsTheAnswer) {
  start();
  result::Of<rankings::Answer> a = rankings::SubmitRun(url(), "CLI", game());
  ASSERT_TRUE(a) << a.message();
  EXPECT_EQ(a->status, 201) << a->body;
  EXPECT_EQ(rankings::NoticeOfAnswer(a).rfind("RANKED: ", 0), 0u) << rankings::NoticeOfAnswer(a);
  a = rankings::SubmitRun(url(), "CLI", game());
  EXPECT_EQ(rankings::NoticeOfAnswer(a).rfind("ALREADY RANKED", 0), 0u) << rankings::NoticeOfAnswer(a);
  a = rankings::SubmitRun(url(), "CLI", "not a recording");
  EXPECT_EQ(rankings::NoticeOfAnswer(a), "RANKINGS REFUSED: NOT A RECORDING");
  // Port 1 plays the part of a server that isn't running. NoticeOfAnswer takes the whole result
  // and not just the answer, so it can word this failure too.
  a = rankings::SubmitRun("http://127.0.0.1:1", "CLI", game(), 5);
  EXPECT_EQ(a.kind(), result::Kind::Refused) << "no answer";
  EXPECT_EQ(rankings::NoticeOfAnswer(a), "RANKINGS: CANNOT REACH THE SERVER");
}

INSTANTIATE_TEST_SUITE_P(Stores, Rankings, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// Two workers (two servers' worth, each its own connection) on one
// PostgreSQL database prove a batch of submissions between them, none twice.
TEST(TwoWorkers, ShareABatchWithoutDoingAnyTwice) {
  if (!postgres()) GTEST_SKIP() << "KESTROVE_TEST_POSTGRES is not set";
  ASSERT_FALSE(game().empty());
  auto open = freshStore("postgres");
  ASSERT_TRUE(open);
  constexpr int batch = 16;
  {
    auto c = open();
    ASSERT_TRUE(c) << c.message();
    for (int i = 0; i < batch; i++) {
      // Longer adds i idle frames, so the 16 recordings differ in their bytes and digests; equal
      // ones would be taken for one run.
      auto s = (*c)->Submit(rankings::DigestOf(recordings::Longer(game(), size_t(i))), "TWO",
                                  recordings::Longer(game(), size_t(i)));
      ASSERT_TRUE(s) << s.message();
    }
  }
  // OnProof runs on the workers' own threads, so m guards proved until they are stopped. Both are
  // declared before the workers and so outlive them.
  std::mutex m;
  std::map<std::string, std::vector<int64_t>> proved;  // worker -> jobs
  std::array<rankings::Workers, 2> workers;
  for (size_t w = 0; w < workers.size(); w++) {
    workers[w].open = open;
    workers[w].set = &romSet();
    workers[w].name = "server" + std::to_string(w);
    workers[w].OnProof = [&, name = workers[w].name](const rankings::Job& j, const rankings::JobStatus& st) {
      EXPECT_EQ(st.state, rankings::JobStatus::Done) << st.err;
      std::lock_guard<std::mutex> l(m);
      proved[name].push_back(j.id);
    };
  }
  for (auto& w : workers) ASSERT_TRUE(w.Start(1));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    {
      // The lock ends with this block, before the sleep, so a worker can record its proof
      // meanwhile. Testing for at least 16 lets an extra, repeated proof reach the checks below
      // instead of waiting for the deadline.
      std::lock_guard<std::mutex> l(m);
      size_t n = 0;
      for (auto& [_, ids] : proved) n += ids.size();
      if (n >= batch) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the batch was not proven in time";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Stopped first, because the loops below read proved without the lock.
  for (auto& w : workers) w.Stop();
  std::set<int64_t> all;
  for (auto& [name, ids] : proved) {
    std::printf("%s proved %zu of the %d runs\n", name.c_str(), ids.size(), batch);
    for (int64_t id : ids) EXPECT_TRUE(all.insert(id).second) << "job " << id << " proven twice";
    EXPECT_FALSE(ids.empty()) << name << " proved none";
  }
  EXPECT_EQ(all.size(), size_t(batch));
  // And the database agrees: every job done once, every run listed once.
  PGconn* c = PQconnectdb(postgres());
  // With 16 jobs proven once each, the count and the sum of verifications are both 16; a job
  // proven twice would raise the sum alone. libpq returns these values as text, hence the string
  // comparisons.
  PGresult* r = PQexec(c, "SELECT count(*), sum(verifications), count(DISTINCT worker) FROM jobs WHERE state = 2");
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), std::to_string(batch));
  EXPECT_EQ(std::string(PQgetvalue(r, 0, 1)), std::to_string(batch));
  EXPECT_EQ(std::string(PQgetvalue(r, 0, 2)), "2");
  PQclear(r);
  r = PQexec(c, "SELECT count(*) FROM runs");
  EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), std::to_string(batch));
  PQclear(r);
  PQfinish(c);
}

// A worker that dies with a job taken (its connection gone mid-proof) leaves
// the job to another.
TEST(TwoWorkers, AJobOfAWorkerThatDiedGoesToAnother) {
  if (!postgres()) GTEST_SKIP() << "KESTROVE_TEST_POSTGRES is not set";
  ASSERT_FALSE(game().empty());
  auto open = freshStore("postgres");
  ASSERT_TRUE(open);
  auto first = open();
  ASSERT_TRUE(first);
  auto sub = (*first)->Submit(rankings::DigestOf(game()), "DIE", game());
  ASSERT_TRUE(sub);
  // Two checks: the call itself succeeded, and it brought a job. The second worker's first Take
  // below also succeeds, but comes back empty.
  auto taken = (*first)->Take();
  ASSERT_TRUE(taken && *taken);
  auto other = open();
  ASSERT_TRUE(other);
  auto none = (*other)->Take();  // held by the first
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  (*other)->Release();
  // The first worker never calls Release, so the end of its connection is what frees the job.
  first->reset();  // the first worker's connection goes, as when its process dies
  auto again = (*other)->Take();
  ASSERT_TRUE(again && *again) << again.message();
  EXPECT_EQ((*again)->id, sub->jobId);
  (*other)->Release();
}

}  // namespace
