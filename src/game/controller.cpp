// The execution model: the game program runs on a thread of its own, strictly
// alternating with the host through two hand-off signals, one board frame per
// Frame call. Long jumps are exceptions that only the dispatcher stops.
#include "game/game.h"
#include "game/program.h"

namespace game {

// Thrown at the task's yield point when its Game is dropped, so the game
// program's stack unwinds and the thread ends. Only the task's entry catches it.
struct stopTask {};

namespace {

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
      g.yield->send();
      g.resume->take();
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

void Game::Start() {
  if (!started) {
    started = true;
    run.t = std::make_unique<task>();
    run.t->resume = resume;
    run.t->th = std::thread(taskMain, std::ref(*this));
  }
  resume->send();
}

void waitVblank(Game& g) {
  g.yield->send();
  g.resume->take();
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
