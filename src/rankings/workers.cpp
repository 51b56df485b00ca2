/*
 * Runs a pool of threads that each hold one store connection and repeat the same round: take a
 * job, check it, record the outcome, and sleep when there is nothing to take. The counters queued
 * and finished, guarded by m together with stopping, carry news between callers and threads
 * through two condition variables. Stop joins the threads, and nothing clears stopping afterwards.
 */
#include "rankings/workers.h"

#include <cstdio>

namespace rankings {

namespace {
// A worker with nothing to do looks at the store this often, for jobs that
// another server queued on a shared database.
constexpr std::chrono::milliseconds idlePoll{200};
}  // namespace

result::Done Workers::Start(int n) {
  for (int i = 0; i < n; i++) {
    auto c = open();
    // When the third of four connections fails, the two threads already started keep running until
    // Stop joins them.
    if (!c) return c.error();
    threads.emplace_back([this, conn = std::move(*c), i]() mutable { loop(std::move(conn), i); });
  }
  return {};
}

void Workers::Wake() {
  {
    std::lock_guard<std::mutex> l(m);
    queued++;
  }
  wake.notify_one();
}

void Workers::WaitOutcome(std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> l(m);
  const uint64_t seen = finished;
  outcome.wait_for(l, most, [&] { return stopping || finished != seen; });
}

void Workers::Stop() {
  {
    std::lock_guard<std::mutex> l(m);
    stopping = true;
  }
  wake.notify_all();
  outcome.notify_all();
  for (auto& t : threads) t.join();
  threads.clear();
}

void Workers::loop(std::unique_ptr<Conn> c, int index) {
  const std::string who = name + "#" + std::to_string(index);
  uint64_t seen = 0;
  for (;;) {
    {
      std::lock_guard<std::mutex> l(m);
      if (stopping) break;
      // Read before Take, so a job announced while Take runs still ends the wait below: with seen
      // at 4, a Wake in between makes queued 5 and the predicate is true at once.
      seen = queued;
    }
    auto taken = c->Take();
    if (taken && *taken) {
      const Job& j = **taken;
      // The budget counts from the moment the job is taken, not from when it was queued.
      const auto deadline = std::chrono::steady_clock::now() + lim.budget;
      Checked ch = Check(*set, j.body, lim, deadline);
      Outcome o;
      o.worker = who;
      if (ch) {
        o.run = Run{0, j.name, ch->score, ch->level, ch->frames, ch->dsw1, ch->dsw2, "", ch->relaxed};
      } else {
        o.status = StatusOf(ch.error());
        o.err = ch.error().Message();
      }
      auto st = c->Finish(j, o);
      if (!st) {
        std::fprintf(stderr, "kestrove-rankings: %s\n", st.message().c_str());
        c->Release();  // another worker, or this one later, proves it again
      }
      {
        std::lock_guard<std::mutex> l(m);
        finished++;
      }
      outcome.notify_all();
      if (st && OnProof) OnProof(j, *st);
      continue;
    }
    if (!taken) {
      std::fprintf(stderr, "kestrove-rankings: %s\n", taken.message().c_str());
      auto fresh = open();  // the database went away: a new connection, after a pause
      if (fresh) c = std::move(*fresh);
    }
    std::unique_lock<std::mutex> l(m);
    wake.wait_for(l, idlePoll, [&] { return stopping || queued != seen; });
  }
  c->Release();
}

}  // namespace rankings
