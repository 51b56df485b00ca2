/*
 * Checks how the all-time statistics counters are saved as JSON and read back. A tracker is filled
 * and saved into a fresh temporary folder, then the file is compared with the expected bytes or
 * loaded into a second tracker. Loading is all or nothing: text that doesn't parse or holds a
 * wrong type leaves the counters as they were. Saving writes over a missing or damaged file but
 * refuses to replace one that could not be read, both directly and through a files::Writer, which
 * is flushed before the result is checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/files.h"
#include "files/plainuser.h"  // tests/files
#include "game/game.h"
#include "stats/stats.h"

namespace {

namespace fs = std::filesystem;
using stats::Counts;

// A fresh directory per test, removed afterwards.
class StatsFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "stats-test-XXXXXX").string();
    // mkdtemp writes its letters over the X's in place, so it needs the string's own writable
    // buffer, and dir is set from the result afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    path = (dir / "stats.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
  }

  fs::path dir;
  std::string path;
  game::Game g;
};

// The seven single counters all differ, so two fields swapped on the way to the file would show.
const Counts one{.Games = 3, .Steps = 1234, .BestLevel = 7, .Pieces = 12, .Bonus = 5,
                 .Shots = 40, .Hit = {1, 2, 3}, .Squash = {4, 5, 6}, .BestDrop = 8000};
// Steps is the largest int64_t, which a double cannot hold exactly, so a detour through floating
// point would change it.
const Counts two{.Games = -1, .Steps = 9223372036854775807, .BestLevel = 0, .Pieces = 0,
                 .Bonus = 0, .Shots = 0, .Hit = {0, 0, 10}, .Squash = {}, .BestDrop = 0};

// The expected text for LifeP = {one, two}: the first entry is saved as Life, the second as Life2.
// Zeros are written out, and no newline follows the last brace.
const char* const savedBytes =
    "{\n"
    " \"Life\": {\n"
    "  \"Games\": 3,\n"
    "  \"Steps\": 1234,\n"
    "  \"BestLevel\": 7,\n"
    "  \"Pieces\": 12,\n"
    "  \"Bonus\": 5,\n"
    "  \"Shots\": 40,\n"
    "  \"Hit\": [\n"
    "   1,\n"
    "   2,\n"
    "   3\n"
    "  ],\n"
    "  \"Squash\": [\n"
    "   4,\n"
    "   5,\n"
    "   6\n"
    "  ],\n"
    "  \"BestDrop\": 8000\n"
    " },\n"
    " \"Life2\": {\n"
    "  \"Games\": -1,\n"
    "  \"Steps\": 9223372036854775807,\n"
    "  \"BestLevel\": 0,\n"
    "  \"Pieces\": 0,\n"
    "  \"Bonus\": 0,\n"
    "  \"Shots\": 0,\n"
    "  \"Hit\": [\n"
    "   0,\n"
    "   0,\n"
    "   10\n"
    "  ],\n"
    "  \"Squash\": [\n"
    "   0,\n"
    "   0,\n"
    "   0\n"
    "  ],\n"
    "  \"BestDrop\": 0\n"
    " }\n"
    "}";

TEST_F(StatsFile, SaveWritesTheAllTimeCountersExactly) {
  auto t = stats::New(g);
  t->LifeP = {one, two};
  t->GameP[0].Shots = 77;  // per-game counters are not stored
  t->Dirty = true;
  EXPECT_TRUE(t->Save(path));
  EXPECT_FALSE(t->Dirty);
  EXPECT_EQ(files::ReadAll(path), savedBytes);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The file is written by hand; the JSON library's own dump with an indent of
// one is what it has always been, for every value a counter can hold.
TEST(StatsEncode, IsTheJSONLibrarysDumpForAnyCounters) {
  // The smallest value has no positive counterpart in int64_t, so code that negates it before
  // printing digits would overflow. 9, 10, 99 and 100 sit where the number of digits changes.
  const int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  const Counts extremes{.Games = lo, .Steps = hi, .BestLevel = -7, .Pieces = 1000000000000, .Bonus = 9,
                        .Shots = 10, .Hit = {lo, 0, hi}, .Squash = {-1, 99, 100}, .BestDrop = lo + 1};
  const std::vector<std::array<Counts, 2>> cases = {{one, two}, {Counts{}, Counts{}}, {extremes, one}, {two, extremes}};
  auto asJSON = [](const Counts& c) {
    // ordered_json keeps the keys in the order they are added. The plain json type sorts them and
    // would put BestDrop first.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["Games"] = c.Games;
    j["Steps"] = c.Steps;
    j["BestLevel"] = c.BestLevel;
    j["Pieces"] = c.Pieces;
    j["Bonus"] = c.Bonus;
    j["Shots"] = c.Shots;
    j["Hit"] = c.Hit;
    j["Squash"] = c.Squash;
    j["BestDrop"] = c.BestDrop;
    return j;
  };
  game::Game g;
  std::string kept;
  for (size_t i = 0; i < cases.size(); i++) {
    auto t = stats::New(g);
    t->LifeP = cases[i];
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["Life"] = asJSON(cases[i][0]);
    j["Life2"] = asJSON(cases[i][1]);
    EXPECT_EQ(stats::encode(*t), j.dump(1)) << "case " << i;
    // Into a buffer that held a longer file: replaced whole, in place.
    kept.reserve(4096);
    // Taken after reserve, which may itself move the buffer. From the second case on, kept still
    // holds the previous text, and the all-zero case is shorter than the one before it, so an old
    // tail left behind would show.
    const char* before = kept.data();
    stats::encodeInto(*t, kept);
    EXPECT_EQ(kept, j.dump(1)) << "case " << i;
    EXPECT_EQ(kept.data(), before) << "case " << i << ": the buffer was made again";
  }
}

TEST_F(StatsFile, SaveReplacesAnOlderFileAndLoadReadsItBack) {
  // Longer than the JSON that replaces it, so a save that overwrote the start without dropping the
  // rest would leave x's behind and spoil the load.
  write(std::string(5000, 'x'));
  auto t = stats::New(g);
  t->LifeP = {one, two};
  ASSERT_TRUE(t->Save(path));

  auto back = stats::New(g);
  back->Load(path);
  EXPECT_EQ(back->LifeP[0], one);
  EXPECT_EQ(back->LifeP[1], two);
  EXPECT_FALSE(back->Dirty);
}

TEST_F(StatsFile, FailedSaveReportsThePathAndClearsDirty) {
  auto t = stats::New(g);
  t->Dirty = true;
  // The folder is never created, and the direct save does not make it, unlike the save through a
  // Writer in the last test.
  std::string bad = (dir / "missing" / "stats.json").string();
  result::Done err = t->Save(bad);
  ASSERT_FALSE(err);
  EXPECT_EQ(err.error().Message(), bad + ": cannot write the statistics file");
  EXPECT_EQ(err.kind(), result::Kind::Unwritable) << "a folder that is not there takes no file";
  // The error has two layers: the tracker's message outside, the file layer's as its cause. The
  // pointer is asserted before the next line follows it.
  ASSERT_NE(err.error().cause, nullptr);
  EXPECT_EQ(err.error().cause->Message(), bad + ": cannot write the file (the old one stays)");
  EXPECT_FALSE(t->Dirty) << "not retried until something changes again";
  EXPECT_FALSE(fs::exists(bad));
}

// Loads over a tracker whose all-time counters and Dirty flag are already set.
struct LoadCase {
  const char* name;
  const char* text;  // nullptr: no file at all
  // False means the text is rejected as a whole, and both entries of LifeP stay at before.
  bool changes;
  Counts life1 = {}, life2 = {};  // when it changes
};

class Load : public StatsFile, public testing::WithParamInterface<LoadCase> {};

// Nine everywhere, a value no case expects from a load, so a counter left alone can be told from
// one that was loaded or zeroed.
const Counts before{.Games = 9, .Steps = 9, .BestLevel = 9, .Pieces = 9, .Bonus = 9,
                    .Shots = 9, .Hit = {9, 9, 9}, .Squash = {9, 9, 9}, .BestDrop = 9};

TEST_P(Load, RestoresOrLeavesTheCounters) {
  const auto& c = GetParam();
  if (c.text) write(c.text);
  auto t = stats::New(g);
  t->LifeP = {before, before};
  t->Dirty = true;
  t->Load(path);
  EXPECT_EQ(t->LifeP[0], c.changes ? c.life1 : before);
  EXPECT_EQ(t->LifeP[1], c.changes ? c.life2 : before);
  EXPECT_TRUE(t->Dirty) << "loading never touches Dirty";
}

// WrongTypeAfterGoodPart has a valid Life ahead of the bad BestDrop, so nothing may be applied
// until the whole text has passed. CounterTooLarge is one above the int64_t maximum. In the cases
// that change the counters, a key that is absent or null gives zero, not the old nine: OnlyLifeSet
// ends with Life2 all zero. Short arrays are filled with zeros; extra elements and unknown keys
// are ignored.
INSTANTIATE_TEST_SUITE_P(
    Tracker, Load,
    testing::Values(
        LoadCase{"MissingFile", nullptr, false},
        LoadCase{"EmptyFile", "", false},
        LoadCase{"NotJSON", "these are not statistics", false},
        LoadCase{"Truncated", "{\"Life\": {\"Games\": 3,", false},
        LoadCase{"TrailingText", "{\"Life\": {\"Games\": 3}} and more", false},
        LoadCase{"TopLevelArray", "[1, 2]", false},
        LoadCase{"TopLevelNull", "null", false},
        LoadCase{"CounterAsText", "{\"Life\": {\"Games\": \"3\"}}", false},
        LoadCase{"CounterWithFraction", "{\"Life\": {\"Games\": 1.5}}", false},
        LoadCase{"CounterAsBoolean", "{\"Life2\": {\"Steps\": true}}", false},
        LoadCase{"CounterTooLarge", "{\"Life\": {\"Games\": 9223372036854775808}}", false},
        LoadCase{"HitNotAnArray", "{\"Life\": {\"Hit\": 5}}", false},
        LoadCase{"HitElementAsText", "{\"Life\": {\"Hit\": [1, \"2\", 3]}}", false},
        LoadCase{"LifeNotAnObject", "{\"Life\": [3]}", false},
        LoadCase{"WrongTypeAfterGoodPart",
                 "{\"Life\": {\"Games\": 4}, \"Life2\": {\"BestDrop\": {}}}", false},
        LoadCase{"OnlyLifeSet", "{\"Life\": {\"Games\": 3, \"BestDrop\": 1000}}", true,
                 {.Games = 3, .BestDrop = 1000}, {}},
        LoadCase{"EmptyObjectZeroesBoth", "{}", true, {}, {}},
        LoadCase{"ShortArrayFillsWithZeros", "{\"Life2\": {\"Hit\": [1, 2]}}", true,
                 {}, {.Hit = {1, 2, 0}}},
        LoadCase{"LongArrayKeepsThree", "{\"Life\": {\"Squash\": [1, 2, 3, 4]}}", true,
                 {.Squash = {1, 2, 3}}, {}},
        LoadCase{"UnknownKeysAndNegativeCounters",
                 "{\"Life\": {\"Games\": -5, \"Extra\": 1}, \"Other\": true}", true,
                 {.Games = -5}, {}},
        LoadCase{"NullMeansAbsent", "{\"Life\": {\"Games\": null}, \"Life2\": null}", true,
                 {}, {}},
        LoadCase{"Int64Limits",
                 "{\"Life\": {\"Steps\": 9223372036854775807, \"Games\": -9223372036854775808}}",
                 true, {.Games = INT64_MIN, .Steps = INT64_MAX}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that is there but cannot be read is never replaced: its counters
// were not loaded, and a save would put zeros over them.
struct KeepCase {
  const char* name;
  void (*make)(const std::string& path);  // leaves something at path
};

std::string padded() {
  std::string s = savedBytes;
  // The spaces go in after the opening brace, where JSON allows them, so size is the one reason
  // this file is turned away.
  return s.insert(1, files::ReadLimit, ' ');  // valid, but past the read limit
}

class KeepUnread : public StatsFile, public testing::WithParamInterface<KeepCase> {};

TEST_P(KeepUnread, SaveLeavesTheFileAlone) {
  GetParam().make(path);
  bool folder = fs::is_directory(path);
  // Read with twice the limit, since the normal one would refuse the padded file. A folder has no
  // bytes to compare and gets an empty string.
  auto before = folder ? "" : *files::ReadAll(path, files::ReadLimit * 2);
  auto t = stats::New(g);
  t->Load(path);
  EXPECT_EQ(t->LifeP[0], Counts{});
  t->LifeP[0].Games = 1;
  t->Dirty = true;
  result::Done err = t->Save(path);
  ASSERT_FALSE(err);
  EXPECT_EQ(err.kind(), result::Kind::Unreadable);
  EXPECT_EQ(err.error().Message(), path + ": not replaced: the statistics file there could not be read");
  files::Writer w;
  // The save through a Writer has to refuse at once as well. Flushing afterwards shows that
  // nothing was queued before the refusal.
  EXPECT_FALSE(t->Save(path, w));
  w.Flush();
  EXPECT_EQ(fs::is_directory(path), folder);
  if (!folder) {
    EXPECT_EQ(*files::ReadAll(path, files::ReadLimit * 2), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tracker, KeepUnread,
    testing::Values(KeepCase{"OverTheReadLimit", [](const std::string& p) { std::ofstream(p) << padded(); }},
                    KeepCase{"AFolder", [](const std::string& p) { fs::create_directory(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatsFile, AFileWithoutReadPermissionIsNeverReplaced) {
  write(savedBytes);
  ::chmod(path.c_str(), 0200);  // writable, not readable
  testing::givePlainUser(dir);
  // Root can read a file whatever its mode, so under root the 0200 above would not make the load
  // fail. The verdict comes back as the lambda's bool and is checked out here.
  EXPECT_TRUE(testing::asPlainUser([&] {
    game::Game board;
    auto t = stats::New(board);
    t->Load(path);
    t->Dirty = true;
    return t->Save(path).kind() == result::Kind::Unreadable;
  }));
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(files::ReadAll(path), savedBytes);
}

// A missing file or a damaged one is written over: there is nothing to keep.
TEST_F(StatsFile, MissingOrDamagedFilesAreReplaced) {
  // The cast is needed because no single list type can be deduced from nullptr and string
  // literals. The last text is valid JSON with a wrong type, which counts as damaged, not as
  // unreadable.
  for (const char* before : {static_cast<const char*>(nullptr), "not json", "{\"Life\": 5}"}) {
    SCOPED_TRACE(before ? before : "missing");
    // Drops the file the previous pass saved, so the missing and damaged cases don't mix. On the
    // first pass there is none, and remove just returns false.
    fs::remove(path);
    if (before) write(before);
    auto t = stats::New(g);
    t->Load(path);
    t->LifeP = {one, two};
    ASSERT_TRUE(t->Save(path));
    EXPECT_EQ(files::ReadAll(path), savedBytes);
  }
}

TEST_F(StatsFile, SaveThroughTheWriterMakesTheBytesAtOnce) {
  auto t = stats::New(g);
  t->LifeP = {one, two};
  t->Dirty = true;
  files::Writer w;
  // The folder sub does not exist yet; saving through the writer creates it. Dirty is cleared when
  // the bytes are handed over, without waiting for Flush.
  ASSERT_TRUE(t->Save((dir / "sub" / "stats.json").string(), w));
  EXPECT_FALSE(t->Dirty);
  t->LifeP = {};  // later changes are not in the bytes already handed over
  w.Flush();
  EXPECT_EQ(files::ReadAll((dir / "sub" / "stats.json").string()), savedBytes);
}

}  // namespace
