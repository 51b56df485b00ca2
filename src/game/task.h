// The hand-off signals and the task record of the execution model.
#pragma once

#include <memory>
#include <semaphore>
#include <thread>

namespace game {

// One direction of the hand-off between host and game task: each send is taken
// by exactly one wait on the other side, and orders every memory access before
// it against those after the matching wait.
class handoff {
 public:
  void send() { sem.release(); }
  void take() { sem.acquire(); }

 private:
  std::binary_semaphore sem{0};
};

class task {
 public:
  std::thread th;
  std::shared_ptr<handoff> resume;
  bool stopping = false;  // written by the host while the task waits in take()
};

}  // namespace game
