// A recording: what the board saw in every board frame of a run, from power-on
// or a machine reset, with the switches, the ROM set it ran on and the scores
// at its end. Stored compactly (changes and run lengths), checked by CRC-32.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/contract.h"
#include "result/result.h"

namespace replay {

inline constexpr uint16_t FormatVersion = 1;
inline constexpr std::string_view Magic = "KESREC\r\n";  // 8 bytes; the line ends catch text-mode copies
inline constexpr uint64_t MaxFileSize = 64 << 20;           // far beyond any run a player sits through

// The longest recording made or read: eight hours of board frames (57.444 a
// second). The machine restarts quietly in a long attract mode (restart.h), so
// a recording holds one game and a minute or so before it; a single game
// longer than this is not recorded to its end.
inline constexpr int64_t MaxFrames = 1654387;
// The sound program's cycles in a board frame's time (500 000 a second).
inline constexpr uint64_t FrameCycles = 8704;
// The most sound time a recording of frames board frames may span: four times
// their own time (the sound runs on while the board waits, as in a stall of
// the window) and ten minutes more. Re-running the sound program costs its
// interrupts, one in 512 cycles, so this bounds a re-run's sound work.
constexpr uint64_t MaxSoundEnd(int64_t frames) { return uint64_t(frames) * 4 * FrameCycles + 300'000'000; }

// The SHA-256 of the sixteen ROM files, in the order of the ROM table.
using Identity = std::array<uint8_t, 32>;

// The board's battery-backed RAM, where the game keeps its high score table.
inline constexpr size_t BatterySize = 64;
using Battery = std::array<uint8_t, BatterySize>;

// What the board saw in one board frame: its ports as the host set them
// (after the key and pad mapping, the editor's idle values), whether the coin
// interrupt was raised before the frame, the relaxed controls and the switches.
struct Input {
  uint8_t P1 = game::PadIdle;
  uint8_t P2 = game::PadIdle;
  uint8_t System = game::SysIdle;
  bool Coin = false;
  bool Relaxed = false;
  uint8_t DSW1 = game::Dsw1Default;
  uint8_t DSW2 = game::Dsw2Default;
  bool operator==(const Input&) const = default;
};

// Where a recording starts.
enum class Origin : uint8_t { PowerOn = 0, Reset = 1 };

struct Recording {
  uint16_t Version = FormatVersion;
  Origin From = Origin::PowerOn;
  uint8_t DSW1 = game::Dsw1Default;  // the switches at the first board frame
  uint8_t DSW2 = game::Dsw2Default;
  Identity ROMs{};
  Battery NVRAM{};                  // the battery RAM at the first frame: the game depends on it
  std::array<int64_t, 2> Scores{};  // players 1 and 2 at the end
  int64_t GameStart = 0;            // the frame in which the last game began (0: none began)
  std::vector<Input> Frames;
  // Sound: the sound-program cycle (counted from the start of the recording)
  // at which the commands of each board frame that queued any reached the
  // sound program, in frame order; and the cycle the recording ends at.
  std::vector<uint64_t> SoundAt;
  uint64_t SoundEnd = 0;
};

// The file's bytes.
std::string Encode(const Recording& r);

// Why a recording cannot be used: the error's kind, one of Unreadable,
// NotOurs, Version, Damaged (a file cut short, failing its checksum, or
// claiming more than a recording may hold) and OtherROMs.
using Problem = result::Kind;

// A decoded file, or the reason it cannot be used.
using Decoded = result::Of<Recording>;
Decoded Decode(std::string_view bytes);

// Reads and decodes a file; messages begin with the file's name. A file that
// cannot be read is Unreadable, and its cause says whether it is Missing.
Decoded ReadFile(const std::string& path);
// Writes a recording crash-safe: WriteAtomic's error when it cannot.
result::Done WriteFile(const std::string& path, const Recording& r);

// Checks that a decoded recording fits the ROM set it is to run on; the
// reason (OtherROMs) when it does not.
result::Done CheckROMs(const Recording& r, const Identity& roms);

// The problem in a few words for the window's notice line; empty for a kind
// no recording is refused as.
std::string NoticeOf(Problem p);

// Lower-case hex of an identity, for messages.
std::string HexOf(const Identity& id);

}  // namespace replay
