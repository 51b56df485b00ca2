// The store on PostgreSQL, for servers that share one database: the
// verification is spread over every server's workers, each job taken with
// FOR UPDATE SKIP LOCKED inside the transaction that records its outcome, so
// a worker that dies (its connection gone, its transaction rolled back)
// leaves its job to another.
#include <libpq-fe.h>

#include <map>
#include <vector>

#include "rankings/store.h"
#include "rankings/verify.h"

namespace rankings {

namespace {

// The ON CONFLICT clauses rely on the UNIQUE digests, which give a recording at most one job and
// one run. jobs.body may be NULL because Finish empties it. jobs_queue fits the search in Take,
// and runs_best the order in Scores.
constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS jobs(
  id BIGSERIAL PRIMARY KEY, digest TEXT NOT NULL UNIQUE, name TEXT NOT NULL, body BYTEA,
  state INTEGER NOT NULL DEFAULT 0, status INTEGER NOT NULL DEFAULT 0, error TEXT NOT NULL DEFAULT '',
  run_id BIGINT, worker TEXT NOT NULL DEFAULT '', verifications INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS jobs_queue ON jobs(state, id);
CREATE TABLE IF NOT EXISTS runs(
  id BIGSERIAL PRIMARY KEY, digest TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  score BIGINT NOT NULL, level BIGINT NOT NULL, frames BIGINT NOT NULL,
  dsw1 INTEGER NOT NULL, dsw2 INTEGER NOT NULL, relaxed BOOLEAN NOT NULL, factory BOOLEAN NOT NULL,
  verified TEXT NOT NULL, body BYTEA NOT NULL);
CREATE INDEX IF NOT EXISTS runs_best ON runs(score DESC, id);
)";

// These numbers are stored in a table that several servers may share, so they cannot change under
// existing rows. queued must match the column's DEFAULT 0, or new jobs would not be found by Take.
constexpr int queued = 0, done = 2, refused = 3;
// Any number: the servers that start at once make the tables one at a time.
constexpr const char* schemaLock = "SELECT pg_advisory_lock(4271937)";
constexpr const char* schemaUnlock = "SELECT pg_advisory_unlock(4271937)";

// Owns one PGresult and frees it on every way out. A copy would free it twice, so it stays in
// place or travels in a unique_ptr.
struct result {
  PGresult* r = nullptr;
  ~result() { PQclear(r); }
  bool ok() const {
    const auto s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  int rows() const { return PQntuples(r); }
  std::string at(int row, int col) const {
    return std::string(PQgetvalue(r, row, col), size_t(PQgetlength(r, row, col)));
  }
  // For text results only. A NULL reads as "", on which stoll throws; hence the COALESCE in
  // Status.
  int64_t num(int row, int col) const { return std::stoll(at(row, col)); }
};

// A parameter: text, or bytes sent as binary.
struct param {
  std::string v;
  bool binary = false;
};
param txt(std::string s) { return {std::move(s), false}; }
param txt(int64_t n) { return {std::to_string(n), false}; }
param bin(const std::string& s) { return {s, true}; }

// One connection with at most one job held on it: Take opens the transaction, then Finish commits
// it or Release rolls it back. Prepared statements last as long as the session, so their names are
// kept with it.
struct pgConn final : Conn {
  PGconn* c = nullptr;
  std::map<std::string, std::string> names;  // statement text -> its prepared name
  bool inTake = false;                       // a taken job's transaction is open

  ~pgConn() override { PQfinish(c); }

  std::string error() const { return std::string("database: ") + PQerrorMessage(c); }
  // PQexec accepts several statements in one string, which a prepared statement does not, so the
  // schema has to go this way.
  bool exec(const char* sql) {
    result r{PQexec(c, sql)};
    return r.ok();
  }

