#include "files/files.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/plainuser.h"  // tests/files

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

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void put(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

// Symbolic links at the path: the file at the end of the chain takes the new
// bytes and every link stays a link.
struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // link name -> what it points at
  const char* target;                                       // the plain file that must hold the bytes
  bool targetExists = true;
};

class Links : public Files, public testing::WithParamInterface<LinkCase> {};

TEST_P(Links, WriteReplacesTheTargetAndKeepsTheLink) {
  const auto& c = GetParam();
  fs::create_directory(fs::path(dir) / "real");
  if (c.targetExists) put(fs::path(dir) / c.target, "old contents");
  for (auto [link, to] : c.links) {
    std::string where = to;
    if (where.starts_with("ABS/")) where = dir + "/" + where.substr(4);
    fs::create_symlink(where, fs::path(dir) / link);
  }
  std::string path = dir + "/" + c.links.front().first;
  ASSERT_TRUE(files::WriteAtomic(path, "new"));
  for (auto [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(fs::path(dir) / link)) << link;
  EXPECT_EQ(slurp(fs::path(dir) / c.target), "new");
  EXPECT_EQ(files::ReadAll(path), "new");
}

INSTANTIATE_TEST_SUITE_P(
    Files, Links,
    testing::Values(LinkCase{"Relative", {{"stats.json", "real/stats.json"}}, "real/stats.json"},
                    LinkCase{"Absolute", {{"stats.json", "ABS/real/stats.json"}}, "real/stats.json"},
                    LinkCase{"Chain",
                             {{"stats.json", "middle.json"}, {"middle.json", "real/stats.json"}},
                             "real/stats.json"},
                    LinkCase{"RelativeToTheLinksOwnFolder",
                             {{"a.json", "real/b.json"}, {"real/b.json", "c.json"}},
                             "real/c.json"},
                    LinkCase{"DanglingLinkCreatesItsTarget", {{"stats.json", "real/new.json"}},
                             "real/new.json", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, ALinkThatLeadsRoundInACircleIsNotWritten) {
  fs::create_symlink("b", fs::path(dir) / "a");
  fs::create_symlink("a", fs::path(dir) / "b");
  result::Done w = files::WriteAtomic(dir + "/a", "new");
  ASSERT_FALSE(w);
  EXPECT_EQ(w.kind(), result::Kind::Unwritable);
  EXPECT_EQ(w.message(), dir + "/a: cannot write the file (the old one stays)");
  ASSERT_NE(w.error().As<files::Unwritten>(), nullptr);
  EXPECT_EQ(w.error().As<files::Unwritten>()->path, dir + "/a");
  EXPECT_TRUE(fs::is_symlink(fs::path(dir) / "a"));
}

// A folder that cannot be made says so, with its path: here a file stands
// where a folder on the way should be.
TEST_F(Files, AFolderThatCannotBeMadeIsUnwritable) {
  put(fs::path(dir) / "file", "x");
  for (const std::string& sub : {dir + "/file", dir + "/file/below"}) {
    result::Done made = files::MakeDirs(sub);
    ASSERT_FALSE(made) << sub;
    EXPECT_EQ(made.kind(), result::Kind::Unwritable) << sub;
    EXPECT_EQ(made.message(), sub + ": cannot make the folder");
  }
}

// A folder that takes no new file, holding a file that may be written: the
// write falls back to overwriting the file where it is. As root, permissions
// do not stop anything, so these run as an ordinary user.
struct ReadOnlyCase {
  const char* name;
  mode_t fileMode;
  const char* old;
  bool written;
};

class ReadOnlyFolder : public Files, public testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyFolder, WritesTheFileInPlaceWhenItMay) {
  const auto& c = GetParam();
  fs::path sub = fs::path(dir) / "kestrove";
  fs::create_directory(sub);
  fs::path file = sub / "plus.txt";
  put(file, c.old);
  ::chmod(file.c_str(), c.fileMode);
  ::chmod(sub.c_str(), 0555);
  testing::givePlainUser(dir);
  bool ok = testing::asPlainUser([&] { return files::WriteAtomic(file.string(), "classic\n").ok() == c.written; });
  ::chmod(sub.c_str(), 0755);
  EXPECT_TRUE(ok);
  EXPECT_EQ(slurp(file), c.written ? "classic\n" : c.old);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sub)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"plus.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadOnlyFolder,
    testing::Values(ReadOnlyCase{"ShorterContentLeavesNoTail", 0644, "plus and then some\n", true},
                    ReadOnlyCase{"LongerContent", 0644, "plus\n", true},
                    ReadOnlyCase{"ReadOnlyFileStaysAsItWas", 0444, "plus\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, ReadOnlyFolderWithoutTheFileCreatesNothing) {
  fs::path sub = fs::path(dir) / "kestrove";
  fs::create_directory(sub);
  ::chmod(sub.c_str(), 0555);
  testing::givePlainUser(dir);
  bool ok = testing::asPlainUser([&] { return !files::WriteAtomic((sub / "plus.txt").string(), "plus\n"); });
  ::chmod(sub.c_str(), 0755);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(fs::is_empty(sub));
}

// A temporary file that cannot be made for any reason but the folder's
// permissions (here: its name would be too long, as with no free inode or a
// full disk) leaves the old file whole, even when writing the new one in its
// place would be cut short (here by a file size limit).
TEST_F(Files, ATemporaryFileThatCannotBeMadeLeavesTheOldFile) {
  fs::path file = fs::path(dir) / (std::string(250, 's') + ".krec");
  const std::string old(4096, 'o');
  put(file, old);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::_exit(files::WriteAtomic(file.string(), std::string(8192, 'n')) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the write must fail";
  EXPECT_EQ(slurp(file), old);
}

// A FIFO in a read-only folder is no file to overwrite: the write fails at
// once instead of waiting for a reader.
TEST_F(Files, AFIFOInAReadOnlyFolderIsNotWaitedFor) {
  fs::path sub = fs::path(dir) / "kestrove";
  fs::create_directory(sub);
  fs::path fifo = sub / "plus.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ::chmod(sub.c_str(), 0555);
  testing::givePlainUser(dir);
  bool ok = testing::asPlainUser([&] {
    ::alarm(5);  // a write that waits is killed, and the test fails
    return !files::WriteAtomic(fifo.string(), "plus\n");
  });
  ::chmod(sub.c_str(), 0755);
  EXPECT_TRUE(ok);
}

// A file the user made private stays private, through a link as well.
TEST_F(Files, AWriteKeepsTheFilesPermissions) {
  fs::path target = fs::path(dir) / "real-stats.json";
  fs::path link = fs::path(dir) / "stats.json";
  put(target, "{}");
  ::chmod(target.c_str(), 0600);
  fs::create_symlink(target, link);
  ASSERT_TRUE(files::WriteAtomic(link.string(), "{\"Life\":{}}"));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(files::WriteAtomic((fs::path(dir) / "new.txt").string(), "x"));
  ASSERT_EQ(::stat((fs::path(dir) / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Only our own leftovers go: the dot, the file's name, a dot and mkstemp's
// six letters or digits (or ".tmp" on Windows).
TEST_F(Files, RemoveStaleTakesOnlyOurTemporaryFiles) {
  const std::vector<std::string> ours = {".stats.json.AbC123", ".stats.json.000000", ".stats.json.tmp"};
  const std::vector<std::string> theirs = {"stats.json",          ".stats.json.AbC12",  ".stats.json.AbC1234",
                                           ".stats.json.Ab-123",  "stats.json.AbC123",  ".dips.json.AbC123",
                                           ".stats.json",         ".stats.jsonXAbC123", ".xstats.json.AbC123"};
  for (const auto& n : ours) put(fs::path(dir) / n, "{");
  for (const auto& n : theirs) put(fs::path(dir) / n, "{");
  fs::create_directory(fs::path(dir) / ".stats.json.Dir123");  // not a file: left alone
  files::RemoveStale(dir + "/stats.json");
  for (const auto& n : ours) EXPECT_FALSE(fs::exists(fs::path(dir) / n)) << n;
  for (const auto& n : theirs) EXPECT_TRUE(fs::exists(fs::path(dir) / n)) << n;
  EXPECT_TRUE(fs::is_directory(fs::path(dir) / ".stats.json.Dir123"));
}

TEST_F(Files, RemoveStaleLooksBesideTheLinksTarget) {
  fs::create_directory(fs::path(dir) / "real");
  put(fs::path(dir) / "real" / "s.json", "{}");
  put(fs::path(dir) / "real" / ".s.json.Qw3rty", "{");
  fs::create_symlink("real/s.json", fs::path(dir) / "stats.json");
  files::RemoveStale(dir + "/stats.json");
  EXPECT_FALSE(fs::exists(fs::path(dir) / "real" / ".s.json.Qw3rty"));
  EXPECT_EQ(slurp(fs::path(dir) / "real" / "s.json"), "{}");
}

TEST_F(Files, RemoveStaleInAMissingFolderDoesNothing) {
  files::RemoveStale(dir + "/none/stats.json");
  EXPECT_TRUE(fs::is_empty(dir));
}

// What a read tells apart: a file to keep, or nothing there at all.
TEST_F(Files, ReadTellsAnAbsentFileFromOneThatCannotBeRead) {
  put(fs::path(dir) / "small", "abc");
  put(fs::path(dir) / "big", std::string(2000, ' '));
  fs::create_directory(fs::path(dir) / "folder");
  ::mkfifo((fs::path(dir) / "fifo").c_str(), 0644);
  fs::create_symlink("nowhere", fs::path(dir) / "dangling");
  using result::Kind;
  struct Case {
    const char* name;
    std::optional<Kind> kind;  // nothing: read whole
    std::optional<std::string> bytes;
  };
  for (const Case& c : std::vector<Case>{{"small", std::nullopt, "abc"},
                                          {"missing", Kind::Missing, std::nullopt},
                                          {"missing/below", Kind::Missing, std::nullopt},
                                          {"small/below", Kind::Missing, std::nullopt},
                                          {"dangling", Kind::Missing, std::nullopt},
                                          {"big", Kind::Unreadable, std::nullopt},
                                          {"folder", Kind::Unreadable, std::nullopt},
                                          {"fifo", Kind::Unreadable, std::nullopt}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    result::Of<std::string> got = files::ReadAll(path, 1000);
    EXPECT_EQ(got.kind(), c.kind);
    if (c.bytes) {
      EXPECT_EQ(got, *c.bytes);
    }
    if (!got) {
      EXPECT_EQ(got.error().Message(), path + (c.kind == Kind::Missing ? ": no such file" : ": cannot read the file"));
    }
  }
}

TEST_F(Files, ReadOfAFileWithoutReadPermissionIsNotAbsent) {
  fs::path file = fs::path(dir) / "stats.json";
  put(file, "{}");
  ::chmod(file.c_str(), 0200);
  testing::givePlainUser(dir);
  EXPECT_TRUE(testing::asPlainUser([&] {
    return files::ReadAll(file.string()).kind() == result::Kind::Unreadable;
  }));
}

// The writer thread: the caller hands over bytes, the last version of a path wins.
TEST_F(Files, WriterWritesTheLastVersionOfEachPath) {
  files::Writer w;
  std::string a = dir + "/sub/dir/a.json", b = dir + "/b.txt";
  for (int i = 0; i < 200; i++) w.Put(a, "version " + std::to_string(i));
  w.Put(b, "plus\n");
  w.Flush();
  EXPECT_EQ(files::ReadAll(a), "version 199");
  EXPECT_EQ(files::ReadAll(b), "plus\n");
  EXPECT_EQ(w.Failures(), 0);
  w.Put(b, "classic\n");
  w.Flush();
  EXPECT_EQ(files::ReadAll(b), "classic\n");
}

TEST_F(Files, WriterFinishesItsWorkBeforeItEnds) {
  std::string a = dir + "/a.json";
  {
    files::Writer w;
    w.Put(a, "first");
    w.Put(a, "second");
  }
  EXPECT_EQ(files::ReadAll(a), "second");
}

TEST_F(Files, WriterCountsFailuresAndGoesOn) {
  files::Writer w;
  put(fs::path(dir) / "file", "x");
  w.Put(dir + "/file/below.json", "cannot be");  // a file where a folder should be
  w.Flush();
  EXPECT_EQ(w.Failures(), 1);
  w.Put(dir + "/fine.json", "yes");
  w.Flush();
  EXPECT_EQ(files::ReadAll(dir + "/fine.json"), "yes");
  EXPECT_EQ(w.Failures(), 1);
}

// Jobs run on the writer's thread in the order given, after the writes put
// before them; Flush waits for them, and so does the writer's end.
TEST_F(Files, WriterRunsJobsInOrderAfterTheWritesBeforeThem) {
  std::string a = dir + "/a.json";
  std::vector<std::string> seen;
  {
    files::Writer w;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    w.Put(a, "first");
    ASSERT_TRUE(w.Run([&] {
      elsewhere = std::this_thread::get_id() != caller;
      seen.push_back(files::ReadAll(a).value_or("none"));
    }));
    ASSERT_TRUE(w.Run([&] { seen.push_back("second job"); }));
    w.Flush();
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second job"}));
    ASSERT_TRUE(w.Run([&] { seen.push_back("at the end"); }));
  }
  EXPECT_EQ(seen.back(), "at the end");
}

TEST_F(Files, WriterFlushWithNothingToDoReturns) {
  files::Writer w;
  w.Flush();
  w.Flush();
  EXPECT_EQ(w.Failures(), 0);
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
    ASSERT_EQ(got.ok(), c.read);
    if (got) {
      EXPECT_EQ(got->size(), c.size);
    }
  }
}

}  // namespace
