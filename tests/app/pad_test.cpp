/*
 * Checks how controller input becomes game input by feeding padTracker scripted polls and
 * comparing the results as text. The words for each pad go through pad() to become a Gamepad, the
 * pads of a step go to poll(), and flags() turns the returned state into a line to match with the
 * expected one. One tracker serves a whole sequence, because coin, quit and the once-per-press
 * outputs depend on the polls before. A separate table checks which pads set the connected flag.
 */
#include "app/pad.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Gamepad;

// A pad written as words: button names, "x=V" / "y=V" for the left stick, and
// "raw" for a pad without a standard-layout mapping.
Gamepad pad(const std::string& words) {
  // The numbers index Gamepad::button. Buttons 6 and 7 have no word here, so a script cannot press
  // them.
  static constexpr std::pair<const char*, int> names[] = {
      {"A", 0},     {"B", 1},     {"X", 2},   {"Y", 3},   {"LB", 4},    {"RB", 5},
      {"Back", 8},  {"Start", 9}, {"L3", 10}, {"R3", 11}, {"Up", 12},   {"Down", 13},
      {"Left", 14}, {"Right", 15}, {"Guide", 16}};
  Gamepad g;
  g.standard = true;
  std::istringstream in(words);
  // Words are split at white space, so an empty string yields a standard pad with nothing pressed,
  // which is not the same as having no pad.
  for (std::string w; in >> w;) {
    if (w == "raw") {
      // Buttons and axes named beside it are still filled in, so a raw case proves that poll()
      // ignores real input.
      g.standard = false;
    } else if (w.starts_with("x=")) {
      g.axis[0] = std::stod(w.substr(2));
    } else if (w.starts_with("y=")) {
      g.axis[1] = std::stod(w.substr(2));
    } else {
      bool known = false;
      for (auto [name, n] : names) {
        if (w == name) g.button[n] = known = true;
      }
      // A misspelt word fails the test instead of quietly leaving the button up.
      EXPECT_TRUE(known) << "unknown button " << w;
    }
  }
  return g;
}

// The set fields of a poll, in padState order, as one line.
std::string flags(const app::padState& s) {
  // This order fixes the order of words in the expected strings: RB LB R3 L3 pressed together read
  // as "dips view relaxed plus". The sequences cannot notice a padState field that is left out
  // here.
  const std::pair<const char*, bool> fields[] = {
      {"left", s.left},     {"right", s.right},   {"up", s.up},         {"down", s.down},
      {"fire", s.fire},     {"a", s.a},           {"b", s.b},           {"dips", s.dips},
      {"coin", s.coin},     {"start1", s.start1}, {"start2", s.start2}, {"view", s.view},
      {"relaxed", s.relaxed}, {"plus", s.plus},   {"quit", s.quit},     {"pause", s.pause}};
  std::string out;
  for (auto [name, on] : fields) {
    if (!on) continue;
    if (!out.empty()) out += ' ';
    out += name;
  }
  return out;
}

