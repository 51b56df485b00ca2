// The catalogue of Kestrove's graphics: every character, sprite and background
// tile code the art in rom/art/ defines, the colour plan they are drawn in, the
// palettes, and the rules for text and tunnels. Codes are fixed once listed:
// new ones are added, existing ones are never renumbered.
//
// Characters and sprites share one graphics ROM: sprite S is made of characters
// 4S .. 4S+3, so the two ranges below never overlap. A character code is 10 bits:
// the game writes VRAM[cell] = code & 0xFF and CRAM[cell] = code >> 8.
//
// Colour plan. Character and sprite pixels hold the palette register itself and
// all of them share registers 1-7, so these seven colours serve everything:
//   1 Dark    tunnels, outlines, eyes, the dark box behind boxed text
//   2 White   text, highlights, the spark's core, the wisp's heart
//   3 Yellow  Wren's hood and cloak (hers alone among the actors), lantern
//             light, spark glow, gold, text
//   4 Red     the beetle's shell, the logo, text
//   5 Stone   boulders, the golem, Wren's trousers, iron
//   6 Cyan    gems, the wisp, crystals, text
//   7 Tan     skin, wood, the beetle's legs, the logo's middle band
// Register 0 shows only where nothing is drawn (background switched off).
// Background tile values 0-7 show registers 8-15, per level:
//   8 Border  the frame round the playfield and the status rows (black)
//   9 Deep    cracks and the shadows of pebbles
//  10 Dark    base of the dark earth band
//  11 Mid     base of the middle band
//  12 Light   base of the light band
//  13 High    specks and lit edges
//  14 Pebble  stones in the earth
//  15 Vein    crystal veins and roots
#pragma once

#include <array>
#include <cstdint>

#include "game/contract.h"

