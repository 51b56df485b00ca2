// A trace of what the program shows and what the board holds, update by
// update, over a spread of switch settings, views and layouts: one line an
// update with a digest of the logical screen and one of the board's state.
// Two builds whose traces match drew the same pictures from the same board.
// The logical screen is kept from one update to the next, as the runners
// keep it, and is new (transparent black) only when its size changes.
//
//   kestrove-trace [--clear] > trace.txt    (--clear: blank it before every draw)
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/app/drive.h"

namespace {

// FNV-1a over 8-byte words, then the bytes left.
uint64_t fnv(uint64_t h, const uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001B3ull;
  }
  for (; i < n; i++) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

template <class T>
uint64_t fnvOf(uint64_t h, const T& v) {
  return fnv(h, reinterpret_cast<const uint8_t*>(v.data()), v.size() * sizeof(v[0]));
}

struct setting {
  const char* name;
  uint8_t dsw1, dsw2;
  bool twoPlayers;
};

constexpr setting settings[] = {
    {"factory", game::Dsw1Default, game::Dsw2Default, false},
    {"cocktail-2p", (game::Dsw1Default & ~game::DipCabinet) | game::CabinetCocktail, game::Dsw2Default, true},
    {"upright-2p", game::Dsw1Default, game::Dsw2Default, true},
    {"hard-5-lives", (game::Dsw1Default & ~(game::DipDifficulty | game::DipLives)) | game::DifficultyHarder | game::Lives5,
     game::Dsw2Default, false},
    {"fast-free-quiet", game::Dsw1Default,
     (game::Dsw2Default & ~(game::DipCoinage | game::DipCreatureSpeed | game::DipDemoSounds)) | game::FreePlay |
         game::CreaturesFast | game::DemoSoundsOff,
     false},
    {"cocktail-easy-2-lives",
     (game::Dsw1Default & ~(game::DipCabinet | game::DipDifficulty | game::DipLives)) | game::CabinetCocktail |
         game::DifficultyEasy | game::Lives2,
     game::Dsw2Default & ~game::DipBonusLife, true},
    {"service", game::Dsw1Default, game::Dsw2Default & ~game::DipService, false},
};

// The player's input at update i of a setting's run, with the view, layout,
// control and editor keys pressed at fixed points.
platform::Input input(int64_t i, const setting& s, bool relaxedFirst) {
  platform::Input in = benchapp::playing(i);
  const int64_t t = i % 3000;
  if (s.twoPlayers && t >= 60 && t < 64) {
    in.held[platform::KeyDigit1] = in.pressed[platform::KeyDigit1] = false;
    in.held[platform::KeyDigit2] = true;
    in.pressed[platform::KeyDigit2] = t == 60;
    if (t == 60) in.pressed[platform::KeyDigit5] = in.held[platform::KeyDigit5] = true;  // a second coin
  }
  auto press = [&in](platform::Key k) { in.pressed[k] = in.held[k] = true; };
  if (i == 1 && relaxedFirst) press(platform::KeyR);
  if (i == 900 || i == 1800 || i == 2700 || i == 4600 || i == 5200 || i == 5800) press(platform::KeyL);
  if (i == 1300 || i == 2100) press(platform::KeyP);
  if (i == 3300 || i == 3400) press(platform::KeyR);
  if (i == 3600) press(platform::KeyTab);
  if (i > 3600 && i < 3800) {
    platform::Input e = benchapp::editing(i);
    if (i == 3700 || i == 3760) e.pressed[platform::KeyEnter] = e.held[platform::KeyEnter] = true;
    if (i == 3799) e.pressed[platform::KeyTab] = e.held[platform::KeyTab] = true;
    return e;
  }
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  const bool clear = argc > 1 && std::strcmp(argv[1], "--clear") == 0;
  constexpr int64_t updates = 6400;
  int n = 0;
  for (const setting& s : settings) {
    for (bool relaxedFirst : {false, true}) {
      benchapp::driver d;
      if (!d.start()) {
        std::fprintf(stderr, "no ROM set\n");
        return 2;
      }
      d.a->g->DSW1 = s.dsw1;
      d.a->g->DSW2 = s.dsw2;
      d.a->resetMachine();
      for (int64_t i = 0; i < updates; i++) {
        platform::Input in = input(i, s, relaxedFirst);
        if (i % 1000 == 500) d.a->say("A NOTICE " + std::to_string(i));
        d.a->Update(in);
        auto [w, h] = d.a->Layout(0, 0);
        if (d.target.W() != w || d.target.H() != h) d.target = rgba::New(w, h);
        if (clear) std::fill(d.target.Pix.begin(), d.target.Pix.end(), 0);
        d.a->Draw(d.target);
        const game::Game& g = *d.a->g;
        uint64_t board = 0xCBF29CE484222325ull;
        board = fnvOf(board, g.RAM);
        board = fnvOf(board, g.VRAM);
        board = fnvOf(board, g.CRAM);
        board = fnvOf(board, g.Palette);
        const uint8_t regs[] = {g.Scroll, g.VidCtl, g.DSW1, g.DSW2};
        board = fnv(board, regs, sizeof regs);
        const uint64_t pic = fnv(0xCBF29CE484222325ull, d.target.Pix.data(), d.target.Pix.size());
        std::printf("%s%s %lld %lldx%lld %016llx %016llx\n", s.name, relaxedFirst ? "-relaxed" : "",
                    static_cast<long long>(i), static_cast<long long>(w), static_cast<long long>(h),
                    static_cast<unsigned long long>(pic), static_cast<unsigned long long>(board));
      }
      n++;
    }
  }
  std::fprintf(stderr, "%d runs of %lld updates\n", n, static_cast<long long>(updates));
  return 0;
}
