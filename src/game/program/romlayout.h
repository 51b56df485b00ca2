// Where the game program finds its tables in its own program image. The ROM
// builder (rom/tools/program.cpp) writes the image to this layout and the game
// reads it back through Rom(); both include this file so they cannot drift.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/contract.h"

namespace game::kes {

inline constexpr uint16_t RomBase = ImageBase;
inline constexpr uint16_t RomSize = ImageSize;

// 0xB000: "KESTROVE" and a format byte, so a dump is easy to recognise.
inline constexpr uint16_t RomMagic = 0xB000;
inline constexpr std::string_view MagicText = "KESTROVE";
inline constexpr uint16_t RomFormat = 0xB008;  // one byte, FormatVersion
inline constexpr uint8_t FormatVersion = 1;
// 0xB010: 16-bit sum (little endian) of every byte of the image except these two.
inline constexpr uint16_t RomChecksum = 0xB010;

// Dispatcher entries: their ids are the addresses of these bytes, each of which
// holds the entry's number (0-5) so the ids stay visible in a dump.
inline constexpr uint16_t EntrySelfTest = 0xB020;
inline constexpr uint16_t EntryAttract = 0xB021;
inline constexpr uint16_t EntryDemo = 0xB022;
inline constexpr uint16_t EntryCredit = 0xB023;
inline constexpr uint16_t EntryPlay = 0xB024;
inline constexpr uint16_t EntryGameOver = 0xB025;

// 0xB040: table of contents, one little-endian word per table.
inline constexpr uint16_t RomToc = 0xB040;
enum Toc : uint8_t {
  TocLevels = 0,    // LevelCount words: the level records
  TocTexts = 1,     // TextCount words: the text records
  TocSpeeds = 2,    // the speed table
  TocScores = 3,    // the score table
  TocPalettes = 4,  // PaletteCount records of 16 palette bytes
  TocDemo = 5,      // the demonstrations: level, seed and input script of each
  TocHiscores = 6,  // the high score table at power-on
  TocCount = 7,
};
// Tables start here, after the table of contents.
inline constexpr uint16_t RomTables = 0xB080;

// Level records.
inline constexpr int LevelCount = 10;
inline constexpr int FieldCols = 14;
inline constexpr int FieldRows = 12;
inline constexpr int FieldCells = FieldCols * FieldRows;
inline constexpr int NameLen = 16;     // level name, ASCII padded with spaces
inline constexpr int RosterMax = 16;   // creatures of a level, in coming-out order
// Offsets inside a level record.
inline constexpr int LvName = 0;
inline constexpr int LvEarth = 16;     // 8 palette bytes for registers 8-15
inline constexpr int LvPage = 24;      // background map page 0-7
inline constexpr int LvGolem = 25;     // seconds of play before the golem comes out
inline constexpr int LvRosterLen = 26;
inline constexpr int LvRoster = 27;    // RosterMax creature kinds (1 beetle, 2 wisp)
inline constexpr int LvWrenCol = 43;
inline constexpr int LvWrenRow = 44;
inline constexpr int LvDenCol = 45;
inline constexpr int LvDenRow = 46;
inline constexpr int LvGems = 47;      // gems in the layout
inline constexpr int LvCells = 48;     // FieldCells cell bytes, row by row
inline constexpr int LevelRecordSize = LvCells + FieldCells;

// Cell byte bits (also the layout of the live field in RAM).
// Open cells next to each other are joined: a tunnel is the set of open cells.
inline constexpr uint8_t CellRock = 0x01;   // hard rock: only a falling boulder or the golem breaks it
inline constexpr uint8_t CellDug = 0x10;    // the cell is open tunnel
inline constexpr uint8_t CellGem = 0x20;
inline constexpr uint8_t CellBoulder = 0x40;  // a boulder rests here
inline constexpr uint8_t CellDen = 0x80;

// Speed table: a head, then per difficulty (EASY, NORMAL, HARD, HARDER) and
// per level 1-10 a row of SpeedRow bytes. Speeds are 1/16 pixel per frame.
inline constexpr int SpWrenWalk = 0;
inline constexpr int SpWrenDig = 1;
inline constexpr int SpSpark = 2;
inline constexpr int SpFastBonus = 3;    // added to creature speeds with CREATURE SPEED FAST
inline constexpr int SpRepeatBonus = 4;  // added per pass after level 10
inline constexpr int SpRepeatMax = 5;    // cap of the pass bonus
inline constexpr int SpSparkReach = 6;   // cells the spark flies, straight on, before it fades
inline constexpr int SpSparkHitRest = 7; // frames it recharges after a hit ...
inline constexpr int SpSparkMissRest = 8;  // ... and after a miss
inline constexpr int SpSparkStun = 9;    // frames a creature it hits stays stunned
inline constexpr int SpFastGap = 10;     // frames CREATURE SPEED FAST takes off the gap between creatures
inline constexpr int SpPassWisps = 11;   // wisps each pass after the first adds to the end of a roster
inline constexpr int PassWispsMax = 4;   // the most SpPassWisps may be
inline constexpr int SpSecondGolem = 12; // from this pass on (1: levels 1-10) a level sends a second golem; 0 never
inline constexpr int SecondGolemPassMax = 26;  // levels stop at 255, in pass 26
inline constexpr int SpSecondAfter = 13; // seconds after the first golem came out that the second comes
inline constexpr int SecondAfterMax = 120;
inline constexpr int SpHead = 14;
// A row: the speed of each creature kind (kind k + 1 in column k), then:
inline constexpr int SpKinds = 3;
inline constexpr int SpBeetle = 0;       // the beetle's column, the ramp's measure
inline constexpr int SpGap = SpKinds;    // frames between two creatures coming out
inline constexpr int SpFirst = SpKinds + 1;  // frames into a life before the first comes out
inline constexpr int SpeedRow = SpKinds + 2;
inline constexpr int Difficulties = 4;

// Score table, little-endian words (points are plain numbers).
inline constexpr int ScGem = 0;
inline constexpr int ScStreak = 2;        // value of every StreakLen-th gem of a streak
inline constexpr int ScStreakLen = 4;     // byte
inline constexpr int ScStreakGap = 5;     // byte: frames allowed between gems of a streak
inline constexpr int ScCrush = 6;         // 5 words: 1, 2, 3, 4, 5+ creatures
inline constexpr int ScChestStep = 16;    // chest = step x level ...
inline constexpr int ScChestCap = 18;     // ... capped here
inline constexpr int ScHit = 20;          // SpKinds words: spark hit of kind 1, 2, 3
inline constexpr int ScFreeze = 26;       // byte: frames the chest freezes the creatures
inline constexpr int ScGemChance = 27;    // byte: chance in 256 that a cracked boulder leaves a gem
inline constexpr int ScStunned = 28;      // byte: a drop that crushes a stunned creature scores this many times over
inline constexpr int ScChain = 29;        // byte: the n-th scoring drop of a level scores n times over, up to this
inline constexpr int ScTimeBonus = 30;    // word: points a second to spare before the golem's time
inline constexpr int ScoreTableSize = 32;

// Palettes, 16 bytes each (registers 0-15; play takes 8-15 from the level).
enum PaletteId : uint8_t { PalTitle = 0, PalAttract = 1, PalPlay = 2, PalService = 3, PaletteCount = 4 };
inline constexpr std::array<std::string_view, PaletteCount> PaletteNames = {"TITLE", "ATTRACT", "PLAY",
                                                                            "SERVICE"};

// High score table at power-on: 5 records of 3 initials and a 3-byte score.
inline constexpr int HiEntries = 5;
inline constexpr int HiRecord = 6;

// Demonstrations: a count (1 to DemoMax), then per demonstration its level,
// the four seed bytes of the random generator and the address of its script
// (little endian); then the scripts: pairs (frames, control byte active high),
// each ended by frames 0.
inline constexpr int DemoMax = 4;
inline constexpr int DemoLevelMax = 2 * LevelCount;  // a demonstration plays a level of the first two passes
inline constexpr int DemoRecord = 7;
inline constexpr int DmLevel = 0;
inline constexpr int DmSeed = 1;
inline constexpr int DmScript = 5;

// Text records: column, row, font (colour), length, then the characters in ASCII.
enum TextId : uint8_t {
  TxRamOk, TxRomOk, TxTestHead,
  TxTitleInsert, TxTitleFree, TxTitleMaker, TxTitleTag,
  TxCastHead, TxCastBeetle, TxCastWisp, TxCastGolem, TxCastGem, TxCastChest,
  TxHiHead, TxDemo,
  TxPushBoth, TxCredit,
  Tx1Up, Tx2Up, TxHiScore, TxLevel,
  TxPlayer1, TxPlayer2, TxReady, TxClear, TxGameOver,
  TxInitHead, TxInitEnter, TxInitHelp,
  TxSvcHead, TxSvcInputs, TxSvcDips, TxSvcPalette, TxSvcHatch, TxSvcSound, TxSvcNext,
  TxSvcP1, TxSvcP2, TxSvcSys, TxSvcSw1, TxSvcSw2, TxSvcCommand, TxSvcFire,
  TxInitRank, TxInitTime,
  TxTallyGems, TxTallyCrushed, TxTallyTime,
  TxHowHead, TxHowDig, TxHowDrop, TxHowCreature, TxHowCreatures, TxHowSpark, TxHowGems, TxHowChest,
  TxHowStunned,
  TxCastStunned, TxCastPoints,
  TxHudChain,
  TxDemoNext,
  TextCount
};
inline constexpr std::array<std::string_view, TextCount> TextNames = {
    "RAM_OK", "ROM_OK", "TEST_HEAD",
    "TITLE_INSERT", "TITLE_FREE", "TITLE_MAKER", "TITLE_TAG",
    "CAST_HEAD", "CAST_BEETLE", "CAST_WISP", "CAST_GOLEM", "CAST_GEM", "CAST_CHEST",
    "HI_HEAD", "DEMO",
    "PUSH_BOTH", "CREDIT",
    "1UP", "2UP", "HI_SCORE", "LEVEL",
    "PLAYER_1", "PLAYER_2", "READY", "CLEAR", "GAME_OVER",
    "INIT_HEAD", "INIT_ENTER", "INIT_HELP",
    "SVC_HEAD", "SVC_INPUTS", "SVC_DIPS", "SVC_PALETTE", "SVC_HATCH", "SVC_SOUND", "SVC_NEXT",
    "SVC_P1", "SVC_P2", "SVC_SYS", "SVC_SW1", "SVC_SW2", "SVC_COMMAND", "SVC_FIRE",
    "INIT_RANK", "INIT_TIME",
    "TALLY_GEMS", "TALLY_CRUSHED", "TALLY_TIME",
    "HOW_HEAD", "HOW_DIG", "HOW_DROP", "HOW_CREATURE", "HOW_CREATURES", "HOW_SPARK", "HOW_GEMS", "HOW_CHEST",
    "HOW_STUNNED",
    "CAST_STUNNED", "CAST_POINTS",
    "HUD_CHAIN",
    "DEMO_NEXT",
};
inline constexpr int TextMax = 30;  // one screen line

// Control byte bits (active high), as the relaxed filter and the script use them.
using game::InRight;
using game::InLeft;
using game::InUp;
using game::InDown;
using game::InFire;

}  // namespace game::kes
