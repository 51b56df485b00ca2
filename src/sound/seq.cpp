#include "sound/seq.h"

#include <algorithm>

namespace sound {

std::unique_ptr<Seq> New(std::span<const uint8_t> image, const Program& prog) {
  auto s = std::make_unique<Seq>();
  std::copy_n(image.begin(), std::min(image.size(), romSize), s->rom.begin());
  s->nextNMI = nmiPeriod;
  s->prog = prog;
  // No OnAY yet: the power-on writes land in the mirror only.
  if (s->prog.reinit) s->prog.reinit(*s);
  return s;
}

std::unique_ptr<Seq> New(std::span<const uint8_t> image) { return New(image, kestroveSound()); }

void Seq::Command(uint8_t b) {
  if (prog.command) prog.command(*this, b);
}

void Seq::Run(int64_t n) {
  if (n <= 0) return;
  const uint64_t end = Now + uint64_t(n);
  while (Now < end) {
    const uint64_t stop = std::min(nextNMI, end);
    const int64_t span = int64_t(stop - Now);
    // Foreground work is paid for out of the time right after it.
    const int64_t used = std::min(busy, span);
    busy -= used;
    if (used < span && prog.runEffect) prog.runEffect(*this, Now + uint64_t(used), span - used);
    Now = stop;
    if (stop == nextNMI) {
      nextNMI += nmiPeriod;
      if (prog.nmi) prog.nmi(*this);
    }
  }
}

void Seq::emit(uint64_t cycle, int64_t chip, uint8_t reg, uint8_t val) {
  reg &= 15;
  AY[chip & 1][reg] = val;
  if (OnAY) OnAY(AYWrite{cycle, chip, reg, val});
}

}  // namespace sound
