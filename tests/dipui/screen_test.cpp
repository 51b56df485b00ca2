#include "dipui/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/program/dipspec.h"
#include "pixels.h"

namespace dipui {
namespace {

using dipui_test::countOf;

// A board of port bytes behind the hooks, recording what the screen does to it.
struct Board {
  std::vector<uint8_t> bytes;
  int sets = 0, changed = 0, resets = 0;
  std::vector<std::string> said{};
  std::vector<std::string> calls{};  // the order of hook calls

  std::unique_ptr<Screen> screen(const Spec* spec, bool optional = true) {
    auto s = New(
        spec, [this](int64_t i) { return bytes.at(static_cast<size_t>(i)); },
        [this](int64_t i, uint8_t v) {
          bytes.at(static_cast<size_t>(i)) = v;
          sets++;
          calls.push_back("set");
        });
    if (!optional) return s;
    s->Changed = [this] {
      changed++;
      calls.push_back("changed");
    };
    s->OnReset = [this] {
      resets++;
      calls.push_back("reset");
    };
    s->Say = [this](const std::string& t) {
      said.push_back(t);
      calls.push_back("say");
    };
    return s;
  }
};

class ScreenTest : public ::testing::Test {
 protected:
  Board board{.bytes = {0x3F, 0xEB}};
  std::unique_ptr<Screen> s = board.screen(game::DIPSpec);

