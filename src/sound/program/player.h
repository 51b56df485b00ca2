// Pieces of our sound program shared by its sequencer (interrupt and
// commands) and its instrument pass (background).
#pragma once

#include <array>
#include <cstdint>

#include "sound/program/format.h"
#include "sound/seq.h"

namespace sound {

// Every read of the image wraps inside its 4096 bytes, so no byte of a
// damaged image can take the program outside it.
inline uint8_t romByte(const Seq& s, uint32_t a) { return s.rom[a & (romSize - 1)]; }
inline uint16_t romWord(const Seq& s, uint32_t a) {
  return uint16_t(romByte(s, a) | (romByte(s, a + 1) << 8));
}

// Tone periods of octave 0 (C0 to B0) times 16, for the 93 750 Hz step
// rate: a period p sounds 46 875 / p Hz. Higher octaves halve it.
inline constexpr std::array<uint32_t, 12> octave0x16 = {
    45867, 43293, 40863, 38569, 36405, 34361, 32433, 30613, 28894, 27273, 25742, 24297,
};

// Tone period of note n (0 = C0), rounded.
constexpr uint16_t notePeriod(int n) {
  const int oct = n / 12;
  return uint16_t((octave0x16[n % 12] + (8u << oct)) >> (4 + oct));
}

// Tone period of a pitch in 1/16 semitones, between the notes linearly.
constexpr uint16_t pitchPeriod(int pitch) {
  constexpr int top = (fmt::noteCount - 1) * 16;
  if (pitch < 0) pitch = 0;
  if (pitch > top) pitch = top;
  const int n = pitch >> 4;
  const int fr = pitch & 15;
  const int p0 = notePeriod(n);
  if (fr == 0) return uint16_t(p0);
  const int p1 = notePeriod(n + 1);
  return uint16_t(p0 - (((p0 - p1) * fr) >> 4));
}

// Noise period left in R6 while no channel of a chip takes noise in: the
// longest, so the chip's noise counter rarely reloads.
inline constexpr uint8_t idleNoise = 31;

// While a jingle plays on chip 0 (a song that does not loop) the effects on
// chip 1 sound this many levels lower (about 2.5 dB a level at the top of
// the scale), so a jingle's chord and three effects struck together stay
// under full scale (three levels left them at 1.007 of it); the looping
// music never ducks them. An effect that the
// chip's envelope drives holds the steady level duckedEnvelope instead.
inline constexpr uint8_t effectDuck = 4;
inline constexpr uint8_t duckedEnvelope = 12 - effectDuck;

// Whether a jingle is playing on chip 0.
inline bool jinglePlays(const Work& w) {
  for (int i = 0; i < 3; i++)
    if (w.voice[i].on && !(w.voice[i].flags & fmt::flagLoop)) return true;
  return false;
}

// Costs in cycles of the program's pieces of work, charged to busy by the
// foreground and spent out of idle time by the background.
inline constexpr int64_t costCommand = 24;   // fetch and decode a command byte
inline constexpr int64_t costStartVoice = 30;
inline constexpr int64_t costNMI = 18;       // save, count the voices, return
inline constexpr int64_t costVoiceTick = 6;  // one voice's row and frame counters
inline constexpr int64_t costRow = 20;       // start of a row's events
inline constexpr int64_t costEvent = 7;      // one pattern or track byte
inline constexpr int64_t costFrame = 45;     // one voice's instrument frame
inline constexpr int64_t costApply = 60;     // pitch, volume and mixer of one voice
inline constexpr int64_t costWrite = 8;      // one register write

// Starts the rows and frames of a note on v.
void triggerNote(Voice& v);
// Background job for voice i: works out its registers, queues the writes
// in s.work.writes and returns the job's cost in cycles.
int64_t serviceVoice(Seq& s, int i);

}  // namespace sound
