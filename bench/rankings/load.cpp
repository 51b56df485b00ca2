// A bounded load on a rankings server: COUNT distinct recordings of one game
// (the game with 0, 1, 2, ... frames of attract mode after it) submitted by
// CLIENTS at once, while one more client reads the listing again and again.
// Prints the proofs per second (and per verification core of the server) and
// the listing's latency percentiles.
//
//   bench_rankings_load --server http://127.0.0.1:PORT --recording FILE
//                       [--count 64] [--clients 4] [--cores 2] [--seconds 60]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rankings/client.h"
#include "replay/format.h"

namespace {

using clock_ = std::chrono::steady_clock;

double ms(clock_::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its own copy of the samples, so sorting leaves the caller's order alone. The index is p
// times the count, rounded down: 64 samples at 0.5 give index 32. At p = 1.0 that would be one
// past the end, so it is held to the last sample, the maximum. No samples give 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  std::string server, file;
  int count = 64, clients = 4, cores = 2, seconds = 60;
  // Options go in pairs; a last one without a value is not read, and an unknown name is skipped
  // with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--server") server = v;
    else if (a == "--recording") file = v;
    else if (a == "--count") count = std::stoi(v);
    else if (a == "--clients") clients = std::stoi(v);
    else if (a == "--cores") cores = std::stoi(v);
    else if (a == "--seconds") seconds = std::stoi(v);
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  replay::Decoded d = replay::Decode(bytes);
  const result::Of<rankings::URL> parsed = rankings::ParseURL(server);
  if (!d || !parsed) {
    std::fprintf(stderr, "usage: bench_rankings_load --server http://HOST:PORT --recording FILE [--count N] "
                         "[--clients N] [--cores N] [--seconds N]\n");
    return 2;
  }
  // Body i is the recording with its last frame repeated i more times, body 0 the recording
  // unchanged. All are encoded before the clock starts, so encoding is not in the timings.
  std::vector<std::string> bodies;
  for (int i = 0; i < count; i++) {
    replay::Recording r = *d;
    r.Frames.insert(r.Frames.end(), size_t(i), r.Frames.back());
    bodies.push_back(replay::Encode(r));
  }

  const auto t0 = clock_::now(), stopAt = t0 + std::chrono::seconds(seconds);
  std::atomic<int> next{0}, proven{0}, refused{0};
  std::atomic<bool> done{false};
  std::vector<double> submitMs;
  std::mutex m;
  std::vector<std::thread> ts;
  for (int c = 0; c < clients; c++) {
    ts.emplace_back([&] {
      // The shared counter gives each index to one client. The deadline is looked at only before a
      // submission, so one already under way still finishes and the wall time can pass the limit.
      for (int i; (i = next++) < count && clock_::now() < stopAt;) {
        const auto s = clock_::now();
        const result::Of<rankings::Answer> got = rankings::SubmitRun(server, "LOD", bodies[size_t(i)], seconds);
        const double t = ms(clock_::now() - s);
        const rankings::Answer a = got.value_or({});
        (a.status == 201 ? proven : refused)++;
        if (a.status != 201) std::fprintf(stderr, "submission %d: %d %s%s\n", i, a.status, got.message().c_str(), a.body.c_str());
        // The time was taken before the lock, so waiting for it does not count. Refused
        // submissions are timed too.
        std::lock_guard<std::mutex> l(m);
        submitMs.push_back(t);
      }
    });
  }
  std::vector<double> listMs;
  // Only this thread touches listMs until it is joined, so it needs no lock.
  std::thread reader([&] {
    const rankings::URL& u = *parsed;
    httplib::Client cl(u.host, u.port);
    cl.set_keep_alive(true);
    cl.set_tcp_nodelay(true);
    while (!done) {
      const auto s = clock_::now();
      auto r = cl.Get("/api/scores");
      if (!r || r->status != 200) {
        std::fprintf(stderr, "listing failed\n");
        continue;
      }
      listMs.push_back(ms(clock_::now() - s));
    }
  });
  for (auto& t : ts) t.join();
  // Taken before the reader is stopped, so its last request does not lengthen the run.
  const double wall = ms(clock_::now() - t0) / 1000;
  done = true;
  reader.join();

  // 64 proven in 8 s is 8 a second, or 4 per core with --cores 2, which only divides the figure
  // here.
  const double rate = proven / wall;
  std::printf("load: %d submissions of a %zu-frame game from %d clients, the listing read %zu times meanwhile\n",
              count, d->Frames.size(), clients, listMs.size());
  std::printf("proven %d, refused %d, in %.2f s: %.1f verifications/s, %.1f per second per core (%d cores)\n",
              proven.load(), refused.load(), wall, rate, rate / cores, cores);
  std::printf("submission latency ms: p50 %.1f p99 %.1f\n", percentile(submitMs, 0.5), percentile(submitMs, 0.99));
  std::printf("listing latency ms: p50 %.2f p99 %.2f max %.2f\n", percentile(listMs, 0.5), percentile(listMs, 0.99),
              percentile(listMs, 1.0));
  // Submissions the deadline left unsent are neither proven nor refused, but they still make the
  // run fail.
  return proven == count ? 0 : 1;
}
