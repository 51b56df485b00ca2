// The pieces of the Kestrove game program shared between its files: the RAM
// map (all of the game's state lives in board RAM, video RAM and registers)
// and the routines one file offers another, grouped by the file that has them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/contract.h"
#include "game/game.h"
#include "game/program/romlayout.h"
#include "sound/program/commands.h"

namespace game {
// The sound program's command bytes, as the game program sends them.
namespace snd = ::sound::cmd;
}  // namespace game

namespace game::kes {

// ---------------------------------------------------------------- RAM map
// Machine and flow.
inline constexpr uint16_t RamMode = 0x00;      // Mode below
inline constexpr uint16_t RamCredits = 0x01;
inline constexpr uint16_t RamCoinHalf = 0x02;  // first coin of two with 2 COINS 1 PLAY
inline constexpr uint16_t RamDsw1 = 0x03;      // switches as read at power-on
inline constexpr uint16_t RamDsw2 = 0x04;
inline constexpr uint16_t RamRng = 0x05;       // 4 bytes, xorshift state
inline constexpr uint16_t RamFrame = 0x09;     // 2 bytes, frames since power-on
inline constexpr uint16_t RamCtl = 0x0B;       // control byte of this frame (active high)
inline constexpr uint16_t RamCtlPrev = 0x0C;   // the one of the frame before
inline constexpr uint16_t RamStart = 0x0D;     // start buttons held (bit 0 one, bit 1 two)
inline constexpr uint16_t RamStartPrev = 0x0E;
inline constexpr uint16_t RamBlink = 0x0F;     // counts frames, for blinking
inline constexpr uint16_t RamDemoPtr = 0x12;   // 2 bytes: script address
inline constexpr uint16_t RamDemoLeft = 0x14;  // frames left of the current script step
inline constexpr uint16_t RamDemoCtl = 0x15;   // control byte of the current script step
inline constexpr uint16_t RamDemoNext = 0x16;  // the demonstration to show next
inline constexpr uint16_t RamDemoLevel = 0x17; // the level of the one showing
inline constexpr uint16_t RamDemoOver = 0x18;  // its script has run out
// In the demonstrations the golem comes out after at most this many seconds,
// so that each shows it within a minute.
inline constexpr int DemoGolemSeconds = 20;
inline constexpr uint16_t RamInGame = CellInGame;      // contract: a game is in progress
inline constexpr uint16_t RamPlayer = CellPlayer;      // contract: current player, bit 0
inline constexpr uint16_t RamTwoPlayer = CellTwoPlayer;  // contract: a two-player game
inline constexpr uint16_t RamPlayers = 0x22;   // 1 or 2
inline constexpr uint16_t RamLevel1 = CellLevel1;      // contract: level of player 1
inline constexpr uint16_t RamLevel2 = CellLevel2;      // contract: level of player 2

enum Mode : uint8_t { ModeTest, ModeAttract, ModeDemo, ModeCredit, ModePlay, ModeOver, ModeService, ModeStopped };

// One life of play.
inline constexpr uint16_t RamPlayState = 0x80;  // PlayState below
inline constexpr uint16_t RamStateTime = 0x81;  // frames in this state (2 bytes)
inline constexpr uint16_t RamSpawnTime = 0x83;  // frames until the next creature comes out
inline constexpr uint16_t RamFreeze = 0x84;     // frames the creatures stay frozen
inline constexpr uint16_t RamStreak = 0x85;     // gems in the current streak
inline constexpr uint16_t RamStreakTime = 0x86; // frames since the last gem (stops at 255)
inline constexpr uint16_t RamSpBeetle = 0x87;   // speeds of this level (1/16 px a frame), one a kind
inline constexpr uint16_t RamSpGolem = 0x89;    // ... the golem's, also the pace of a burrowing beetle
inline constexpr uint16_t RamSpGap = 0x8A;
inline constexpr uint16_t RamSpFirst = 0x93;  // frames into a life before the first creature comes
inline constexpr uint16_t RamSpWalk = 0x8B;
inline constexpr uint16_t RamSpDig = 0x8C;
inline constexpr uint16_t RamSpSpark = 0x8D;
inline constexpr uint16_t RamLayout = 0x8E;     // layout of this level, 0-9
inline constexpr uint16_t RamGlint = 0x8F;      // gem glint phase shown
inline constexpr uint16_t RamMusic = 0x90;      // music command playing
inline constexpr uint16_t RamTimeBonus = 0x91;  // 2 bytes: the time bonus of the last level cleared
enum PlayState : uint8_t { PlayIntro, PlayOn, PlayDying, PlayClear };

// Wren. Her position is sprite record 7 itself (PlayerPosA, PlayerPosB).
inline constexpr uint16_t RamDir = CellDirection;  // contract: high nibble tried direction; low nibble facing
inline constexpr uint16_t RamWrenSub = 0xB1;    // sub-pixel carry of her movement
inline constexpr uint16_t RamWrenAnim = 0xB2;   // animation count, steps while moving
inline constexpr uint16_t RamWrenDig = 0xB3;    // the way into the next cell: its direction,
inline constexpr uint8_t WrenDigging = 0x80;    // and this bit when it goes through earth
// The spark.
inline constexpr uint16_t RamSpark = 0xB6;      // SparkState below
inline constexpr uint16_t RamSparkDir = 0xB7;
inline constexpr uint16_t RamSparkX = 0xB8;     // field pixels
inline constexpr uint16_t RamSparkY = 0xB9;
inline constexpr uint16_t RamSparkTime = 0xBA;
inline constexpr uint16_t RamSparkSub = 0xBB;
enum SparkState : uint8_t { SparkReady, SparkFlying, SparkRecharge };

// Creatures: CreatureSlots records of 16 bytes; slot i shows in sprite record 1 + i.
inline constexpr uint16_t RamCreatures = 0x100;
inline constexpr int CreatureSlots = 4;
inline constexpr int CrState = 0, CrKind = 1, CrX = 2, CrY = 3, CrDir = 4, CrSub = 5, CrAnim = 6, CrTime = 7,
                     CrDrift = 8, CrDriftLeft = 9, CrPop = 10, CrRoster = 11,
                     CrStuck = 12,  // how long it has been cut off from Wren, in steps of 8 frames (up to 255)
                     CrGolem = 13;  // which of the level's golems it is: 0 the first (and every other kind), 1 the second
enum CreatureState : uint8_t { CrFree, CrEmerging, CrActive, CrVanish, CrCrushed, CrPopup, CrStunned };

// Boulders on the move (wobbling, falling, cracking) and score pop-ups: BoulderSlots
// records of 16 bytes; slot k shows in sprite record 5 + k.
inline constexpr uint16_t RamBoulders = 0x150;
inline constexpr int BoulderSlots = 2;
inline constexpr int BdState = 0, BdX = 1, BdY = 2, BdFromY = 3, BdTime = 4, BdCrushed = 5, BdSub = 6, BdPop = 7,
                     BdStunned = 8;  // it crushed a creature the spark had stunned
enum BoulderState : uint8_t { BdFree, BdWobble, BdFall, BdCrack, BdPopup };

// Sprite shadows, 4 bytes each (attributes, code, A, B), copied to the sprite
// records by the video routine; record 7's position is never copied (Wren's
// position lives in the record itself).
inline constexpr uint16_t RamShadows = 0x180;
constexpr uint16_t shadowAddr(int rec, int byte) {
  return static_cast<uint16_t>(RamShadows + SpriteRecordSize * rec + byte);
}

// Player blocks: the field and the progress of each player.
inline constexpr uint16_t RamPlayerBlock = 0x300;  // + 0x100 * player
inline constexpr int PbCells = 0x00;     // FieldCells cell bytes
inline constexpr int PbLives = 0xB0;
inline constexpr int PbLevel = 0xB1;
inline constexpr int PbScore = 0xB2;     // 3 bytes, little endian
inline constexpr int PbOut = 0xB5;       // creatures of the roster that came out
inline constexpr int PbRemoved = 0xB6;   // ... and were removed
inline constexpr int PbGems = 0xB7;      // gems left on the field
inline constexpr int PbChest = 0xB8;     // ChestState below
inline constexpr int PbExtra = 0xB9;     // the extra life was given
inline constexpr int PbReady = 0xBA;     // the field holds the current level
inline constexpr int PbTime = 0xBB;      // 2 bytes: frames played on this level
inline constexpr int PbGolem = 0xBD;     // GolemState below
inline constexpr int PbGemsTaken = 0xBE; // gems collected on this level (for the tally)
inline constexpr int PbCrushes = 0xBF;   // creatures crushed on this level
inline constexpr int PbDrops = 0xC0;     // drops that crushed something on this level (the chain)
inline constexpr int PbGolem2 = 0xC1;    // GolemState of the second golem (from the pass the speed table says)
inline constexpr int PbGolemAt = 0xC2;   // 2 bytes: frame of the level the first golem first came out, + 1; 0 not yet
inline constexpr int GolemsMax = 2;      // golems a level may send
enum ChestState : uint8_t { ChestNotYet, ChestWaiting, ChestTaken };  // waiting at the den
enum GolemState : uint8_t { GolemNotOut, GolemOut, GolemRemoved };

// High score table: HiEntries records of 3 initials and a 3-byte score.
inline constexpr uint16_t RamHiscores = 0x500;
// Scores of the last game, shown in the status areas between games (2 x 3 bytes).
inline constexpr uint16_t RamLastScores = 0x530;
// Initials entry and service mode scratch.
inline constexpr uint16_t RamEntry = 0x520;
inline constexpr uint16_t RamNewRanks = 0x523;  // bit k: rank k was entered in the game just over
inline constexpr uint16_t RamService = 0x540;

// The battery-backed RAM (Game::NVRAM): "KH", a version byte, a spare byte,
// the HiEntries records as in RAM, and a weighted 16-bit sum of what precedes
// it. What fails the check is replaced by the ROM's table.
inline constexpr uint8_t NvVersion = 1;
inline constexpr int NvTable = 4;
inline constexpr int NvSum = NvTable + HiEntries * HiRecord;  // 34, 2 bytes little endian
inline constexpr int InitialsSeconds = 30;
static_assert(NvSum + 2 <= static_cast<int>(NVRAMSize));

// Characters of the game's own (rom/art/program_extra.txt), in the range the
// art catalogue leaves to the game program.
inline constexpr uint16_t LifeChar = 896;   // small Wren head, one per life in reserve
inline constexpr uint16_t SolidChar = 897;  // 897..903: solid blocks of inks 1..7
inline constexpr uint16_t HatchChar = 904;  // crosshatch: white lines on the cell edges
inline constexpr uint16_t BoxChar = 905;    // solid dark box, behind boxed text
inline constexpr uint16_t RockBlock = 906;  // 906..909 hard rock, a cell's four characters
inline constexpr uint8_t Pop200 = 228;      // score pop-up sprites of the spark's hits
inline constexpr uint8_t Pop300 = 229;
// The five-digit pop-ups, two lines each, sprites PopBig + k: every drop score
// above 9000 the score table makes (crush value, times the stunned bonus,
// times the chain), by thousands.
inline constexpr std::array<uint8_t, 11> PopBigThousands = {12, 16, 18, 24, 27, 32, 36, 48, 54, 64, 72};
inline constexpr uint8_t PopBig = 230;  // 230..240

inline constexpr int FramesPerSecond = 57;  // board frames, near enough

// ---------------------------------------------------------------- slots, directions, positions

inline uint16_t cr(int i) { return static_cast<uint16_t>(RamCreatures + 16 * i); }  // creature slot i
inline uint16_t bd(int k) { return static_cast<uint16_t>(RamBoulders + 16 * k); }   // boulder slot k

inline constexpr std::array<uint8_t, 4> Dirs = {DirRight, DirLeft, DirUp, DirDown};
constexpr int opposite(int d) {
  return d == DirRight ? DirLeft : d == DirLeft ? DirRight : d == DirUp ? DirDown : d == DirDown ? DirUp : 0;
}
constexpr bool vertical(int d) { return d == DirUp || d == DirDown; }
constexpr int absi(int v) { return v < 0 ? -v : v; }
constexpr void dirDelta(int d, int& dx, int& dy) {
  dx = d == DirRight ? 1 : d == DirLeft ? -1 : 0;
  dy = d == DirDown ? 1 : d == DirUp ? -1 : 0;
}

// Field pixels (0..16 * (FieldCols - 1) across, 0..16 * (FieldRows - 1) down)
// and a sprite's position bytes.
constexpr uint8_t spriteA(int x) { return static_cast<uint8_t>(223 - x); }
constexpr uint8_t spriteB(int y) { return static_cast<uint8_t>(24 + y); }

// ---------------------------------------------------------------- romcheck.cpp

// What is wrong with a program image, in two lines of the game's own words;
// `what` is empty for a sound image.
struct ImageFault {
  std::string what;
  std::string where;
};
ImageFault imageFault(const Game& g);            // the first fault of the image, if any
[[noreturn]] void stopBoard(Game& g, const ImageFault& f);  // its message on the screen, for ever

// ---------------------------------------------------------------- tables.cpp: the program image, words of RAM

uint16_t word(const Game& g, uint16_t addr);  // little-endian word from the program image
uint16_t table(const Game& g, Toc slot);      // table address from the table of contents
uint16_t levelRecord(const Game& g, int layout);
uint16_t speedRow(const Game& g, int difficulty, int layout);
int scoreWord(const Game& g, int offset);
uint16_t textRecord(const Game& g, TextId id);
uint16_t ramWord(const Game& g, uint16_t a);
void setRamWord(Game& g, uint16_t a, uint16_t v);
int64_t ramScore(const Game& g, uint16_t a);  // a 3-byte little-endian score in RAM
void setRamScore(Game& g, uint16_t a, int64_t v);

// ---------------------------------------------------------------- random.cpp, sounds.cpp

uint8_t random(Game& g);                      // next number of the board's generator
void stir(Game& g, uint8_t v);
void sound(Game& g, uint8_t cmd);             // a sound command, muted in attract by DEMO SOUNDS OFF
void music(Game& g, uint8_t cmd);             // a music command, remembered in RamMusic

// ---------------------------------------------------------------- switches.cpp
// Settings from the switches as read at power-on.
int difficulty(const Game& g);  // 0 EASY, 1 NORMAL, 2 HARD, 3 HARDER
int startLives(const Game& g);
int bonusLife(const Game& g);   // points, 0 for none
bool cocktail(const Game& g);
int coinage(const Game& g);     // the COINAGE bits: Coin1Play1, Coin1Play2, Coin2Play1, FreePlay
bool freePlay(const Game& g);
bool demoSounds(const Game& g);
bool fastCreatures(const Game& g);
bool serviceMode(const Game& g);

// ---------------------------------------------------------------- screen.cpp

void putChar(Game& g, int col, int row, uint16_t code);
uint16_t charAt(const Game& g, int col, int row);
void putText(Game& g, int col, int row, int ink, const char* s);
void drawText(Game& g, TextId id);               // at its own place
void drawTextAt(Game& g, TextId id, int col, int row);
void clearText(Game& g, TextId id);
void putNumber(Game& g, int col, int row, int ink, int64_t v, int width, bool zeros);
void clearScreen(Game& g);
void clearSprites(Game& g);
void setShadow(Game& g, int rec, uint8_t attr, uint8_t code, uint8_t a, uint8_t b);
void hideShadow(Game& g, int rec);
void setPalette(Game& g, PaletteId id);
void setEarth(Game& g, int layout);
void showPage(Game& g, int page);                // background on, the page for the current flip
void backgroundOff(Game& g);

// ---------------------------------------------------------------- status.cpp: players and the status areas

uint16_t block(const Game& g);                   // player block of the current player
uint16_t blockOf(int player);
int64_t score(const Game& g, int player);
void addScore(Game& g, int points);
void drawHud(Game& g);
void drawScores(Game& g);
void keepScores(Game& g);                        // the scores of the game just over, for between games
void drawLives(Game& g);
void drawChain(Game& g);                          // the drop chain's next multiplier under the field
void drawCredits(Game& g);
int64_t hiscore(const Game& g, int rank);

// ---------------------------------------------------------------- hiscores.cpp: the high score table

bool nvValid(const Game& g);                     // the battery RAM holds a sound table
void loadHiscores(Game& g);                      // power-on: from the battery RAM, else the ROM's
void storeHiscores(Game& g);                     // the table into the battery RAM
int hiRank(const Game& g, int64_t score);        // where a score would go; HiEntries when nowhere
void drawHiTable(Game& g, int firstRow, uint8_t lit);  // lit: bit k highlights rank k
void enterInitials(Game& g, int p, int rank);    // the initials entry, then the score into the table

// ---------------------------------------------------------------- field.cpp

void setCell(Game& g, int c, int r, uint8_t v);  // off the field: ignored
uint8_t cellAt(const Game& g, int c, int r);     // off the field reads as earth
bool dug(const Game& g, int c, int r);           // open tunnel (a boulder may rest in it)
bool open(const Game& g, int c, int r);          // dug, on the field, no resting boulder
void drawCell(Game& g, int c, int r);
void drawCellAround(Game& g, int c, int r);
void drawField(Game& g);
void openCell(Game& g, int c, int r);            // dig it out and redraw round it

// ---------------------------------------------------------------- level.cpp

void loadLevel(Game& g);                         // the current player's level into its block
void loadSpeeds(Game& g);                        // this level's speeds, and RamLayout
void resetActors(Game& g);                       // a life's start: no creatures, spark, boulders on the move
void drawLevelName(Game& g);
uint16_t lvRec(const Game& g);                   // the level record of RamLayout
int rosterLen(const Game& g);                    // the level's roster and the pass's extra wisps
int levelPass(const Game& g);                    // 0 on levels 1-10, 1 on 11-20, ...
bool fieldMirrored(const Game& g);               // later passes play the fields left to right mirrored
int denCol(const Game& g);                       // the den and Wren's start, as the field is played
int denRow(const Game& g);
int startCol(const Game& g);
int startRow(const Game& g);
int golemSeconds(const Game& g);             // when the golem comes on this level, in seconds of play
int golems(const Game& g);                   // golems this level sends: 1, or 2 from the speed table's pass on
int golemCell(int k);                        // the player block's GolemState cell of golem k (0 or 1)
bool golemOut(const Game& g);                // a golem is out

// ---------------------------------------------------------------- wren.cpp

int wrenX(const Game& g);                        // field pixels from sprite record 7
int wrenY(const Game& g);
void placeWren(Game& g, int x, int y);
bool stepWren(Game& g);                          // the movement step (stepPlayer)
void wrenControl(Game& g, uint8_t ctl);
void collect(Game& g);                           // gems and the chest under her
void killWren(Game& g);
void showWren(Game& g);

// ---------------------------------------------------------------- creatures.cpp (and creatures.h)

bool frozen(const Game& g);
bool targetable(const Game& g, int i);           // out, coming out or stunned: a boulder can get it
bool sparkable(const Game& g, int i);            // out or coming out, not stunned: the spark can stun it
void removeCreature(Game& g, int i, CreatureState how);
void creatures(Game& g);                         // a frame of them: coming out, moving, catching Wren
void showCreature(Game& g, int i);

// ---------------------------------------------------------------- spark.cpp

void spark(Game& g, uint8_t ctl);
void showSpark(Game& g);

// ---------------------------------------------------------------- boulders.cpp

void boulders(Game& g);
void showBoulder(Game& g, int k);
uint8_t popFor(int points);                      // the pop-up sprite showing these points
void popup(Game& g, int x, int y, uint8_t code); // in a free boulder slot

// ---------------------------------------------------------------- life.cpp

uint16_t runPlay(Game& g, bool demo);            // a whole game (or the demonstration)

// ---------------------------------------------------------------- frame.cpp: power-on, coin, per-frame routines

bool startPressed(Game& g, int players);
void frame(Game& g);                             // one full yield point
void powerOn(Game& g);
void coin(Game& g);                              // the coin interrupt
void video(Game& g);                             // per-frame routine 1: the sprite copy
void inputs(Game& g);                            // per-frame routine 2: counters, starts, controls, randomness
bool stepPlayer(Game& g);                        // the relaxed filter's movement step

// ---------------------------------------------------------------- attract.cpp: the attract loop's screens

void blankScreen(Game& g, PaletteId pal);
void attractWait(Game& g, int frames, TextId blinkText);  // frames of the screen, blinking a text (TextCount: none)
void drawTree(Game& g, int row);                 // a crystal tree standing on the given row
void title(Game& g);
void cast(Game& g);
void howToPlay(Game& g);
void hiTable(Game& g);

// ---------------------------------------------------------------- selftest.cpp, service.cpp (entries); flow.cpp

uint16_t selfTest(Game& g);
uint16_t service(Game& g);

}  // namespace game::kes
