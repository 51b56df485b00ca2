/*
 * Checks the description of the DIP switches: how switch numbers, masks and values turn into the
 * texts a player sees, and whether the game's own description keeps the rules the editor needs.
 * The first tests mix the game's data with small made-up banks and fields to reach the fallbacks.
 * The last two walk the whole description, so a change to it that breaks a rule or uses an
 * undrawable character fails here.
 */
#include "dipui/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "dipui/draw.h"
#include "dipui/screen.h"
#include "utf8/utf8.h"
#include "game/program/dipspec.h"

namespace dipui {
namespace {

const Spec& dips() { return *game::DIPSpec; }

TEST(BitFor, FindsTheBitOfEachSwitchNumber) {
  struct Case {
    int64_t bank, n, want;
  };
  const Case cases[] = {
      {0, 1, 0}, {1, 1, 0}, {0, 7, 6}, {1, 7, 6},
      {0, 8, -1},  // switch 8 of SW1 is not fitted
      {1, 8, 7},   {0, 9, -1}, {1, -1, -1},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(dips().Banks[tc.bank].bitFor(tc.n), tc.want) << tc.bank << " " << tc.n;
  }
  // The lowest bit wins should a number appear twice.
  Bank twice{.Switch = {0, 3, 0, 3, 0, 0, 0, 0}};
  EXPECT_EQ(twice.bitFor(3), 1);
}

TEST(Defaults, AreTheFactoryBytesInBankOrder) {
  EXPECT_EQ(dips().Defaults(), (std::vector<uint8_t>{0x3F, 0xEB}));
  Spec three{.Banks = {{.Default = 1}, {.Default = 2}, {.Default = 3}}};
  EXPECT_EQ(three.Defaults(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(Spec{}.Defaults().empty());
}

// The value is masked before the lookup, so bits of other fields do not matter: 0xFD & 0x03 is 1,
// which is TWO. A value without a setting gives the field's Other text, or a question mark when
// that is empty.
TEST(Describe, NamesTheMatchingSettingOrFallsBack) {
  const Field lives = dips().Fields[1];
  Field partial{.Mask = 0x03, .Settings = {{0x03, "ONE"}, {0x01, "TWO"}}};
  Field withOther = partial;
  withOther.Other = "MIXED";
  struct Case {
    const Field* f;
    uint8_t v;
    std::string want;
  };
  const Case cases[] = {
      {&lives, 0x3F, "3"},        {&lives, 0x3B, "4"},       {&lives, 0x37, "5"},
      {&lives, 0x33, "2"},        {&lives, 0xF3, "2"},       {&lives, 0x00, "2"},
      {&partial, 0x02, "?"},      {&partial, 0xFD, "TWO"},   {&withOther, 0x02, "MIXED"},
      {&withOther, 0x00, "MIXED"}, {&withOther, 0x07, "ONE"},
  };
  for (const Case& tc : cases) EXPECT_EQ(tc.f->Describe(tc.v), tc.want) << int(tc.v);
}

// The text is built from the lowest and highest switch of the mask: neighbours are joined by a
// comma, wider spans by two dots. Mask 0x0E covers bits 1 to 3, hence 2..4.
TEST(SwitchRange, NamesOneTwoOrARangeOfSwitches) {
  Spec spec = dips();
  // The read and write callbacks are stubs, since only the names and numbers in the description
  // matter here.
  auto screen = New(&spec, [](int64_t) { return uint8_t{0}; }, [](int64_t, uint8_t) {});
  struct Case {
    int64_t bank;
    uint8_t mask;
    std::string want;
  };
  const Case cases[] = {
      {0, 0x03, "SW1-1,2"}, {0, 0x10, "SW1-5"},    {1, 0x0E, "SW2-2..4"},
      {0, 0x05, "SW1-1..3"},  // the range does not show the gap
      {1, 0x80, "SW2-8"},   {1, 0xC0, "SW2-7,8"},  {1, 0xFF, "SW2-1..8"},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(screen->switchRange(Field{.Bank = tc.bank, .Mask = tc.mask}), tc.want);
  }
}

// The game's description must meet what the editor relies on, and every one
// of its texts must be drawable in the font.
TEST(DIPSpec, MeetsTheEditorsInvariants) {
  const Spec& s = dips();
  EXPECT_EQ(s.Title, "KESTROVE DIP SWITCHES");
  ASSERT_EQ(s.Banks.size(), 2u);
  ASSERT_EQ(s.Fields.size(), 8u);
  EXPECT_EQ(s.Notes.size(), 2u);
  int warned = 0;
  for (size_t j = 0; j < s.Fields.size(); j++) {
    const Field& f = s.Fields[j];
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(f.Bank, j < 4 ? 0 : 1);
    const int bits = std::popcount(f.Mask);
    const int low = f.Mask & -f.Mask;
    // low is the lowest set bit, and low * 3 is that bit with the one above it, so a field of two
    // bits must have them side by side: for 0x0C, low is 4 and 4 * 3 = 12.
    EXPECT_TRUE(bits == 1 || (bits == 2 && f.Mask == low * 3)) << int(f.Mask);
    EXPECT_TRUE(f.Settings.size() == 2 || f.Settings.size() == 4);
    EXPECT_TRUE(f.Other.empty());
    std::vector<uint8_t> values;
    for (const Setting& st : f.Settings) {
      // A setting may not have bits outside its field's mask, or no masked value could ever match
      // it.
      EXPECT_EQ(st.Value & ~f.Mask, 0);
      EXPECT_EQ(std::count(values.begin(), values.end(), st.Value), 0);
      values.push_back(st.Value);
      // Adds 1 for each setting that warns; the total of one, checked after the loop, is the
      // second setting of SERVICE MODE.
      warned += st.Warn;
    }
    // Factory value first.
    EXPECT_EQ(f.Settings[0].Value, s.Banks[f.Bank].Default & f.Mask);
    // No bit is claimed by two fields, and none by the unfitted switch.
    for (size_t o = 0; o < j; o++) {
      if (s.Fields[o].Bank == f.Bank) {
        EXPECT_EQ(s.Fields[o].Mask & f.Mask, 0);
      }
    }
    if (f.Bank == 0) {
      EXPECT_EQ(f.Mask & 0x80, 0);
    }
  }
  EXPECT_EQ(warned, 1);
  EXPECT_EQ(s.Fields[7].Name, "SERVICE MODE");
  EXPECT_TRUE(s.Fields[7].Settings[1].Warn);
}

// Collects the title, notes and all names, then looks up each character. DrawText would put a
// question mark in place of one that the font lacks.
TEST(DIPSpec, UsesOnlyCharactersTheFontHas) {
  const Spec& s = dips();
  std::vector<std::string> texts = s.Notes;
  texts.push_back(s.Title);
  for (const Field& f : s.Fields) {
    texts.push_back(f.Name);
    for (const Setting& st : f.Settings) texts.push_back(st.Name);
  }
  for (const Bank& b : s.Banks) texts.push_back(b.Name), texts.push_back(b.Port);
  for (const std::string& t : texts) {
    for (std::string_view rest = t; !rest.empty();) {
      const utf8::Rune r = utf8::Decode(rest);
      EXPECT_NE(glyphFor(r.C), nullptr) << t;
      // Steps by the decoded length, not by one byte, so a character of several bytes is looked up
      // once. The loop ends because each decoded character takes up at least one byte.
      rest.remove_prefix(r.Len);
    }
  }
}

}  // namespace
}  // namespace dipui
