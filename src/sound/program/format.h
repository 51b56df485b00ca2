// Layout of the 4096-byte sound ROM, shared by the sound program that reads
// it and the ROM builder that writes it. All 16-bit values are little-endian
// offsets from the start of the image; offset 0 means "none".
#pragma once

#include <cstdint>

namespace sound::fmt {

// Header.
inline constexpr uint8_t magic0 = 'K';
inline constexpr uint8_t magic1 = 'S';
inline constexpr uint8_t version = 1;
inline constexpr uint16_t hdrMagic0 = 0, hdrMagic1 = 1, hdrVersion = 2;
inline constexpr uint16_t hdrSongCount = 3;   // number of song records
inline constexpr uint16_t hdrInstCount = 4;   // number of instrument records
inline constexpr uint16_t hdrPatCount = 5;    // number of patterns
inline constexpr uint16_t hdrSongs = 6;       // u16: song table
inline constexpr uint16_t hdrInsts = 8;       // u16: instrument table
inline constexpr uint16_t hdrPats = 10;       // u16: pattern table (u16 per pattern)

// Command table: for command bytes 0-63, a song number (noSong = unused)
// and a transposition in semitones (signed) applied to every note it plays.
inline constexpr uint16_t cmdTable = 0x10;
inline constexpr int cmdCount = 64;
inline constexpr uint8_t noSong = 0xFF;

// Song record.
inline constexpr uint16_t songSize = 10;
inline constexpr uint16_t songFlags = 0;
inline constexpr uint16_t songSpeed = 1;      // interrupts (976.5625 a second) per row
inline constexpr uint16_t songPriority = 2;   // effects: a lower one never cuts a higher one
inline constexpr uint16_t songTracks = 4;     // 3 x u16: tracks of channels A, B, C
inline constexpr uint8_t flagLoop = 0x01;     // tracks repeat from their loop points
inline constexpr uint8_t flagResume = 0x02;   // afterwards the interrupted looping music picks up again
inline constexpr uint8_t flagEffect = 0x80;   // plays on chip 1 instead of chip 0

// Instrument record. Sequences are [length][loop index or noLoop][values]:
// one value per instrument frame (every 16 interrupts, 61 a second); at the
// end the sequence goes back to its loop index, or holds its last value.
inline constexpr uint16_t instSize = 16;
inline constexpr uint16_t instVolume = 0;     // u16: volume levels 0-15 (none: 15)
inline constexpr uint16_t instArp = 2;        // u16: signed semitone offsets (none: 0)
inline constexpr uint16_t instNoise = 4;      // u16: noise frames (none: tone only)
inline constexpr uint16_t instVibDelay = 6;   // frames before the vibrato starts
inline constexpr uint16_t instVibSpeed = 7;   // phase step a frame, 256 = one cycle
inline constexpr uint16_t instVibDepth = 8;   // peak deviation, 1/16 semitone
inline constexpr uint16_t instSlide = 9;      // signed pitch drift a frame, 1/16 semitone
inline constexpr uint16_t instRelease = 10;   // volume drop a frame after the note ends (0 = cut)
inline constexpr uint16_t instHwShape = 11;   // 0, or 0x80 | R13 shape: the chip's envelope drives the volume
inline constexpr uint16_t instHwPeriod = 12;  // u16: R11/R12 for the chip's envelope
inline constexpr uint8_t noLoop = 0xFF;
inline constexpr uint8_t hwOn = 0x80;

// Noise frame value.
inline constexpr uint8_t noiseOn = 0x20;      // noise into the channel, period in bits 0-4
inline constexpr uint8_t toneOff = 0x40;      // tone out of the channel

// Track bytes (the order list of a channel).
inline constexpr uint8_t trkPatLast = 0xEF;   // 0x00-0xEF: play that pattern
inline constexpr uint8_t trkTranspose = 0xF0; // + signed byte: transposition of what follows
inline constexpr uint8_t trkJump = 0xFE;      // + u16: continue at that track address
inline constexpr uint8_t trkEnd = 0xFF;

// Pattern bytes.
inline constexpr uint8_t noteLast = 0x5F;     // 0x00-0x5F: note, 0 = C0, 57 = A4 (440 Hz)
inline constexpr uint8_t patRest = 0x60;      // silence for the current length
inline constexpr uint8_t patHold = 0x61;      // the note goes on for the current length
inline constexpr uint8_t patLength = 0x80;    // 0x80-0xBF: length = low 6 bits + 1 rows
inline constexpr uint8_t patInst = 0xC0;      // 0xC0-0xEF: instrument number
inline constexpr uint8_t patInstLast = 0xEF;
inline constexpr uint8_t patEnd = 0xFF;

inline constexpr int noteCount = 96;

}  // namespace sound::fmt
