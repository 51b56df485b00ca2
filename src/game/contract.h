// The board's contract, named once: its memory map, the input ports and their
// bits, the DIP switch banks and the meaning our game gives each switch, and
// the cells through which the host watches a game. The host, the statistics,
// the relaxed filter and the game program use these names; nobody else writes
// the numbers.
#pragma once

#include <array>
#include <cstdint>

namespace dipui {
struct Spec;
}

namespace game {

// ---------------------------------------------------------------- memory map
// Board addresses are 16 bits. Everything not listed reads 0xFF and ignores writes.

inline constexpr uint16_t RamBase = 0x0000;      // work RAM of the game program
inline constexpr uint16_t RamSize = 0x0800;
inline constexpr uint16_t PaletteBase = 0x0C00;  // 16 palette registers
inline constexpr uint16_t PaletteSize = 16;
inline constexpr uint16_t VramBase = 0x1000;     // video RAM, direct window
inline constexpr uint16_t CramBase = 0x1400;     // colour RAM, direct window
inline constexpr uint16_t VramSwapped = 0x1800;  // video RAM, transposed window
inline constexpr uint16_t CramSwapped = 0x1C00;  // colour RAM, transposed window
inline constexpr uint16_t WindowSize = 0x0400;   // each of the four video windows
inline constexpr uint16_t OpenBus = 0xFF;        // what an unmapped address reads

// The program image, 0xB000..0xFFFF.
inline constexpr uint16_t ImageBase = 0xB000;
inline constexpr uint32_t ImageSize = 0x10000 - ImageBase;  // 20480

// Ports. Three addresses read one thing and write another.
inline constexpr uint16_t PortP1 = 0x4000;      // read: player 1's controls
inline constexpr uint16_t PortP2 = 0x4001;      // read: player 2's controls
inline constexpr uint16_t PortSystem = 0x4002;  // read: start buttons and coin
inline constexpr uint16_t PortVidCtl = 0x4002;  // write: video control (bit 0 flips the screen)
inline constexpr uint16_t PortDSW1 = 0x4003;    // read: DIP bank 1, bit 7 always 0
inline constexpr uint16_t PortSound = 0x4003;   // write: one sound command
inline constexpr uint16_t PortDSW2 = 0x4004;    // read: DIP bank 2
inline constexpr uint16_t PortScroll = 0x4004;  // write: background control

inline constexpr uint8_t VidCtlFlip = 0x01;     // the picture turned round (cocktail, player 2)

// ---------------------------------------------------------------- video
// The Scroll register: bit 4 turns the background on; bit 2 chooses one of two
// sets of four map pages and bits 0-1 the page within it. Upright the board
// shows page (S & ScrollPageSet) | ((S + 1) & ScrollPage), flipped
// (S & ScrollPageSet) | (S & ScrollPage).
inline constexpr uint8_t ScrollBackground = 0x10;
inline constexpr uint8_t ScrollPageSet = 0x04;
inline constexpr uint8_t ScrollPage = 0x03;

// The character cells: 32 rows of 32, cell i at row i / 32, column i % 32 of
// the board's own frame; its code is VRAM[i] + 256 * (CRAM[i] & CramCodeBank).
inline constexpr int CellRows = 32, CellCols = 32;
inline constexpr uint8_t CramCodeBank = 0x03;
inline constexpr int CharCodes = 1024;

// Palette registers: character and sprite pixel values 1-15 take registers
// 1-15 (0 is transparent); background values 0-7 take registers
// BackgroundRegisters + value.
inline constexpr int BackgroundRegisters = 8;

// Index into VRAM/CRAM of a transposed-window offset: the two 5-bit halves swap.
constexpr uint16_t transposed(uint16_t a) {
  uint16_t d = a & (WindowSize - 1);
  return static_cast<uint16_t>(((d & 0x1F) << 5) | (d >> 5));
}

// ---------------------------------------------------------------- input bits
// P1 and P2: 0 = pressed. The game program works with the active-high control
// byte (the port inverted), whose bits are the same.
inline constexpr uint8_t InRight = 0x01;
inline constexpr uint8_t InLeft = 0x02;
inline constexpr uint8_t InUp = 0x04;
inline constexpr uint8_t InDown = 0x08;
inline constexpr uint8_t InFire = 0x10;
inline constexpr uint8_t InControls = 0x1F;  // the five bits above; bits 5-7 always read 1
inline constexpr uint8_t PadIdle = 0xFF;     // nothing pressed

// System: starts 0 = pressed, the coin 1 = present.
inline constexpr uint8_t SysStart1 = 0x01;
inline constexpr uint8_t SysStart2 = 0x02;
inline constexpr uint8_t SysStarts = SysStart1 | SysStart2;
inline constexpr uint8_t SysCoin = 0x40;
inline constexpr uint8_t SysIdle = 0x07;     // bit 2 always 1, bits 3-5 and 7 always 0

// ---------------------------------------------------------------- DIP switches
// A switch that is ON reads 0. Each field below is a mask of its bank and the
// values it can take, in place within the mask; the editor's description of
// the switches is built from these same names.

inline constexpr uint8_t Dsw1Default = 0x3F;  // factory settings of bank 1
inline constexpr uint8_t Dsw2Default = 0xEB;  // ... and bank 2
inline constexpr uint8_t Dsw1Fitted = 0x7F;   // switch 8 of bank 1 is not fitted

// Bank 1 (DSW1).
inline constexpr uint8_t DipDifficulty = 0x03;
inline constexpr uint8_t DifficultyNormal = 0x03;
inline constexpr uint8_t DifficultyHard = 0x02;
inline constexpr uint8_t DifficultyHarder = 0x01;
inline constexpr uint8_t DifficultyEasy = 0x00;

inline constexpr uint8_t DipLives = 0x0C;
inline constexpr uint8_t Lives3 = 0x0C;
inline constexpr uint8_t Lives4 = 0x08;
inline constexpr uint8_t Lives5 = 0x04;
inline constexpr uint8_t Lives2 = 0x00;

inline constexpr uint8_t DipBonusLife = 0x30;
inline constexpr uint8_t Bonus10000 = 0x30;
inline constexpr uint8_t Bonus20000 = 0x20;
inline constexpr uint8_t Bonus30000 = 0x10;
inline constexpr uint8_t BonusNone = 0x00;

inline constexpr uint8_t DipCabinet = 0x40;
inline constexpr uint8_t CabinetUpright = 0x00;
inline constexpr uint8_t CabinetCocktail = 0x40;

// Bank 2 (DSW2).
inline constexpr uint8_t DipCoinage = 0x03;
inline constexpr uint8_t Coin1Play1 = 0x03;
inline constexpr uint8_t Coin1Play2 = 0x02;
inline constexpr uint8_t Coin2Play1 = 0x01;
inline constexpr uint8_t FreePlay = 0x00;

inline constexpr uint8_t DipDemoSounds = 0x04;
inline constexpr uint8_t DemoSoundsOn = 0x00;
inline constexpr uint8_t DemoSoundsOff = 0x04;

inline constexpr uint8_t DipCreatureSpeed = 0x08;
inline constexpr uint8_t CreaturesNormal = 0x08;
inline constexpr uint8_t CreaturesFast = 0x00;

inline constexpr uint8_t DipService = 0x80;
inline constexpr uint8_t ServiceOff = 0x80;
inline constexpr uint8_t ServiceOn = 0x00;

// ---------------------------------------------------------------- sprites
// Sprite record s is the four board addresses SpriteRecords + 4 s ...: attributes,
// code, position byte A (larger is further left), position byte B (larger is
// further down). Through the transposed window these are VRAM indexes 128 s + 32 k.
inline constexpr uint16_t SpriteRecords = VramSwapped;
inline constexpr int SpriteCount = 8;
inline constexpr int SpriteRecordSize = 4;
inline constexpr int SpriteAttr = 0, SpriteCode = 1, SpritePosA = 2, SpritePosB = 3;

constexpr uint16_t spriteAddr(int record, int byte) {
  return static_cast<uint16_t>(SpriteRecords + SpriteRecordSize * record + byte);
}

// Where a sprite record's byte lies in VRAM itself, as the renderer reads it.
constexpr uint16_t spriteCell(int record, int byte) { return transposed(spriteAddr(record, byte)); }

// The attribute byte: shown at all, and mirrored, each in the board's own frame
// (rows top to bottom, columns left to right) before any flip of the picture.
inline constexpr uint8_t SpriteShown = 0x01;
inline constexpr uint8_t SpriteMirrorRows = 0x02;
inline constexpr uint8_t SpriteMirrorCols = 0x04;
inline constexpr int SpriteSize = 16;  // pixels a side
inline constexpr int SpriteCodes = 256;

// ---------------------------------------------------------------- observed cells
// The game program keeps these up to date at its yield points; the host reads
// them after every board frame.
inline constexpr uint16_t CellInGame = 0x1B;     // non-zero while a game is played
inline constexpr uint16_t CellPlayer = 0x1F;     // bit 0: the player now playing
inline constexpr uint16_t CellTwoPlayer = 0x21;  // non-zero in a two-player game
inline constexpr uint16_t CellLevel1 = 0x61;     // level of player 1, a plain count
inline constexpr uint16_t CellLevel2 = 0x62;     // level of player 2
inline constexpr uint16_t CellDirection = 0xB0;  // high nibble: the player's direction code

// Each player's score: 3 bytes, little endian, a plain binary count of points.
inline constexpr uint16_t CellScore1 = 0x3B2;
inline constexpr uint16_t CellScore2 = 0x4B2;
inline constexpr int ScoreCellBytes = 3;

// A player's score (0 or 1) from the board's work RAM.
constexpr int64_t observedScore(const uint8_t* ram, int player) {
  const uint16_t a = player == 0 ? CellScore1 : CellScore2;
  return ram[a] | ram[a + 1] << 8 | ram[a + 2] << 16;
}

// ---------------------------------------------------------------- the cast
// What the host needs to draw the game's creatures beside its statistics: the
// sprite each kind stands in (its first walking frame, facing right), by the
// kind's value in the events less one, and the palette registers 0-7 that
// every sprite is drawn in, the same on every screen.

// A palette register byte from 3-bit red, 3-bit green and 2-bit blue levels
// (red/green 0, 33, 71, 104, 151, 184, 222, 255; blue 0, 82, 173, 255). The
// board stores the bits inverted.
constexpr uint8_t paletteByte(int r, int g, int b) {
  return static_cast<uint8_t>(~((r & 7) | (g & 7) << 3 | (b & 3) << 6));
}

inline constexpr int CastKinds = 3;
inline constexpr std::array<uint8_t, CastKinds> CastSprites{50, 55, 59};  // beetle, wisp, golem
inline constexpr std::array<uint8_t, 8> SpriteInks{paletteByte(0, 0, 0), paletteByte(0, 0, 1), paletteByte(7, 7, 3),
                                                   paletteByte(7, 6, 0), paletteByte(6, 1, 0), paletteByte(4, 4, 2),
                                                   paletteByte(2, 6, 3), paletteByte(7, 5, 1)};

// A palette for drawing the cast alone: the inks, and the black of register 0
// behind them.
constexpr std::array<uint8_t, 16> castPalette() {
  std::array<uint8_t, 16> p{};
  for (int i = 0; i < 16; ++i) p[i] = i < 8 ? SpriteInks[i] : SpriteInks[0];
  return p;
}

// The game's description of its switches for the DIP switch editor, complete
// before main runs and never changed afterwards (the game program defines it).
extern const dipui::Spec* const DIPSpec;

// The player's sprite, record 7 while a game is in progress.
inline constexpr int PlayerSprite = 7;
inline constexpr uint16_t PlayerPosA = spriteAddr(PlayerSprite, SpritePosA);  // 0x181E
inline constexpr uint16_t PlayerPosB = spriteAddr(PlayerSprite, SpritePosB);  // 0x181F

// Direction codes of the direction cell's high nibble.
inline constexpr uint8_t DirRight = 2;
inline constexpr uint8_t DirLeft = 4;
inline constexpr uint8_t DirUp = 6;
inline constexpr uint8_t DirDown = 8;

static_assert(PlayerPosA == 0x181E && PlayerPosB == 0x181F);
static_assert(ImageSize == 20480);
static_assert(spriteCell(3, SpriteAttr) == 128 * 3 && spriteCell(3, SpriteCode) == 128 * 3 + 32 &&
              spriteCell(3, SpritePosA) == 128 * 3 + 64 && spriteCell(3, SpritePosB) == 128 * 3 + 96);

}  // namespace game
