// Finding the ROM archives and the ROM problem texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "platform/debugfont.h"

namespace fs = std::filesystem;

namespace {

// Checks how the program picks ROM archives from the command line or the usual folders, and what
// text it shows when loading fails. The search tests build a temporary tree with sandbox, since
// the search looks in the process's working directory as well as in the two folders passed to it.
// The problem tests turn hand-made or real loader errors into text with romProblem. The last tests
// follow that text through windowText, which wraps it, to the pixels errApp draws.
struct sandbox {
  // Keyed by process id alone, so two sandboxes alive in one process would share a tree, and the
  // first destroyed would delete it for both.
  fs::path root = fs::temp_directory_path() / ("kes-roms-" + std::to_string(::getpid()));
  // Read before the constructor body moves the process into the tree; the destructor needs the
  // earlier folder.
  fs::path old = fs::current_path();
  sandbox() {
    fs::create_directories(root / "cwd");
    fs::create_directories(root / "bin" / "roms");
    fs::create_directories(root / "home");
    fs::current_path(root / "cwd");
  }
  ~sandbox() {
    // Leave the tree before deleting it, or the process would be left in a folder that no longer
    // exists and later tests would inherit it.
    fs::current_path(old);
    fs::remove_all(root);
  }
  void touch(const fs::path& p) const { std::ofstream(p) << "x"; }
};

// Once a path is given, the folders are not searched. Order, duplicates, the empty argument and
// the unnormalised spelling are all kept; just the program name and the option drop out.
TEST(FindROMs, CommandLinePathsAsGiven) {
  EXPECT_EQ(app::findROMs({"kestrove", "b.zip", "--classic", "", "./a/../a.zip", "b.zip"}, "/x", "/h"),
            (std::vector<std::string>{"b.zip", "", "./a/../a.zip", "b.zip"}));
}

// The order is working directory, roms beside the executable, then home, with kestrove.zip before
// orvell.zip inside one folder. An option alone does not count as a path, so the search still
// runs.
TEST(FindROMs, CandidateDirectoriesInOrder) {
  sandbox s;
  s.touch(s.root / "bin" / "roms" / "kestrove.zip");
  s.touch(s.root / "cwd" / "orvell.zip");
  s.touch(s.root / "home" / "kestrove.zip");
  s.touch(s.root / "home" / "orvell.zip");
  auto got = app::findROMs({"kestrove", "--classic"}, (s.root / "bin").string(), (s.root / "home").string());
  std::vector<std::string> want = {
      (s.root / "cwd" / "orvell.zip").string(),
      (s.root / "bin" / "roms" / "kestrove.zip").string(),
      (s.root / "home" / "kestrove.zip").string(),
      (s.root / "home" / "orvell.zip").string(),
  };
  EXPECT_EQ(got, want);
}

TEST(FindROMs, AnInstalledSetInShareComesAfterEveryOtherPlace) {
  sandbox s;
  fs::create_directories(s.root / "usr" / "bin");
  fs::create_directories(s.root / "usr" / "share" / "kestrove");
  s.touch(s.root / "usr" / "share" / "kestrove" / "kestrove.zip");
  // The installed place is reached from the executable's folder: usr/bin leads to
  // usr/share/kestrove.
  std::string exe = (s.root / "usr" / "bin").string();
  EXPECT_EQ(app::findROMs({"kestrove"}, exe, (s.root / "home").string()),
            (std::vector<std::string>{(s.root / "usr" / "share" / "kestrove" / "kestrove.zip").string()}));
  s.touch(s.root / "home" / "kestrove.zip");
  EXPECT_EQ(app::findROMs({"kestrove"}, exe, (s.root / "home").string()),
            (std::vector<std::string>{(s.root / "home" / "kestrove.zip").string(),
                                      (s.root / "usr" / "share" / "kestrove" / "kestrove.zip").string()}));
  // Without the executable's folder there is no installed place to look in.
  EXPECT_EQ(app::findROMs({"kestrove"}, "", (s.root / "nohome").string()), std::vector<std::string>{});
}

TEST(FindROMs, OneArchiveReachedTwiceIsListedOnce) {
  sandbox s;
  s.touch(s.root / "cwd" / "kestrove.zip");
  // Executable folder and home are both the working directory here, so the same file turns up by
  // more than one route.
  auto got = app::findROMs({"kestrove"}, (s.root / "cwd").string(), (s.root / "cwd").string());
  EXPECT_EQ(got, (std::vector<std::string>{(s.root / "cwd" / "kestrove.zip").string()}));
}

// Inner empty lines are kept, but a final line feed adds no empty entry, which matters to the line
// counts below.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(RomProblem, SetNotFoundFitsTheWindow) {
  assets::Error e = result::Fail(result::Kind::Missing, "no ROM set");
  std::string text = app::romProblem(e, {});
  auto ls = lines(text);
  EXPECT_EQ(ls.size(), 11u);
  EXPECT_EQ(ls[0], "ROM set not found.");
  EXPECT_EQ(ls[1], "");
  EXPECT_EQ(ls[5], "");
  for (const auto& l : ls) EXPECT_LE(l.size(), 33u) << l;
}