// `times` consecutive polls of the same pads, each expected to give `want`.
struct Step {
  int times;
  // One string per pad: {} is no pad at all, {""} is one idle pad.
  std::vector<std::string> pads;
  // Holds for each repetition, so an output that fires once needs a step of its own: RB held for
  // four polls is one poll with "view", then three with "".
  std::string want;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

// The long holds sit on both sides of a limit: Back gives its coin after 39 polls but not after
// 40, and the chord quits from its 60th poll. After 50 polls of the chord and one of Back alone,
// 59 more still give nothing and the next one quits.
const Case cases[] = {
    {"stick counts only strictly beyond half travel",
     {{1, {"x=-0.5"}, ""},
      {1, {"x=-0.51"}, "left"},
      {1, {"x=0.5"}, ""},
      {1, {"x=0.51"}, "right"},
      {1, {"y=-0.5"}, ""},
      {1, {"y=-0.51"}, "up"},
      {1, {"y=0.5"}, ""},
      {1, {"y=0.51"}, "down"},
      {1, {"x=-1 y=1"}, "left down"}}},
    {"d-pad directions",
     {{1, {"Up"}, "up"}, {1, {"Down"}, "down"}, {1, {"Left"}, "left"}, {1, {"Right"}, "right"}}},
    {"A and B both fire",
     {{1, {"A"}, "fire a"}, {1, {"B"}, "fire b"}, {1, {"A B"}, "fire a b"}}},
    {"two pads merge: d-pad left on one, stick right on the other",
     {{1, {"Left", "x=1"}, "left right"}}},
    {"fire from the second pad only", {{1, {"", "B"}, "fire b"}}},
    {"a pad without a standard mapping contributes nothing",
     {{3, {"raw A B X Y LB RB Back Start L3 R3 Up Down Left Right x=-1 y=-1"}, ""},
      {1, {}, ""}}},
    {"unmapped pad beside a standard one: only the standard one counts",
     {{1, {"raw Left RB", "A"}, "fire a"}}},

    {"tap Back: coin in the poll it is released, once",
     {{1, {"Back"}, ""}, {1, {""}, "coin"}, {2, {""}, ""}}},
    {"Back held 39 polls is still a coin", {{39, {"Back"}, ""}, {1, {""}, "coin"}}},
    {"Back held 40 polls is no coin", {{40, {"Back"}, ""}, {1, {""}, ""}}},
    {"the hold count starts again with each press",
     {{39, {"Back"}, ""}, {1, {""}, "coin"}, {39, {"Back"}, ""}, {1, {""}, "coin"}}},
    {"Back chorded with Start then released: no coin",
     {{1, {"Back"}, ""}, {1, {"Back Start"}, ""}, {1, {"Back"}, ""}, {1, {""}, ""},
      {1, {"Back"}, ""}, {1, {""}, "coin"}}},
    {"Back released while Start stays: start1 only from the next poll",
     {{1, {"Back"}, ""}, {2, {"Back Start"}, ""}, {1, {"Start"}, ""}, {2, {"Start"}, "start1"}}},
    {"Start alone is start1 while held", {{3, {"Start"}, "start1"}, {1, {""}, ""}}},
    {"Start then Back: the chord takes over start1",
     {{1, {"Start"}, "start1"}, {1, {"Start Back"}, ""}}},

    {"quit in the 60th poll of the chord and while it stays held",
     {{59, {"Back Start"}, ""}, {1, {"Back Start"}, "quit"}, {3, {"Back Start"}, "quit"},
      {1, {"Start"}, ""}, {1, {""}, ""}}},
    {"letting go of either button restarts the quit count",
     {{50, {"Back Start"}, ""}, {1, {"Back"}, ""}, {59, {"Back Start"}, ""},
      {1, {"Back Start"}, "quit"}}},
    {"the chord may be split over two pads",
     {{59, {"Back", "Start"}, ""}, {1, {"Back", "Start"}, "quit"}}},

    {"X or Y is start2", {{1, {"X"}, "start2"}, {1, {"Y"}, "start2"}, {1, {"X Start"}, "start1 start2"}}},
    {"start2 is suppressed in the chord",
     {{1, {"X Back Start"}, ""}, {1, {"Y", "Back Start"}, ""}, {1, {"X Back"}, "start2"}}},

    {"right bumper: view once per press",
     {{1, {"RB"}, "view"}, {3, {"RB"}, ""}, {1, {""}, ""}, {1, {"RB"}, "view"}}},
    {"left bumper: relaxed once per press",
     {{1, {"LB"}, "relaxed"}, {3, {"LB"}, ""}, {1, {""}, ""}, {1, {"LB"}, "relaxed"}}},
    {"right stick press: plus once per press",
     {{1, {"R3"}, "plus"}, {3, {"R3"}, ""}, {1, {""}, ""}, {1, {"R3"}, "plus"}}},
    {"left stick press: dips once per press",
     {{1, {"L3"}, "dips"}, {3, {"L3"}, ""}, {1, {""}, ""}, {1, {"L3"}, "dips"}}},
    {"a second pad pressing a held button is no new edge",
     {{1, {"RB", ""}, "view"}, {1, {"RB", "RB"}, ""}, {1, {"", "RB"}, ""}, {1, {"", ""}, ""},
      {1, {"", "RB"}, "view"}}},
    {"all four edges in one poll", {{1, {"RB LB R3 L3"}, "dips view relaxed plus"}}},
    {"guide: pause once per press, from any pad",
     {{1, {"Guide"}, "pause"}, {3, {"Guide"}, ""}, {1, {""}, ""}, {1, {"", "Guide"}, "pause"}}},
    {"guide of a pad without a standard mapping is no pause", {{1, {"raw Guide"}, ""}}},
    {"an edge held across a missing pad fires again when it comes back",
     {{1, {"LB"}, "relaxed"}, {1, {}, ""}, {1, {"LB"}, "relaxed"}}},
};

class PollTest : public testing::TestWithParam<Case> {};

TEST_P(PollTest, Sequence) {
  // Made once per case, outside the loops: a new tracker per step would forget held buttons and
  // counts.
  app::padTracker t;
  int n = 0;
  for (const auto& step : GetParam().steps) {
    std::vector<Gamepad> pads;
    for (const auto& p : step.pads) pads.push_back(pad(p));
    for (int i = 0; i < step.times; ++i) {
      // Counts over all steps, so a failure in the second step of a 59 + 1 sequence is reported as
      // poll 60.
      ++n;
      app::padState got = t.poll(pads);
      ASSERT_EQ(flags(got), step.want) << "poll " << n;
      ASSERT_EQ(flags(t.last), step.want) << "last after poll " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pad, PollTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) {
                           // GoogleTest wants only letters, digits and underscores in these names:
                           // "X or Y is start2" becomes X_or_Y_is_start2. Two case names must
                           // still differ after this replacement.
                           std::string s;
                           for (const char* c = i.param.name; *c; ++c) {
                             // The cast matters because isalnum is undefined for a negative char.
                             s += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return s;
                         });

TEST(PadConnected, OnlyStandardPadsCount) {
  const struct {
    std::vector<std::string> pads;
    bool want;
  } table[] = {
      {{}, false},
      {{"raw"}, false},
      {{"raw A"}, false},
      {{""}, true},
      {{"raw", ""}, true},
  };
  for (const auto& c : table) {
    app::padTracker t;
    t.connected = !c.want;  // the poll must set it either way
    std::vector<Gamepad> pads;
    for (const auto& p : c.pads) pads.push_back(pad(p));
    t.poll(pads);
    EXPECT_EQ(t.connected, c.want) << testing::PrintToString(c.pads);
  }
}

}  // namespace