  // Runs sql as a prepared statement (prepared on first use); resultBinary
  // asks for the columns as bytes.
  std::unique_ptr<result> run(const std::string& sql, const std::vector<param>& ps, bool resultBinary = false) {
    // The first text becomes s0, the next s1. A failed prepare is not recorded, so the next call
    // tries it again.
    auto it = names.find(sql);
    if (it == names.end()) {
      std::string name = "s" + std::to_string(names.size());
      result p{PQprepare(c, name.c_str(), sql.c_str(), int(ps.size()), nullptr)};
      if (!p.ok()) return nullptr;
      it = names.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    // The pointers borrow from ps, which outlives the call. libpq ignores the length of a text
    // parameter and reads to the zero byte that std::string keeps after its data.
    for (const param& p : ps) {
      values.push_back(p.v.data());
      lengths.push_back(int(p.v.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
    auto r = std::make_unique<result>();
    r->r = PQexecPrepared(c, it->second.c_str(), int(ps.size()), values.data(), lengths.data(), formats.data(),
                          resultBinary ? 1 : 0);
    if (!r->ok()) return nullptr;
    return r;
  }

  Result<Submitted> Submit(const std::string& digest, const std::string& name, const std::string& body) override {
    Submitted out;
    auto r = run("SELECT id FROM runs WHERE digest = $1", {txt(digest)});
    if (!r) return storeError(error());
    if (r->rows() == 1) {
      out.runId = r->num(0, 0);
      return out;
    }
    // DO NOTHING returns no row when the digest already has a job, which makes fresh false and is
    // why the id is read separately. Finished jobs keep their rows, so a recording refused once
    // meets its old outcome and is not queued again.
    r = run("INSERT INTO jobs(digest, name, body) VALUES ($1, $2, $3) ON CONFLICT (digest) DO NOTHING RETURNING id",
            {txt(digest), txt(name), bin(body)});
    if (!r) return storeError(error());
    out.fresh = r->rows() == 1;
    r = run("SELECT id FROM jobs WHERE digest = $1", {txt(digest)});
    if (!r || r->rows() != 1) return storeError(error());
    out.jobId = r->num(0, 0);
    return out;
  }

  Result<std::optional<Job>> Take() override {
    // Ends a job still held; otherwise BEGIN would fall inside its open transaction.
    Release();
    if (!exec("BEGIN")) return storeError(error());
    auto r = run("SELECT id, digest, name, body FROM jobs WHERE state = $1 ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED",
                 {txt(int64_t(queued))}, true);
    if (!r) {
      exec("ROLLBACK");
      return storeError(error());
    }
    // No rows can also mean that other workers hold every queued job. inTake is still false, so
    // Release would not end this transaction and COMMIT must.
    if (r->rows() == 0) {
      exec("COMMIT");
      return std::optional<Job>{};
    }
    // Binary results: the id is a big-endian 8-byte integer.
    const std::string idBytes = r->at(0, 0);
    int64_t id = 0;
    // num cannot read this column, as binary applies to the whole result. Bytes 0 0 0 0 0 0 1 2
    // give 1 << 8 | 2 = 258; the cast keeps a byte above 127 from spreading its sign over the id.
    for (char ch : idBytes) id = id << 8 | uint8_t(ch);
    inTake = true;
    return std::optional<Job>(Job{id, r->at(0, 1), r->at(0, 2), r->at(0, 3)});
  }

  Result<JobStatus> Finish(const Job& j, const Outcome& o) override {
    if (!inTake) return storeError("database: the job is not held");
    JobStatus st;
    std::unique_ptr<result> r;
    if (o.run) {
      const Run& x = *o.run;
      // This still runs in the transaction opened by Take, so the run and the job's outcome appear
      // together or not at all. The id is selected afterwards because DO NOTHING gives none for a
      // digest already listed.
      if (!run("INSERT INTO runs(digest, name, score, level, frames, dsw1, dsw2, factory, verified, body, relaxed) "
               "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) ON CONFLICT (digest) DO NOTHING",
               {txt(j.digest), txt(x.name), txt(x.score), txt(x.level), txt(x.frames), txt(int64_t(x.dsw1)),
                txt(int64_t(x.dsw2)), txt(Factory(x.dsw1, x.dsw2, x.relaxed) ? "true" : "false"), txt(NowUTC()),
                bin(j.body), txt(x.relaxed ? "true" : "false")}) ||
          !(r = run("SELECT id FROM runs WHERE digest = $1", {txt(j.digest)})) || r->rows() != 1) {
        Release();
        return storeError(error());
      }
      st.state = JobStatus::Done;
      st.runId = r->num(0, 0);
    } else {
      st.state = JobStatus::Refused;
      st.status = o.status;
      st.err = o.err;
    }
    // The recording is now in runs, or of no more use after a refusal, so the job drops its bytes
    // and keeps its digest.
    if (!run("UPDATE jobs SET state = $1, status = $2, error = $3, run_id = $4, worker = $5, body = NULL, "
             "verifications = verifications + 1 WHERE id = $6",
             {txt(int64_t(o.run ? done : refused)), txt(int64_t(st.status)), txt(st.err), txt(st.runId),
              txt(o.worker), txt(j.id)})) {
      Release();
      return storeError(error());
    }
    // Cleared first because COMMIT ends the transaction even when it fails, leaving nothing for
    // Release to roll back.
    inTake = false;
    if (!exec("COMMIT")) return storeError(error());
    return st;
  }

  // Nothing was committed for the job, so the rollback unlocks it with its state still queued.
  // Without a held job this does nothing.
  void Release() override {
    if (inTake) exec("ROLLBACK");
    inTake = false;
  }

  Result<JobStatus> Status(int64_t jobId) override {
    auto r = run("SELECT state, status, error, COALESCE(run_id, 0) FROM jobs WHERE id = $1", {txt(jobId)});
    if (!r) return storeError(error());
    JobStatus st;
    if (r->rows() == 0) return st;
    const int64_t state = r->num(0, 0);
    // A job being verified reads as queued, since its new state shows only once Finish commits.
    st.state = state == done ? JobStatus::Done : state == refused ? JobStatus::Refused : JobStatus::Queued;
    st.status = int(r->num(0, 1));
    st.err = r->at(0, 2);
    st.runId = r->num(0, 3);
    return st;
  }

  Result<std::vector<Run>> Scores(bool factoryOnly, int64_t limit) override {
    // With $1 false, NOT $1 holds for every row; with $1 true, only factory rows pass. Equal
    // scores are listed by lower id first.
    auto r = run(
        "SELECT id, name, score, level, frames, dsw1, dsw2, verified, relaxed FROM runs "
        "WHERE factory OR NOT $1::boolean ORDER BY score DESC, id LIMIT $2",
        {txt(factoryOnly ? "true" : "false"), txt(limit)});
    if (!r) return storeError(error());
    std::vector<Run> out;
    for (int i = 0; i < r->rows(); i++) {
      out.push_back({r->num(i, 0), r->at(i, 1), r->num(i, 2), r->num(i, 3), r->num(i, 4), int(r->num(i, 5)),
                     int(r->num(i, 6)), r->at(i, 7), r->at(i, 8) == "t"});
    }
    return out;
  }

  Result<std::optional<Run>> RunInfo(int64_t runId) override {
    auto r = run("SELECT id, name, score, level, frames, dsw1, dsw2, verified, relaxed FROM runs WHERE id = $1",
                 {txt(runId)});
    if (!r) return storeError(error());
    if (r->rows() == 0) return std::optional<Run>{};
    return std::optional<Run>(Run{r->num(0, 0), r->at(0, 1), r->num(0, 2), r->num(0, 3), r->num(0, 4),
                                   int(r->num(0, 5)), int(r->num(0, 6)), r->at(0, 7), r->at(0, 8) == "t"});
  }

  Result<std::optional<std::string>> Body(int64_t runId) override {
    // Asked for in binary, so the bytes arrive as stored and not as hexadecimal text.
    auto r = run("SELECT body FROM runs WHERE id = $1", {txt(runId)}, true);
    if (!r) return storeError(error());
    if (r->rows() == 0) return std::optional<std::string>{};
    return std::optional<std::string>(r->at(0, 0));
  }
};

Result<std::unique_ptr<Conn>> connect(const std::string& uri) {
  auto c = std::make_unique<pgConn>();
  c->c = PQconnectdb(uri.c_str());
  if (!c->c || PQstatus(c->c) != CONNECTION_OK) {
    std::string err = c->c ? c->error() : "database: cannot connect";
    return storeError(err);
  }
  // Silences the notices that IF NOT EXISTS sends for tables already there.
  c->exec("SET client_min_messages = warning");
  return std::unique_ptr<Conn>(std::move(c));
}

}  // namespace

Result<Opener> OpenPostgres(const std::string& uri) {
  auto first = connect(uri);
  if (!first) return first.error();
  auto* c = static_cast<pgConn*>(first->get());
  const bool locked = c->exec(schemaLock);
  const bool made = locked && c->exec(schema);
  // The message is copied before the unlock, because the next command on the connection replaces
  // it.
  std::string err = made ? "" : c->error();
  if (locked) c->exec(schemaUnlock);
  if (!made) return storeError(err);
  // The first connection served only to make the tables and closes on return. Each call of the
  // Opener connects anew from its own copy of uri.
  return Opener([uri] { return connect(uri); });
}

}  // namespace rankings
