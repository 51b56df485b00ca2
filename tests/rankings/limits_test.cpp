/*
 * Checks the rules that the rankings put around a submission, by calling the functions directly
 * with no server running. Names, addresses and page text go in as literals, and the rate limiter
 * is handed its clock readings as arguments, so minutes pass without a sleep. The limiter tests
 * depend on the order of their calls, since a successful take leaves fewer tokens for the next.
 */
#include "rankings/limits.h"

#include <gtest/gtest.h>

#include "rankings/client.h"
#include "rankings/page.h"

namespace {

TEST(Names, OnlyTheHighScoreTablesAlphabet) {
  for (const char* ok : {"ABC", "ZZZ", "A.B", "A  ", "...", " X "}) EXPECT_TRUE(rankings::ValidName(ok)) << ok;
  // The last name is split into two literals because B is a hex digit and would be read into the
  // escape before it. It has three bytes, so its length passes and its letters fail.
  for (const char* bad : {"", "AB", "ABCD", "abc", "AB1", "   ", "A'B", "A<B", "\xc3\x84" "B"})
    EXPECT_FALSE(rankings::ValidName(bad)) << bad;
}

TEST(RateLimit, ABucketPerAddressRefilledOverTime) {
  rankings::RateLimit rl;
  rl.perMinute = 3;
  const auto t0 = std::chrono::steady_clock::time_point{};
  for (int i = 0; i < 3; i++) EXPECT_TRUE(rl.Take("10.0.0.1", t0));
  EXPECT_FALSE(rl.Take("10.0.0.1", t0));
  EXPECT_TRUE(rl.Take("10.0.0.2", t0));                             // another address has its own
  EXPECT_TRUE(rl.Take("10.0.0.1", t0 + std::chrono::seconds(20)));  // a token a third of a minute
  // One second after the take at 20 s only 1/20 of a token is back.
  EXPECT_FALSE(rl.Take("10.0.0.1", t0 + std::chrono::seconds(21)));
}

TEST(RateLimit, ForgetsFullBucketsWhenItHoldsTooMany) {
  rankings::RateLimit rl;
  rl.perMinute = 1;
  rl.maxAddresses = 2;
  const auto t0 = std::chrono::steady_clock::time_point{};
  EXPECT_TRUE(rl.Take("a", t0));
  EXPECT_TRUE(rl.Take("b", t0));
  EXPECT_FALSE(rl.Take("c", t0));                             // both still counting
  EXPECT_TRUE(rl.Take("c", t0 + std::chrono::minutes(2)));    // a and b full again: forgotten
  EXPECT_FALSE(rl.Take("c", t0 + std::chrono::minutes(2)));
}

TEST(URLs, TheClientTakesPlainHTTPAddressesOnly) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://scores.example:8090", true, "scores.example", 8090, "/"},
      {"http://127.0.0.1/kestrove/", true, "127.0.0.1", 80, "/kestrove/"},
      {"https://scores.example", false, "", 0, ""},
      {"http://", false, "", 0, ""},
      {"http://host:99999", false, "", 0, ""},
      {"http://ho st/", false, "", 0, ""},
      {"http://host/a b", false, "", 0, ""},
      {"http://host/\r\nX-Evil: 1", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    const result::Of<rankings::URL> u = rankings::ParseURL(c.text);
    EXPECT_EQ(u.ok(), c.ok) << c.text << ": " << u.message();
    // Both sides are tested so that u is read below only when it holds a URL, even if a case goes
    // wrong.
    if (!c.ok || !u) {
      if (!u) {
        EXPECT_EQ(u.kind(), result::Kind::Invalid) << c.text;
      }
      continue;
    }
    EXPECT_EQ(u->host, c.host);
    EXPECT_EQ(u->port, c.port);
    EXPECT_EQ(u->path, c.path);
  }
}

TEST(Page, EscapesWhatItShows) {
  EXPECT_EQ(rankings::EscapeHTML("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  EXPECT_EQ(rankings::EscapeQuery("/api/runs/7?x=a b"), "%2Fapi%2Fruns%2F7%3Fx%3Da%20b");
}

}  // namespace
