// The DIP editor inside the shell: the hooks onto the board that is running
// now, and the rules for opening, closing and driving the editor.
#include "app/dips_fixture.h"

namespace dipstest {
namespace {

// --- the hooks ------------------------------------------------------------

TEST_F(Dips, HooksFollowTheBoardAcrossResets) {
  start();
  a->g->DSW1 = 0x30;
  a->dip->Reset();  // what F4 and RESET do
  // Taken after the reset and compared again after the click below, to show that a switch click
  // changes the running board without putting a new one in its place.
  const game::Game* fresh = a->g.get();
  EXPECT_EQ(fresh->DSW1, 0x30) << "the switches survive a reset";
  a->g->DSW1 = 0x20;  // the editor reads the new board, not a copy
  EXPECT_EQ(a->dip->Get(0), 0x20);
  // Back to 0x30, so that the click's result has one reading: 0x30 with bit 0 flipped is 0x31,
  // which the file holds as decimal 49.
  a->g->DSW1 = 0x30;
  EXPECT_EQ(a->notice, 150);
  EXPECT_EQ(a->noticeMsg, "MACHINE RESET");

  // A switch click after the reset reaches the new board and the file.
  a->dip->Click(a->dip->Hits()[0]);  // SW1-1: bank 0, bit 0
  EXPECT_EQ(a->g.get(), fresh);
  EXPECT_EQ(a->g->DSW1, 0x31);
  EXPECT_EQ(fileBytes(), R"({"DSW1":49,"DSW2":235})");

  // After a second reset the write hook is called directly; it too must reach the board that is
  // current at the time of the call.
  a->dip->Reset();
  a->dip->Set(1, 0x55);
  EXPECT_EQ(a->g->DSW2, 0x55);
  EXPECT_EQ(a->dip->Get(1), 0x55);
}

TEST_F(Dips, DefaultsSaveOnceAndSayFactorySettings) {
  start();
  // Both bytes are moved off their defaults first, otherwise the checks would pass without the
  // click doing anything. The file holds the same values in decimal: 0x3F is 63 and 0xEB is 235.
  a->g->DSW1 = 0;
  a->g->DSW2 = 0;
  std::vector<dipui::Hit> hits = a->dip->Hits();
  for (const auto& h : hits) {
    if (h.kind == dipui::hitDefaults) a->dip->Click(h);
  }
  EXPECT_EQ(a->g->DSW1, 0x3F);
  EXPECT_EQ(a->g->DSW2, 0xEB);
  EXPECT_EQ(fileBytes(), R"({"DSW1":63,"DSW2":235})");
  EXPECT_EQ(a->noticeMsg, "FACTORY SETTINGS");
  EXPECT_EQ(a->notice, 150);
}

// --- opening ----------------------------------------------------------------

TEST_F(Dips, TabAndTheStickOpenInEveryViewAndDuringAGame) {
  using app::View;
  struct testCase {
    View view;
    bool playing;
    bool tab, stick;
    // -1 means that no switch has the focus. Tab opens the editor that way, while the stick puts
    // the focus on switch 0, since a pad has no cursor to point with. When both come in one update
    // the stick's focus wins, as the last row shows.
    int64_t focus;
  };
  const testCase cases[] = {
      {View::Landscape, false, true, false, -1}, {View::Board, false, true, false, -1},
      {View::Tall, true, true, false, -1},       {View::Landscape, true, false, true, 0},
      {View::Tall, false, false, true, 0},       {View::Board, true, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << static_cast<int64_t>(c.view) << " playing " << c.playing << " tab "
                                    << c.tab << " stick " << c.stick);
    start();
    a->view = c.view;
    a->tr->Playing = c.playing;
    next();
    if (c.tab) press(platform::KeyTab);
    padState p;
    p.dips = c.stick;
    a->dipOpenInput(input, p);
    EXPECT_TRUE(a->dip->Open);
    EXPECT_EQ(a->dip->Focus, c.focus);
  }
}

TEST_F(Dips, TheLauncherButton) {
  constexpr app::View L = app::View::Landscape;
  struct testCase {
    const char* name;
    app::View view;
    bool playing;
    int64_t x, y;
    bool click;
    bool touch;
    bool open, hover;
  };
  // The corner rows pin the button's edges: it starts at (3, 200) and measures 65 by 12, so x runs
  // from 3 to 67 and y from 200 to 211, and 68 and 212 are already outside.
  const testCase cases[] = {
      {"a click on the button", L, false, 10, 205, true, false, true, true},
      {"top-left corner is inside", L, false, 3, 200, true, false, true, true},
      {"bottom-right corner is inside", L, false, 67, 211, true, false, true, true},
      {"right of it", L, false, 68, 205, true, false, false, false},
      {"below it", L, false, 10, 212, true, false, false, false},
      {"hovering alone", L, false, 10, 205, false, false, false, true},
      {"during a game", L, true, 10, 205, true, false, false, false},
      {"in the board view", app::View::Board, false, 10, 205, true, false, false, false},
      {"in the tall view", app::View::Tall, false, 10, 205, true, false, false, false},
      {"a touch on it", L, false, 10, 205, false, true, true, false},
      {"a touch during a game", L, true, 10, 205, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    a->view = c.view;
    a->tr->Playing = c.playing;
    // The rows that expect no hover pass only if this call writes the flag anew, including during
    // a game and in the other views.
    a->hoverBtn = true;  // stale from an earlier update
    next();
    if (c.touch) {
      input.touchesBegan.push_back({1, c.x, c.y});
      // The cursor is parked away from the button, so that only the touch can open the editor and
      // the hover flag has to stay false.
      point(300, 100);
    } else {
      point(c.x, c.y);
    }
    input.mousePressed = c.click;
    a->dipOpenInput(input, padState{});
    EXPECT_EQ(a->dip->Open, c.open);
    EXPECT_EQ(a->hoverBtn, c.hover);
    if (c.open) {
      EXPECT_EQ(a->dip->Focus, -1);
    }
  }
}

// --- closing ----------------------------------------------------------------

TEST_F(Dips, WhatClosesTheEditorDoesNothingElse) {
  // The closing input must end the update's work. Each row therefore adds an activation, a step
  // and a click to it, and any of these getting through would show in the switch byte, the focus
  // or the file.
  struct testCase {
    const char* name;
    std::optional<Key> key;
    bool stick, b;
  };
  const testCase cases[] = {
      {"Escape", platform::KeyEscape, false, false},
      {"Tab", platform::KeyTab, false, false},
      {"the stick", std::nullopt, true, false},
      {"B held", std::nullopt, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    a->openDips(false);
    // With a switch in focus, the Enter pressed below has something to toggle.
    a->dip->Focus = 0;
    next();
    if (c.key) press(*c.key);
    press(platform::KeyEnter);  // would toggle SW1-1 if the editor kept going
    press(platform::KeyRight);
    // Item 3 differs from the focused item 0, so a cursor that was still handled would move the
    // focus and a click would change a switch.
    auto [x, y] = centre(3);
    point(x, y);
    input.mousePressed = true;
    padState p;
    p.dips = c.stick;
    p.b = c.b;
    a->updateDips(input, p);
    EXPECT_FALSE(a->dip->Open);
    EXPECT_EQ(a->g->DSW1, 0x3F);
    EXPECT_EQ(a->dip->Focus, 0);
    EXPECT_EQ(a->dipMX, 0) << "the cursor is not taken either";
    EXPECT_FALSE(fileBytes());
  }
}

TEST_F(Dips, HoldingBWhileOpeningWithTheStickClosesInTheNextUpdate) {
  start();
  padState p;
  p.dips = true;
  p.b = true;
  // dipOpenInput is called directly here, so the test records the previous pad state itself; B
  // then counts as held from before.
  a->pad.last = p;
  a->dipOpenInput(input, p);
  ASSERT_TRUE(a->dip->Open);
  // The stick is let go, which leaves B as the only thing that can close the editor. B acts while
  // it is merely held, unlike A and the directions, which need a new press.
  p.dips = false;
  a->updateDips(input, p);
  EXPECT_FALSE(a->dip->Open);
}

TEST_F(Dips, EscapeClosesTheEditorAndALaterEscapeQuits) {
  start(true);
  next();
  press(platform::KeyTab);
  EXPECT_EQ(a->Update(input), platform::Step::Continue);
  ASSERT_TRUE(a->dip->Open);
  next();
  press(platform::KeyEscape);
  EXPECT_EQ(a->Update(input), platform::Step::Continue) << "Escape only closes the editor";
  EXPECT_FALSE(a->dip->Open);
  // An update without keys lies between the two Escapes and must neither quit nor reopen anything:
  // the first Escape is used up by closing the editor.
  next();
  EXPECT_EQ(a->Update(input), platform::Step::Continue);
  next();
  press(platform::KeyEscape);
  EXPECT_EQ(a->Update(input), platform::Step::Quit);
}

// --- driving the open editor --------------------------------------------------

TEST_F(Dips, HeldPadButtonsActOnlyWhenPressedAgain) {
  start();
  padState held;
  held.right = true;
  held.a = true;
  held.dips = true;
  // Right and A become part of the previous state, so they are not new presses once the editor is
  // open.
  a->pad.last = held;
  a->dipOpenInput(input, held);
  ASSERT_EQ(a->dip->Focus, 0);

  // The stick is released because it is also what closes an open editor.
  held.dips = false;
  a->updateDips(input, held);  // still held from before the editor opened
  EXPECT_EQ(a->dip->Focus, 0);
  EXPECT_EQ(a->g->DSW1, 0x3F);

  // An update with nothing held makes the next press of either button count as new.
  a->updateDips(input, padState{});  // released
  padState right;
  right.right = true;
  a->updateDips(input, right);
  EXPECT_EQ(a->dip->Focus, 1);
  a->updateDips(input, right);  // holding does not repeat
  EXPECT_EQ(a->dip->Focus, 1);

  padState fire;
  fire.a = true;
  a->updateDips(input, fire);  // SW1-2: bank 0, bit 1
  EXPECT_EQ(a->g->DSW1, 0x3D);
  // A repeat would flip bit 1 back and give 0x3F again, so an unchanged 0x3D shows that holding A
  // acts once.
  a->updateDips(input, fire);
  EXPECT_EQ(a->g->DSW1, 0x3D);
}

TEST_F(Dips, OneStepAtMostPerUpdate) {
  struct testCase {
    const char* name;
    std::vector<Key> keys;
    padState pad;
    padState before;  // the pad at the previous update
    // 1 is a step back, 3 a step forward and 2 no step at all.
    int64_t focus;    // from 2
  };
  padState left, right, up, down, leftRight;
  left.left = true;
  right.right = true;
  up.up = true;
  down.down = true;
  leftRight.left = leftRight.right = true;
  // A step back wins when both directions are new in the same update. A direction held from before
  // does not take part, so left held with right newly pressed still goes forward to 3. Key and pad
  // pressing forward together give 3, not 4.
  const testCase cases[] = {
      {"Left", {platform::KeyLeft}, {}, {}, 1},
      {"Up", {platform::KeyUp}, {}, {}, 1},
      {"Right", {platform::KeyRight}, {}, {}, 3},
      {"Down", {platform::KeyDown}, {}, {}, 3},
      {"Left and Right: back only", {platform::KeyLeft, platform::KeyRight}, {}, {}, 1},
      {"Up and Down keys", {platform::KeyDown, platform::KeyUp}, {}, {}, 1},
      {"pad left", {}, left, {}, 1},
      {"pad up", {}, up, {}, 1},
      {"pad right", {}, right, {}, 3},
      {"pad down", {}, down, {}, 3},
      {"pad left and right", {}, leftRight, {}, 1},
      {"pad left held, right new", {}, leftRight, left, 3},
      {"key and pad together", {platform::KeyRight}, down, {}, 3},
      {"pad still held", {}, down, down, 2},
      {"nothing", {}, {}, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    a->openDips(false);
    // This makes the earlier pad state the previous one. It may move the focus itself, so the
    // focus is set to 2 only afterwards.
    a->updateDips(input, c.before);
    a->dip->Focus = 2;
    next();
    for (Key k : c.keys) press(k);
    a->updateDips(input, c.pad);
    EXPECT_EQ(a->dip->Focus, c.focus);
  }
}

// Opened with Tab, the editor has focus -1, and a step forward from there must land on the first
// switch instead of skipping it.
TEST_F(Dips, TheFirstStepFocusesTheFirstSwitch) {
  start();
  next();
  press(platform::KeyTab);
  a->dipOpenInput(input, padState{});
  ASSERT_EQ(a->dip->Focus, -1);
  next();
  press(platform::KeyDown);
  a->updateDips(input, padState{});
  EXPECT_EQ(a->dip->Focus, 0);
}

// Activating SW1-1 flips bit 0, taking 0x3F to 0x3E. Enter and A together must flip it once,
// because a second flip would restore 0x3F and look as if nothing had happened.
TEST_F(Dips, EnterSpaceAndNewAActivate) {
  struct testCase {
    const char* name;
    std::optional<Key> key;
    bool padA;
    bool aBefore;
    uint8_t dsw1;
  };
  const testCase cases[] = {
      {"Enter", platform::KeyEnter, false, false, 0x3E},
      {"Space", platform::KeySpace, false, false, 0x3E},
      {"A pressed", std::nullopt, true, false, 0x3E},
      {"A held", std::nullopt, true, true, 0x3F},
      {"Enter and A together act once", platform::KeyEnter, true, false, 0x3E},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    a->openDips(true);  // focus on SW1-1
    padState before;
    before.a = c.aBefore;
    a->updateDips(input, before);
    EXPECT_EQ(a->g->DSW1, 0x3F);
    next();
    if (c.key) press(*c.key);
    padState p;
    p.a = c.padA;
    a->updateDips(input, p);
    EXPECT_EQ(a->g->DSW1, c.dsw1);
  }
}

TEST_F(Dips, OnlyAMovingCursorTakesTheFocus) {
  start();
  auto [x5, y5] = centre(5);
  // The cursor is already on item 5 when Tab opens the editor. The focus stays at -1 until the
  // first open update compares this position with the recorded one.
  point(x5, y5);
  next();
  press(platform::KeyTab);
  a->dipOpenInput(input, padState{});
  next();
  a->updateDips(input, padState{});
  EXPECT_EQ(a->dip->Focus, 5) << "the cursor moved from (0, 0) onto item 5";
  EXPECT_EQ(a->dipMX, x5);
  EXPECT_EQ(a->dipMY, y5);

  next();
  press(platform::KeyRight);
  a->updateDips(input, padState{});
  next();
  // No key is pressed here and the cursor still rests on item 5. If hovering counted in every
  // update, the focus would jump back from 6 to 5.
  a->updateDips(input, padState{});
  EXPECT_EQ(a->dip->Focus, 6) << "a still cursor leaves the focus to the keys";

  next();
  point(0, 0);  // moved, but over nothing
  a->updateDips(input, padState{});
  EXPECT_EQ(a->dip->Focus, 6);

  auto [x2, y2] = centre(2);
  next();
  point(x2, y2);
  a->updateDips(input, padState{});
  EXPECT_EQ(a->dip->Focus, 2);
}

TEST_F(Dips, ClicksAndTouchesToggleAndSaveAtOnce) {
  start();
  a->openDips(false);
  auto [x0, y0] = centre(0);  // SW1-1
  next();
  point(x0, y0);
  input.mousePressed = true;
  a->updateDips(input, padState{});
  EXPECT_EQ(a->g->DSW1, 0x3E);
  EXPECT_EQ(fileBytes(), R"({"DSW1":62,"DSW2":235})");
  EXPECT_TRUE(a->dip->Pending()) << "the game sees it only after a reset";

  // Two touches in one update: each one clicks.
  auto [x1, y1] = centre(1);  // SW1-2
  auto [x7, y7] = centre(7);  // SW2-1
  next();
  // Bit 1 of the first byte goes from 0x3E to 0x3C, decimal 60, and bit 0 of the second from 0xEB
  // to 0xEA, decimal 234. Handling only one touch would leave one byte as it was.
  input.touchesBegan = {{1, x1, y1}, {2, x7, y7}};
  a->updateDips(input, padState{});
  EXPECT_EQ(a->g->DSW1, 0x3C);
  EXPECT_EQ(a->g->DSW2, 0xEA);
  EXPECT_EQ(fileBytes(), R"({"DSW1":60,"DSW2":234})");

  // A click on nothing changes nothing.
  next();
  point(1, 1);
  input.mousePressed = true;
  a->updateDips(input, padState{});
  EXPECT_EQ(fileBytes(), R"({"DSW1":60,"DSW2":234})");
  // A click beside the items is not a way to close the editor.
  EXPECT_TRUE(a->dip->Open);
}

}  // namespace
}  // namespace dipstest
