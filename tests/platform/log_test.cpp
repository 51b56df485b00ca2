// The log entry and the log file that fatal errors go to where no one reads
// the standard error stream.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/fatal.h"
#include "platform/runner.h"

namespace fs = std::filesystem;

namespace {

struct LogFile : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "log-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string read(const fs::path& p) const {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

const std::regex entry(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ([^]*)\n)");

TEST(LogEntry, DateAndTimeThenTheMessage) {
  std::smatch m;
  std::string e = platform::LogEntry("audio: no device");
  ASSERT_TRUE(std::regex_match(e, m, entry)) << e;
  EXPECT_EQ(m[1], "audio: no device");
}

TEST_F(LogFile, EntriesAreAppendedNeverReplaced) {
  ASSERT_TRUE(platform::AppendLog(dir.string(), "first"));
  ASSERT_TRUE(platform::AppendLog(dir.string(), "second"));
  std::string text = read(dir / "kestrove.log");
  auto cut = text.find('\n') + 1;
  std::smatch m;
  std::string a = text.substr(0, cut), b = text.substr(cut);
  ASSERT_TRUE(std::regex_match(a, m, entry)) << text;
  EXPECT_EQ(m[1], "first");
  ASSERT_TRUE(std::regex_match(b, m, entry)) << text;
  EXPECT_EQ(m[1], "second");
}

// The ROM problem is several lines: the file holds them as the window shows them.
TEST_F(LogFile, MessagesOfSeveralLinesStayWhole) {
  ASSERT_TRUE(platform::AppendLog(dir.string(), "ROM set not found.\n\nPut kestrove.zip"));
  EXPECT_NE(read(dir / "kestrove.log").find(" ROM set not found.\n\nPut kestrove.zip\n"), std::string::npos);
}

TEST_F(LogFile, TheConfigurationDirectoryIsMadeWhenMissing) {
  fs::path deep = dir / "AppData" / "Roaming" / "kestrove";
  ASSERT_TRUE(platform::AppendLog(deep.string(), "window: cannot create"));
  EXPECT_TRUE(fs::is_regular_file(deep / "kestrove.log"));
}

TEST_F(LogFile, NoDirectoryOrAnUnwritableOneIsReportedNotThrown) {
  EXPECT_FALSE(platform::AppendLog("", "lost"));
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(platform::AppendLog((dir / "file").string(), "lost"));  // a file where the directory should be
  EXPECT_FALSE(platform::AppendLog((dir / "file" / "sub").string(), "lost"));
}

// A log is never a file that only grows: past its bound the oldest entries go,
// whole, and the newest stay.
TEST_F(LogFile, ALogPastItsBoundKeepsItsNewestWholeEntries) {
  std::string old;
  for (int i = 0; old.size() <= platform::LogLimit; i++) {
    old += platform::LogEntry("entry " + std::to_string(i) + (i % 3 ? "" : "\nof two lines"));
  }
  std::ofstream(dir / "kestrove.log", std::ios::binary) << old;
  ASSERT_TRUE(platform::AppendLog(dir.string(), "newest"));
  std::string text = read(dir / "kestrove.log");
  EXPECT_LT(text.size(), platform::LogLimit);
  EXPECT_GT(text.size(), platform::LogLimit / 4);
  const size_t last = text.rfind("newest");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(text.substr(last), "newest\n");
  // It starts at an entry, and what it keeps of the old file is its end.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d entry \d+)")))
      << text.substr(0, 60);
  const std::string kept = text.substr(0, text.size() - platform::LogEntry("newest").size());
  EXPECT_TRUE(old.ends_with(kept));
  EXPECT_FALSE(kept.starts_with("of two lines"));

  // Below the bound nothing goes.
  ASSERT_TRUE(platform::AppendLog(dir.string(), "one more"));
  EXPECT_TRUE(read(dir / "kestrove.log").starts_with(text));
}

// A fatal error with the log file as a sink: the line on the standard error
// stream and the same message in the file.
// A log that grew past any read limit (17 MB) is trimmed all the same.
TEST_F(LogFile, AHugeLogIsTrimmedToo) {
  const fs::path log = dir / platform::LogFileName;
  {
    std::ofstream f(log, std::ios::binary);
    const std::string entry = platform::LogEntry(std::string(200, 'x'));
    for (size_t n = 0; n < (size_t(17) << 20); n += entry.size()) f << entry;
  }
  ASSERT_TRUE(platform::AppendLog(dir.string(), "the newest"));
  EXPECT_LE(fs::file_size(log), platform::LogLimit);
  std::ifstream f(log, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(text.find("the newest"), std::string::npos);
  EXPECT_TRUE(text.starts_with(platform::LogEntry(std::string(200, 'x')).substr(0, 4)));
}

TEST_F(LogFile, FatalErrorsReachTheLogFileWhenAsked) {
  ::testing::internal::CaptureStderr();
  platform::ReportFatal("Kestrove cannot start: no sound output", dir.string(), {true, false});
  std::string err = ::testing::internal::GetCapturedStderr();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(err, m, entry)) << err;
  EXPECT_EQ(m[1], "Kestrove cannot start: no sound output");
  EXPECT_EQ(read(dir / "kestrove.log"), err);
}

// A fault of the game program: its message as it stands on the standard error
// stream, and in the file what happened.
TEST_F(LogFile, GameFaultsSayWhatStoppedInTheFile) {
  ::testing::internal::CaptureStderr();
  platform::ReportFault("bad entry", dir.string(), {true, false});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bad entry\n");
  std::string logged = read(dir / "kestrove.log");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(logged, m, entry)) << logged;
  EXPECT_EQ(m[1], "Kestrove stopped: the game program failed (bad entry)");
}

TEST_F(LogFile, FatalErrorsStayOffTheFileWhenNotAsked) {
  ::testing::internal::CaptureStderr();
  platform::ReportFatal("audio: none", dir.string(), {false, false});
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("audio: none"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "kestrove.log"));
}

#ifndef _WIN32
// On Linux the log file always takes the message; a box only where there is a
// display and the standard error stream reaches no terminal (a menu launch).
TEST(PlatformSinks, ABoxOnlyWithADisplayAndNoTerminal) {
  const char* was = std::getenv("DISPLAY");
  std::string saved = was ? was : "";
  const char* wasWayland = std::getenv("WAYLAND_DISPLAY");
  std::string savedWayland = wasWayland ? wasWayland : "";
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_TRUE(platform::PlatformSinks().logFile);
  EXPECT_FALSE(platform::PlatformSinks().messageBox) << "a box without a display";
  ::setenv("DISPLAY", ":99", 1);
  EXPECT_EQ(platform::PlatformSinks().messageBox, ::isatty(2) == 0);
  if (was) {
    ::setenv("DISPLAY", saved.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  if (wasWayland) ::setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}
#endif

}  // namespace
