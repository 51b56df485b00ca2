// sound_wav: renders sound commands through the real sound ROM into a WAV
// file, to listen to the music and effects and to look at their samples.
//
//   sound_wav [--seconds S] [--out FILE] CMD[@SECONDS]...
//
// Each CMD (decimal or 0x..) is sent at its time (default 0). Prints the
// peak and RMS of every tenth of a second as it goes when --levels is given,
// and with --notes a line for every change of a channel's period, level or
// mixer setting, with the nearest note name, at 1/61 s resolution.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/pcm.h"
#include "rom/tools/sound.h"
#include "sound/synth.h"

namespace {

struct Timed {
  double at;
  uint8_t cmd;
};

void put32(std::ofstream& f, uint32_t v) {
  for (int i = 0; i < 4; i++) f.put(char((v >> (8 * i)) & 0xFF));
}
void put16(std::ofstream& f, uint16_t v) {
  f.put(char(v & 0xFF));
  f.put(char(v >> 8));
}

const char* noteName(int n) {
  static const char* names[] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
  return names[((n % 12) + 12) % 12];
}

void printNotes(std::span<const uint8_t> image, const std::vector<Timed>& cmds, double seconds) {
  auto s = sound::New(image);
  std::array<std::array<int, 3>, 6> last{};
  for (auto& l : last) l = {-1, -1, -1};
  const uint64_t step = 8192;
  for (uint64_t t = 0; t < uint64_t(seconds * 500000); t += step) {
    for (const Timed& c : cmds)
      if (uint64_t(c.at * 500000) >= t && uint64_t(c.at * 500000) < t + step) s->Command(c.cmd);
    s->Run(int64_t(step));
    for (int v = 0; v < 6; v++) {
      const auto& r = s->AY[size_t(v / 3)];
      const int ch = v % 3;
      const int period = r[sound::regToneFine(ch)] | ((r[sound::regToneCoarse(ch)] & sound::toneCoarseMask) << 8);
      const int amp = r[sound::regAmp(ch)];
      const uint8_t mixer = r[sound::regMixer];
      const int mix = (mixer & sound::mixToneOff(ch) ? 1 : 0) | (mixer & sound::mixNoiseOff(ch) ? 2 : 0);
      const std::array<int, 3> now = {period, amp, mix};
      if (now == last[size_t(v)]) continue;
      last[size_t(v)] = now;
      const double f = period ? 46875.0 / period : 0;
      const int n = f > 0 ? int(std::lround(12 * std::log2(f / 440.0))) + 57 : 0;
      std::printf("%7.3f chip%d %c  period %4d %8.2f Hz %-2s%d amp %2d%s%s\n", double(t + step) / 500000, v / 3,
                  'a' + ch, period, f, noteName(n), n / 12, amp, (mix & 1) ? "" : " tone", (mix & 2) ? "" : " noise");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5;
  std::string out = "sound.wav";
  bool levels = false;
  bool notes = false;
  std::vector<Timed> cmds;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--notes") {
      notes = true;
    } else if (a == "--levels") {
      levels = true;
    } else {
      auto at = a.find('@');
      double t = at == std::string::npos ? 0 : std::atof(a.c_str() + at + 1);
      cmds.push_back({t, uint8_t(std::stoi(a.substr(0, at), nullptr, 0))});
    }
  }
  std::vector<uint8_t> image;
  try {
    image = rom::buildSound(KESTROVE_ROM_DIR);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (notes) {
    printNotes(image, cmds, seconds);
    return 0;
  }
  auto synth = sound::NewSynth(image, 48000);
  app::pcm p{synth.get(), {}};
  const size_t frames = size_t(seconds * 48000);
  std::vector<uint8_t> data(frames * 4);
  const size_t block = 480;  // 10 ms, about what the audio device asks for
  for (size_t f = 0; f < frames; f += block) {
    for (const Timed& c : cmds)
      if (size_t(c.at * 48000) >= f && size_t(c.at * 48000) < f + block) synth->Command(c.cmd);
    const size_t n = std::min(block, frames - f);
    p.Read(std::span<uint8_t>(data.data() + 4 * f, 4 * n));
    if (levels && (f / block) % 10 == 0) {
      double peak = 0, sq = 0;
      for (size_t i = f; i < f + n; i++) {
        double v = int16_t(data[4 * i] | (data[4 * i + 1] << 8)) / 32767.0;
        peak = std::max(peak, std::fabs(v));
        sq += v * v;
      }
      std::printf("%6.2fs peak %.3f rms %.3f\n", double(f) / 48000, peak, std::sqrt(sq / double(n)));
    }
  }
  std::ofstream w(out, std::ios::binary);
  w.write("RIFF", 4);
  put32(w, uint32_t(36 + data.size()));
  w.write("WAVEfmt ", 8);
  put32(w, 16);
  put16(w, 1);
  put16(w, 2);
  put32(w, 48000);
  put32(w, 48000 * 4);
  put16(w, 4);
  put16(w, 16);
  w.write("data", 4);
  put32(w, uint32_t(data.size()));
  w.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return 0;
}