namespace game::art {

// ---------------------------------------------------------------- colours

// A palette register byte from 3-bit red, 3-bit green and 2-bit blue levels
// (red/green 0, 33, 71, 104, 151, 184, 222, 255; blue 0, 82, 173, 255). The
// board stores the bits inverted.
constexpr uint8_t rgb(int r, int g, int b) {
  return static_cast<uint8_t>(~((r & 7) | (g & 7) << 3 | (b & 3) << 6));
}

inline constexpr uint8_t Dark = 1;  // colour values 1-7 of characters and sprites
inline constexpr uint8_t White = 2;
inline constexpr uint8_t Yellow = 3;
inline constexpr uint8_t Red = 4;
inline constexpr uint8_t Stone = 5;
inline constexpr uint8_t Cyan = 6;
inline constexpr uint8_t Tan = 7;

using Palette = std::array<uint8_t, 16>;

// Registers 0-7: the same in every palette, so Wren, the creatures, the gems
// and the text look alike on every level. The contract publishes them for the
// host's icons of the cast.
inline constexpr std::array<uint8_t, 8> Inks = SpriteInks;

// A whole palette from the eight background registers 8-15.
constexpr Palette withInks(std::array<uint8_t, 8> bg) {
  Palette p{};
  for (int i = 0; i < 8; ++i) {
    p[i] = Inks[i];
    p[8 + i] = bg[i];
  }
  return p;
}

// Each level's earth (registers 8-15) and page are in its level file
// (rom/levels/), their one source; the program reads them from the level's
// record.

// Title screen (logo, crystal trees, page TitlePage): a night-blue cave with a
// dim floor.
inline constexpr Palette TitlePalette = withInks({rgb(0, 0, 0), rgb(0, 0, 1), rgb(1, 1, 1), rgb(1, 1, 2),
                                                  rgb(2, 2, 2), rgb(2, 2, 2), rgb(1, 2, 2), rgb(4, 7, 3)});
// Cast, high-score table, credit screen, self-test and game over without a
// playfield: black everywhere behind the characters.
inline constexpr Palette AttractPalette = withInks({rgb(0, 0, 0), rgb(0, 0, 0), rgb(0, 0, 0), rgb(0, 0, 0),
                                                    rgb(0, 0, 0), rgb(0, 0, 0), rgb(0, 0, 0), rgb(0, 0, 0)});

// ---------------------------------------------------------------- background

// Map pages (rom/bgmap/pageN.txt). Page 0 is the title cave; pages 1-7 are
// earth: black border outside the playfield, earth exactly over x 8..231,
// y 16..207.
inline constexpr int TitlePage = 0;

// The Scroll register value that shows a page with the background on. The
// board shows page (S & ScrollPageSet) | ((S + 1) & ScrollPage) upright and
// (S & ScrollPageSet) | (S & ScrollPage) flipped, so the value depends on
// VidCtlFlip.
constexpr uint8_t scrollFor(int page, bool flipped) {
  const int s = flipped ? (page & ScrollPage) : ((page + ScrollPage) & ScrollPage);
  return static_cast<uint8_t>(ScrollBackground | (page & ScrollPageSet) | s);
}

// Background tile codes (0-63), the names used in rom/bgmap/.
inline constexpr uint8_t TileBorder = 0;  // plain black (value 0)

// ---------------------------------------------------------------- characters

inline constexpr uint16_t Blank = 0;  // transparent; so is ' ' (32) in inks 0-2

// Text. Four copies of the font, one per colour bank: the character for c is
// 256 * ink + c for c in ' '..'_' (32..95), so the game writes VRAM = c and
// CRAM = ink. Glyphs: space, A-Z, 0-9 and ! " ' ( ) + , - . / : = > ? ; glyphs
// not drawn are blank. Ink 3 is white on a solid dark box (its space is a
// dark box too), for messages over the earth.
inline constexpr int InkWhite = 0;
inline constexpr int InkYellow = 1;
inline constexpr int InkRed = 2;
inline constexpr int InkBoxed = 3;
inline constexpr uint16_t ZeroNarrow = 91;  // 4-pixel "0" in the left half of its cell (+256*ink)

constexpr uint16_t text(char c, int ink) {
  const int k = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  if (k < 32 || k > 95) return static_cast<uint16_t>(256 * (ink & 3) + ' ');
  return static_cast<uint16_t>(256 * (ink & 3) + k);
}

// Tunnels. An open (dug) cell is 2 x 2 characters in colour Dark over the
// earth. Each quarter of every playfield cell is picked from the cell itself
// and the three neighbours round that quarter's corner: `side` the cell beside
// it horizontally (left for quarters 0 and 2, right for 1 and 3), `vert` the
// cell above (0, 1) or below (2, 3), `diag` the one across the corner. Cells
// off the playfield count as earth. Open cells fill to their edges and round
// their outer corners; an earth cell whose corner is surrounded by three open
// cells gets the corner nibbled round. Redraw the 3 x 3 cells round a cell
// whenever it opens.
inline constexpr int QuarterTL = 0;
inline constexpr int QuarterTR = 1;
inline constexpr int QuarterBL = 2;
inline constexpr int QuarterBR = 3;
inline constexpr uint16_t TunnelOpen = 1;     // 1..16: 1 + 4*quarter + side + 2*vert
inline constexpr uint16_t TunnelNibble = 17;  // 17..20: + quarter

constexpr uint16_t tunnelPiece(bool open, int quarter, bool side, bool vert, bool diag) {
  if (open) return static_cast<uint16_t>(TunnelOpen + 4 * (quarter & 3) + (side ? 1 : 0) + (vert ? 2 : 0));
  return (side && vert && diag) ? static_cast<uint16_t>(TunnelNibble + (quarter & 3)) : Blank;
}

// 2 x 2 character blocks: base + quarter (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right). They replace the tunnel pieces of their cell.
inline constexpr uint16_t LifeIcon = 21;       // 21..24 Wren's head and lantern, the lives row
inline constexpr uint16_t LifeSmall = 25;      // one character: the same icon 8 x 8, four fit in 2 x 2 cells
inline constexpr uint16_t GemA = 256;          // 256..259 gem resting in the earth
inline constexpr uint16_t GemB = 260;          // 260..263 the same gem glinting (alternate with GemA)
inline constexpr uint16_t BoulderBlock = 264;  // 264..267 resting boulder
inline constexpr uint16_t ChestBlock = 268;    // 268..271 treasure chest (closed)
inline constexpr uint16_t DenBlock = 272;      // 272..275 the creatures' den mouth (a cave hole)

// The KESTROVE logo: LogoCols x LogoRows characters, row by row from Logo;
// cell (col, row) is Logo + LogoCols * row + col (blank cells are blank).
inline constexpr int LogoCols = 28;
inline constexpr int LogoRows = 5;
inline constexpr uint16_t Logo = 608;  // 608..747

// The crystal tree with its lantern, for the title: TreeCols x TreeRows,
// cell (col, row) is Tree + TreeCols * row + col.
inline constexpr int TreeCols = 4;
inline constexpr int TreeRows = 6;
inline constexpr uint16_t Tree = 512;  // 512..535

// Free for the game program: characters 896-1023 (the same ROM as sprites
// 224-255; use one or the other). None of the catalogue's art is put there.
inline constexpr uint16_t GameCharFirst = 896;
inline constexpr uint16_t GameCharLast = 1023;

// ---------------------------------------------------------------- sprites

// Everything faces right (or is symmetric); the attribute's SpriteMirrorRows
// mirrors a sprite left-right on screen, SpriteMirrorCols top-bottom (the
// board's frame is the screen turned a quarter).

// Wren, the lantern bearer.
inline constexpr uint8_t WrenWalkRight = 24;  // 24..26 walk cycle, facing right
inline constexpr uint8_t WrenDigRight = 27;   // 27..29 digging to the right
inline constexpr uint8_t WrenWalkUp = 30;     // 30..32 climbing up (seen from behind)
inline constexpr uint8_t WrenDigUp = 33;      // 33..35 digging upwards
inline constexpr uint8_t WrenWalkDown = 36;   // 36..38 climbing down (facing the player)
inline constexpr uint8_t WrenDigDown = 39;    // 39..41 digging downwards
inline constexpr uint8_t WrenDie = 42;        // 42..47 caught: start, spin, fall, lantern out
inline constexpr uint8_t WrenFront = 48;      // standing, facing the player (level start)
inline constexpr uint8_t WrenCheer = 49;      // lantern raised (level clear)
inline constexpr int WrenFrames = 3;          // frames of each walk and dig cycle
inline constexpr int WrenDieFrames = 6;

// Creatures, facing right.
inline constexpr uint8_t BeetleWalk = 50;     // 50..52 walk cycle
inline constexpr uint8_t BeetleClimb = 53;    // 53..54 crawling up (mirror top-bottom for down)
inline constexpr uint8_t WispFloat = 55;      // 55..58 float cycle, any direction
inline constexpr uint8_t GolemWalk = 59;      // 59..61 heavy walk cycle
inline constexpr uint8_t GolemDig = 62;       // 62..63 smashing through earth
inline constexpr uint8_t Vanish = 88;         // 88..91 hit by the spark: flash, burst, wisps, gone
inline constexpr uint8_t BeetleCrushed = 92;  // flattened under a boulder
inline constexpr uint8_t WispCrushed = 93;
inline constexpr uint8_t GolemCrushed = 94;

// Boulders, gems, chest, spark.
inline constexpr uint8_t Boulder = 95;        // resting (the sprite twin of BoulderBlock)
inline constexpr uint8_t BoulderWobble = 96;  // 96..97 tilted left, tilted right
inline constexpr uint8_t BoulderBreak = 98;   // 98..100 cracked, splitting, rubble
inline constexpr uint8_t Gem = 101;           // 101..104 sparkle cycle
inline constexpr uint8_t Chest = 105;         // closed
inline constexpr uint8_t ChestOpen = 106;     // lid up, gold shining
inline constexpr uint8_t Spark = 107;         // 107..109 glow cycle
inline constexpr int VanishFrames = 4;
inline constexpr int GemFrames = 4;
inline constexpr int SparkFrames = 3;

// Score pop-ups.
inline constexpr uint8_t Pop50 = 110;
inline constexpr uint8_t Pop500 = 111;
inline constexpr uint8_t Pop1000 = 112;  // 112..120: 1000, 2000, ... 9000 (Pop1000 + n - 1)
inline constexpr uint8_t Pop9000 = 120;

constexpr uint8_t popThousands(int n) {  // n = 1..9
  return static_cast<uint8_t>(Pop1000 + (n < 1 ? 0 : n > 9 ? 8 : n - 1));
}

// Free for the game program: sprites 224-255 (characters 896-1023).
inline constexpr uint8_t GameSpriteFirst = 224;
inline constexpr uint8_t GameSpriteLast = 255;

}  // namespace game::art
