#include <algorithm>
#include <string>

#include "dipui/draw.h"
#include "stats/stats.h"

namespace stats {

namespace {

constexpr rgba::Color teal{73, 182, 182, 255};
constexpr rgba::Color white{255, 255, 255, 255};
constexpr rgba::Color yellow{255, 255, 73, 255};
constexpr rgba::Color greyBlue{110, 110, 140, 255};

// The hit column is headed by the name of the game's shot.
constexpr std::string_view hitHead = "SPARK";

constexpr int64_t leftX = 7;
constexpr int64_t rightX = 317;

struct labelRow {
  std::string_view label;
  int64_t Counts::*field;
};

constexpr std::array<labelRow, 3> gameRows{{
    {"PIECES", &Counts::Pieces},
    {"BONUS", &Counts::Bonus},
    {"SHOTS", &Counts::Shots},
}};

constexpr std::array<labelRow, 4> lifeRows{{
    {"GAMES", &Counts::Games},
    {"BEST LVL", &Counts::BestLevel},
    {"STEPS", &Counts::Steps},
    {"PIECES", &Counts::Pieces},
}};

// A text of the left panel; right follows the rightmost text's edge.
void leftText(rgba::Image& canvas, int64_t x, int64_t y, std::string_view s, rgba::Color col, int64_t scale,
              int64_t& right) {
  dipui::DrawText(canvas, x, y, s, col, scale);
  right = std::max(right, x + dipui::TextWidth(s, scale));
}

// A grey-blue label with its figure one space to the right of it.
template <size_t N>
int64_t drawRows(rgba::Image& canvas, int64_t y, const std::array<labelRow, N>& rows,
                 const Counts& c, int64_t& right) {
  for (const auto& row : rows) {
    leftText(canvas, leftX, y, row.label, greyBlue, 1, right);
    int64_t x = leftX + dipui::TextWidth(std::string(row.label) + " ", 1);
    leftText(canvas, x, y, num(c.*row.field), white, 1, right);
    y += 7;
  }
  return y;
}

// Level, steps and this game's counts, then the all-time counts; answers the
// column right of the widest text.
int64_t drawLeft(rgba::Image& canvas, const Tracker& t, int64_t c) {
  int64_t right = leftX;
  const Counts& G = t.GameP[c];
  const Counts& L = t.LifeP[c];
  int64_t y = 64;
  if (t.Playing && t.Players > 1) {
    leftText(canvas, leftX, y, "PLAYER " + std::to_string(c + 1) + " STATS", yellow, 1, right);
    y += 8;
  }
  int64_t level = t.Playing && t.Level[c] >= 1 ? t.Level[c] : 1;
  leftText(canvas, leftX, y, "LEVEL", teal, 1, right);
  leftText(canvas, leftX, y + 7, std::to_string(level), white, 2, right);
  y += 22;
  leftText(canvas, leftX, y, "STEPS", teal, 1, right);
  leftText(canvas, leftX, y + 7, num(G.Steps), white, 2, right);
  y += 22;
  y = drawRows(canvas, y, gameRows, G, right);
  y += 3;
  leftText(canvas, leftX, y, "ALL TIME", yellow, 1, right);
  y += 8;
  drawRows(canvas, y, lifeRows, L, right);
  return right;
}

// Best drops, then one row per enemy kind: icon, hits and crushes of this
// game above those of all time.
// Answers the leftmost column drawn.
int64_t drawRight(rgba::Image& canvas, const Tracker& t, int64_t c) {
  int64_t left = rightX;
  const Counts& G = t.GameP[c];
  const Counts& L = t.LifeP[c];
  dipui::DrawText(canvas, rightX, 66, "BEST DROP", teal, 1);
  std::string best = num(L.BestDrop);
  int64_t scale = dipui::TextWidth(best, 2) <= 64 ? 2 : 1;
  dipui::DrawText(canvas, rightX, 73, best, yellow, scale);
  dipui::DrawText(canvas, rightX, 85, "GAME " + num(G.BestDrop), greyBlue, 1);

  dipui::DrawText(canvas, 334, 98, hitHead, white, 1);
  dipui::DrawText(canvas, 362, 98, "CRUSH", yellow, 1);
  for (size_t r = 0; r < t.Icons.size(); r++) {
    int64_t top = 107 + 20 * static_cast<int64_t>(r);
    if (const auto& icon = t.Icons[r]) {
      const int64_t x = 315 + (16 - icon->W()) / 2;
      blitIcon(canvas, *icon, x, top + (14 - icon->H()) / 2);
      left = std::min(left, x);
    } else {
      dipui::DrawText(canvas, 321, top + 4, "?", greyBlue, 1);
    }
    dipui::DrawText(canvas, 335, top, num(G.Hit[r]), white, 1);
    dipui::DrawText(canvas, 362, top, num(G.Squash[r]), yellow, 1);
    dipui::DrawText(canvas, 335, top + 7, num(L.Hit[r]), greyBlue, 1);
    dipui::DrawText(canvas, 362, top + 7, num(L.Squash[r]), greyBlue, 1);
  }
  return left;
}

}  // namespace

std::string num(int64_t n) {
  // The sign stays in front of the groups: -1,234, never -,123.
  std::string digits = std::to_string(n);
  size_t first = n < 0 ? 1 : 0;
  size_t len = digits.size() - first;
  std::string out = digits.substr(0, first);
  for (size_t i = 0; i < len; i++) {
    if (i > 0 && (len - i) % 3 == 0) out += ',';
    out += digits[first + i];
  }
  return out;
}

void blitIcon(rgba::Image& canvas, const rgba::Image& icon, int64_t x, int64_t y) {
  for (int64_t i = 0; i < icon.H(); i++) {
    for (int64_t j = 0; j < icon.W(); j++) {
      rgba::Color px = icon.At(icon.Rect.Min.X + j, icon.Rect.Min.Y + i);
      if (px.A != 0) canvas.Set(x + j, y + i, px);
    }
  }
}

PanelsExtent DrawPanels(rgba::Image& canvas, const Tracker& t) {
  int64_t c = t.Playing ? t.Cur : 0;
  const int64_t leftEnd = drawLeft(canvas, t, c);
  return {leftEnd, drawRight(canvas, t, c)};
}

namespace {

bool sameIcon(const std::optional<rgba::Image>& a, const std::optional<rgba::Image>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->Rect == b->Rect && a->Stride == b->Stride && a->Pix == b->Pix);
}

}  // namespace

bool PanelsShown::same(const Tracker& t) {
  // All DrawPanels reads of t: the player shown, whether a game is on and
  // for how many, that player's level, counts and the icons.
  const int64_t c = t.Playing ? t.Cur : 0;
  const auto k = static_cast<size_t>(c);
  bool s = valid && playing == t.Playing && players == t.Players && cur == c && level == t.Level[k] &&
           game == t.GameP[k] && life == t.LifeP[k];
  for (size_t i = 0; s && i < icons.size(); i++) s = sameIcon(icons[i], t.Icons[i]);
  if (s) return true;
  valid = true;
  playing = t.Playing;
  players = t.Players;
  cur = c;
  level = t.Level[k];
  game = t.GameP[k];
  life = t.LifeP[k];
  icons = t.Icons;
  return false;
}

}  // namespace stats
