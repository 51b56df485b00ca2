// The hand-off signals and the task record of the execution model.
#pragma once

#include <memory>
#include <thread>
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
#include <condition_variable>
#include <mutex>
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
