// The bots' table: every bot plays whole one-player games at every setting
// (several seeds each), an idle Wren's life on levels 1-40, and the bots'
// clear rate level by level past the first pass — the figures the game's
// balance is judged by. Prints tables; takes a few minutes.
//
//   kestrove-bots [seeds] [idle-levels] [level-seeds] [threads]
//
// seeds: whole games a bot and setting (0 leaves them out); idle-levels: the
// idle measure on levels 1 to this; level-seeds: attempts a bot, setting and
// level of the clear-rate table (0 leaves it out); threads: how many boards
// play at once (the processors this process may use by default).
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/program/games.h"

namespace {

using namespace kestest;

constexpr int64_t Limit = 60LL * 60 * 15;       // fifteen minutes of play at most a game
constexpr int64_t LevelLimit = 60LL * 60 * 15;  // fifteen minutes at most a level
constexpr int RateLives = 12;                   // lives a bot has for a level of the clear-rate table
// The levels of the clear-rate table: the first pass's end, each later pass's
// first and last level, and a few between.
constexpr int RateLevels[] = {1, 5, 10, 11, 15, 20, 21, 25, 30, 31, 35, 40};
// The levels whose play is traced apart: the demonstrations and the first two
// passes, which a change to later passes must leave exactly as they were.
constexpr int TracedLevels = 20;

struct bot {
  const char* name;
  std::function<gameResult(const setting&, int)> game;
  std::function<levelResult(const setting&, int, int, int)> level;
};

int processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 4;
  return std::max(1, CPU_COUNT(&set));
}

// Runs jobs 0..n-1 on `threads` workers.
void parallel(int n, int threads, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < std::min(threads, n); ++t)
    workers.emplace_back([&] {
      for (int k = next++; k < n; k = next++) job(k);
    });
  for (auto& w : workers) w.join();
}

template <class T>
std::string spread(const std::vector<T>& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld (%lld-%lld)", static_cast<long long>(median(v)),
                static_cast<long long>(*std::min_element(v.begin(), v.end())),
                static_cast<long long>(*std::max_element(v.begin(), v.end())));
  return buf;
}

