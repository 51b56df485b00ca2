// kestrove-soundsum ROMSET RECORDING FRAMES BLOCK: the checksum (as the page's
// sound ring keeps it, platform/webaudio.h) of the first FRAMES frames of the
// sound the recording's run makes when its commands reach the synthesiser at
// the recording's cycles, the synthesiser rendering BLOCK frames at a time
// through the audio stream adapter, as the page's sound thread does. The page
// test holds it against the page's own: the same frames as the native build
// makes of the same commands at the same times. A command entry that falls
// inside a block (not where one of BLOCK frames begins) is an error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pcm.h"
#include "assets/assets.h"
#include "platform/webaudio.h"
#include "replay/format.h"
#include "replay/resim.h"
#include "replay/sound.h"
#include "sound/synth.h"

namespace {

struct entry {
  uint64_t at;
  std::vector<uint8_t> cmds;
};

// The sound commands of the recording's board frames, with their cycles, up to the cycle given.
std::vector<entry> commandsOf(const assets::ROMs& roms, const replay::Recording& r, uint64_t upTo) {
  std::vector<entry> out;
  auto g = game::New(roms.Main);
  g->DSW1 = r.DSW1;
  g->DSW2 = r.DSW2;
  replay::SetBattery(*g, r.NVRAM);
  for (size_t f = 0; f < r.Frames.size() && out.size() < r.SoundAt.size(); f++) {
    replay::Apply(*g, r.Frames[f]);
    g->Frame();
    if (!g->SndCmds.empty()) out.push_back({r.SoundAt[out.size()], g->SndCmds});
    g->SndCmds.clear();
    if (!out.empty() && out.back().at > upTo) break;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s ROMSET RECORDING FRAMES BLOCK\n", argv[0]);
    return 2;
  }
  assets::Loaded roms = assets::LoadMulti({argv[1]});
  if (!roms) {
    std::fprintf(stderr, "%s: the ROM set does not load\n", argv[1]);
    return 2;
  }
  replay::Decoded d = replay::ReadFile(argv[2]);
  if (!d) {
    std::fprintf(stderr, "%s\n", d.message().c_str());
    return 2;
  }
  const uint64_t frames = std::strtoull(argv[3], nullptr, 10), block = std::strtoull(argv[4], nullptr, 10);
  if (frames == 0 || block == 0) {
    std::fprintf(stderr, "FRAMES and BLOCK must be positive\n");
    return 2;
  }
  auto synth = sound::NewSynth((*roms)->Sound, 48000);
  app::pcm out;
  out.s = synth.get();
  // 500 000 sound-program cycles a second: a little past the last frame wanted.
  const std::vector<entry> cmds = commandsOf(**roms, *d, (frames + block) * 500000 / 48000 + 1);
  size_t next = 0;
  uint32_t sum = platform::checksumStart;
  std::vector<uint8_t> bytes(block * 4);
  for (uint64_t done = 0; done < frames; done += block) {
    const uint64_t now = replay::NowOf(*synth);
    for (; next < cmds.size() && cmds[next].at <= now; next++) {
      if (cmds[next].at < now) {
        std::fprintf(stderr, "%s: the commands of cycle %llu came inside a block of %llu frames (at cycle %llu)\n",
                     argv[2], static_cast<unsigned long long>(cmds[next].at), static_cast<unsigned long long>(block),
                     static_cast<unsigned long long>(now));
        return 1;
      }
      for (uint8_t b : cmds[next].cmds) synth->Command(b);
    }
    out.Read(bytes);
    for (uint64_t i = 0; i < block && done + i < frames; i++) {
      const uint32_t f = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                         uint32_t(bytes[4 * i + 3]) << 24;
      sum = platform::checksumStep(sum, f);
    }
  }
  std::printf("%08x\n", sum);
  return 0;
}
