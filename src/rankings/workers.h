// The verification workers: threads that take jobs from the store, prove
// them within the time budget and record the outcome. The request threads
// only wait for the outcome, so the listing stays fast while a long game is
// checked.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rankings/store.h"
#include "rankings/verify.h"

namespace rankings {

struct Workers {
  Opener open;
  const ROMSet* set = nullptr;
  Limits lim;
  std::string name;  // recorded with each outcome: which server proved it
  // Called after each outcome is recorded, on the worker's thread (tests).
  std::function<void(const Job&, const JobStatus&)> OnProof;

  // Starts n threads; the connection's error when one cannot be opened.
  result::Done Start(int n);
  // A job was queued: a waiting worker looks at once.
  void Wake();
  // Waits up to a poll interval for any outcome recorded by this process.
  void WaitOutcome(std::chrono::milliseconds most);
  void Stop();
  ~Workers() { Stop(); }

 private:
  void loop(std::unique_ptr<Conn> c, int index);
  std::vector<std::thread> threads;
  std::mutex m;
  std::condition_variable wake, outcome;
  uint64_t queued = 0, finished = 0;  // counts under m
  bool stopping = false;
};

}  // namespace rankings