uint64_t fold(const std::vector<uint64_t>& traces) {
  uint64_t all = 0;
  for (uint64_t t : traces) all = all * 31 + t;
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 7;
  const int levels = argc > 2 ? std::atoi(argv[2]) : 40;
  const int levelSeeds = argc > 3 ? std::atoi(argv[3]) : 9;
  const int threads = argc > 4 ? std::atoi(argv[4]) : processors();
  const bot bots[] = {
      {"camper", [](const setting& s, int seed) { return playGame(camper, s.dsw1, s.dsw2, seed, Limit); },
       [](const setting& s, int level, int seed, int lives) {
         return playLevel(camper, s.dsw1, s.dsw2, level, seed, lives, LevelLimit);
       }},
      {"greedy", [](const setting& s, int seed) { return playGame(greedy{}, s.dsw1, s.dsw2, seed, Limit); },
       [](const setting& s, int level, int seed, int lives) {
         return playLevel(greedy{}, s.dsw1, s.dsw2, level, seed, lives, LevelLimit);
       }},
      {"crusher", [](const setting& s, int seed) { return playGame(crusher{}, s.dsw1, s.dsw2, seed, Limit); },
       [](const setting& s, int level, int seed, int lives) {
         return playLevel(crusher{}, s.dsw1, s.dsw2, level, seed, lives, LevelLimit);
       }},
  };
  constexpr int nSettings = static_cast<int>(std::size(Settings));
  constexpr int nBots = static_cast<int>(std::size(bots));
  constexpr int nRate = static_cast<int>(std::size(RateLevels));

  // Whole games: one job a bot, setting and seed.
  std::vector<gameResult> games(static_cast<size_t>(nBots * nSettings * std::max(seeds, 0)));
  parallel(static_cast<int>(games.size()), threads, [&](int k) {
    const int seed = k % seeds, si = k / seeds % nSettings, bi = k / seeds / nSettings;
    games[k] = bots[bi].game(Settings[si], seed);
  });
  // The idle measure and the attract loop: one job a setting and level.
  std::vector<int> idle(static_cast<size_t>(nSettings * (levels + 1)));
  std::vector<uint64_t> attract(nSettings);
  parallel(nSettings * (levels + 1), threads, [&](int k) {
    const int si = k / (levels + 1), l = k % (levels + 1);
    const setting& s = Settings[si];
    if (l == 0) attract[si] = attractTrace(s.dsw1, s.dsw2, 20000);
    else idle[k] = idleLife(s.dsw1, s.dsw2, l);
  });
  // The clear rate by level (the camper clears nothing, so only the other two
  // bots), and every level 1-20 played once by each of them for the trace.
  const int rateBots = nBots - 1;
  std::vector<levelResult> rates(static_cast<size_t>(rateBots * nSettings * nRate * std::max(levelSeeds, 0)));
  parallel(static_cast<int>(rates.size()), threads, [&](int k) {
    const int seed = k % levelSeeds, li = k / levelSeeds % nRate, si = k / levelSeeds / nRate % nSettings,
              bi = 1 + k / levelSeeds / nRate / nSettings;
    rates[k] = bots[bi].level(Settings[si], RateLevels[li], seed, RateLives);
  });
  std::vector<uint64_t> early(static_cast<size_t>(rateBots * nSettings * TracedLevels));
  parallel(static_cast<int>(early.size()), threads, [&](int k) {
    const int level = 1 + k % TracedLevels, si = k / TracedLevels % nSettings, bi = 1 + k / TracedLevels / nSettings;
    early[k] = bots[bi].level(Settings[si], level, 0, RateLives).trace;
  });

  if (seeds > 0) {
    std::printf("%d seeds a cell; median (min-max)\n\n| bot | setting | levels cleared | score | of it, drops |\n|---|---|---|---|---|\n",
                seeds);
    std::vector<uint64_t> traces(nSettings);  // a setting's games bot by bot, then its attract loop
    for (int bi = 0; bi < nBots; ++bi)
      for (int si = 0; si < nSettings; ++si) {
        std::vector<int64_t> lv, sc, drops;
        for (int seed = 0; seed < seeds; ++seed) {
          const gameResult& r = games[(bi * nSettings + si) * seeds + seed];
          lv.push_back(r.levels);
          sc.push_back(r.score);
          drops.push_back(r.dropPoints);
          traces[si] = traces[si] * 31 + r.trace;
        }
        std::printf("| %-7s | %-6s | %s | %s | %lld |\n", bots[bi].name, Settings[si].name, spread(lv).c_str(),
                    spread(sc).c_str(), static_cast<long long>(median(drops)));
      }
    const uint64_t played = fold(traces);
    for (int si = 0; si < nSettings; ++si) traces[si] = traces[si] * 31 + attract[si];
    std::printf("\nboard trace (every frame of these games and 20000 frames of attract a setting): %016llx\n"
                "of it, the games alone: %016llx; the attract loop alone: %016llx\n",
                static_cast<unsigned long long>(fold(traces)), static_cast<unsigned long long>(played),
                static_cast<unsigned long long>(fold(attract)));
  }

  std::printf("\nidle Wren's life in frames\n\n| level |");
  for (const auto& s : Settings) std::printf(" %s |", s.name);
  std::printf("\n|---|");
  for (int si = 0; si < nSettings; ++si) std::printf("---|");
  std::printf("\n");
  for (int l = 1; l <= levels; ++l) {
    std::printf("| %d |", l);
    for (int si = 0; si < nSettings; ++si) std::printf(" %d |", idle[si * (levels + 1) + l]);
    std::printf("\n");
  }
  // The climb never eases: no level past 10 lets an idle Wren live longer.
  std::string longer;
  for (int si = 0; si < nSettings && levels >= 10; ++si)
    for (int l = 11; l <= levels; ++l)
      if (idle[si * (levels + 1) + l] > idle[si * (levels + 1) + 10])
        longer += std::string(" ") + Settings[si].name + " " + std::to_string(l);
  if (levels >= 10) std::printf("\nlevels past 10 where an idle Wren lives longer than on level 10:%s\n", longer.empty() ? " none" : longer.c_str());

  if (levelSeeds > 0) {
    std::printf("\nclear rate by level: %d attempts from the level's start with %d lives each (the field kept from life "
                "to life, fifteen minutes at most); levels cleared / lives played (lost, or the one that cleared), the "
                "rate in per cent, and the lives lost median (min-max)\n\n| bot | level |",
                levelSeeds, RateLives);
    for (const auto& s : Settings) std::printf(" %s |", s.name);
    std::printf("\n|---|---|");
    for (int si = 0; si < nSettings; ++si) std::printf("---|");
    std::printf("\n");
    for (int bi = 0; bi < rateBots; ++bi)
      for (int li = 0; li < nRate; ++li) {
        std::printf("| %s | %d |", bots[1 + bi].name, RateLevels[li]);
        for (int si = 0; si < nSettings; ++si) {
          int cleared = 0, played = 0;
          std::vector<int> lives;
          for (int seed = 0; seed < levelSeeds; ++seed) {
            const levelResult& r = rates[((bi * nSettings + si) * nRate + li) * levelSeeds + seed];
            cleared += r.cleared ? 1 : 0;
            played += r.played();
            lives.push_back(r.lives);
          }
          std::printf(" %d/%d %d%%, %s |", cleared, played, played > 0 ? 100 * cleared / played : 0, spread(lives).c_str());
        }
        std::printf("\n");
      }
    // No level past 10 is cleared for fewer lives than level 10.
    std::string easier;
    const int ten = static_cast<int>(std::find(std::begin(RateLevels), std::end(RateLevels), 10) - std::begin(RateLevels));
    for (int bi = 0; bi < rateBots; ++bi)
      for (int si = 0; si < nSettings; ++si) {
        auto total = [&](int li, bool clears) {
          int n = 0;
          for (int seed = 0; seed < levelSeeds; ++seed) {
            const levelResult& r = rates[((bi * nSettings + si) * nRate + li) * levelSeeds + seed];
            n += clears ? (r.cleared ? 1 : 0) : r.played();
          }
          return n;
        };
        for (int li = 0; li < nRate; ++li)
          if (RateLevels[li] > 10 && total(li, true) * total(ten, false) > total(ten, true) * total(li, false))
            easier += std::string(" ") + bots[1 + bi].name + " " + Settings[si].name + " " + std::to_string(RateLevels[li]);
      }
    std::printf("\nlevels past 10 a bot clears at a higher rate than level 10:%s\n", easier.empty() ? " none" : easier.c_str());
  }
  std::printf("\nboard trace of levels 1-%d (each played once by the gem collector and the crusher at every setting): %016llx\n",
              TracedLevels, static_cast<unsigned long long>(fold(early)));
  return 0;
}
