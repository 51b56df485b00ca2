// The store on an embedded SQLite database: one file, write-ahead logging so
// the listing reads while a worker writes, and a busy timeout between threads.
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "rankings/store.h"
#include "rankings/verify.h"

namespace rankings {

namespace {

// Keeps submissions and proven runs in two tables, each unique by the recording's digest, so the
// same bytes give one job and one run. A job starts queued, Take marks it taken, and Finish marks
// it refused, or adds its run and marks it done; Release puts a taken job back in the queue.
// Submit, Take and Finish each work inside one write transaction, so other connections see all of
// a call's changes or none. Connections share only the file, and the job's state column keeps two
// workers off the same job. OpenSQLite makes the tables and requeues leftover jobs before it hands
// out the opener.
constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS jobs(
  id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE, name TEXT NOT NULL, body BLOB,
  state INTEGER NOT NULL DEFAULT 0, status INTEGER NOT NULL DEFAULT 0, error TEXT NOT NULL DEFAULT '',
  run_id INTEGER, worker TEXT NOT NULL DEFAULT '', verifications INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS jobs_queue ON jobs(state, id);
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  score INTEGER NOT NULL, level INTEGER NOT NULL, frames INTEGER NOT NULL,
  dsw1 INTEGER NOT NULL, dsw2 INTEGER NOT NULL, relaxed INTEGER NOT NULL, factory INTEGER NOT NULL,
  verified TEXT NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS runs_best ON runs(score DESC, id);
)";

// Job states as the table keeps them.
constexpr int queued = 0, taken = 1, done = 2, refused = 3;

// Owns one prepared statement. Finalizing null does nothing, so a failed prepare needs no special
// case, but a copy would finalize the same handle twice; the cache therefore holds it through a
// unique_ptr.
struct statement {
  sqlite3_stmt* s = nullptr;
  ~statement() { sqlite3_finalize(s); }
};

struct sqliteConn final : Conn {
  sqlite3* db = nullptr;
  // Keyed by the exact SQL text: the same query spelled differently is prepared again.
  std::map<std::string, std::unique_ptr<statement>> prepared;
  std::vector<sqlite3_stmt*> active;  // used since the public call began
  int64_t held = 0;                   // the job this connection took and has not finished

  // Resets the statements a call used when it returns, so that none holds a
  // read snapshot open between calls.
  struct scope {
    sqliteConn& c;
    ~scope() {
      for (sqlite3_stmt* s : c.active) sqlite3_reset(s);
      c.active.clear();
    }
  };

  ~sqliteConn() override {
    // Statements are finalized first, because sqlite3_close refuses to close a database that still
    // has some.
    prepared.clear();
    sqlite3_close(db);
  }

  // Holds the message of the latest failure on this connection. Callers build it before their
  // scope and txn objects are destroyed, so a later ROLLBACK or reset cannot replace the text.
  std::string error() const { return std::string("database: ") + sqlite3_errmsg(db); }

