#include "files/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class Files : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "files-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir;
};

// Names beyond ASCII (and beyond Latin-1) survive the trip through the
// filesystem: made, written, read, listed and given back as the same UTF-8.
TEST_F(Files, NonASCIINamesRoundTrip) {
  for (const std::string name : {"Zoë", "ロム セット", "naïve café.zip"}) {
    SCOPED_TRACE(name);
    std::string sub = files::UTF8Of(files::PathOf(dir) / files::PathOf(name));
    ASSERT_TRUE(files::MakeDirs(sub));
    std::string path = files::UTF8Of(files::PathOf(sub) / files::PathOf(name));
    ASSERT_TRUE(files::WriteAtomic(path, name));
    EXPECT_EQ(files::ReadAll(path), name);

    std::vector<std::string> listed;
    for (const auto& e : fs::directory_iterator(files::PathOf(sub))) listed.push_back(files::UTF8Of(e.path().filename()));
    EXPECT_EQ(listed, std::vector<std::string>{name});
    EXPECT_EQ(files::UTF8Of(files::PathOf(path).filename()), name);
  }
}

TEST(FilesEnv, UnsetIsEmptyAndValuesComeBackWhole) {
  ::unsetenv("KESTROVE_FILES_TEST");
  EXPECT_EQ(files::Env("KESTROVE_FILES_TEST"), "");
  ::setenv("KESTROVE_FILES_TEST", "/home/zoë/ロム", 1);
  EXPECT_EQ(files::Env("KESTROVE_FILES_TEST"), "/home/zoë/ロム");
  ::unsetenv("KESTROVE_FILES_TEST");
}

// Files are read whole up to a bound far beyond any file of the program's own
// (preferences of a word, switches and statistics of a few hundred bytes);
// past it the file counts as unreadable rather than filling memory.
TEST_F(Files, ReadAllTakesLargeFilesUpToItsBound) {
  struct testCase {
    const char* name;
    uint64_t size;
    bool read;
  };
  const testCase cases[] = {
      {"empty", 0, true},
      {"two mebibytes", 2 << 20, true},
      {"exactly the bound", files::ReadLimit, true},
      {"one byte past it", files::ReadLimit + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/big";
    ASSERT_TRUE(files::WriteAtomic(path, ""));
    fs::resize_file(path, c.size);  // sparse: no real disk space
    auto got = files::ReadAll(path);
    ASSERT_EQ(got.has_value(), c.read);
    if (got) {
      EXPECT_EQ(got->size(), c.size);
    }
  }
}

}  // namespace
