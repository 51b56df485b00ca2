// Working state of our sound program, kept beside the host's fields in Seq.
#pragma once

#include <array>
#include <cstdint>

#include "sound/ay.h"

namespace sound {

// One PSG channel as the program drives it: a track position, the note that
// sounds and where its instrument's sequences stand.
struct Voice {
  bool on = false;        // its track is running
  uint8_t song = 0;
  uint8_t flags = 0;      // of its song
  uint8_t priority = 0;   // of its song
  uint8_t speed = 1;      // interrupts a row
  uint16_t track = 0;     // next order-list byte
  uint16_t pat = 0;       // next pattern byte, 0 between patterns
  int8_t transpose = 0;   // from the order list
  int8_t cmdTranspose = 0;  // from the command
  uint16_t wait = 0;      // interrupts until the next pattern event
  uint8_t len = 1;        // rows a note or rest lasts
  uint8_t inst = 0;
  uint8_t note = 0;
  bool gate = false;      // a note is held
  // Instrument frames, run by the background pass.
  uint8_t phase = 0;      // interrupts into the current frame
  uint8_t framesDue = 0;  // frames counted but not yet run
  bool dirty = false;     // registers to be written from the present state
  bool hwTrig = false;    // the chip's envelope to be restarted
  uint8_t volPos = 0, arpPos = 0, noisePos = 0;
  uint16_t age = 0;       // frames since the note began
  uint8_t vibPhase = 0;
  int16_t slide = 0;      // 1/16 semitone
  uint8_t vol = 0;
};

// A register write worked out by a background job, made once the job has
// spent that many of its cycles (idle cycles: the foreground may come
// between them).
struct PendingWrite {
  int64_t offset = 0;
  uint8_t chip = 0, reg = 0, val = 0;
};

struct Work {
  bool valid = false;  // the image carries our header
  uint8_t songCount = 0, instCount = 0, patCount = 0;
  uint16_t songs = 0, insts = 0, pats = 0;
  std::array<Voice, 6> voice{};  // 0-2 music on chip 0, 3-5 effects on chip 1
  std::array<Voice, 3> saved{};  // music interrupted by a resuming jingle
  bool resume = false;
  bool pending = false;          // some voice has background work
  int64_t bgOwed = 0;            // background cycles of the current job not yet spent
  int64_t bgSpent = 0;           // background cycles of the current job spent
  std::array<PendingWrite, 16> writes{};  // the current job's writes, in order
  uint8_t writesDone = 0, writesCount = 0;
  std::array<Regs, 2> shadow{};  // what the program has written or will
};

}  // namespace sound
