// The command bytes the sound program takes: the game program writes them to
// the sound command port (board address 0x4003) and the sound program reads
// each byte once; bytes not listed here are ignored by it. Values are fixed:
// new commands are added, existing ones never renumbered. Header only, in a
// target of its own (sound_commands), so the game program needs nothing else
// of the sound library.
//
// Music (0x10-0x1F) plays on chip 0 and replaces whatever music was playing.
// Effects (0x20-0x3F) play on chip 1 and never disturb the music.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sound::cmd {

// Control.
inline constexpr uint8_t StopAll = 0x00;      // silence music and effects at once
inline constexpr uint8_t StopMusic = 0x01;    // silence the music, effects play on
inline constexpr uint8_t StopEffects = 0x02;  // silence the effects, music plays on
inline constexpr uint8_t TestTone = 0x03;     // steady A4 (440 Hz) on chip 0 channel A until stopped

// Music, chip 0.
inline constexpr uint8_t Title = 0x10;        // title theme, loops until replaced
inline constexpr uint8_t InPlay = 0x11;       // in-play theme, loops until replaced
inline constexpr uint8_t Hurry = 0x12;        // faster in-play theme once the golem is out, loops
inline constexpr uint8_t LevelStart = 0x13;   // short jingle before a level, then silence
inline constexpr uint8_t LevelClear = 0x14;   // jingle when a level is cleared, then silence
inline constexpr uint8_t ExtraLife = 0x15;    // jingle, then the interrupted music picks up again
inline constexpr uint8_t LostLife = 0x16;     // falling lament when Wren is caught, then silence
inline constexpr uint8_t GameOver = 0x17;     // slow closing phrase, then silence
inline constexpr uint8_t HighScore = 0x18;    // initials-entry tune, loops until replaced

// Effects, chip 1.
inline constexpr uint8_t Coin = 0x20;         // coin inserted
inline constexpr uint8_t Spark = 0x21;        // lantern spark thrown
inline constexpr uint8_t CreatureHit = 0x22;  // spark hits a creature
inline constexpr uint8_t Wobble = 0x23;       // boulder starts to wobble
inline constexpr uint8_t Fall = 0x24;         // boulder falls (a falling whistle and rumble)
inline constexpr uint8_t Crush = 0x25;        // boulder lands on a creature or cracks open
inline constexpr uint8_t Chest = 0x26;        // treasure chest collected
inline constexpr uint8_t Emerge = 0x27;       // creature comes out of the den

// Gem collected: GemBase + streak step, 0 for the first gem of a streak up to
// GemSteps - 1; each step sounds one scale step higher.
inline constexpr uint8_t GemBase = 0x30;      // first gem of a streak (lowest pitch)
inline constexpr uint8_t GemSteps = 16;       // 0x30-0x3F are all gem commands
inline constexpr uint8_t GemTop = 0x3F;       // highest gem pitch, for streaks of 16 and more

// The gem command for a streak step (0 = first gem); long streaks stay on top.
constexpr uint8_t gem(int streak) {
  return static_cast<uint8_t>(GemBase + (streak < 0 ? 0 : streak >= GemSteps ? GemSteps - 1 : streak));
}

// The commands the music sources bind to songs, by the names they use
// there ("command Title title" in rom/music/commands.txt), so each byte is
// written down here only. A row covers count bytes from first. The stop
// commands are the program's own and never bound.
struct Named {
  std::string_view name;
  uint8_t first;
  uint8_t count = 1;
};
inline constexpr std::array<Named, 19> named = {{
    {"TestTone", TestTone},
    {"Title", Title},
    {"InPlay", InPlay},
    {"Hurry", Hurry},
    {"LevelStart", LevelStart},
    {"LevelClear", LevelClear},
    {"ExtraLife", ExtraLife},
    {"LostLife", LostLife},
    {"GameOver", GameOver},
    {"HighScore", HighScore},
    {"Coin", Coin},
    {"Spark", Spark},
    {"CreatureHit", CreatureHit},
    {"Wobble", Wobble},
    {"Fall", Fall},
    {"Crush", Crush},
    {"Chest", Chest},
    {"Emerge", Emerge},
    {"Gem", GemBase, GemSteps},  // one song, a transposition for each step
}};

// The row named name, or nullptr.
constexpr const Named* byName(std::string_view name) {
  for (const Named& n : named)
    if (n.name == name) return &n;
  return nullptr;
}

static_assert(GemTop == GemBase + GemSteps - 1);

}  // namespace sound::cmd
