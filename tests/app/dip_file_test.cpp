// dips.json: loading, saving, its path and its failures.
#include "app/dips_fixture.h"

namespace dipstest {
namespace {

// --- dips.json ------------------------------------------------------------

TEST_F(Dips, LoadingTheFile) {
  struct testCase {
    const char* name;
    // Kept apart from an empty string, which stands for a file that exists but has no content.
    std::optional<std::string> file;  // nothing: no file at all
    uint8_t dsw1, dsw2;
  };
  // A file is taken whole or not at all. In a valid object an absent member sets its byte to 0,
  // but one bad member leaves both bytes at the factory values, even if the other was fine.
  // Numbers are cut to 8 bits: 319 is 256 + 63 and gives 0x3F, and -255 gives 1.
  const testCase cases[] = {
      {"no file keeps the factory bytes", std::nullopt, 0x3F, 0xEB},
      {"both members", R"({"DSW1":12,"DSW2":34})", 12, 34},
      {"an absent member is 0", R"({"DSW1":63})", 0x3F, 0x00},
      {"an empty object zeroes both", "{}", 0, 0},
      {"null counts as absent", R"({"DSW1":null,"DSW2":7})", 0, 7},
      {"only the low 8 bits", R"({"DSW1":319,"DSW2":256})", 0x3F, 0x00},
      {"negative numbers wrap", R"({"DSW1":-1,"DSW2":-255})", 0xFF, 0x01},
      {"names in any case", R"({"dsw1":1,"Dsw2":2})", 1, 2},
      {"the last spelling wins", R"({"DSW1":1,"dsw1":9,"DSW2":2})", 9, 2},
      {"other members are ignored, whatever their type", R"({"x":"y","DSW1":5,"DSW12":[],"DSW2":6})", 5, 6},
      {"whitespace and order do not matter", " {\n \"DSW2\" : 8 ,\n \"DSW1\" : 4\n}\n", 4, 8},
      {"a string member ignores the file", R"({"DSW1":"63","DSW2":1})", 0x3F, 0xEB},
      {"a fraction ignores the file", R"({"DSW1":1,"DSW2":1.5})", 0x3F, 0xEB},
      {"a boolean ignores the file", R"({"DSW1":true})", 0x3F, 0xEB},
      {"an object member ignores the file", R"({"DSW2":{"v":1}})", 0x3F, 0xEB},
      {"a number beyond 64 bits ignores the file", R"({"DSW1":18446744073709551616})", 0x3F, 0xEB},
      {"malformed JSON", R"({"DSW1":12,)", 0x3F, 0xEB},
      {"trailing garbage", R"({"DSW1":12}x)", 0x3F, 0xEB},
      {"not an object", "[63,235]", 0x3F, 0xEB},
      {"an empty file", "", 0x3F, 0xEB},
      {"a file padded beyond a mebibyte", R"({"DSW1":12,"DSW2":34})" + std::string(2 << 20, ' '), 12, 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row's file must go, or a row without a file would read it.
    fs::remove_all(tmp / "config");
    if (c.file) writeFile(*c.file);
    game::Game g;
    app::loadDips(g);
    EXPECT_EQ(g.DSW1, c.dsw1);
    EXPECT_EQ(g.DSW2, c.dsw2);
  }
}

TEST_F(Dips, PathFollowsTheConfigurationDirectory) {
  EXPECT_EQ(app::dipsFile(), path);
  noConfigDir();
  // An empty path stands for having nowhere to load from or save to.
  EXPECT_EQ(app::dipsFile(), "");
}

TEST_F(Dips, SavingWritesCompactBytesWithTheDirectories) {
  start();
  EXPECT_FALSE(fs::exists(tmp / "config")) << "nothing is written before a change";
  // Saving does not ask whether anything changed: the factory bytes are written too, and the
  // missing directories are created on the way.
  a->saveDips();
  EXPECT_EQ(fileBytes(), R"({"DSW1":63,"DSW2":235})");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // The two ends of a byte's range must come out as plain unsigned decimals, 0 and 255.
  a->g->DSW1 = 0;
  a->g->DSW2 = 0xFF;
  a->saveDips();
  EXPECT_EQ(fileBytes(), R"({"DSW1":0,"DSW2":255})");
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
    (void)e;
    entries++;
  }
  // The one entry is dips.json itself.
  EXPECT_EQ(entries, 1);
}

TEST_F(Dips, SavedBytesComeBackAtTheNextStart) {
  start();
  a->g->DSW1 = 0x12;
  a->g->DSW2 = 0x80;
  a->saveDips();
  start();
  EXPECT_EQ(a->g->DSW1, 0x12);
  EXPECT_EQ(a->g->DSW2, 0x80);
  // The editor's start-up snapshot holds the loaded bytes: nothing is pending.
  EXPECT_EQ(a->dip->Boot, (std::vector<uint8_t>{0x12, 0x80}));
  EXPECT_FALSE(a->dip->Pending());
}

TEST_F(Dips, AFailedWriteIsQuietAndTheNextChangeTriesAgain) {
  // A plain file where the directory should be.
  fs::create_directories(tmp / "config");
  // With a plain file under the directory's name, the directory cannot be created and the save has
  // to fail.
  std::ofstream(tmp / "config" / "kestrove") << "in the way";
  start();
  a->g->DSW1 = 1;
  a->saveDips();
  // The failed save must not undo the switch on the running board.
  EXPECT_EQ(a->g->DSW1, 1);
  fs::remove(tmp / "config" / "kestrove");
  // With the obstacle gone the same call succeeds, so an earlier failure must not turn saving off
  // for the rest of the run.
  a->saveDips();
  EXPECT_EQ(fileBytes(), R"({"DSW1":1,"DSW2":235})");
}

TEST_F(Dips, NoConfigurationDirectoryMeansNoFile) {
  writeFile(R"({"DSW1":1,"DSW2":2})");  // out of reach without the variable
  noConfigDir();
  start();
  EXPECT_EQ(a->g->DSW1, 0x3F);
  a->dip->Click(a->dip->Hits()[0]);  // the editor still works
  EXPECT_EQ(a->g->DSW1, 0x3E);
  // The click changed the board to 0x3E, yet the old file still holds 1 and 2: without a directory
  // nothing is written to the earlier path.
  EXPECT_EQ(fileBytes(), R"({"DSW1":1,"DSW2":2})");
}

}  // namespace
}  // namespace dipstest
