/*
 * Checks how the plus and relaxed choices are read from and written to disk, using real files in a
 * temporary folder. The fixture points XDG_CONFIG_HOME at that folder before a test calls the app
 * functions, and puts everything back afterwards. Tests seed a file and load it, or save and then
 * inspect the bytes, permissions and folder contents. Writes that must fail or be cut short under
 * special limits run in a forked child, while the parent examines what is left. The last two tests
 * set the environment themselves to check how the folder is chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/app.h"
#include "files/files.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or removes it, for nullopt) and puts the old
// value back afterwards.
struct scopedEnv {
  std::string name;
  // Empty when the variable was not set, so the destructor removes it again; a variable set to ""
  // is a different state and comes back as "".
  std::optional<std::string> old;
  scopedEnv(std::string n, std::optional<std::string> v) : name(std::move(n)) {
    // Copied into a string before set() runs, because setenv may invalidate the pointer from
    // getenv.
    if (const char* o = std::getenv(name.c_str())) old = o;
    set(v);
  }
  ~scopedEnv() { set(old); }
  void set(const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name.c_str(), v->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
};

// Keeps every byte, white space and NUL included. A file that is missing reads as "".
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The temporary stream is closed at the end of the statement, so the data is on file before the
// next line reads it.
void put(const fs::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary) << data;
}

// Sorted because directory iteration has no fixed order.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh configuration home: XDG_CONFIG_HOME points at root/config, so the
// preference files live in root/config/kestrove (not created yet).
class Prefs : public testing::Test {
 protected:
  fs::path root;
  fs::path dir;
  std::optional<scopedEnv> xdg;

  void SetUp() override {
    // mkdtemp replaces the X characters in this buffer, so root is taken from it only afterwards.
    std::string tmpl = (fs::temp_directory_path() / "kestrove-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    // Built in place: assigning from a temporary scopedEnv would restore the old value as soon as
    // that temporary died.
    xdg.emplace("XDG_CONFIG_HOME", (root / "config").string());
    dir = root / "config" / "kestrove";
  }
  void TearDown() override {
    xdg.reset();
    std::error_code ec;
    // A test may leave the folder read-only, and then its files could not be deleted. The error
    // code covers a folder that was never created.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  void seed(const char* name, const std::string& data) {
    fs::create_directories(dir);
    put(dir / name, data);
  }
};

TEST_F(Prefs, PathsAreInTheKestroveFolder) {
  EXPECT_EQ(app::plusFile(), (dir / "plus.txt").string());
  EXPECT_EQ(app::relaxedFile(), (dir / "controls.txt").string());
  EXPECT_EQ(app::statsFile(), (dir / "stats.json").string());
}

// The white space an editor or another system may leave around the word.
const char* const spaces[] = {
    " ",  "\t", "\n", "\v", "\f", "\r",
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029",
    "\u202F", "\u205F", "\u3000",
};

// The expected values are the opposite of the defaults, so a character that is not trimmed shows
// up as a failure. Doubling it before one word and after the other checks repeated trimming on
// both sides.
TEST_F(Prefs, EveryWhiteSpaceCharacterIsTrimmedOnBothSides) {
  for (const char* s : spaces) {
    std::string sp = s;
    seed("plus.txt", sp + sp + "classic" + sp + "\n");
    EXPECT_FALSE(app::loadPlus()) << testing::PrintToString(sp);
    seed("controls.txt", sp + "relaxed" + sp + sp);
    EXPECT_TRUE(app::loadRelaxed()) << testing::PrintToString(sp);
  }
}

// Only the exact word classic, once trimmed, turns plus off. The NUL row passes its length of 8,
// as a plain literal would end at the NUL. In the lone byte row the literal is split so that the
// hex escape does not swallow the c.
TEST_F(Prefs, ReadingPlus) {
  const struct {
    const char* name;
    std::optional<std::string> content;  // nullopt: no file
    bool want;
  } table[] = {
      {"no file", std::nullopt, true},
      {"written word", "classic\n", false},
      {"padded with CR LF", "  classic  \r\n", false},
      {"without line feed", "classic", false},
      {"mixed Unicode spaces", "\u3000\t\u00A0classic\u2028\r\n", false},
      {"capitals", "CLASSIC\n", true},
      {"capital first letter", "Classic\n", true},
      {"on word", "plus\n", true},
      {"empty", "", true},
      {"only spaces", " \n\u2003", true},
      {"other word", "original\n", true},
      {"two words", "classic classic\n", true},
      {"word split", "clas sic\n", true},
      {"zero-width space is not white space", "\u200Bclassic\n", true},
      {"NUL is not white space", std::string("classic\0", 8), true},
      {"lone continuation byte before", "\x85" "classic", true},
      {"truncated space after", "classic\xE2\x80", true},
  };
  for (const auto& c : table) {
    std::error_code ec;
    // Clears the file of the row before, so that a nullopt row really has none.
    fs::remove(dir / "plus.txt", ec);
    if (c.content) seed("plus.txt", *c.content);
    EXPECT_EQ(app::loadPlus(), c.want) << c.name;
  }
}

// The default is the reverse of plus: anything but the exact word leaves relaxed off.
TEST_F(Prefs, ReadingRelaxed) {
  const struct {
    const char* name;
    std::optional<std::string> content;
    bool want;
  } table[] = {
      {"no file", std::nullopt, false},
      {"written word", "relaxed\n", true},
      {"without line feed", "relaxed", true},
      {"padded", "\r\n relaxed \u0085\n", true},
      {"capital first letter", "Relaxed\n", false},
      {"off word", "original\n", false},
      {"longer word", "relaxedx\n", false},
      {"empty", "", false},
  };
  for (const auto& c : table) {
    std::error_code ec;
    fs::remove(dir / "controls.txt", ec);
    if (c.content) seed("controls.txt", *c.content);
    EXPECT_EQ(app::loadRelaxed(), c.want) << c.name;
  }
}

// A folder in place of the file makes reading fail even for root, which permission bits would not.
TEST_F(Prefs, UnreadableFileGivesTheDefault) {
  fs::create_directories(dir / "plus.txt" / "x");
  fs::create_directories(dir / "controls.txt");
  EXPECT_TRUE(app::loadPlus());
  EXPECT_FALSE(app::loadRelaxed());
}

// The fixed umask keeps the result independent of the user's own: 0666 becomes 0644 and 0777
// becomes 0755.
TEST_F(Prefs, WritesExactBytesIntoNewFoldersAndReadsThemBack) {
  ::mode_t oldMask = ::umask(022);
  const struct {
    bool plus;  // which file
    bool on;
    const char* name;
    std::string bytes;
  } table[] = {
      {true, true, "plus.txt", "plus\n"},
      {true, false, "plus.txt", "classic\n"},
      {false, true, "controls.txt", "relaxed\n"},
      {false, false, "controls.txt", "original\n"},
  };
  for (const auto& c : table) {
    std::error_code ec;
    // Each save has to create both folders again, and no file of an earlier row can appear in the
    // listing.
    fs::remove_all(root / "config", ec);
    if (c.plus) {
      app::savePlus(c.on);
      EXPECT_EQ(app::loadPlus(), c.on) << c.bytes;
    } else {
      app::saveRelaxed(c.on);
      EXPECT_EQ(app::loadRelaxed(), c.on) << c.bytes;
    }
    EXPECT_EQ(slurp(dir / c.name), c.bytes);
    EXPECT_EQ(listing(dir), std::vector<std::string>{c.name}) << "no temporary file left";
    struct stat st {};
    ASSERT_EQ(::stat((dir / c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << c.name;
    for (const auto& d : {root / "config", dir}) {
      ASSERT_EQ(::stat(d.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0755u) << d;
    }
  }
  ::umask(oldMask);
}

// The way the shell toggles: flip the loaded value and save it, twice.
TEST_F(Prefs, ToggleTwiceEndsWhereItStarted) {
  bool plus = app::loadPlus();
  bool relaxed = app::loadRelaxed();
  // The first round writes classic and relaxed, the second plus and original, so one file gets a
  // shorter word over a longer one and the other the reverse.
  for (int i = 0; i < 2; ++i) {
    plus = !plus;
    app::savePlus(plus);
    relaxed = !relaxed;
    app::saveRelaxed(relaxed);
  }
  EXPECT_EQ(slurp(dir / "plus.txt"), "plus\n");  // not "plus\nc\n" from the longer word before
  EXPECT_EQ(slurp(dir / "controls.txt"), "original\n");
  EXPECT_TRUE(app::loadPlus());
  EXPECT_FALSE(app::loadRelaxed());
}

// Every path under root with its content ("/" for a folder).
std::map<std::string, std::string> tree(const fs::path& root) {
  // The map sorts by relative path, so two snapshots compare equal whatever order the iterator
  // gave. Permissions and times are not compared.
  std::map<std::string, std::string> t;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    t[fs::relative(e.path(), root).string()] = e.is_directory() ? "/" : slurp(e.path());
  }
  return t;
}

TEST_F(Prefs, FailedWriteIsSilentAndChangesNothing) {
  const struct {
    const char* name;
    void (*breakIt)(const fs::path& dir);
  } table[] = {
      {"configuration folder is a file",
       [](const fs::path& d) {
         fs::remove_all(d);
         put(d, "not a folder");
       }},
      {"a parent of the folder is a file",
       [](const fs::path& d) {
         fs::remove_all(d.parent_path());
         put(d.parent_path(), "not a folder");
       }},
      {"preference file is a folder",
       [](const fs::path& d) {
         fs::remove(d / "plus.txt");
         fs::create_directories(d / "plus.txt" / "x");
       }},
  };
  for (const auto& c : table) {
    std::error_code ec;
    // The row before left a file or folder in the way, so the tree is rebuilt before it is broken
    // again.
    fs::remove_all(root / "config", ec);
    seed("plus.txt", "plus\n");
    c.breakIt(dir);
    // Taken after the damage, so any difference comes from the save alone.
    auto before = tree(root);
    app::savePlus(false);
    EXPECT_EQ(tree(root), before) << c.name << ": nothing written, no temporary file left";
    EXPECT_TRUE(app::loadPlus()) << c.name;
  }
}

// Permissions do not bind root, so as root the write is tried from a child
// that has given up its privileges.
TEST_F(Prefs, ReadOnlyFolderKeepsTheOldFile) {
  seed("plus.txt", "plus\n");
  // mkdtemp makes the folder 0700, which would keep out the unprivileged child before it reached
  // the preferences.
  fs::permissions(root, fs::perms(0755));
  fs::permissions(dir, fs::perms(0555));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since a process that has given up root may no longer change it. The
    // child reports by exit code, and _exit keeps it from running the parent's cleanup.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    // Proves that the folder really refuses writes; otherwise the test would show nothing.
    if (::access(dir.c_str(), W_OK) == 0) ::_exit(3);
    app::savePlus(false);
    ::_exit(app::loadPlus() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: cannot drop privileges, 3: folder writable, 4: changed";
  EXPECT_EQ(tree(dir), (std::map<std::string, std::string>{{"plus.txt", "plus\n"}}));
}

// A process killed half-way through writing the file: the file size limit makes
// the kernel stop the child with SIGXFSZ once it has written 3 bytes of the new
// word. Whatever it was writing, plus.txt must still hold the old choice.
TEST_F(Prefs, ProcessKilledMidWriteLeavesTheOldFileWhole) {
  seed("plus.txt", "plus\n");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGXFSZ dumps core by default; this keeps the child from leaving a core file.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    // Of the 8 bytes of "classic\n" only "cla" fits.
    rlimit three{3, 3};
    ::setrlimit(RLIMIT_FSIZE, &three);
    ::signal(SIGXFSZ, SIG_DFL);
    // The default action is set just before because with SIGXFSZ ignored the write would merely
    // return an error and the child would live on.
    app::savePlus(false);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
      << "the write was not interrupted; status " << status;

  EXPECT_EQ(slurp(dir / "plus.txt"), "plus\n");
  EXPECT_TRUE(app::loadPlus());
  // The fixture really did cut a write short: the half-written copy is there.
  bool sawHalf = false;
  // The half-written copy is recognised by its content, so the test does not depend on its name.
  for (const auto& name : listing(dir)) {
    if (name != "plus.txt" && slurp(dir / name) == "cla") sawHalf = true;
  }
  EXPECT_TRUE(sawHalf) << testing::PrintToString(listing(dir));

  // The leftover copy must not block a later save.
  app::savePlus(false);  // the next toggle goes through
  EXPECT_EQ(slurp(dir / "plus.txt"), "classic\n");
}

TEST(PrefsNoConfigDir, DefaultsAndNothingWritten) {
  const struct {
    const char* name;
    std::optional<std::string> xdg, home;
  } table[] = {
      {"no XDG_CONFIG_HOME, empty HOME", std::nullopt, ""},
      {"both unset", std::nullopt, std::nullopt},
      {"empty XDG_CONFIG_HOME, no HOME", "", std::nullopt},
      {"relative XDG_CONFIG_HOME, no HOME", "conf", std::nullopt},
  };
  std::string tmpl = (fs::temp_directory_path() / "kestrove-nocfg-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  fs::path here = tmpl;
  fs::path oldCwd = fs::current_path();
  fs::current_path(here);  // a path that fell back to "plus.txt" would land here
  for (const auto& c : table) {
    // Both variables are restored at the end of each row, so no row sees the settings of another.
    scopedEnv x("XDG_CONFIG_HOME", c.xdg);
    scopedEnv h("HOME", c.home);
    EXPECT_EQ(app::plusFile(), "") << c.name;
    EXPECT_EQ(app::relaxedFile(), "") << c.name;
    EXPECT_EQ(app::statsFile(), "") << c.name;
    EXPECT_TRUE(app::loadPlus()) << c.name;
    EXPECT_FALSE(app::loadRelaxed()) << c.name;
    // Both saves ask for the opposite of the default. With no path they must do nothing, and even
    // a relative "conf" folder would show in the listing.
    app::savePlus(false);
    app::saveRelaxed(true);
    EXPECT_TRUE(listing(here).empty()) << c.name << ": " << testing::PrintToString(listing(here));
  }
  // Leaves the folder before it is deleted, so the process is not left in a missing working
  // directory.
  fs::current_path(oldCwd);
  fs::remove_all(here);
}

// Only the path is asked for, so the home folder need not exist.
TEST(PrefsHome, FallsBackToDotConfigInHome) {
  scopedEnv x("XDG_CONFIG_HOME", std::nullopt);
  scopedEnv h("HOME", "/home/someone");
  EXPECT_EQ(app::plusFile(), "/home/someone/.config/kestrove/plus.txt");
}

}  // namespace
