// The hand-off signals and the task record of the execution model.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#if defined(_WIN32)
#include <condition_variable>
#include <mutex>
#elif defined(__EMSCRIPTEN__)
#include <emscripten/threading.h>

#include <cmath>
#elif defined(__linux__)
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
//
// poll takes a send that has come, never waiting: a side that may not wait
// (the browser page's own thread) polls instead of taking. sleeper readies a
// poller to be woken: on the builds whose hand-off is one word, the word's
// address while it holds -1 (nothing sent, a waiter to wake), to wait on
// from outside (the page's Atomics.waitAsync); null when a send has come or
// the build has no such word.
class handoff {
 public:
#if defined(_WIN32)
  // GCC 12's semaphores never wake a waiter on Windows (their wait has no
  // futex there), so this side is a flag under a lock.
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
  bool poll() {
    std::lock_guard<std::mutex> l(mu);
    const bool was = sent;
    sent = false;
    return was;
  }
  const int* sleeper() { return nullptr; }

 private:
  std::mutex mu;
  std::condition_variable cv;
  bool sent = false;
#elif defined(__linux__) || defined(__EMSCRIPTEN__)
  // One word and a futex (the kernel's; in the browser, emscripten's over
  // Atomics.wait and Atomics.notify): the side that waits sleeps at once
  // rather than spinning and yielding first (the library semaphore's way),
  // and a send wakes the other side only when it sleeps. State: 0 nothing
  // sent, 1 sent, -1 nothing sent and the taker asleep.
  void send() {
    if (state.exchange(1, std::memory_order_release) == -1) wake();
  }
  void take() {
    for (;;) {
      int c = 1;
      if (state.compare_exchange_strong(c, 0, std::memory_order_acquire)) return;
      // c is what the state was: 0, or -1 after a wake-up that found nothing.
      if (c == 0 && !state.compare_exchange_strong(c, -1, std::memory_order_relaxed)) continue;
      sleep();  // returns at once if the state is no longer -1
    }
  }
  bool poll() {
    int c = 1;
    return state.compare_exchange_strong(c, 0, std::memory_order_acquire);
  }
  const int* sleeper() {
    int c = 0;
    if (!state.compare_exchange_strong(c, -1, std::memory_order_relaxed) && c != -1) return nullptr;
    return reinterpret_cast<const int*>(&state);
  }

 private:
#if defined(__EMSCRIPTEN__)
  // On the page's own thread the wait is emscripten's short busy one; only
  // Frame's plain take waits there, the page's pass polls.
  void wake() { emscripten_futex_wake(&state, 1); }
  void sleep() { emscripten_futex_wait(&state, static_cast<uint32_t>(-1), INFINITY); }
#else
  void wake() { futex(FUTEX_WAKE_PRIVATE, 1); }
  void sleep() { futex(FUTEX_WAIT_PRIVATE, -1); }
  void futex(int op, int value) {
    syscall(SYS_futex, reinterpret_cast<int*>(&state), op, value, nullptr, nullptr, 0);
  }
#endif
  static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
  std::atomic<int> state{0};
#else
  void send() { sem.release(); }
  void take() { sem.acquire(); }
  bool poll() { return sem.try_acquire(); }
  const int* sleeper() { return nullptr; }

 private:
  std::binary_semaphore sem{0};
#endif
};

class task {
 public:
  std::thread th;
  std::shared_ptr<handoff> resume;
  // Written by the host when it drops the board, which may be while the task
  // is still inside a frame (a board dropped between Start and Wait): the task
  // reads it after every hand-back, so it must be atomic.
  std::atomic<bool> stopping{false};
};

}  // namespace game
