/*
 * Builds a host by loading the image and program before power-on runs, then relays commands and
 * mirrors register writes.
 */
#include "sound/seq.h"


namespace sound {

std::unique_ptr<Seq> newRunning(std::span<const uint8_t> image, const Program& prog) {
  auto s = std::make_unique<Seq>();
  std::copy_n(image.begin(), std::min(image.size(), romSize), s->rom.begin());
  // The first interrupt falls a full period after creation, not at cycle 0.
  s->nextNMI = nmiPeriod;
  s->prog = prog;
  // No OnAY yet: the power-on writes land in the mirror only.
  if (s->prog.reinit) s->prog.reinit(*s);
  return s;
}

std::unique_ptr<Seq> New(std::span<const uint8_t> image) { return newRunning(image, kestroveSound()); }

void Seq::Command(uint8_t b) {
  bgIdle = false;
  if (prog.command) prog.command(*this, b);
}

void Seq::emit(uint64_t cycle, int64_t chip, uint8_t reg, uint8_t val) {
  reg &= regCount - 1;
  AY[chip & 1][reg] = val;
  // The mirror already holds val here, so a listener may read AY; chip arrives unmasked.
  if (OnAY) OnAY(AYWrite{cycle, chip, reg, val});
}

}  // namespace sound
