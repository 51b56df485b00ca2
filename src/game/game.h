// The board: its state record, the memory map seen by the game program, and the
// hand-off that runs the game program one video frame at a time on its own task.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/contract.h"
#include "game/events.h"
#include "game/longjump.h"
#include "game/task.h"

namespace game {

inline constexpr size_t MainSize = ImageSize;  // program image, board 0xB000..0xFFFF
inline constexpr size_t NVRAMSize = 64;        // battery-backed RAM


// The program image of a board, shared by the board and its copies (the
// relaxed filter's probes) until one of them writes to it; a board made
// without one reads zeros.
class programImage {
 public:
  using bytes = std::array<uint8_t, MainSize>;
  uint8_t operator[](size_t i) const { return p ? (*p)[i] : 0; }
  uint8_t& operator[](size_t i) { return own()[i]; }
  static constexpr size_t size() { return MainSize; }
  bytes::iterator begin() { return own().begin(); }
  bytes::iterator end() { return own().end(); }
  // Whether two boards share one image (the copy has not written to it).
  bool sharedWith(const programImage& o) const { return p && p == o.p; }

 private:
  bytes& own() {
    if (!p) {
      p = std::make_shared<bytes>();
    } else if (p.use_count() > 1) {
      p = std::make_shared<bytes>(*p);
    }
    return *p;
  }
  std::shared_ptr<bytes> p;
};

// Holds the task of a Game. Copies (the relaxed filter's probes) hold none.
class taskRef {
 public:
  taskRef() = default;
  taskRef(const taskRef&) {}
  taskRef& operator=(const taskRef&) { return *this; }
  ~taskRef();
  std::unique_ptr<task> t;
};

struct Program;  // the game program's routines (program.h)
struct Game;

// The board's hook for running a routine of an original program image, named
// by its board address, with a register set. Part of the board's interface
// for such images; our game program is written for the board model itself,
// so nothing in this system sets it and it stays empty.
struct Regs {
  uint8_t A = 0, X = 0, Y = 0, P = 0;
};
struct Legacy {
  std::function<Regs(Game&, uint16_t, Regs)> Call;
  explicit operator bool() const { return static_cast<bool>(Call); }
};

struct Game {
  std::array<uint8_t, RamSize> RAM{};
  std::array<uint8_t, WindowSize> VRAM{};
  std::array<uint8_t, WindowSize> CRAM{};
  std::array<uint8_t, PaletteSize> Palette{};
  uint8_t Scroll = 0;
  uint8_t VidCtl = 0;
  uint8_t P1 = PadIdle;
  uint8_t P2 = PadIdle;
  uint8_t System = SysIdle;
  uint8_t DSW1 = Dsw1Default;
  uint8_t DSW2 = Dsw2Default;
  std::vector<uint8_t> SndCmds;
  programImage rom;
  bool carry = false;
  bool coinIRQ = false;
  std::shared_ptr<handoff> resume;
  std::shared_ptr<handoff> yield;
  bool started = false;
  bool Relaxed = false;
  EventHandler OnEvent;
  game::Legacy Legacy;
  int64_t Frames = 0;
  // Battery-backed RAM: outside the memory map, read and written by the game
  // program directly (it keeps its high score table there). The board never
  // clears it; the host carries it across machine resets and keeps it in a
  // file between runs, and the game program checks what it finds.
  std::array<uint8_t, NVRAMSize> NVRAM{};
#ifdef KESTROVE_FAULTS_THROW
  std::string Faulted;  // the fault that stopped the game program, in fuzzing builds
#endif

  const Program* prog = nullptr;  // which game program runs on this board
  taskRef run;                    // its task, once started
  // A board run as fast as it goes (a re-run of a recording, the quiet
  // restart's fresh board): host and task each wait a little for the other's
  // next hand-off before they sleep, so that a frame does not pay for waking
  // a sleeping thread on another core twice. Set or cleared by the host
  // between frames; a live board, paced by the display, sleeps at once.
  bool Batch = false;
  // Frames the host has handed to the task, and frames the task has given
  // back: what each side looks for while it waits (read and written only
  // atomically, in controller.cpp, so the board stays copyable).
  uint32_t framesSent = 0;
  uint32_t framesDone = 0;

  // Memory map.
  uint8_t Rd(uint16_t a) const;
  void Wr(uint16_t a, uint8_t v);
  // Program image read, 0xB000..0xFFFF only.
  uint8_t Rom(uint16_t a) const;

  // Host side of the execution model. Frame runs one board frame: Start
  // hands it to the task and Wait waits for the task to hand it back. A host
  // that may not wait (the browser page's own thread) polls Done instead,
  // true once the frame is back (it takes the hand-back: no Wait then), and
  // may sleep outside on Sleeper (task.h). From Start to the hand-back only
  // the task touches the board.
  void Coin() { coinIRQ = true; }
  void Frame() {
    Start();
    Wait();
  }
  void Start();
  void Wait();
  bool Done() { return yield->poll(); }
  const int* Sleeper() { return yield->sleeper(); }
  // Starts the game program's task, waiting for its first frame; Start does
  // it when nothing has. From any thread, before the first Start.
  void StartTask();

  // The carry flag: the board's one-bit way for a routine to pass a yes/no to
  // its caller. Part of the board's interface; our game program returns
  // values instead, so only the board tests use it.
  uint8_t Carry() const { return carry ? 1 : 0; }
  void SetCarry(uint8_t v) { carry = (v & 1) != 0; }
};

// A board running our game program from the given program image (MainSize bytes;
// a shorter image is zero-padded, a longer one cut).
std::unique_ptr<Game> New(std::span<const uint8_t> image);
// The same with another game program (tests use small ones).
std::unique_ptr<Game> newRunning(std::span<const uint8_t> image, const Program& prog);


// A fault of the game program: the message is reported and the process ends
// with status 2. The host never catches it.
[[noreturn]] void fault(const std::string& msg);

// How fault reports its message, on whichever thread the fault happens: the
// standard error stream when null. A windowed program, whose standard error
// no one sees, reports it where the user will (its log file, a message box).
using FaultReport = void (*)(const std::string& msg);
void SetFaultReport(FaultReport report);

#ifdef KESTROVE_FAULTS_THROW
// Fuzzing builds only: a fault is thrown instead, so that one input's fault
// does not end the fuzzer. On the game task it stops the game program, which
// then gives every later frame straight back (Faulted holds the message); on
// the host it reaches the caller.
struct Fault {
  std::string msg;
};
#endif

}  // namespace game