  int64_t indexOf(int64_t kind, int64_t n = 0) {
    const std::vector<Hit> hits = s->Hits();
    for (size_t i = 0; i < hits.size(); i++) {
      if (hits[i].kind == kind && n-- == 0) return static_cast<int64_t>(i);
    }
    return -1;
  }
};

// A spec with n fields of one bit each on a single bank, and the given notes.
Spec manyFields(size_t n, std::vector<std::string> notes = {}) {
  Spec spec{.Title = "T", .Banks = {game::DIPSpec->Banks[1]}, .Notes = std::move(notes)};
  for (size_t j = 0; j < n; j++) {
    spec.Fields.push_back({.Bank = 0, .Mask = uint8_t(1u << (j % 8)), .Name = "F",
                           .Settings = {{0, "ON"}, {uint8_t(1u << (j % 8)), "OFF"}}});
  }
  return spec;
}

Spec threeBanks() {
  Spec spec = *game::DIPSpec;
  spec.Banks.push_back({.Name = "SW3", .Port = "DSW3", .Default = 0xFF,
                        .Switch = {1, 2, 3, 4, 5, 6, 7, 8}});
  return spec;
}

TEST_F(ScreenTest, NewStartsClosedUnfocusedWithTheBytesAsBoot) {
  Board b{.bytes = {0x12, 0x34}};
  auto fresh = b.screen(game::DIPSpec, false);
  EXPECT_FALSE(fresh->Open);
  EXPECT_EQ(fresh->Focus, -1);
  EXPECT_EQ(fresh->Frames, 0);
  EXPECT_EQ(fresh->Boot, (std::vector<uint8_t>{0x12, 0x34}));
  EXPECT_FALSE(fresh->OnReset || fresh->Changed || fresh->Say);
  EXPECT_FALSE(fresh->Pending());
  EXPECT_FALSE(fresh->AtDefaults());
}

TEST_F(ScreenTest, HitsListSwitchesFieldsAndButtonsWithTheirAreas) {
  const std::vector<Hit> hits = s->Hits();
  ASSERT_EQ(hits.size(), 26u);
  struct Case {
    size_t i;
    Hit want;
  };
  const Case cases[] = {
      {0, {{14, 38, 17, 40}, hitSwitch, 0, 0, 0}},
      {1, {{31, 38, 12, 40}, hitSwitch, 0, 1, 0}},
      {6, {{91, 38, 12, 40}, hitSwitch, 0, 6, 0}},  // SW1 has no switch 8
      {7, {{14, 116, 17, 40}, hitSwitch, 1, 0, 0}},
      {14, {{103, 116, 17, 40}, hitSwitch, 1, 7, 0}},
      {15, {{136, 34, 236, 13}, hitField, 0, 0, 0}},
      {22, {{136, 139, 236, 13}, hitField, 0, 0, 7}},
      {23, {{14, 164, 112, 18}, hitReset, 0, 0, 0}},
      {24, {{14, 188, 54, 14}, hitDefaults, 0, 0, 0}},
      {25, {{72, 188, 54, 14}, hitClose, 0, 0, 0}},
  };
  for (const Case& tc : cases) EXPECT_EQ(hits[tc.i], tc.want) << tc.i;
  // The switch areas of a full bank tile its body without gaps.
  int64_t x = 14;
  for (size_t i = 7; i <= 14; i++) {
    EXPECT_EQ(hits[i].R.X, x);
    EXPECT_EQ(hits[i].bit, int64_t(i - 7));
    x += hits[i].R.W;
  }
  EXPECT_EQ(x, 120);
}

TEST_F(ScreenTest, HitsDoNotDependOnTheBytes) {
  const std::vector<Hit> before = s->Hits();
  board.bytes = {0x00, 0x00};
  EXPECT_EQ(s->Hits(), before);
}

TEST_F(ScreenTest, AtFindsTheItemUnderAPointEdgesIncluded) {
  struct Case {
    int64_t x, y, want;
  };
  const Case cases[] = {
      {14, 38, 0},   {30, 77, 0},   {31, 38, 1},  {13, 38, -1},  {14, 37, -1}, {14, 78, -1},
      {110, 50, -1},  // where SW1's switch 8 would be
      {119, 155, 14}, {120, 116, -1}, {136, 34, 15}, {371, 46, 15}, {372, 34, -1},
      {200, 47, -1},  // the 2-pixel gap between two field rows
      {200, 49, 16}, {125, 170, 23}, {68, 190, -1}, {72, 201, 25}, {0, 0, -1},
  };
  for (const Case& tc : cases) EXPECT_EQ(s->At(tc.x, tc.y), tc.want) << tc.x << "," << tc.y;
}

TEST_F(ScreenTest, MoveWrapsAndStartsAtTheFirstSwitch) {
  struct Case {
    int64_t from, step, want;
  };
  const Case cases[] = {
      {-1, 1, 0}, {-1, -1, 0}, {-1, 5, 0}, {25, 1, 0}, {0, -1, 25},
      {3, 2, 5},  {0, 27, 1},  {0, -27, 25}, {24, 0, 24},
  };
  for (const Case& tc : cases) {
    s->Focus = tc.from;
    s->Move(tc.step);
    EXPECT_EQ(s->Focus, tc.want) << tc.from << " by " << tc.step;
  }
}

TEST_F(ScreenTest, HoverAndClickAtOverNothingChangeNothing) {
  s->Focus = 4;
  s->Hover(60, 100);
  EXPECT_EQ(s->Focus, 4);
  EXPECT_FALSE(s->ClickAt(60, 100));
  EXPECT_EQ(s->Focus, 4);
  EXPECT_EQ(board.sets, 0);
  EXPECT_EQ(board.changed, 0);

  s->Hover(31, 40);
  EXPECT_EQ(s->Focus, 1);
  EXPECT_EQ(board.sets, 0);  // hovering never clicks
}

TEST_F(ScreenTest, ClickingASwitchFlipsItsBitAndMarksTheBank) {
  EXPECT_TRUE(s->ClickAt(45, 50));  // SW1 switch 3
  EXPECT_EQ(s->Focus, 2);
  EXPECT_EQ(board.bytes, (std::vector<uint8_t>{0x3B, 0xEB}));
  EXPECT_EQ(board.changed, 1);
  EXPECT_EQ(board.calls, (std::vector<std::string>{"set", "changed"}));
  EXPECT_TRUE(s->Pending());

  EXPECT_TRUE(s->ClickAt(45, 50));
  EXPECT_EQ(board.bytes[0], 0x3F);
  EXPECT_EQ(board.changed, 2);
  EXPECT_FALSE(s->Pending());  // changed back: nothing to apply

  s->Focus = 14;  // SW2 switch 8
  s->Activate();
  EXPECT_EQ(board.bytes[1], 0x6B);
}

TEST_F(ScreenTest, ClickingAFieldStepsThroughItsSettingsAndWraps) {
  const int64_t difficulty = indexOf(hitField, 0);
  std::vector<uint8_t> seen;
  for (int i = 0; i < 5; i++) {
    s->Focus = difficulty;
    s->Activate();
    seen.push_back(board.bytes[0]);
  }
  // HARD, HARDER, EASY, back to NORMAL, then HARD again; the other bits stay.
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x3E, 0x3D, 0x3C, 0x3F, 0x3E}));
  EXPECT_EQ(board.changed, 5);
  EXPECT_EQ(board.bytes[1], 0xEB);
}

