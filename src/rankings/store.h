// Where the rankings live: the submitted recordings waiting for their proof
// (jobs) and the proven runs, on SQLite or PostgreSQL behind one interface.
// Every statement that carries a value is a prepared statement with bound
// parameters. A connection belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "result/result.h"

namespace rankings {

// A value or the reason there is none: the host's one result shape.
template <class T>
using Result = result::Of<T>;
// A database's own failure, in its words ("database: ...").
inline result::Error storeError(std::string why) { return result::Fail(result::Kind::Failed, std::move(why)); }

// A proven run as listed.
struct Run {
  int64_t id = 0;
  std::string name;
  int64_t score = 0, level = 0, frames = 0;
  int dsw1 = 0, dsw2 = 0;
  std::string verified;  // when, UTC, ISO 8601
  bool relaxed = false;  // played with the relaxed controls
};

// A recording waiting for its proof, as a worker takes it.
struct Job {
  int64_t id = 0;
  std::string digest, name, body;
};

// What became of a submission.
struct JobStatus {
  enum State { Queued, Done, Refused, Missing } state = Missing;
  int64_t runId = 0;  // Done
  int status = 0;     // Refused: the HTTP status and reason
  std::string err;
};

// A new submission: the run that already lists the same recording, or the job
// that will prove it (a new one, or the one already waiting for the same bytes).
struct Submitted {
  int64_t runId = 0;
  int64_t jobId = 0;
  bool fresh = false;  // the job is this submission's own
};

// The outcome a worker records for a job: a run, or a refusal.
struct Outcome {
  std::optional<Run> run;  // id and verified are set by the store
  int status = 0;
  std::string err;
  std::string worker;  // who verified it
};

struct Conn {
  virtual ~Conn() = default;
  virtual Result<Submitted> Submit(const std::string& digest, const std::string& name, const std::string& body) = 0;
  // The oldest job no one else holds. On PostgreSQL the job's row stays locked
  // in an open transaction until Finish, so a worker that dies leaves it to
  // another; Finish (or Release) must follow on the same connection.
  virtual Result<std::optional<Job>> Take() = 0;
  virtual Result<JobStatus> Finish(const Job& j, const Outcome& o) = 0;
  virtual void Release() = 0;  // gives a taken job back
  virtual Result<JobStatus> Status(int64_t jobId) = 0;
  // Best first (score, then the earlier proof); factoryOnly keeps the runs
  // played on the factory settings.
  virtual Result<std::vector<Run>> Scores(bool factoryOnly, int64_t limit) = 0;
  virtual Result<std::optional<Run>> RunInfo(int64_t runId) = 0;
  virtual Result<std::optional<std::string>> Body(int64_t runId) = 0;
};

// Opens one more connection to the same database.
using Opener = std::function<Result<std::unique_ptr<Conn>>()>;

// SQLite in dir/rankings.sqlite (made with its tables when missing). One
// server process owns the file: jobs a previous process had taken go back
// to the queue.
Result<Opener> OpenSQLite(const std::string& dir);
// PostgreSQL at a connection URI (postgresql://...); the tables are made when missing.
Result<Opener> OpenPostgres(const std::string& uri);

// Connections kept for reuse by the request threads.
struct Pool {
  Opener open;
  std::mutex m;
  std::vector<std::unique_ptr<Conn>> idle;

  struct Lease {
    Pool* pool = nullptr;
    std::unique_ptr<Conn> c;
    Lease() = default;
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = default;
    ~Lease() {
      if (pool && c) pool->give(std::move(c));
    }
    Conn* operator->() const { return c.get(); }
    explicit operator bool() const { return c != nullptr; }
    // The connection failed: it is dropped instead of going back to the pool.
    void drop() { c.reset(); }
  };
  Result<Lease> get();
  void give(std::unique_ptr<Conn> c);
};

// The current time, UTC, as the store records it.
std::string NowUTC();

}  // namespace rankings
