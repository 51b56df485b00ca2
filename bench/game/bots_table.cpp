// The bots' table: every bot plays whole one-player games at every setting
// (several seeds each), and an idle Wren's life on levels 1-40 — the figures
// the game's balance is judged by. Prints a table; takes a few minutes.
//
//   kestrove-bots [seeds] [idle-levels]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/program/games.h"

namespace {

using namespace kestest;

constexpr int64_t Limit = 60LL * 60 * 15;  // fifteen minutes of play at most

struct bot {
  const char* name;
  std::function<gameResult(const setting&, int)> play;
};

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 7;
  const int levels = argc > 2 ? std::atoi(argv[2]) : 40;
  const bot bots[] = {
      {"camper", [](const setting& s, int seed) { return playGame(camper, s.dsw1, s.dsw2, seed, Limit); }},
      {"greedy", [](const setting& s, int seed) { return playGame(greedy{}, s.dsw1, s.dsw2, seed, Limit); }},
      {"crusher", [](const setting& s, int seed) { return playGame(crusher{}, s.dsw1, s.dsw2, seed, Limit); }},
  };
  constexpr int nSettings = static_cast<int>(std::size(Settings));
  std::vector<std::string> lines(std::size(bots) * nSettings);
  std::vector<uint64_t> traces(nSettings);
  std::vector<std::vector<int>> idle(nSettings, std::vector<int>(levels + 1));
  std::vector<std::thread> workers;
  for (int si = 0; si < nSettings; ++si) {
    workers.emplace_back([&, si] {
      const setting& s = Settings[si];
      for (size_t bi = 0; bi < std::size(bots) && seeds > 0; ++bi) {
        std::vector<int> lv;
        std::vector<int64_t> sc, drops;
        for (int seed = 0; seed < seeds; ++seed) {
          const gameResult r = bots[bi].play(s, seed);
          lv.push_back(r.levels);
          sc.push_back(r.score);
          drops.push_back(r.dropPoints);
          traces[si] = traces[si] * 31 + r.trace;
        }
        char buf[200];
        std::snprintf(buf, sizeof buf, "| %-7s | %-6s | %d (%d-%d) | %lld (%lld-%lld) | %lld |", bots[bi].name, s.name,
                      median(lv), *std::min_element(lv.begin(), lv.end()), *std::max_element(lv.begin(), lv.end()),
                      static_cast<long long>(median(sc)), static_cast<long long>(*std::min_element(sc.begin(), sc.end())),
                      static_cast<long long>(*std::max_element(sc.begin(), sc.end())), static_cast<long long>(median(drops)));
        lines[bi * nSettings + si] = buf;
      }
      for (int l = 1; l <= levels; ++l) idle[si][l] = idleLife(s.dsw1, s.dsw2, l);
      traces[si] = traces[si] * 31 + attractTrace(s.dsw1, s.dsw2, 20000);
    });
  }
  for (auto& w : workers) w.join();
  std::printf("%d seeds a cell; median (min-max)\n\n| bot | setting | levels cleared | score | of it, drops |\n|---|---|---|---|---|\n", seeds);
  for (const auto& l : lines)
    if (!l.empty()) std::printf("%s\n", l.c_str());
  uint64_t all = 0;
  for (uint64_t t : traces) all = all * 31 + t;
  std::printf("\nboard trace (every frame of these games and 20000 frames of attract a setting): %016llx\n",
              static_cast<unsigned long long>(all));
  std::printf("\nidle Wren's life in frames\n\n| level |");
  for (const auto& s : Settings) std::printf(" %s |", s.name);
  std::printf("\n|---|");
  for (int si = 0; si < nSettings; ++si) std::printf("---|");
  std::printf("\n");
  for (int l = 1; l <= levels; ++l) {
    std::printf("| %d |", l);
    for (int si = 0; si < nSettings; ++si) std::printf(" %d |", idle[si][l]);
    std::printf("\n");
  }
  return 0;
}