TEST(ScreenFields, AFieldMatchingNoSettingGoesToItsFirst) {
  Spec spec{.Banks = {{.Name = "B", .Switch = {1, 2, 3, 4, 5, 6, 7, 8}}},
            .Fields = {{.Bank = 0, .Mask = 0x06, .Settings = {{0x06, "A"}, {0x02, "B"}}}}};
  struct Case {
    uint8_t from, want;
  };
  const Case cases[] = {
      {0xF9, 0xFF},  // bits 00: no match → first setting
      {0x04, 0x06},  // bits 10: no match
      {0x06, 0x02},  // first → second
      {0x82, 0x86},  // second wraps to first, bit 7 kept
  };
  for (const Case& tc : cases) {
    Board b{.bytes = {tc.from}};
    auto s = b.screen(&spec);
    s->Click(s->Hits()[8]);
    EXPECT_EQ(b.bytes[0], tc.want) << int(tc.from);
    EXPECT_EQ(b.changed, 1);
  }
}

TEST_F(ScreenTest, DefaultsWritesEveryBankAndCallsChangedOnce) {
  const int64_t defaults = indexOf(hitDefaults);
  struct Case {
    std::vector<uint8_t> from;
  };
  // Already at the factory bytes it still writes, saves and says so; bit 7
  // of DSW1, which has no switch, goes back to 0 too.
  for (const Case& tc : {Case{{0x3F, 0xEB}}, Case{{0xBF, 0x00}}}) {
    board = Board{.bytes = tc.from};
    s = board.screen(game::DIPSpec);
    s->Focus = defaults;
    s->Activate();
    EXPECT_EQ(board.bytes, (std::vector<uint8_t>{0x3F, 0xEB}));
    EXPECT_EQ(board.calls, (std::vector<std::string>{"set", "set", "changed", "say"}));
    EXPECT_EQ(board.said, (std::vector<std::string>{"FACTORY SETTINGS"}));
    EXPECT_EQ(board.resets, 0);
  }
}

TEST_F(ScreenTest, ResetRenewsBootAfterTheBoardResets) {
  board.bytes = {0x33, 0x6B};
  EXPECT_TRUE(s->Pending());
  // The owner's reset may touch the bytes; Boot must see them as they are after it.
  s->OnReset = [this] {
    board.resets++;
    board.calls.push_back("reset");
    board.bytes[1] = 0x6A;
  };
  s->Focus = indexOf(hitReset);
  s->Activate();
  EXPECT_EQ(board.calls, (std::vector<std::string>{"reset", "say"}));
  EXPECT_EQ(board.said, (std::vector<std::string>{"MACHINE RESET"}));
  EXPECT_EQ(s->Boot, (std::vector<uint8_t>{0x33, 0x6A}));
  EXPECT_FALSE(s->Pending());
  EXPECT_FALSE(s->AtDefaults());
  EXPECT_EQ(board.changed, 0);
}

TEST_F(ScreenTest, CloseClosesAndActivateWithoutFocusDoesNothing) {
  s->Open = true;
  for (int64_t focus : {int64_t{-1}, int64_t{26}, int64_t{1000}}) {
    s->Focus = focus;
    s->Activate();
  }
  EXPECT_TRUE(s->Open);
  EXPECT_EQ(board.calls, std::vector<std::string>{});
  EXPECT_TRUE(s->ClickAt(100, 195));
  EXPECT_FALSE(s->Open);
}

TEST(ScreenHooks, OptionalHooksMayBeEmpty) {
  Board b{.bytes = {0x00, 0x00}};
  auto s = b.screen(game::DIPSpec, false);
  for (const Hit& h : s->Hits()) s->Click(h);
  EXPECT_EQ(b.bytes, (std::vector<uint8_t>{0x3F, 0xEB}));  // after DEFAULTS
  // RESET came after every switch flipped once (0x7F, 0xFF) and every field
  // stepped once from there.
  EXPECT_EQ(s->Boot, (std::vector<uint8_t>{0x2A, 0x72}));
}

