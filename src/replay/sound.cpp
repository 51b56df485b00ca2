#include "replay/sound.h"

#include <limits>
#include <mutex>

namespace replay {

uint64_t Forward(sound::Synth& s, std::span<const uint8_t> cmds) {
  std::lock_guard lock(s.mu);
  s.pend.insert(s.pend.end(), cmds.begin(), cmds.end());
  return s.seq->Now;
}

uint64_t NowOf(sound::Synth& s) {
  std::lock_guard lock(s.mu);
  return s.seq->Now;
}

void RunTo(sound::Seq& q, uint64_t cycle, std::span<const uint8_t> cmds) {
  // Run takes a signed count; how the time is cut into calls changes nothing
  // the program does (each stretch is paid for or given to the background once).
  constexpr uint64_t most = uint64_t(std::numeric_limits<int64_t>::max());
  while (q.Now < cycle) q.Run(int64_t(std::min(cycle - q.Now, most)));
  for (uint8_t b : cmds) q.Command(b);
}

uint64_t TakeOver(sound::Synth& s, std::unique_ptr<sound::Seq> q) {
  std::lock_guard lock(s.mu);
  const uint64_t now = s.seq->Now;
  const uint64_t shift = now > q->Now ? now - q->Now : 0;
  q->Now += shift;
  q->nextNMI += shift;
  q->OnAY = std::move(s.seq->OnAY);
  s.seq = std::move(q);
  s.pend.clear();
  return shift;
}

}  // namespace replay
