#include "sound/synth.h"

namespace sound {

std::unique_ptr<Synth> NewSynth(std::span<const uint8_t> image, int rate) {
  auto s = std::make_unique<Synth>();
  s->seq = New(image);
  s->rate = double(rate);
  s->pend.reserve(pendRoom);
  s->chips = {newAY(), newAY()};
  Synth* self = s.get();
  // The chips read the mirror directly; only an envelope shape write needs
  // telling, because it restarts the envelope.
  s->seq->OnAY = [self](const AYWrite& w) {
    const size_t i = size_t(w.Chip & 1);
    self->wrote[i] = true;
    if (w.Reg == regEnvShape) {
      self->settle(i);  // the restart clears a prescaler the skipped steps moved
      self->chips[i].restartEnv(w.Val);
    }
  };
  return s;
}

void Synth::Command(uint8_t b) {
  std::lock_guard lock(mu);
  pend.push_back(b);
}

void Synth::Render(std::span<float> out) {
  std::lock_guard lock(mu);
  for (uint8_t b : pend) seq->Command(b);
  pend.clear();

  const double c = cpuClock / rate;
  const double t = psgRate / rate;
  Seq& q = *seq;
  // The carries and the filter live in locals for the block: nothing else
  // touches them meanwhile, and the calls into the program would otherwise
  // force them through memory on every sample.
  double cyc = cycAcc, tick = tickAcc, px = hpX, py = hpY;
  // Steps each chip can still be skipped by before a counter reloads, found
  // by quiet after it last stepped or skipped and counted down since. Any
  // register write makes it 0 (work it out again), and so does a new block:
  // between blocks the registers or the program may have been changed.
  std::array<int64_t, 2> room{};
  wrote = {};
  for (float& o : out) {
    const double a = cyc + c;
    const int64_t n = int64_t(a);
    cyc = a - double(n);
    q.Run(n);

    const double b = tick + t;
    const int64_t k = int64_t(b);
    tick = b - double(k);
    double m = 0.0;
    if (k >= 1) {
      double c0 = 0, c1 = 0;
      bool idle0 = false, idle1 = false;
      for (size_t i = 0; i < 2; i++) {
        if (wrote[i]) room[i] = 0, wrote[i] = false;
      }
      // Most samples reload no counter of a chip: its output stands for all
      // k steps and its counters move on in one go.
      if (k < room[0]) {
        room[0] -= k;
        owed[0] += k;
        c0 = chips[0].outSum;
        idle0 = true;
      }
      if (k < room[1]) {
        room[1] -= k;
        owed[1] += k;
        c1 = chips[1].outSum;
        idle1 = true;
      }
      if (idle0 && idle1) {
        m = c0 + c1;  // what the loop below gives: (0 + s + s) / 2 is s exactly
      } else {
        const bool fast0 = idle0, fast1 = idle1;
        if (!fast0) settle(0);
        if (!fast1) settle(1);
        // Private copies of the registers: the chips' own stores cannot
        // touch them, so they need not be read again after every one.
        const Regs r0 = q.AY[0], r1 = q.AY[1];
        if (!idle0) idle0 = chips[0].skip(r0, k, c0);
        if (!idle1) idle1 = chips[1].skip(r1, k, c1);
        double sum = 0.0;
        for (int64_t i = 0; i < k; i++) {
          const double s0 = idle0 ? c0 : chips[0].step(r0);
          sum += s0 + (idle1 ? c1 : chips[1].step(r1));
        }
        m = k == 2 ? sum * 0.5 : sum / double(k);  // halving is exact: same value, no division
        if (!fast0) room[0] = chips[0].quiet(r0);
        if (!fast1) room[1] = chips[1].quiet(r1);
      }
    }

    const double x = mixGain * m;
    const double y = x - px + highPass * py;
    px = x;
    py = y;
    o = float(y > 1.0 ? 1.0 : y < -1.0 ? -1.0 : y);
  }
  settle(0);
  settle(1);
  cycAcc = cyc;
  tickAcc = tick;
  hpX = px;
  hpY = py;
}

}  // namespace sound