TEST(ScreenLayout, RowPitchShrinksWithTheNumberOfFields) {
  struct Case {
    size_t fields;
    int64_t rowH;
  };
  const Case cases[] = {{0, 15}, {8, 15}, {10, 15}, {11, 13}, {12, 12}, {13, 11}, {30, 11}};
  for (const Case& tc : cases) {
    const Spec spec = manyFields(tc.fields);
    Board b{.bytes = {0}};
    EXPECT_EQ(b.screen(&spec)->rowH(), tc.rowH) << tc.fields;
  }
}

TEST(ScreenLayout, ThreeBanksUseTheCompactLayout) {
  const Spec spec = threeBanks();
  Board b{.bytes = {0x3F, 0xEB, 0xFF}};
  auto s = b.screen(&spec);
  EXPECT_EQ(s->bankY(0), 34);
  EXPECT_EQ(s->bankY(1), 79);
  EXPECT_EQ(s->bankY(2), 124);
  EXPECT_EQ(s->bankBodyH(), 26);
  EXPECT_EQ(s->slotTop(2), 130);
  EXPECT_EQ(s->resetY(), 172);
  const std::vector<Hit> hits = s->Hits();
  ASSERT_EQ(hits.size(), 7u + 8 + 8 + 8 + 3);
  EXPECT_EQ(hits[15], (Hit{{14, 128, 17, 36}, hitSwitch, 2, 0, 0}));
  EXPECT_EQ(hits[31].R, (Rect{14, 172, 112, 18}));
  EXPECT_EQ(hits[32].R, (Rect{14, 196, 54, 14}));

  rgba::Image img = rgba::New(384, 216);
  s->Draw(img);
  EXPECT_EQ(img.At(14, 128), bankEdgeCol);
  EXPECT_EQ(img.At(15, 129), bankCol);
  EXPECT_EQ(img.At(20, 130), slotCol);
  EXPECT_EQ(img.At(22, 141), knobCol);  // SW3 switch 1 is OFF: lever at the bottom
  EXPECT_EQ(img.At(22, 132), slotCol);
  EXPECT_EQ(img.At(14, 172), resetEdgeCol);
}

// Draws the screen of a fixture into a fresh 384 × 216 image.
rgba::Image drawn(const Screen& s) {
  rgba::Image img = rgba::New(384, 216);
  s.Draw(img);
  return img;
}

TEST_F(ScreenTest, DrawPaintsBanksLeversAndCaptions) {
  board.bytes = {0x3F, 0x6B};
  const rgba::Image img = drawn(*s);
  EXPECT_EQ(img.At(383, 215), bgCol);
  EXPECT_EQ(img.At(14, 8), titleCol);   // K of the title, scale 2
  EXPECT_EQ(img.At(15, 9), titleCol);
  EXPECT_EQ(img.At(14, 38), bankEdgeCol);
  EXPECT_EQ(img.At(15, 39), bankCol);
  struct Lever {
    int64_t x, y;
    rgba::Color want;
  };
  const Lever levers[] = {
      {22, 53, knobCol}, {22, 44, slotCol},    // SW1 switch 1 OFF
      {94, 44, knobCol}, {94, 53, slotCol},    // SW1 switch 7 ON
      {106, 44, slotCol}, {106, 53, slotCol},  // SW1 switch 8: an empty slot
      {106, 122, knobCol},                      // SW2 switch 8 ON (0x6B)
      {108, 72, dimCol},                        // the "-" under SW1 switch 8
      {25, 70, textCol},                        // the "1" under SW1 switch 1
      {124, 40, knobCol},                       // "ON"
      {124, 61, dimCol},                        // "OFF"
  };
  for (const Lever& l : levers) EXPECT_EQ(img.At(l.x, l.y), l.want) << l.x << "," << l.y;
  // The caption "SW2  (DSW2 6B)" is 55 wide, so CHANGED starts at 77.
  EXPECT_EQ(img.At(77, 108), warnCol);
  EXPECT_EQ(img.At(77, 30), bgCol);  // SW1 is as booted
  EXPECT_NE(countOf(img, focusCol), 0);  // the title shares the focus colour…
  EXPECT_EQ(img.At(19, 41), bankCol);    // …but no switch is outlined
}

