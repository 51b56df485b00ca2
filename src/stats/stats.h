// Player statistics: per-game and all-time counters of both players, fed by the
// game's events and a few board cells after every board frame, kept in
// stats.json, and drawn as the two side panels of the plus layout.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "assets/assets.h"
#include "assets/gfx.h"
#include "files/files.h"
#include "game/events.h"
#include "game/game.h"
#include "rgba/rgba.h"
#include "video/video.h"

namespace stats {

// A counter for each enemy kind: kind k at index k - 1.
using KindCounts = std::array<int64_t, game::EnemyKinds>;
// An icon for each enemy kind, in the same order.
using KindIcons = std::array<std::optional<rgba::Image>, game::EnemyKinds>;

// One set of counters.
struct Counts {
  int64_t Games = 0;     // per game: 1 for each player taking part; all time: games taken part in
  int64_t Steps = 0;     // distance walked, in steps of 8 position units
  int64_t BestLevel = 0;
  int64_t Pieces = 0;    // EventPiece: cells fallen by boulders
  int64_t Bonus = 0;     // EventBonus: gems and chests collected
  int64_t Shots = 0;     // EventShot: sparks thrown
  KindCounts Hit{};      // EventHit (creatures stunned) by enemy kind
  KindCounts Squash{};   // EventSquash (creatures crushed) by enemy kind
  int64_t BestDrop = 0;  // largest Points of an EventDrop (one boulder's crushes)
  bool operator==(const Counts&) const = default;
};

// The record kept in stats.json.
struct saved {
  Counts Life;   // player 1, all time
  Counts Life2;  // player 2, all time
};

struct Tracker {
  std::array<Counts, 2> GameP{};  // per-game counters of players 1 and 2
  std::array<Counts, 2> LifeP{};  // all-time counters of players 1 and 2
  int64_t Players = 1;            // players in the current game
  int64_t Cur = 0;                // index of the player now playing
  bool Playing = false;           // a game was in progress at the last board frame
  std::array<int64_t, 2> Level{};
  KindIcons Icons;                // by enemy kind
  bool Dirty = false;             // all-time counters changed since the last save
  game::Game* g = nullptr;        // board watched
  bool havePos = false;           // px, py hold a position from an earlier frame of this game
  int64_t px = 0, py = 0;         // position bytes B and A at the last frame
  int64_t dist = 0;               // distance walked not yet turned into a step
  bool keep = false;              // the file is there but could not be read: never replace it
  bool Watching = false;          // a recording plays: this game's counters move, the all-time ones stay
  std::string saveBytes;          // the file's bytes as last saved, kept for the next save's

  // The board's OnEvent handler; runs on the game task inside a board frame.
  void Event(const game::Event& e);
  // After each board frame.
  void Frame();
  // Watch a new board after a machine reset; its next game counts as new.
  void Rebind(game::Game& board);
  // Counters of the player now playing: this game's and all time.
  const Counts& Game() const { return GameP[Cur]; }
  const Counts& Life() const { return LifeP[Cur]; }

  // All-time counters from the file; a missing, malformed or wrong-typed file
  // changes nothing. A file that is there but cannot be read (permissions, past
  // the size limit) is kept: no later save replaces it.
  void Load(const std::string& path);
  // All-time counters to the file (crash-safe replace). The error's message
  // begins with the path; a file kept since Load is Unreadable, a failed
  // write Unwritable.
  result::Done Save(const std::string& path);
  // The same bytes, made now in saveBytes and handed to w to write on its thread (whose
  // failures come back through w.TakeFailures()).
  result::Done Save(const std::string& path, files::Writer& w);
};

// A tracker watching board, one player, everything else zero. The board's
// OnEvent is left alone: the owner binds it once the file is loaded.
std::unique_ptr<Tracker> New(game::Game& board);

// The file's bytes for the all-time counters of a tracker; the same into out
// (replacing what it held), which allocates nothing once out has held a file.
std::string encode(const Tracker& t);
void encodeInto(const Tracker& t, std::string& out);
// The saved record in a file's bytes; Damaged when they are not a valid file
// (not JSON, wrong types): such a file is replaced at the next save.
result::Of<saved> decode(const std::string& text);

// --- panels -------------------------------------------------------------

// The columns DrawPanels drew in: the left panel's texts end before
// leftEnd, the right panel's texts and icons start at rightStart or later.
// A long enough figure, or a wide icon, takes them past their panel.
struct PanelsExtent {
  int64_t leftEnd, rightStart;
};

// Both panels of the plus layout, drawn over the 384 x 216 landscape canvas.
PanelsExtent DrawPanels(rgba::Image& canvas, const Tracker& t);

// What the panels last showed: same() answers whether DrawPanels would draw
// the same from t as from the tracker it was last given, and takes t's.
struct PanelsShown {
  bool valid = false;
  bool playing = false;
  int64_t players = 0, cur = 0, level = 0;
  Counts game{}, life{};
  KindIcons icons{};
  bool same(const Tracker& t);
};

// Decimal with a comma between groups of three from the right (1,234).
std::string num(int64_t n);

// Copies the icon's pixels with non-zero alpha onto the canvas at (x, y).
void blitIcon(rgba::Image& canvas, const rgba::Image& icon, int64_t x, int64_t y);

// The enemy icons: one sprite per enemy kind, the cast's sprite codes of the
// contract rendered in its sprite inks. Absent where a kind's sprite shows
// nothing but background. gfx is the graphics decoded from the ROM set (once
// at start).
KindIcons EnemyIcons(const assets::Gfx& gfx);

// --- inside the icons ---------------------------------------------------

// Sprite code drawn alone as sprite record 0 at A = B = 140 in the palette,
// cropped to the pixels that differ from the background colour; nothing when
// none do.
std::optional<rgba::Image> iconFor(video::Renderer& r, const std::array<uint8_t, 16>& palette,
                                   uint8_t code);

}  // namespace stats