  // The statement for sql, prepared once, reset with its values bound.
  sqlite3_stmt* stmt(const std::string& sql) {
    auto& p = prepared[sql];
    if (!p) {
      p = std::make_unique<statement>();
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &p->s, nullptr) != SQLITE_OK) {
        // The empty entry is removed, so the next call prepares again instead of finding a cached
        // null statement.
        p.reset();
        prepared.erase(sql);
        return nullptr;
      }
    }
    // A cached statement may still be partway through its rows, and binding fails on one that has
    // not been reset. Clearing the bindings makes a forgotten parameter NULL rather than the
    // previous call's value.
    sqlite3_reset(p->s);
    sqlite3_clear_bindings(p->s);
    active.push_back(p->s);
    return p->s;
  }
  bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  static void bind(sqlite3_stmt* s, int i, int64_t v) { sqlite3_bind_int64(s, i, v); }
  static void bind(sqlite3_stmt* s, int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the result of NowUTC()
    // may be bound.
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  static void blob(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  // Copies a column by its byte length, so bodies with zero bytes inside survive. NULL and a
  // zero-length value both come back as an empty string. The copy matters because the column's
  // pointer dies at the next step or reset.
  static std::string text(sqlite3_stmt* s, int col) {
    const void* p = sqlite3_column_blob(s, col);
    return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s, col))) : std::string();
  }

  // A transaction that is rolled back unless committed.
  struct txn {
    sqliteConn& c;
    bool open;
    // IMMEDIATE takes the write lock at the start. Two connections therefore cannot both read the
    // same state and then act on it, as two Takes picking one job would. When the lock is not
    // obtained, open is false and the caller must stop.
    explicit txn(sqliteConn& conn) : c(conn), open(conn.exec("BEGIN IMMEDIATE")) {}
    bool commit() {
      // A failed COMMIT leaves open true, so the destructor still rolls back.
      open = !c.exec("COMMIT") && open;
      return !open;
    }
    ~txn() {
      if (open) c.exec("ROLLBACK");
    }
  };

  // Looks for a listed run first, then adds a job or finds the existing one. At most one of runId
  // and jobId is set in the result. Returning early leaves the transaction to be rolled back,
  // which loses nothing as only a read has happened.
  Result<Submitted> Submit(const std::string& digest, const std::string& name, const std::string& body) override {
    scope sc{*this};
    txn t(*this);
    if (!t.open) return storeError(error());
    Submitted out;
    sqlite3_stmt* s = stmt("SELECT id FROM runs WHERE digest = ?1");
    if (!s) return storeError(error());
    bind(s, 1, digest);
    if (sqlite3_step(s) == SQLITE_ROW) {
      out.runId = sqlite3_column_int64(s, 0);
      return out;
    }
    // The state is left to its default of 0, which is queued. A digest already in jobs, even a
    // refused one, keeps its row and its first name.
    s = stmt("INSERT INTO jobs(digest, name, body) VALUES (?1, ?2, ?3) ON CONFLICT(digest) DO NOTHING");
    if (!s) return storeError(error());
    bind(s, 1, digest);
    bind(s, 2, name);
    blob(s, 3, body);
    if (sqlite3_step(s) != SQLITE_DONE) return storeError(error());
    // One changed row means the insert happened; a conflict changes none, and the job found below
    // belongs to an earlier submission.
    out.fresh = sqlite3_changes(db) == 1;
    s = stmt("SELECT id FROM jobs WHERE digest = ?1");
    if (!s) return storeError(error());
    bind(s, 1, digest);
    if (sqlite3_step(s) != SQLITE_ROW) return storeError(error());
    out.jobId = sqlite3_column_int64(s, 0);
    if (!t.commit()) return storeError(error());
    return out;
  }

  // Marks the oldest queued job as taken and commits at once, so the write lock is not held during
  // the long verification. An empty queue is a success with no job, distinct from a database
  // error.
  Result<std::optional<Job>> Take() override {
    scope sc{*this};
    txn t(*this);
    if (!t.open) return storeError(error());
    sqlite3_stmt* s = stmt("SELECT id, digest, name, body FROM jobs WHERE state = ?1 ORDER BY id LIMIT 1");
    if (!s) return storeError(error());
    bind(s, 1, int64_t(queued));
    if (sqlite3_step(s) != SQLITE_ROW) return std::optional<Job>{};
    // The values are copied here, before the row they come from is reset.
    Job j{sqlite3_column_int64(s, 0), text(s, 1), text(s, 2), text(s, 3)};
    s = stmt("UPDATE jobs SET state = ?1 WHERE id = ?2");
    if (!s) return storeError(error());
    bind(s, 1, int64_t(taken));
    bind(s, 2, j.id);
    if (sqlite3_step(s) != SQLITE_DONE || !t.commit()) return storeError(error());
    // Set only after the commit, so Release never tries to give back a job whose taking was rolled
    // back.
    held = j.id;
    return std::optional<Job>(std::move(j));
  }

  // Records the run and closes the job in one transaction, so a job is never done without its run.
  // On an error held keeps its value, and Release can then requeue the job.
  Result<JobStatus> Finish(const Job& j, const Outcome& o) override {
    scope sc{*this};
    txn t(*this);
    if (!t.open) return storeError(error());
    JobStatus st;
    if (o.run) {
      const Run& r = *o.run;
      sqlite3_stmt* s = stmt(
          "INSERT INTO runs(digest, name, score, level, frames, dsw1, dsw2, factory, verified, body, relaxed) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) ON CONFLICT(digest) DO NOTHING");
      if (!s) return storeError(error());
      bind(s, 1, j.digest);
      bind(s, 2, r.name);
      bind(s, 3, r.score);
      bind(s, 4, r.level);
      bind(s, 5, r.frames);
      bind(s, 6, int64_t(r.dsw1));
      bind(s, 7, int64_t(r.dsw2));
      // The verdict is stored with the run, which lets Scores filter in SQL; a later change of the
      // factory defaults would not alter rows already written.
      bind(s, 8, int64_t(Factory(r.dsw1, r.dsw2, r.relaxed) ? 1 : 0));
      bind(s, 9, NowUTC());
      blob(s, 10, j.body);
      bind(s, 11, int64_t(r.relaxed ? 1 : 0));
      if (sqlite3_step(s) != SQLITE_DONE) return storeError(error());
      // The id is read back by digest, not taken from the last insert, because a conflict inserts
      // nothing and the earlier run's id is wanted.
      s = stmt("SELECT id FROM runs WHERE digest = ?1");
      if (!s) return storeError(error());
      bind(s, 1, j.digest);
      if (sqlite3_step(s) != SQLITE_ROW) return storeError(error());
      st.state = JobStatus::Done;
      st.runId = sqlite3_column_int64(s, 0);
    } else {
      st.state = JobStatus::Refused;
      st.status = o.status;
      st.err = o.err;
    }
    // The job row stays for Status and for duplicate submissions, but drops its body: a proven
    // recording now lives in runs, a refused one is no longer kept.
    sqlite3_stmt* s = stmt(
        "UPDATE jobs SET state = ?1, status = ?2, error = ?3, run_id = ?4, worker = ?5, body = NULL, "
        "verifications = verifications + 1 WHERE id = ?6");
    if (!s) return storeError(error());
    bind(s, 1, int64_t(o.run ? done : refused));
    bind(s, 2, int64_t(st.status));
    bind(s, 3, st.err);
    bind(s, 4, st.runId);
    bind(s, 5, o.worker);
    bind(s, 6, j.id);
    if (sqlite3_step(s) != SQLITE_DONE || !t.commit()) return storeError(error());
    held = 0;
    return st;
  }

  // A job whose outcome could not be recorded goes back to the queue.
  void Release() override {
    if (!held) return;
    scope sc{*this};
    // The check on taken keeps a job that is already done or refused from being queued again. If
    // the update fails, held stays set and a later Release can retry.
    if (sqlite3_stmt* s = stmt("UPDATE jobs SET state = ?1 WHERE id = ?2 AND state = ?3")) {
      bind(s, 1, int64_t(queued));
      bind(s, 2, held);
      bind(s, 3, int64_t(taken));
      if (sqlite3_step(s) == SQLITE_DONE) held = 0;
    }
  }

  Result<JobStatus> Status(int64_t jobId) override {
    scope sc{*this};
    sqlite3_stmt* s = stmt("SELECT state, status, error, run_id FROM jobs WHERE id = ?1");
    if (!s) return storeError(error());
    bind(s, 1, jobId);
    JobStatus st;
    const int rc = sqlite3_step(s);
    // No such job: st still has its initial state, Missing.
    if (rc == SQLITE_DONE) return st;
    if (rc != SQLITE_ROW) return storeError(error());
    const int state = sqlite3_column_int(s, 0);
    // A taken job is reported as Queued, since to the client both mean the proof is still to come.
    st.state = state == done ? JobStatus::Done : state == refused ? JobStatus::Refused : JobStatus::Queued;
    st.status = sqlite3_column_int(s, 1);
    st.err = text(s, 2);
    st.runId = sqlite3_column_int64(s, 3);
    return st;
  }

  // The filter is factory >= ?1: with 1 only factory runs pass, with 0 both kinds do. Equal scores
  // are ordered by id, so the earlier run ranks first. SQLite reads a negative limit as no limit.
  Result<std::vector<Run>> Scores(bool factoryOnly, int64_t limit) override {
    scope sc{*this};
    sqlite3_stmt* s = stmt(
        "SELECT id, name, score, level, frames, dsw1, dsw2, verified, relaxed FROM runs "
        "WHERE factory >= ?1 ORDER BY score DESC, id LIMIT ?2");
    if (!s) return storeError(error());
    bind(s, 1, int64_t(factoryOnly ? 1 : 0));
    bind(s, 2, limit);
    std::vector<Run> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      out.push_back({sqlite3_column_int64(s, 0), text(s, 1), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3),
                     sqlite3_column_int64(s, 4), sqlite3_column_int(s, 5), sqlite3_column_int(s, 6), text(s, 7),
                     sqlite3_column_int(s, 8) != 0});
    }
    // The loop also ends on an error, so a partial list is not returned as a full one.
    if (rc != SQLITE_DONE) return storeError(error());
    return out;
  }

  Result<std::optional<Run>> RunInfo(int64_t runId) override {
    scope sc{*this};
    sqlite3_stmt* s =
        stmt("SELECT id, name, score, level, frames, dsw1, dsw2, verified, relaxed FROM runs WHERE id = ?1");
    if (!s) return storeError(error());
    bind(s, 1, runId);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::optional<Run>{};
    if (rc != SQLITE_ROW) return storeError(error());
    return std::optional<Run>(Run{sqlite3_column_int64(s, 0), text(s, 1), sqlite3_column_int64(s, 2),
                                   sqlite3_column_int64(s, 3), sqlite3_column_int64(s, 4), sqlite3_column_int(s, 5),
                                   sqlite3_column_int(s, 6), text(s, 7), sqlite3_column_int(s, 8) != 0});
  }

  Result<std::optional<std::string>> Body(int64_t runId) override {
    scope sc{*this};
    sqlite3_stmt* s = stmt("SELECT body FROM runs WHERE id = ?1");
    if (!s) return storeError(error());
    bind(s, 1, runId);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::optional<std::string>{};
    if (rc != SQLITE_ROW) return storeError(error());
    return std::optional<std::string>(text(s, 0));
  }
};

