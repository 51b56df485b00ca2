#include "platform/webaudio.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct output {
  webRing ring{};
  std::function<void(std::span<uint8_t>)> pull;
  std::atomic<bool> stop{false};
  std::thread th;

  // Keeps the ring filled up to ahead frames beyond what the worklet took;
  // sleeps on the worklet's count between (it wakes the thread below
  // lowWater), and looks again every few milliseconds whatever it hears.
  void fill() {
    std::vector<uint8_t> bytes(webRing::block * 4);
    uint32_t sum = checksumStart;
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      const uint32_t w = ring.head[webRing::wWritten].load(std::memory_order_relaxed);
      const uint32_t played = ring.head[webRing::wPlayed].load(std::memory_order_acquire);
      if (w - played + webRing::block > webRing::ahead) {
        emscripten_futex_wait(&ring.head[webRing::wPlayed], played, 5.0);
        continue;
      }
      pull(bytes);
      for (uint32_t i = 0; i < webRing::block; i++) {
        uint32_t f;
        std::memcpy(&f, bytes.data() + 4 * i, 4);
        ring.frames[(w + i) & (webRing::capacity - 1)] = f;
        if (w + i < webRing::checkFrames) sum = checksumStep(sum, f);
        if (w + i + 1 == webRing::checkFrames) ring.head[webRing::wWrittenSum].store(sum, std::memory_order_relaxed);
      }
      ring.head[webRing::wWritten].store(w + webRing::block, std::memory_order_release);
    }
  }
};

output* current = nullptr;
std::atomic<bool> failed{false};

}  // namespace

bool OpenWebAudio(std::function<void(std::span<uint8_t>)> pull) {
  if (current) return true;
  if (!EM_ASM_INT({ return Module.kestroveSound.can() ? 1 : 0; })) return false;
  auto* o = new output;
  o->pull = std::move(pull);
  o->ring.head[webRing::wCapacity] = webRing::capacity;
  o->ring.head[webRing::wLowWater] = webRing::lowWater;
  o->ring.head[webRing::wCheckFrames] = webRing::checkFrames;
  failed = false;
  current = o;
  o->th = std::thread([o] { o->fill(); });
  // The worklet is started on the page (packaging/web/sound.js; its module
  // loads while the program runs on).
  EM_ASM({ Module.kestroveSound.start($0); }, &o->ring);
  return true;
}

void CloseWebAudio() {
  output* o = current;
  if (!o) return;
  current = nullptr;
  EM_ASM({ Module.kestroveSound.stop(); });
  o->stop = true;
  emscripten_futex_wake(&o->ring.head[webRing::wPlayed], 1);
  o->th.join();
  delete o;
}

bool WebAudioFailed() { return failed.load(); }

}  // namespace platform

extern "C" {

EMSCRIPTEN_KEEPALIVE void kestroveWebAudioFailed() { platform::failed = true; }

// The ring's counters for the page's test: [written, played, short, writtenSum, playedSum].
EMSCRIPTEN_KEEPALIVE const void* kestroveSoundRing() { return platform::current ? &platform::current->ring : nullptr; }
}
