/*
 * Panel drawing is checked by painting onto a canvas of one marker colour and comparing the
 * result, pixel by pixel, with an image built from listed texts and icons. The Panels fixture
 * holds a board, a tracker filled with distinct figures for both players, and a canvas; a test
 * sets the playing state, draws, and compares. Parameterised suites cover the figure's scale,
 * digit grouping and icon placement. The remaining tests cover blitting at the edges, clipping on
 * a small canvas, detection of changed figures and the columns the panels reach.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <iostream>
#include <string>
#include <vector>

#include "dipui/draw.h"
#include "game/game.h"
#include "rgba/png.h"
#include "stats/stats.h"

namespace {

using stats::Counts;

constexpr rgba::Color teal{73, 182, 182, 255};
constexpr rgba::Color white{255, 255, 255, 255};
constexpr rgba::Color yellow{255, 255, 73, 255};
constexpr rgba::Color greyBlue{110, 110, 140, 255};
// An opaque colour that none of the panel texts use, so a stray pixel, or one wrongly cleared,
// shows up in the comparison.
constexpr rgba::Color under{1, 2, 3, 255};  // what the layout left on the canvas

rgba::Image canvas(int64_t w = 384, int64_t h = 216) {
  rgba::Image im = rgba::New(w, h);
  for (int64_t y = 0; y < h; y++)
    for (int64_t x = 0; x < w; x++) im.Set(x, y, under);
  return im;
}

// One text the panels must show.
struct Text {
  std::string s;
  int64_t x, y;
  rgba::Color c;
  int64_t scale = 1;
};

// The canvas the panels should leave: exactly these texts and icons over
// the untouched canvas, nothing else.
struct Icon {
  const rgba::Image* im;
  int64_t x, y;
};
// Texts are drawn by dipui::DrawText itself, so a comparison checks content, place, colour and
// scale but not the glyph shapes; OnePlayerInPlay checks a few of those by hand. The image has the
// default canvas size, so the drawn image needs that size too.
rgba::Image expected(const std::vector<Text>& texts, const std::vector<Icon>& icons = {}) {
  rgba::Image im = canvas();
  for (const auto& t : texts) dipui::DrawText(im, t.x, t.y, t.s, t.c, t.scale);
  for (const auto& i : icons) stats::blitIcon(im, *i.im, i.x, i.y);
  return im;
}

// First differing pixel, for a readable failure.
std::string firstDifference(const rgba::Image& got, const rgba::Image& want) {
  // The scan covers the bounds of want, row by row from the top, so got must be at least that
  // large and anything beyond is not looked at. An empty result means the two agree.
  for (int64_t y = 0; y < want.H(); y++)
    for (int64_t x = 0; x < want.W(); x++) {
      rgba::Color a = got.At(x, y), b = want.At(x, y);
      if (a != b)
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): got " +
               std::to_string(a.R) + "," + std::to_string(a.G) + "," + std::to_string(a.B) +
               " want " + std::to_string(b.R) + "," + std::to_string(b.G) + "," +
               std::to_string(b.B);
    }
  return "";
}

// Comparing the text with "" puts the coordinates and both colours into the failure message. As a
// macro it reports the line of the calling test rather than a line in a helper.
#define EXPECT_SAME_IMAGE(got, want) EXPECT_EQ(firstDifference(got, want), "")

// Figures for player index p, different per player so a mix-up shows.
void fill(stats::Tracker& t, size_t p) {
  // The factor is 1 for index 0 and 2 for index 1, so this game's steps come out as 1,234 and
  // 2,468.
  int64_t k = static_cast<int64_t>(p) + 1;
  t.GameP[p] = Counts{.Games = 1, .Steps = 1234 * k, .BestLevel = 3, .Pieces = 12 * k,
                      .Bonus = 5 * k, .Shots = 40 * k, .Hit = {1 * k, 2 * k, 3 * k},
                      .Squash = {4 * k, 5 * k, 6 * k}, .BestDrop = 2000 * k};
  // All-time figures differ from this game's, so swapping the two sets shows as well. Bonus and
  // Shots are the same for both players here because the expected texts contain no all-time line
  // for them.
  t.LifeP[p] = Counts{.Games = 3 * k, .Steps = 98765 * k, .BestLevel = 7 * k,
                      .Pieces = 120 * k, .Bonus = 50, .Shots = 400,
                      .Hit = {10 * k, 20 * k, 30 * k}, .Squash = {40 * k, 50 * k, 60 * k},
                      .BestDrop = 8000 * k};
}

// Everything the panels show for player 1's figures of fill() with level 3
// and no icons; dy moves the left panel down.
std::vector<Text> playerOne(int64_t dy, std::string level) {
  // A small value starts 4 pixels per label character plus 3 to the right of its label: "BONUS"
  // gives 7 + 20 + 3 = 30, "PIECES" 34, "BEST LVL" 42. Enemy rows are 20 pixels apart from y =
  // 107, with this game's figure on top and the all-time one 7 pixels below it.
  return {
      {"LEVEL", 7, 64 + dy, teal},       {level, 7, 71 + dy, white, 2},
      {"STEPS", 7, 86 + dy, teal},       {"1,234", 7, 93 + dy, white, 2},
      {"PIECES", 7, 108 + dy, greyBlue}, {"12", 34, 108 + dy, white},
      {"BONUS", 7, 115 + dy, greyBlue},  {"5", 30, 115 + dy, white},
      {"SHOTS", 7, 122 + dy, greyBlue},  {"40", 30, 122 + dy, white},
      {"ALL TIME", 7, 132 + dy, yellow},
      {"GAMES", 7, 140 + dy, greyBlue},  {"3", 30, 140 + dy, white},
      {"BEST LVL", 7, 147 + dy, greyBlue}, {"7", 42, 147 + dy, white},
      {"STEPS", 7, 154 + dy, greyBlue},  {"98,765", 30, 154 + dy, white},
      {"PIECES", 7, 161 + dy, greyBlue}, {"120", 34, 161 + dy, white},

      {"BEST DROP", 317, 66, teal},      {"8,000", 317, 73, yellow, 2},
      {"GAME 2,000", 317, 85, greyBlue},
      {"SPARK", 334, 98, white},         {"CRUSH", 362, 98, yellow},
      {"?", 321, 111, greyBlue}, {"1", 335, 107, white}, {"4", 362, 107, yellow},
      {"10", 335, 114, greyBlue}, {"40", 362, 114, greyBlue},
      {"?", 321, 131, greyBlue}, {"2", 335, 127, white}, {"5", 362, 127, yellow},
      {"20", 335, 134, greyBlue}, {"50", 362, 134, greyBlue},
      {"?", 321, 151, greyBlue}, {"3", 335, 147, white}, {"6", 362, 147, yellow},
      {"30", 335, 154, greyBlue}, {"60", 362, 154, greyBlue},
  };
}

// The board is declared before the tracker because stats::New(g) runs while the members are
// initialised, in declaration order. Both players get figures even for one-player tests, so
// showing the wrong player fails.
struct Panels : testing::Test {
  game::Game g;
  std::unique_ptr<stats::Tracker> t = stats::New(g);
  rgba::Image c = canvas();
  void SetUp() override {
    fill(*t, 0);
    fill(*t, 1);
  }
};

// Cur stays 0, so the first of the two levels must appear; a 9 would mean the other player's level
// was taken. With one player there is no heading line and no downward shift.
TEST_F(Panels, OnePlayerInPlay) {
  t->Playing = true;
  t->Level = {3, 9};
  stats::DrawPanels(c, *t);
  EXPECT_SAME_IMAGE(c, expected(playerOne(0, "3")));

  // A few pixels by hand: the level figure "3" at scale 2 (rows 7 1 7 1 7).
  for (int64_t x = 7; x < 13; x++) EXPECT_EQ(c.At(x, 71), white) << x;
  // Row value 1 sets the rightmost of three columns. At scale 2 that row covers y 73 and 74, and
  // its column covers x 11 and 12, so x = 7 stays untouched.
  EXPECT_EQ(c.At(7, 73), under);
  EXPECT_EQ(c.At(11, 74), white);
  // The "?" of the first enemy row (rows 7 1 3 0 2).
  EXPECT_EQ(c.At(321, 111), greyBlue);
  // Second row, value 1: the right column, x = 323. The last row, y = 115, has value 2, which is
  // the middle column, x = 322.
  EXPECT_EQ(c.At(321, 112), under);
  EXPECT_EQ(c.At(323, 112), greyBlue);
  EXPECT_EQ(c.At(322, 115), greyBlue);
}

// With Playing false, the two-player setting, the current player and the levels all have to be
// ignored: no heading, no shift, player 1's figures and level 1.
TEST_F(Panels, NoGameShowsPlayerOnesLastFiguresAtLevelOne) {
  t->Playing = false;
  t->Players = 2;
  t->Cur = 1;
  t->Level = {3, 9};
  stats::DrawPanels(c, *t);
  EXPECT_SAME_IMAGE(c, expected(playerOne(0, "1")));
}

// The level cell can be zero while a game is on, and the panel then shows 1. BestLevel is 3 in
// these figures, so the 1 also proves that the large figure is not taken from there.
TEST_F(Panels, LevelZeroInPlayShowsOne) {
  t->Playing = true;
  t->Level = {0, 0};
  stats::DrawPanels(c, *t);
  EXPECT_SAME_IMAGE(c, expected(playerOne(0, "1")));
}

// The heading takes the line at y = 64 and pushes the rest of the left panel down by 8 pixels.
TEST_F(Panels, TwoPlayersNamePlayerOneAndMoveTheLeftPanelDown) {
  t->Playing = true;
  t->Players = 2;
  t->Level = {3, 9};
  auto texts = playerOne(8, "3");  // the right panel stays where it is
  texts.push_back({"PLAYER 1 STATS", 7, 64, yellow});
  stats::DrawPanels(c, *t);
  EXPECT_SAME_IMAGE(c, expected(texts));
}

// The figures are written out instead of derived from playerOne, so both the choice of player and
// the doubled values are checked: 2 * 98,765 gives 197,530 and 2 * 8,000 gives 16,000. The level
// comes from the second entry, 12.
TEST_F(Panels, PlayerTwoPlayingShowsPlayerTwosFigures) {
  t->Playing = true;
  t->Players = 2;
  t->Cur = 1;
  t->Level = {3, 12};
  stats::DrawPanels(c, *t);
  rgba::Image want = expected({
      {"PLAYER 2 STATS", 7, 64, yellow},
      {"LEVEL", 7, 72, teal},           {"12", 7, 79, white, 2},
      {"STEPS", 7, 94, teal},           {"2,468", 7, 101, white, 2},
      {"PIECES", 7, 116, greyBlue},     {"24", 34, 116, white},
      {"BONUS", 7, 123, greyBlue},      {"10", 30, 123, white},
      {"SHOTS", 7, 130, greyBlue},      {"80", 30, 130, white},
      {"ALL TIME", 7, 140, yellow},
      {"GAMES", 7, 148, greyBlue},      {"6", 30, 148, white},
      {"BEST LVL", 7, 155, greyBlue},   {"14", 42, 155, white},
      {"STEPS", 7, 162, greyBlue},      {"197,530", 30, 162, white},
      {"PIECES", 7, 169, greyBlue},     {"240", 34, 169, white},

      {"BEST DROP", 317, 66, teal},     {"16,000", 317, 73, yellow, 2},
      {"GAME 4,000", 317, 85, greyBlue},
      {"SPARK", 334, 98, white},        {"CRUSH", 362, 98, yellow},
      {"?", 321, 111, greyBlue}, {"2", 335, 107, white}, {"8", 362, 107, yellow},
      {"20", 335, 114, greyBlue}, {"80", 362, 114, greyBlue},
      {"?", 321, 131, greyBlue}, {"4", 335, 127, white}, {"10", 362, 127, yellow},
      {"40", 335, 134, greyBlue}, {"100", 362, 134, greyBlue},
      {"?", 321, 151, greyBlue}, {"6", 335, 147, white}, {"12", 362, 147, yellow},
      {"60", 335, 154, greyBlue}, {"120", 362, 154, greyBlue},
  });
  EXPECT_SAME_IMAGE(c, want);
}

// The all-time best drop is large when it fits in 64 pixels at scale 2.
struct DropCase {
  int64_t drop;
  std::string text;
  int64_t scale;
};

class BestDrop : public testing::TestWithParam<DropCase> {};

// The wanted image comes from the panels themselves with a best drop of zero, whose "0" is then
// painted over in the canvas colour and replaced by the case's text. This keeps the test
// independent of the other lines.
TEST_P(BestDrop, ScaleByWidth) {
  const auto& d = GetParam();
  game::Game g;
  auto t = stats::New(g);
  t->LifeP[0].BestDrop = d.drop;
  rgba::Image got = canvas(), want = canvas();
  stats::DrawPanels(got, *t);
  // Only the figure's line differs between the two.
  t->LifeP[0].BestDrop = 0;
  stats::DrawPanels(want, *t);
  dipui::DrawText(want, 317, 73, "0", under, 2);  // take away the zero drawn there
  dipui::DrawText(want, 317, 73, d.text, yellow, d.scale);
  EXPECT_SAME_IMAGE(got, want);
}

// Text of n characters is scale * (4n - 1) pixels wide, commas and sign included. "999,999" needs
// 54 and "-123,456" needs 62, so both stay large; "1,000,000" would need 70 and drops to scale 1.
INSTANTIATE_TEST_SUITE_P(Panels, BestDrop,
                         testing::Values(DropCase{0, "0", 2}, DropCase{999999, "999,999", 2},
                                         DropCase{99999999, "99,999,999", 1},
                                         DropCase{1000000, "1,000,000", 1},
                                         DropCase{123456, "123,456", 2},
                                         DropCase{-123456, "-123,456", 2}));

struct NumCase {
  int64_t n;
  const char* text;
};

class Num : public testing::TestWithParam<NumCase> {};

TEST_P(Num, GroupsOfThree) { EXPECT_EQ(stats::num(GetParam().n), GetParam().text); }

// 999 and 1000 sit on either side of the first comma, and -123 must not become "-,123". INT64_MIN
// has no positive counterpart in int64_t, so a plain negation would overflow.
INSTANTIATE_TEST_SUITE_P(
    Panels, Num,
    testing::Values(NumCase{0, "0"}, NumCase{7, "7"}, NumCase{999, "999"},
                    NumCase{1000, "1,000"}, NumCase{1234, "1,234"}, NumCase{123456, "123,456"},
                    NumCase{1234567, "1,234,567"},
                    NumCase{INT64_MAX, "9,223,372,036,854,775,807"},
                    // Hand-edited files only: the sign stays outside the groups.
                    NumCase{-5, "-5"}, NumCase{-123, "-123"}, NumCase{-1234, "-1,234"},
                    NumCase{INT64_MIN, "-9,223,372,036,854,775,808"}));

// An icon of w × h with an opaque border and a transparent middle pixel.
rgba::Image icon(int64_t w, int64_t h, rgba::Color col) {
  rgba::Image im = rgba::New(w, h);
  for (int64_t y = 0; y < h; y++)
    for (int64_t x = 0; x < w; x++) im.Set(x, y, col);
  // Three is the smallest size whose middle pixel is not on an edge, so the corners stay opaque
  // for the tests that look at them. The hole has a colour of its own, which would be noticed if
  // alpha were ignored.
  if (w >= 3 && h >= 3) im.Set(w / 2, h / 2, rgba::Color{9, 9, 9, 0});
  return im;
}

struct PlaceCase {
  int64_t w, h, x, dy;  // icon size; where its top-left lands, dy below the row top
};

class IconPlace : public testing::TestWithParam<PlaceCase> {};

// The icon goes into the second enemy row, whose top is y = 127. Since the wanted image is made
// with blitIcon as well, the corner and middle checks at the end confirm the result without
// relying on the comparison.
TEST_P(IconPlace, CentredInItsCell) {
  const auto& p = GetParam();
  game::Game g;
  auto t = stats::New(g);
  constexpr rgba::Color red{200, 10, 10, 255};
  t->Icons[1] = icon(p.w, p.h, red);
  rgba::Image got = canvas();
  stats::DrawPanels(got, *t);

  rgba::Image want = canvas();
  auto blank = stats::New(g);
  stats::DrawPanels(want, *blank);
  // The tracker without icons drew a "?" in this row; painting it in the canvas colour restores
  // what was beneath.
  dipui::DrawText(want, 321, 131, "?", under, 1);  // no "?" where the icon is
  stats::blitIcon(want, *t->Icons[1], p.x, 127 + p.dy);
  EXPECT_SAME_IMAGE(got, want);
  EXPECT_EQ(got.At(p.x, 127 + p.dy), red);
  EXPECT_EQ(got.At(p.x + p.w - 1, 127 + p.dy + p.h - 1), red);
  if (p.w >= 3 && p.h >= 3) {
    EXPECT_NE(got.At(p.x + p.w / 2, 127 + p.dy + p.h / 2), red) << "transparent pixel drawn";
  }
}

// The results follow from a cell 16 wide and 14 high starting at x = 315: x = 315 + (16 - w) / 2
// and dy = (14 - h) / 2 in integer division. A width of 5 gives 315 + 5 = 320, a height of 16
// gives -1, and a width of 17 gives -1 / 2 = 0, so 315.
INSTANTIATE_TEST_SUITE_P(Panels, IconPlace,
                         testing::Values(PlaceCase{12, 10, 317, 2}, PlaceCase{16, 14, 315, 0},
                                         PlaceCase{16, 16, 315, -1}, PlaceCase{5, 3, 320, 5},
                                         PlaceCase{2, 1, 322, 6},
                                         // Wider than the cell: halves round toward zero.
                                         PlaceCase{17, 15, 315, 0}));

TEST(BlitIcon, CopiesOpaquePixelsWholeAndClipsAtTheEdges) {
  rgba::Image im = rgba::New(3, 2);
  im.Set(0, 0, {10, 20, 30, 40});  // partly transparent: copied as it is, not blended
  im.Set(1, 0, {50, 60, 70, 0});   // alpha 0: left out
  im.Set(2, 1, {80, 90, 100, 255});
  rgba::Image c = canvas(4, 4);
  // Column 2 of the icon would fall at x = 4 and its second row at y = 4, both outside the 4 by 4
  // canvas. The neighbour at (3, 3) is inside but has alpha 0, so the canvas shows through.
  stats::blitIcon(c, im, 2, 3);  // only the top row fits
  EXPECT_EQ(c.At(2, 3), (rgba::Color{10, 20, 30, 40}));
  EXPECT_EQ(c.At(3, 3), under);
  stats::blitIcon(c, im, -2, -1);  // only (2, 1) lands inside, at (0, 0)
  EXPECT_EQ(c.At(0, 0), (rgba::Color{80, 90, 100, 255}));
  EXPECT_EQ(c.At(1, 0), under);
}

TEST(BlitIcon, ReadsAnIconWhoseBoundsDoNotStartAtZero) {
  rgba::Image im = rgba::New(2, 1);
  im.Set(1, 0, {7, 7, 7, 255});
  // The target position must be counted from Rect.Min: source pixel (6, 5) belongs at (1, 0), not
  // five pixels further along.
  im.Rect = {{5, 5}, {7, 6}};  // the same pixels, addressed from (5, 5)
  rgba::Image c = canvas(4, 4);
  stats::blitIcon(c, im, 0, 0);
  EXPECT_EQ(c.At(0, 0), under);
  EXPECT_EQ(c.At(1, 0), (rgba::Color{7, 7, 7, 255}));
}

// The canvas ends inside both panels. The 16 by 16 icon covers x 315 to 330 and y 106 to 121, so
// it is cut at the right edge as well as at the bottom. What remains must equal the same area of
// the full drawing.
TEST_F(Panels, SmallCanvasIsClippedNotOverrun) {
  t->Playing = true;
  t->Icons[0] = icon(16, 16, white);
  rgba::Image full = canvas();
  stats::DrawPanels(full, *t);
  rgba::Image small = canvas(330, 120);
  stats::DrawPanels(small, *t);
  for (int64_t y = 0; y < 120; y++)
    for (int64_t x = 0; x < 330; x++) ASSERT_EQ(small.At(x, y), full.At(x, y)) << x << "," << y;
}

// Icons are set for the first and third enemy rows, leaving the "?" in the second, so the picture
// shows both forms. The test itself asserts just that the file could be written.
TEST_F(Panels, WritesAPictureToLookAt) {
  // For eyes only: the picture of both panels, in the build's test folder.
  t->Playing = true;
  t->Players = 2;
  t->Cur = 1;
  t->Level = {3, 12};
  t->Icons[0] = icon(12, 10, rgba::Color{200, 60, 60, 255});
  t->Icons[2] = icon(16, 16, rgba::Color{90, 200, 90, 255});
  stats::DrawPanels(c, *t);
  std::string path = std::filesystem::absolute("kestrove-panels.png").string();  // in the build's folder
  EXPECT_TRUE(rgba::WritePNG(path, c));
  std::cout << "panels: " << path << "\n";
}

}  // namespace

namespace {

// Each thing the panels show, changed alone, makes them differ from what
// they showed; asked again with no change, they are the same.
TEST_F(Panels, ShownChangesWithEachFigureTheyShow) {
  struct Case {
    const char* what;
    void (*change)(stats::Tracker&);
  };
  // The order matters because the changes accumulate. Once the current player is 1, the later
  // cases alter index 1; the pixel case needs the icon set just before it; and the game ends last
  // because the check after the loop relies on that.
  const Case cases[] = {
      {"a game starts", [](stats::Tracker& t) { t.Playing = true; }},
      {"players", [](stats::Tracker& t) { t.Players = 2; }},
      {"the player", [](stats::Tracker& t) { t.Cur = 1; }},
      {"the level", [](stats::Tracker& t) { t.Level[1] = 4; }},
      {"steps this game", [](stats::Tracker& t) { t.GameP[1].Steps++; }},
      {"a hit this game", [](stats::Tracker& t) { t.GameP[1].Hit[2]++; }},
      {"all-time crushes", [](stats::Tracker& t) { t.LifeP[1].Squash[0]++; }},
      {"all-time best drop", [](stats::Tracker& t) { t.LifeP[1].BestDrop++; }},
      {"an icon", [](stats::Tracker& t) { t.Icons[1] = rgba::New(4, 4); }},
      {"an icon's pixels", [](stats::Tracker& t) { t.Icons[1]->Set(1, 1, {9, 9, 9, 255}); }},
      {"an icon goes", [](stats::Tracker& t) { t.Icons[1].reset(); }},
      {"the game ends", [](stats::Tracker& t) { t.Playing = false; }},
  };
  // A call to same() also remembers what it saw, so the first call answers false and an immediate
  // second one true. The loop uses this pair to show that a change is reported once.
  stats::PanelsShown shown;
  EXPECT_FALSE(shown.same(*t)) << "nothing shown yet";
  EXPECT_TRUE(shown.same(*t));
  for (const Case& c : cases) {
    c.change(*t);
    EXPECT_FALSE(shown.same(*t)) << c.what;
    EXPECT_TRUE(shown.same(*t)) << c.what;
  }
  // Player 2's figures are not shown while no game is on.
  t->GameP[1].Shots++;
  EXPECT_TRUE(shown.same(*t));
}

// leftEnd is the column just after the widest text on the left, and rightStart the leftmost column
// used on the right. An iconW of 0 stands for no icon.
TEST_F(Panels, ExtentFollowsTheWidestTextAndIcon) {
  struct Case {
    const char* what;
    int64_t steps;
    int64_t iconW;
    int64_t leftEnd, rightStart;
  };
  // The 30-wide icon is centred in the 16-wide cell at 315, giving 315 + (16 - 30) / 2 = 308, left
  // of the headings at 317. The 12-wide one starts at 317 itself and changes nothing.
  const Case cases[] = {
      // "98,765" after "STEPS " at x = 30 ends at 30 + 23; the level's "1" at
      // scale 2 and the labels end sooner.
      {"plain figures", 1234, 0, 53, 317},
      // "1,234,567" at scale 2 from x = 7: 2 * (4 * 9 - 1).
      {"a long game", 1234567, 0, 77, 317},
      {"a narrow icon", 1234, 12, 53, 317},
      {"a wide icon", 1234, 30, 53, 308},
  };
  for (const Case& tc : cases) {
    t->GameP[0].Steps = tc.steps;
    // Without the reset, an icon from the preceding case would still widen the right panel. The
    // canvas is not cleared between cases, as just the returned extent is checked.
    t->Icons[0].reset();
    if (tc.iconW > 0) t->Icons[0] = rgba::New(tc.iconW, 8);
    const stats::PanelsExtent e = stats::DrawPanels(c, *t);
    EXPECT_EQ(e.leftEnd, tc.leftEnd) << tc.what;
    EXPECT_EQ(e.rightStart, tc.rightStart) << tc.what;
  }
}

}  // namespace
