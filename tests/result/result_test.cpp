/*
 * Checks how errors are built, wrapped and read back, and how the two result holders carry either
 * a success or such an error. Errors made by Fail are passed through Wrap or Because, which keep
 * the original as a cause, and then questioned through Message, Is and As. Of and Done take the
 * same errors by implicit conversion, so a function can return a value or a Fail directly.
 */
#include "result/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using result::Error;
using result::Kind;

struct missingFiles {
  std::vector<std::string> names;
};

// The errors a caller meets, each as a part makes it, and what the caller
// must be able to read back from it.
TEST(Error, WrappedErrorsKeepMessageKindCauseAndDetail) {
  Error inner = result::Fail(Kind::Missing, "missing ROM files: [a b]", missingFiles{{"a", "b"}});
  struct tc {
    const char* name;
    Error err;
    std::string message;
    Kind kind;
    bool hasCause;
    bool missing;  // the detail is reachable through As
  };
  // Wrap puts its text and ": " before the inner message, so wrapping twice gives "start: set.zip:
  // missing...". It keeps the inner kind unless one is passed, while Because replaces the message
  // entirely; the detail stays reachable either way.
  const std::vector<tc> cases = {
      {"plain", result::Fail(Kind::Damaged, "bad.krec: damaged"), "bad.krec: damaged", Kind::Damaged, false, false},
      {"with detail", inner, "missing ROM files: [a b]", Kind::Missing, false, true},
      {"wrapped once", result::Wrap("set.zip", inner), "set.zip: missing ROM files: [a b]", Kind::Missing, true,
       true},
      {"wrapped with a kind of its own", result::Wrap(Kind::Unreadable, "set.zip", inner),
       "set.zip: missing ROM files: [a b]", Kind::Unreadable, true, true},
      {"wrapped twice", result::Wrap("start", result::Wrap("set.zip", inner)),
       "start: set.zip: missing ROM files: [a b]", Kind::Missing, true, true},
      {"wraps one without detail", result::Wrap("x", result::Fail(Kind::Failed, "y")), "x: y", Kind::Failed, true,
       false},
      {"in words of its own", result::Because(Kind::Unwritable, "replays: not kept", inner),
       "replays: not kept", Kind::Unwritable, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.err.Message(), c.message) << c.name;
    EXPECT_EQ(c.err.kind, c.kind) << c.name;
    EXPECT_EQ(c.err.cause != nullptr, c.hasCause) << c.name;
    EXPECT_TRUE(c.err.Is(c.kind)) << c.name;
    const missingFiles* m = c.err.As<missingFiles>();
    ASSERT_EQ(m != nullptr, c.missing) << c.name;
    if (m) {
      EXPECT_EQ(m->names, (std::vector<std::string>{"a", "b"})) << c.name;
    }
    // As matches on the detail's type: none of the cases carries an int, so even those with a
    // missingFiles detail must give null.
    EXPECT_EQ(c.err.As<int>(), nullptr) << c.name;
  }
}

TEST(Error, IsLooksThroughTheCauses) {
  Error e = result::Wrap(Kind::Unwritable, "replays", result::Fail(Kind::Missing, "gone"));
  EXPECT_TRUE(e.Is(Kind::Unwritable));
  EXPECT_TRUE(e.Is(Kind::Missing));
  EXPECT_FALSE(e.Is(Kind::Damaged));
  ASSERT_NE(e.cause, nullptr);
  EXPECT_EQ(e.cause->Message(), "gone");
}

TEST(Of, HoldsAValueOrAnError) {
  result::Of<std::unique_ptr<int>> good = std::make_unique<int>(7);
  ASSERT_TRUE(good);
  EXPECT_EQ(**good, 7);
  EXPECT_FALSE(good.kind().has_value());
  EXPECT_EQ(good.message(), "");
  // Moving out is the only way to take a unique_ptr, so value() on an rvalue has to hand over
  // ownership; good is not read again afterwards.
  std::unique_ptr<int> taken = std::move(good).value();
  EXPECT_EQ(*taken, 7);

  result::Of<std::unique_ptr<int>> bad = result::Fail(Kind::Invalid, "no");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "no");
  EXPECT_EQ(bad.kind(), Kind::Invalid);
  EXPECT_EQ(bad.message(), "no");

  result::Of<std::string> text = "from a literal";
  EXPECT_EQ(*text, "from a literal");
  EXPECT_EQ(text->size(), 14u);
  result::Of<std::string> none = result::Fail(Kind::Missing, "absent");
  EXPECT_EQ(none.value_or("default"), "default");
}

TEST(Done, IsSuccessOrAnError) {
  // Done has no value to hold, so default construction is what means success.
  result::Done ok;
  EXPECT_TRUE(ok);
  EXPECT_EQ(ok.message(), "");
  result::Done failed = result::Fail(Kind::Unwritable, "cfg/stats.json: cannot write the file");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.kind(), Kind::Unwritable);
  EXPECT_EQ(failed.error().Message(), "cfg/stats.json: cannot write the file");
}

}  // namespace
