// The execution model: the game program runs on a thread of its own, strictly
// alternating with the host through two hand-off signals, one board frame per
// Frame call. Long jumps are exceptions that only the dispatcher stops.
#include <chrono>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#endif

#include "game/game.h"
#include "game/program.h"

namespace game {

// Thrown at the task's yield point when its Game is dropped, so the game
// program's stack unwinds and the thread ends. Only the task's entry catches it.
struct stopTask {};

namespace {

// The hand-off counters are plain words read and written atomically (the
// compiler's own atomics: the browser's C++ library has no std::atomic_ref).
uint32_t load(const uint32_t& word) { return __atomic_load_n(&word, __ATOMIC_ACQUIRE); }
void store(uint32_t& word, uint32_t v) { __atomic_store_n(&word, v, __ATOMIC_RELEASE); }

// A batch board's wait for the other side: until word reaches want, for at
// most about 20 microseconds (a frame of the game program takes a few), then
// the hand-off's own sleep. Never on a single processor, where the other side
// cannot run while this one spins.
bool severalProcessors() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;  // this thread's own
#endif
  return std::thread::hardware_concurrency() > 1;
}

void spinFor(const uint32_t& word, uint32_t want) {
  thread_local const bool several = severalProcessors();
  if (!several) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
  for (;;) {
    for (int i = 0; i < 64; i++) {
      if (load(word) == want) return;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() > until) return;
  }
}

// The task's side of a frame's end: the frame is given back to the host,
// and the task waits for the next one.
void giveBack(Game& g) {
  const bool batch = g.Batch;  // read while the host waits for this frame
  const uint32_t n = load(g.framesSent);
  store(g.framesDone, n);
  g.yield->send();
  if (batch) spinFor(g.framesSent, n + 1);
  g.resume->take();
}

void taskRun(Game& g) {
  try {
    reset(g);
  } catch (const stopTask&) {
    return;
  } catch (const unwind&) {
    fault("long jump outside the dispatcher");
  } catch (const std::exception& e) {
    fault(e.what());
  }
}

void taskMain(Game& g) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Its own name, not the one of the thread that made the board (a state
  // load's), which it outlives.
  pthread_setname_np(pthread_self(), "kestrove-game");
#endif
  g.resume->take();
  if (g.run.t->stopping) return;
#ifdef KESTROVE_FAULTS_THROW
  try {
    taskRun(g);
  } catch (const Fault& f) {
    // The game program has stopped: each later frame is given straight back
    // until the board is dropped.
    g.Faulted = f.msg;
    for (;;) {
      giveBack(g);
      if (g.run.t->stopping) return;
    }
  }
#else
  taskRun(g);
#endif
}

const Entry* lookup(const Program& p, uint16_t id) {
  for (const Entry& e : p.entries) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

}  // namespace

taskRef::~taskRef() {
  if (!t) return;
  // The task waits at a yield point (or before its first run): wake it with
  // the stop flag set so it unwinds, then wait for the thread to end.
  t->stopping = true;
  if (t->th.joinable()) {
    t->resume->send();
    t->th.join();
  }
}

void Game::StartTask() {
  if (started) return;
  started = true;
  run.t = std::make_unique<task>();
  run.t->resume = resume;
  run.t->th = std::thread(taskMain, std::ref(*this));
}

void Game::Start() {
  StartTask();
  store(framesSent, framesSent + 1);
  resume->send();
}

void Game::Wait() {
  if (Batch) spinFor(framesDone, framesSent);
  yield->take();
}

void waitVblank(Game& g) {
  giveBack(g);
  if (g.run.t->stopping) throw stopTask{};
}

void vblankStart(Game& g) {
  waitVblank(g);
  g.Frames++;
  if (g.coinIRQ) {
    g.coinIRQ = false;
    if (g.prog->coin) g.prog->coin(g);
  }
}

void vblankWork(Game& g) {
  vblankStart(g);
  if (g.prog->video) g.prog->video(g);
  if (g.prog->inputs) g.prog->inputs(g);
}

void pauseWait(Game& g, uint8_t n) {
  do {
    vblankStart(g);
    if (g.prog->video) g.prog->video(g);
  } while (--n != 0);
}

void waitFrames(Game& g, uint8_t n) {
  do {
    vblankWork(g);
    if (g.prog->extra) g.prog->extra(g);
  } while (--n != 0);
}

void reset(Game& g) {
  if (g.prog->powerOn) g.prog->powerOn(g);
  uint16_t id = g.prog->first;
  for (;;) id = runFrom(g, id);
}

uint16_t runFrom(Game& g, uint16_t entry) {
  for (;;) {
    const Entry* e = lookup(*g.prog, entry);
    if (e == nullptr || e->run == nullptr) fault("bad entry");
    try {
      entry = e->run(g);
    } catch (const unwind& u) {
      return u.to;
    }
  }
}

void JumpTo(uint16_t entry) { throw unwind{entry}; }

}  // namespace game
