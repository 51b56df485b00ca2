// The replay side of a running machine: the recorder that keeps what the board
// sees, a playback that feeds a recording in place of the player, the kept
// games of the replays folder, and save states as recordings.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files/files.h"
#include "game/game.h"
#include "replay/format.h"
#include "sound/synth.h"

namespace replay {

// Board frames the recording has room for from the start, and keeps from one
// recording to the next: an hour of play (206 800 frames at 57.444 a second)
// and the attract mode a recording can begin with before its game (the quiet
// restart's minute of waiting and its fresh board's longest run, restart.h),
// so that recording allocates nothing in that time. A longer game grows it,
// up to MaxFrames.
inline constexpr size_t RecordRoom = 206800 + 3447 + 20000;

// to becomes a copy of from, in the storage its lists already have (grown
// when they are shorter).
void CopyInto(Recording& to, const Recording& from);

// The detail of the writer's failure for a finished game that could not be
// kept in the replays folder dir.
struct NotKept {
  std::string dir;
};

struct Session {
  Recording rec;           // the run so far, from power-on or the last reset
  uint64_t soundBase = 0;  // the synthesiser's cycle that is cycle 0 of rec
  std::optional<Recording> play;  // the recording being played back
  size_t playAt = 0;              // its next frame
  bool Paused = false;            // the playback stands still
  std::string replaysDir;         // where finished games are kept; empty: not kept
  bool wasInGame = false;         // a game was in progress after the last frame
  bool lastPlayed = false;        // the last frame came from the playback
  int64_t gameStart = 0;          // the frame in which the last game began
  std::function<std::string()> Clock;  // names kept games; the UTC time when empty
  // Keeps finished games on its thread (the file, then the folder's pruning,
  // which reads every kept game); on the caller's thread when null.
  files::Writer* Disk = nullptr;

  Session();
  // Waits for the writer while it still stores a game from here.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A new recording for a board that is about to run its first frame.
  void Start(const Identity& roms, Origin from, uint64_t soundNow);
  // Plays r from its first frame (the board must be new); it goes on live at its end.
  void Play(Recording r);
  bool Playing() const { return play.has_value(); }

  // Before a board frame: while a recording plays, its inputs replace the
  // host's on the board; what the board is to see is recorded either way.
  void Before(game::Game& g);
  // After a board frame: its sound commands go to the synthesiser (the
  // board's queue is emptied; with no synthesiser they are dropped); at a
  // game over the run is kept in the replays folder. True when the playback
  // has just ended.
  bool After(game::Game& g, sound::Synth* s);

  // Keeps the game in progress, if one is and it is the player's, as a game
  // over would (at a quit). Where a quit does not end the program (the
  // browser's page runs on), the game may go on: its game over, or another
  // quit, writes the longer run over the same file, so one game is one file.
  void KeepNow(const game::Game& g, sound::Synth* s);
  // The recording reached MaxFrames: it stops growing and is neither kept nor saved.
  bool Full() const { return full; }

  // The run so far as a finished recording: scores of the board, the sound
  // cycle now.
  Recording Snapshot(const game::Game& g, sound::Synth* s) const;
  // Goes on recording from a loaded recording whose sound program was moved
  // on by shift cycles when it took over.
  void Resume(const Recording& r, uint64_t shift, const game::Game& g);

 private:
  bool full = false;
  // A game over's game for the writer, in storage of its own kept from one
  // game to the next, so that a game over allocates nothing on the caller's
  // thread; busy from the hand-over until the writer has stored it (a game
  // over meanwhile takes the copying way).
  struct kept {
    Recording rec;
    std::string stamp, dir;
    files::Writer* disk = nullptr;
    std::atomic<bool> busy{false};
    void store();  // on the writer's thread
  };
  std::unique_ptr<kept> keeping;
  // The file of the game in progress that a quit kept: its path once it is
  // written (on the writer's thread, when there is one); null when none was.
  std::shared_ptr<std::string> keptAtQuit;
  void keep(Recording r, std::string stamp, std::shared_ptr<std::string> over) const;
  // Keeps the run at a game over: through keeping when it is free and no quit
  // kept the game before (that file is written over, the copying way).
  void keepRun(const game::Game& g, sound::Synth* s);
  // A copy of the run so far (r) finished as Snapshot finishes it.
  void finish(Recording& r, const game::Game& g, sound::Synth* s) const;
};

}  // namespace replay
