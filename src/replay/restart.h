// The quiet restart: a long stretch of attract mode is not kept in the
// recording. Beside the running machine a fresh board is run from power-on
// (with the battery RAM, the switches and the controls setting the running
// board has now, idle controls and no coin) until it shows a picture that has
// stood still for a while; the running board is then watched, between two
// board frames, for the same picture, and when it shows it the fresh board,
// its sound program and its recording take over. The player sees the same
// picture before and after, and the recording starts again from power-on a
// few hundred frames back, so a game's recording and its re-simulation cost
// what the game costs, not what the machine ran before it.
//
// Nothing here knows the game: the picture is compared as the renderer draws
// it, and a game whose attract mode never shows the same still picture twice
// is simply never restarted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "assets/assets.h"
#include "files/files.h"
#include "game/game.h"
#include "replay/format.h"
#include "sound/seq.h"
#include "video/video.h"

namespace replay {

// Sound-program cycles given to each board frame of a fresh board's run: its
// 500 000 cycles a second over 57.444 board frames a second.
inline constexpr uint64_t CyclesPerFrame = 8704;
// A restart is looked for once the recording is this long (about a minute).
inline constexpr int64_t RestartAfter = 3447;
// The fresh board's picture must have stood still this many frames.
inline constexpr int64_t StillFrames = 30;
// Fresh board frames run per call of Advance, so that an update never pays
// for more than a few of them.
inline constexpr int64_t FreshPerStep = 8;
// The fresh board gives up when no still picture has come by then.
inline constexpr int64_t FreshLimit = 20000;

// The fresh board, ready to take over.
struct Fresh {
  std::unique_ptr<game::Game> g;      // after its last frame
  std::unique_ptr<sound::Seq> seq;    // at rec.SoundEnd
  Recording rec;                      // its frames from power-on, its sound entries
};

struct Restart {
  // Makes the next fresh board (its memory, its sound program and its task's
  // thread) on its thread while the last one runs, so that the update
  // allocates nothing for it; the board is the same either way, and so is the
  // update it starts in. Everything on the caller's thread when null.
  files::Writer* Disk = nullptr;

  Restart();
  ~Restart();  // waits for the writer while it still makes a board for it
  Restart(const Restart&) = delete;
  Restart& operator=(const Restart&) = delete;

  // Has the writer make the next fresh board now (at start-up), so that
  // even the first one is not made on the caller's thread.
  void Prepare(const assets::ROMs& roms);
  // Runs up to FreshPerStep frames of the fresh board, started (or started
  // again) from what the live board is set to now.
  void Advance(const assets::ROMs& roms, const Identity& id, const game::Game& live);
  // Advance in parts, for a caller that may not wait for a board's task (the
  // browser page's thread): Begin starts the first of the frames, true when
  // it did; once Flying()'s frame is back (Wait, or Done polled true), Back
  // goes on: true when it started the next, false when the frames of this
  // step are done. Advance is Begin, then Wait and Back until Back is false.
  // Nothing but Flying's hand-off is touched between them.
  bool Begin(const assets::ROMs& roms, const Identity& id, const game::Game& live);
  bool Back();
  game::Game& Flying() { return *fresh.g; }
  // The fresh board has its still picture.
  bool Ready() const { return ready; }
  // The live board shows the fresh board's still picture (r draws both).
  // Cheap when it does not: the picture is drawn only once the board's video
  // state has stood for a frame, once for each such state.
  bool Matches(const game::Game& live, video::Renderer& r);
  // Hands over the fresh board and forgets it.
  Fresh Take();
  // The recording Take handed over, once it has been copied where it goes:
  // its storage serves the next fresh board.
  void GiveBack(Recording&& r);
  // Forgets the fresh board (a game began, the switches changed).
  void Drop();

  // For the tests and the measuring tool.
  int64_t FreshFrames() const { return fresh.rec.Frames.size(); }
  bool GaveUp() const { return gaveUp; }

 private:
  Fresh fresh;
  uint64_t lastDigest = 0;   // digest of the fresh board's video state at its last frame
  int64_t stillFor = 0;      // frames it has stood
  bool ready = false;
  bool gaveUp = false;
  uint64_t picture = 0;      // digest of the fresh board's still picture
  uint64_t liveDigest = 0;   // digest of the live board's video state at the last look
  bool liveLooked = false;
  bool liveDrawn = false;    // its picture was drawn for that state
  bool liveMatched = false;
  bool relaxed = false;      // the controls setting the fresh board runs with
  Input in{};                // what the fresh board is given in the step's frames
  int64_t step = 0;          // the frame of the step in flight
  void startFrame();
  rgba::Image shown = rgba::New(240, 240);  // where pictures are drawn to be compared
  bool fits(const game::Game& live) const;
  // A board (its task started, no frame run) and a sound program made on the
  // writer's thread; busy from the hand-over until they are made.
  struct making {
    const assets::ROMs* roms = nullptr;
    std::unique_ptr<game::Game> g;
    std::unique_ptr<sound::Seq> seq;
    files::Writer* disk = nullptr;
    std::atomic<bool> busy{false};
    void make();  // on the writer's thread
  };
  std::unique_ptr<making> made;
  // Puts a new board and sound program in fresh, set as live is: the ones
  // the writer made, or ones made here; and asks the writer for the next.
  void freshBoard(const assets::ROMs& roms, const game::Game& live);
};

// What the renderer draws of the board: its video RAM, colour RAM, palette and
// registers (the board has one scroll byte; the second is 0). The views and
// the restart's pictures both draw from it.
video::State SnapshotOf(const game::Game& g);
// A digest of the board's video state (video RAM, colour RAM, palette,
// registers): equal pictures may have different states, never the other way.
uint64_t VideoDigestOf(const game::Game& g);
// A digest of the 240 x 240 picture the renderer draws of the board, drawn into shown
// (equal pictures, equal digests; the pixels are taken eight bytes at a time).
uint64_t PictureDigestOf(const game::Game& g, video::Renderer& r, rgba::Image& shown);

}  // namespace replay