TEST(RomProblem, MissingFilesInLinesOfThree) {
  auto m = std::make_shared<assets::MissingError>();
  // Seven names give rows of three, three and one, each name with a space before it.
  m->Missing = {"a1", "b2", "c3", "d4", "e5", "f6", "g7"};
  auto e = std::make_shared<assets::Error>(result::Fail(result::Kind::Missing, m->Error(), *m));
  EXPECT_EQ(app::romProblem(*e, {"/some/where/kestrove.zip", "x/orvell.zip"}),
            "Not found:\n  kestrove.zip\n  orvell.zip\n\nbut these files are missing:\n"
            " a1 b2 c3\n d4 e5 f6\n g7");
  // The flag adds a paragraph after the names, so the text no longer ends at g7.
  m->Orvell = true;
  e = std::make_shared<assets::Error>(result::Fail(result::Kind::Missing, m->Error(), *m));
  std::string with = app::romProblem(*e, {"kestrove.zip"});
  auto at = with.find(" g7\n\n");
  ASSERT_NE(at, std::string::npos);
  // The searched string is five characters long, so at + 5 is where the added paragraph starts.
  auto para = lines(with.substr(at + 5));
  EXPECT_EQ(para.size(), 6u);
  for (const auto& l : para) EXPECT_LE(l.size(), 33u) << l;
  EXPECT_NE(with.find("orv-p1.bin"), std::string::npos);
}

TEST(RomProblem, FoundListsTheLastElementOfEachPath) {
  struct testCase {
    const char* path;
    const char* shown;
    const char* heading;
  };
  // The heading depends on whether the path exists on disk. The relative names are looked up in
  // the directory the test runs in, which must hold no kestrove.zip or roms.
  const testCase cases[] = {
      {"kestrove.zip", "kestrove.zip", "Not found:"},
      {"/some/where/kestrove.zip", "kestrove.zip", "Not found:"},
      {"roms/", "roms", "Not found:"},  // a folder as shell completion writes it
      {"roms//", "roms", "Not found:"},
      {"/home/me/roms/", "roms", "Not found:"},
      {"./", ".", "Found:"},
      {"/", "/", "Found:"},
      {"", ".", "Not found:"},  // an empty argument counts as a path, and names nothing
  };
  auto m = std::make_shared<assets::MissingError>();
  m->Missing = {"a1"};
  auto e = std::make_shared<assets::Error>(result::Fail(result::Kind::Missing, m->Error(), *m));
  for (const auto& c : cases) {
    EXPECT_EQ(app::romProblem(*e, {c.path}),
              std::string(c.heading) + "\n  " + c.shown + "\n\nbut these files are missing:\n a1")
        << '"' << c.path << '"';
  }
  // Both kinds: what is there first.
  EXPECT_EQ(app::romProblem(*e, {"/no/such.zip", "/"}),
            "Found:\n  /\n\nNot found:\n  such.zip\n\nbut these files are missing:\n a1");
}

TEST(RomProblem, AFolderGivenWithATrailingSlashIsListedByName) {
  sandbox s;
  fs::create_directories(s.root / "cwd" / "roms");
  s.touch(s.root / "cwd" / "roms" / "notes.txt");
  auto got = assets::LoadMulti({"roms/"});
  ASSERT_FALSE(got);
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // list of names open.
  EXPECT_EQ(app::romProblem(got.error(), {"roms/"}).rfind("Found:\n  roms\n\nbut these files are missing:\n", 0), 0u);
}

TEST(RomProblem, AnyOtherErrorIsShownAsItIs) {
  assets::Error e = result::Wrap("k.zip", result::Fail(result::Kind::Unreadable, "Not a zip archive"));
  // Errors of another kind get a fixed heading and their own message; the k.zip prefix comes from
  // Wrap, not from the path list.
  EXPECT_EQ(app::romProblem(e, {"k.zip"}), "Could not load the ROMs:\nk.zip: Not a zip archive");
}