TEST_F(ScreenTest, DrawOutlinesTheFocusedItemOnly) {
  struct Case {
    int64_t focus, x, y;  // a pixel on the item's outline
    rgba::Color unfocused;
  };
  const Case cases[] = {
      {0, 19, 41, bankCol},          {14, 103, 119, bankCol},
      {15, 136, 34, edgeCol},        {23, 14, 164, resetEdgeCol},
      {24, 14, 188, edgeCol},        {25, 125, 201, edgeCol},
  };
  for (const Case& tc : cases) {
    s->Focus = tc.focus;
    EXPECT_EQ(drawn(*s).At(tc.x, tc.y), focusCol) << tc.focus;
    s->Focus = tc.focus == 0 ? 1 : 0;
    EXPECT_EQ(drawn(*s).At(tc.x, tc.y), tc.unfocused) << tc.focus;
  }
  s->Focus = 26;  // past the end: nothing is focused
  EXPECT_EQ(drawn(*s).At(19, 41), bankCol);
}

TEST_F(ScreenTest, DrawShowsFieldValuesAndWarnsOnlyForTheCurrentValue) {
  // SERVICE MODE's row is at y 139, its text at 143, right-aligned to x 368.
  board.bytes[1] = 0xEB;
  rgba::Image img = drawn(*s);
  EXPECT_EQ(img.At(357, 143), textCol);  // "OFF"
  EXPECT_EQ(img.At(140, 143), labelCol);  // "S" of the name
  EXPECT_EQ(img.At(212, 143), dimCol);    // "SW2-8"
  board.bytes[1] = 0x6B;
  img = drawn(*s);
  EXPECT_EQ(img.At(361, 143), warnCol);  // "ON"
  EXPECT_EQ(img.At(357, 143), panelCol);
}

TEST_F(ScreenTest, ThePromptBlinksWhileChangesArePending) {
  struct Case {
    int64_t frames;
    bool pending, shown;
  };
  const Case cases[] = {
      {0, true, true},    {19, true, true},   {20, true, false}, {39, true, false},
      {40, true, true},   {59, true, true},   {60, true, false}, {0, false, false},
  };
  for (const Case& tc : cases) {
    board.bytes[0] = tc.pending ? 0x3E : 0x3F;
    s->Frames = tc.frames;
    const rgba::Image img = drawn(*s);
    // "R" of RESET TO APPLY CHANGES at (14, 156).
    EXPECT_EQ(img.At(14, 156) == warnCol, tc.shown) << tc.frames;
  }
}

TEST_F(ScreenTest, ResetClearsTheMarksButNotTheStar) {
  board.bytes[0] = 0x3B;
  rgba::Image img = drawn(*s);
  EXPECT_EQ(img.At(77, 30), warnCol);
  EXPECT_EQ(img.At(14, 156), warnCol);
  s->Reset();
  img = drawn(*s);
  EXPECT_EQ(countOf(img, warnCol), 0);
  rgba::Image btn = rgba::New(384, 216);
  s->DrawButton(btn, {3, 200, 65, 12}, false, false);
  EXPECT_EQ(btn.At(60, 204), textCol);  // the star
}

TEST(ScreenNotes, StopBelowTheLastLine) {
  struct Case {
    size_t fields;
    std::vector<int64_t> lines;  // the tops of the note lines drawn
  };
  const Case cases[] = {
      {8, {158, 166, 174, 182, 190, 198, 206}},
      {11, {181, 189, 197, 205}},
      {15, {203}},
      {16, {}},  // the first line would start at 214
  };
  for (const Case& tc : cases) {
    const Spec spec = manyFields(tc.fields, std::vector<std::string>(10, "I"));
    Board b{.bytes = {0}};
    auto s = b.screen(&spec);
    const rgba::Image img = drawn(*s);
    std::vector<int64_t> got;
    for (int64_t y = 0; y < 212; y++) {
      // An "I" at y: full rows at y and y + 4, the middle pixel alone between.
      bool isI = img.At(136, y) == dimCol && img.At(136, y + 4) == dimCol;
      for (int64_t j = 1; j <= 3; j++) {
        isI = isI && img.At(136, y + j) != dimCol && img.At(137, y + j) == dimCol;
      }
      if (isI) got.push_back(y);
    }
    EXPECT_EQ(got, tc.lines) << tc.fields;
  }
}

