// The hand-off signals and the task record of the execution model.
#pragma once

#include <memory>
#include <thread>
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
#include <condition_variable>
#include <mutex>
#elif defined(__linux__)
#include <atomic>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <semaphore>
#endif

namespace game {

// One direction of the hand-off between host and game task: each send is taken
// by exactly one wait on the other side, and orders every memory access before
// it against those after the matching wait.
class handoff {
 public:
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  // GCC 12's semaphores never wake a waiter on Windows (their wait has no
  // futex there), and the browser's C++ library has none, so this side is a
  // flag under a lock.
  void send() {
    {
      std::lock_guard<std::mutex> l(mu);
      sent = true;
    }
    cv.notify_one();
  }
  void take() {
    std::unique_lock<std::mutex> l(mu);
    cv.wait(l, [this] { return sent; });
    sent = false;
  }

 private:
  std::mutex mu;
  std::condition_variable cv;
  bool sent = false;
#elif defined(__linux__)
  // One word and the kernel's futex: the side that waits sleeps at once
  // rather than spinning and yielding first (the library semaphore's way),
  // and a send wakes the other side only when it sleeps. State: 0 nothing
  // sent, 1 sent, -1 nothing sent and the taker asleep.
  void send() {
    if (state.exchange(1, std::memory_order_release) == -1) futex(FUTEX_WAKE_PRIVATE, 1);
  }
  void take() {
    for (;;) {
      int c = 1;
      if (state.compare_exchange_strong(c, 0, std::memory_order_acquire)) return;
      // c is what the state was: 0, or -1 after a wake-up that found nothing.
      if (c == 0 && !state.compare_exchange_strong(c, -1, std::memory_order_relaxed)) continue;
      futex(FUTEX_WAIT_PRIVATE, -1);  // returns at once if the state is no longer -1
    }
  }

 private:
  void futex(int op, int value) {
    syscall(SYS_futex, reinterpret_cast<int*>(&state), op, value, nullptr, nullptr, 0);
  }
  static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
  std::atomic<int> state{0};
#else
  void send() { sem.release(); }
  void take() { sem.acquire(); }

 private:
  std::binary_semaphore sem{0};
#endif
};

class task {
 public:
  std::thread th;
  std::shared_ptr<handoff> resume;
  bool stopping = false;  // written by the host while the task waits in take()
};

}  // namespace game