TEST(RomProblem, ANonexistentPathListsEveryFileMissing) {
  auto got = assets::LoadMulti({"/no/such/kestrove.zip"});
  ASSERT_FALSE(got);
  std::string text = app::romProblem(got.error(), {"/no/such/kestrove.zip"});
  EXPECT_EQ(text.rfind("Not found:\n  kestrove.zip\n\nbut these files are missing:\n kes-p1.bin kes-p2.bin kes-p3.bin\n", 0), 0u);
  EXPECT_NE(text.find(" kes-map.bin"), std::string::npos);
  EXPECT_EQ(text.back(), 'n') << "no line feed after the last name";
}

// The loader's messages hold paths longer than the ROM problem window is wide:
// lines are wrapped for the window after path separators and at spaces, so
// the cause stays on screen.
TEST(RomProblem, WindowTextWrapsAtSeparatorsAndSpaces) {
  struct testCase {
    const char* name;
    const char* text;
    const char* shown;
  };
  // The limit is 38 characters. A separator stays at the end of its line: the path up to sets/
  // takes 36, and kestrove.zip: would pass the limit. A space at a break is dropped. With neither
  // to break at, 46 digits are cut into 38 and 8.
  const testCase cases[] = {
      {"ShortLinesAsTheyAre", "Could not load the ROMs:\nk.zip: Not a zip archive",
       "Could not load the ROMs:\nk.zip: Not a zip archive"},
      {"AfterASeparator", "Could not load the ROMs:\n/home/someone/Downloads/arcade/sets/kestrove.zip: Not a zip archive",
       "Could not load the ROMs:\n/home/someone/Downloads/arcade/sets/\nkestrove.zip: Not a zip archive"},
      {"AtASpaceWhichGoes", "kes-p1.bin: damaged compressed data (Zlib error: invalid block type)",
       "kes-p1.bin: damaged compressed data\n(Zlib error: invalid block type)"},
      {"WindowsSeparators", "C:\\Users\\someone\\Games\\Kestrove\\roms\\kestrove.zip: Not a zip archive",
       "C:\\Users\\someone\\Games\\Kestrove\\roms\\\nkestrove.zip: Not a zip archive"},
      {"NoPlaceToBreak", "0123456789012345678901234567890123456789012345",
       "01234567890123456789012345678901234567\n89012345"},
      {"ExactlyTheWidth", "01234567890123456789012345678901234567", "01234567890123456789012345678901234567"},
      {"ManyLines",
       "/a/very/long/path/name/that/goes/on/and/on/further/than/two/lines/of/the/window/kestrove.zip: x",
       "/a/very/long/path/name/that/goes/on/\nand/on/further/than/two/lines/of/the/\nwindow/kestrove.zip: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::windowText(c.text), c.shown);
    for (const auto& l : lines(app::windowText(c.text))) EXPECT_LE(l.size(), 38u) << l;
  }
}

TEST(RomProblem, TheDesignedTextsNeedNoWrapping) {
  assets::Error none = result::Fail(result::Kind::Missing, "no ROM set");
  auto m = std::make_shared<assets::MissingError>();
  // The whole ROM table gives the longest list of names. Three ten-character names with their
  // spaces make a row of 33; much longer names would pass 38 and be wrapped, breaking the columns.
  for (const auto& row : assets::romTable) m->Missing.push_back(row.name);
  m->Orvell = true;
  auto e = std::make_shared<assets::Error>(result::Fail(result::Kind::Missing, m->Error(), *m));
  for (const std::string& text : {app::romProblem(none, {}), app::romProblem(*e, {"/x/kestrove.zip"})}) {
    EXPECT_EQ(app::windowText(text), text);
  }
}

TEST(RomProblem, TheWindowDrawsTheWrappedText) {
  // The path line is too long for the window, so drawing e.msg unwrapped would not match the
  // expected pixels.
  app::errApp e{"Could not load the ROMs:\n/home/someone/Downloads/arcade/sets/kestrove.zip: Not a zip archive"};
  rgba::Image drawn = rgba::New(240, 240), want = rgba::New(240, 240);
  e.Draw(drawn);
  platform::DebugPrint(want, app::windowText(e.msg), 6, 6);
  EXPECT_EQ(drawn.Pix, want.Pix);
}

}  // namespace