TEST(ScreenNotes, LongNotesWrapAndTheKeysLineFollows) {
  const std::string longNote(40, 'I');  // two words of 40 letters never share a line
  const Spec spec = manyFields(8, {longNote + " " + longNote});
  Board b{.bytes = {0}};
  auto s = b.screen(&spec);
  const rgba::Image img = drawn(*s);
  EXPECT_EQ(img.At(137, 159), dimCol);  // first half
  EXPECT_EQ(img.At(137, 167), dimCol);  // second half
  EXPECT_EQ(img.At(136, 174), dimCol);  // "T" of the keys line
  EXPECT_EQ(img.At(136, 182), bgCol);   // nothing after it
}

TEST_F(ScreenTest, LauncherButton) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool hot, disabled;
    rgba::Color fill, edge, text;
    bool star;
  };
  const Case cases[] = {
      {{0x3F, 0xEB}, false, false, panelCol, edgeCol, textCol, false},
      {{0x3F, 0xEB}, true, false, panelCol, focusCol, textCol, false},
      {{0x3F, 0xEA}, false, false, panelCol, edgeCol, textCol, true},
      {{0x3F, 0xEA}, true, true, offFillCol, offEdgeCol, offTextCol, true},
  };
  for (const Case& tc : cases) {
    board.bytes = tc.bytes;
    rgba::Image img = rgba::New(384, 216);
    s->DrawButton(img, {3, 200, 65, 12}, tc.hot, tc.disabled);
    EXPECT_EQ(img.At(3, 200), tc.edge);
    EXPECT_EQ(img.At(4, 201), tc.fill);
    // The label's first "D" starts 4 pixels further left when it carries the star.
    const int64_t x = tc.star ? 8 : 12;
    EXPECT_EQ(img.At(x, 203), tc.text);
    EXPECT_EQ(img.At(60, 204), tc.star ? tc.text : tc.fill);
  }
}

}  // namespace
}  // namespace dipui

namespace dipui {
namespace {

// The kept picture, after each change the screen can see, against a fresh
// Draw into a new image; and a step that changes nothing draws nothing.
TEST_F(ScreenTest, KeptPictureEqualsAFreshOne) {
  struct Step {
    const char* what;
    std::function<void()> change;
    bool redraws;
  };
  const Step steps[] = {
      {"first", [] {}, true},
      {"nothing", [] {}, false},
      {"focus", [this] { s->Move(1); }, true},
      {"focus again", [this] { s->Move(3); }, true},
      {"a switch", [this] { board.bytes[0] ^= 0x04; }, true},
      {"the other bank", [this] { board.bytes[1] ^= 0x81; }, true},
      {"the blink goes", [this] { s->Frames = 20; }, true},
      {"the blink stays off", [this] { s->Frames = 39; }, false},
      {"the blink comes", [this] { s->Frames = 40; }, true},
      {"boot renewed", [this] { s->Snapshot(); }, true},
      {"no blink without changes", [this] { s->Frames = 60; }, false},
      {"focus on the buttons", [this] { s->Focus = indexOf(hitField); }, true},
      {"no focus", [this] { s->Focus = -1; }, true},
      {"back to the factory bytes", [this] { board.bytes = {0x3F, 0xEB}; }, true},
  };
  rgba::Image kept = rgba::New(384, 216);
  const rgba::Color mark{1, 2, 3, 255};
  for (const Step& st : steps) {
    st.change();
    kept.Set(383, 215, mark);  // drawn over only when the screen draws
    s->DrawKept(kept);
    const rgba::Image fresh = drawn(*s);
    EXPECT_EQ(kept.At(383, 215) == mark, !st.redraws) << st.what;
    kept.Set(383, 215, fresh.At(383, 215));
    EXPECT_EQ(kept.Pix, fresh.Pix) << st.what;
  }
  // Once told that something drew over it, the screen draws it whole again.
  rgba::Fill(kept, 0, 0, 384, 216, mark);
  s->Forget();
  s->DrawKept(kept);
  EXPECT_EQ(kept.Pix, drawn(*s).Pix);
  // So does a new image.
  rgba::Image other = rgba::New(384, 216);
  s->DrawKept(other);
  EXPECT_EQ(other.Pix, drawn(*s).Pix);
}

}  // namespace
}  // namespace dipui
