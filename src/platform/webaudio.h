// The page's own sound output: an AudioWorklet (packaging/web/sound-worklet.js)
// plays frames from a ring in the program's shared memory, which a thread of
// the program keeps a little ahead of it. The frames are the ones SDL's
// output would play (16-bit stereo at 48 kHz, from the same pull); they
// leave the page's own thread alone and wait in far less buffer than SDL's
// ScriptProcessorNode needs there. Where the page has no AudioWorklet (or
// is not cross-origin isolated, so has no shared memory) it is not opened,
// and SDL's output plays instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

namespace platform {

// The ring, as the worklet reads it: a header of 32-bit words, then the
// frames (left in the low half, right in the high half, as in memory). The
// counters only grow (wrapping at 2^32); a frame's place is its count modulo
// the capacity.
struct webRing {
  static constexpr uint32_t capacity = 4096;    // frames: 85 ms
  static constexpr uint32_t ahead = 2048;       // the thread fills up to 43 ms ahead of the worklet
  static constexpr uint32_t lowWater = 1280;    // below this the worklet wakes the thread
  static constexpr uint32_t block = 256;        // frames made at once
  static constexpr uint32_t checkFrames = 192000;  // the checksums cover the first four seconds
  static_assert((capacity & (capacity - 1)) == 0 && ahead <= capacity && lowWater < ahead && block <= ahead);

  // Word indexes of the header, shared with sound-worklet.js.
  enum : uint32_t {
    wWritten,    // frames written, ever
    wPlayed,     // frames the worklet took
    wShort,      // render quanta the worklet found short of frames once it had begun
    wWrittenSum, // checksum of the first checkFrames frames written
    wPlayedSum,  // checksum of the first checkFrames frames played
    wCapacity,
    wLowWater,
    wCheckFrames,
    headerWords = 16,
  };
  std::atomic<uint32_t> head[headerWords];
  uint32_t frames[capacity];
};

// The checksum of the frames (FNV-1a over their 32-bit words), as the worklet
// computes it: start at checksumStart, then step over each frame.
inline constexpr uint32_t checksumStart = 2166136261u;
inline uint32_t checksumStep(uint32_t sum, uint32_t frame) { return (sum ^ frame) * 16777619u; }

// Starts the page's output pulling from pull on a thread of its own; false
// where the page cannot have it. Open until CloseWebAudio.
bool OpenWebAudio(std::function<void(std::span<uint8_t>)> pull);
void CloseWebAudio();
// The page could not start its worklet after all (its module failed to
// load): the output is closed, and SDL's should be opened.
bool WebAudioFailed();

}  // namespace platform