Result<std::unique_ptr<Conn>> connect(const std::string& file) {
  auto c = std::make_unique<sqliteConn>();
  // NOMUTEX turns off SQLite's own locking of the connection, which relies on one thread using it
  // at a time.
  if (sqlite3_open_v2(file.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails; it carries the message, and the
    // destructor closes it.
    std::string err = c->db ? c->error() : "database: cannot open " + file;
    return storeError(err);
  }
  // Up to 10 seconds of waiting for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(c->db, 10000);
  // In WAL mode, NORMAL can lose the latest commits on a power cut but does not corrupt the file.
  if (!c->exec("PRAGMA journal_mode=WAL") || !c->exec("PRAGMA synchronous=NORMAL"))
    return storeError(c->error());
  return std::unique_ptr<Conn>(std::move(c));
}
}  // namespace

Result<Opener> OpenSQLite(const std::string& dir) {
  std::error_code ec;
  // A failure here is not reported by itself; opening the file in a missing folder then fails with
  // its own error.
  std::filesystem::create_directories(dir, ec);
  const std::string file = (std::filesystem::path(dir) / "rankings.sqlite").string();
  auto first = connect(file);
  if (!first) return first.error();
  auto* c = static_cast<sqliteConn*>(first->get());
  if (!c->exec(schema)) return storeError(c->error());
  // Runs once, before any worker has a connection. It must not move into connect, where each new
  // connection would requeue jobs that are still being verified.
  if (sqlite3_stmt* s = c->stmt("UPDATE jobs SET state = ?1 WHERE state = ?2")) {
    sqliteConn::bind(s, 1, int64_t(queued));
    sqliteConn::bind(s, 2, int64_t(taken));
    if (sqlite3_step(s) != SQLITE_DONE) return storeError(c->error());
  }
  return Opener([file] { return connect(file); });
}

}  // namespace rankings
