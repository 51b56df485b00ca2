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

}  // namespace
