// --help and --version of both programs: the text on standard output, status
// 0, and no window (with no video driver to open one, a window would fail).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/files.h"

namespace fs = std::filesystem;

namespace {

struct ran {
  int status = -1;
  std::string out, err;
};

// Runs program with one flag in an empty folder, with a configuration home of
// its own that holds a keys.txt, and with no way to open a window.
ran runWith(const std::string& program, const std::string& flag) {
  std::string tmpl = (fs::temp_directory_path() / "kestrove-usage-XXXXXX").string();
  EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
  fs::path root = tmpl;
  fs::create_directories(root / "config" / "kestrove");
  std::ofstream(root / "config" / "kestrove" / "keys.txt") << "FIRE Left Ctrl\nJUMP W\n";
  std::string cmd = "cd '" + root.string() + "' && SDL_VIDEODRIVER=none HOME='" + root.string() +
                    "' XDG_CONFIG_HOME='" + (root / "config").string() + "' '" + program + "' " + flag + " >out.txt 2>err.txt";
  ran r;
  int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = files::ReadAll((root / "out.txt").string()).value_or("");
  r.err = files::ReadAll((root / "err.txt").string()).value_or("");
  fs::remove_all(root);
  return r;
}

struct program {
  const char* name;
  std::string path;
};

const std::vector<program> programs = {{"kestrove", KESTROVE_PROGRAM}, {"kestrove-headless", KESTROVE_HEADLESS}};

TEST(Usage, HelpOnStandardOutputWithStatusZero) {
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    ran r = runWith(p.path, "--help");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* want : {"Usage: ", "--classic", "--help", "--version", "kestrove.zip", "keys.txt",
                             "plus.txt", "controls.txt", "stats.json", "dips.json", "screenshots", "Gamepad",
                             "--replay FILE", "replays/", "state.krec", "SAVE", "LOAD", "REPLAYPAUSE", "REPLAYFAST",
                             // every action of keys.txt, with the keys in effect
                             "RIGHT", "LEFT", "UP", "DOWN", "FIRE", "START1", "START2", "COIN", "QUIT", "VIEW",
                             "RELAXED", "PLUS", "DIPS", "RESET", "FULLSCREEN", "PAUSE", "SCREENSHOT",
                             "Left Ctrl", "KEYS.TXT LINE 2: UNKNOWN ACTION"}) {
      EXPECT_NE(r.out.find(want), std::string::npos) << want << " missing from\n" << r.out;
    }
    EXPECT_NE(r.out.find("/config/kestrove"), std::string::npos) << "where the files live";
  }
  EXPECT_NE(runWith(KESTROVE_HEADLESS, "--help").out.find("--updates N"), std::string::npos);
  EXPECT_NE(runWith(KESTROVE_HEADLESS, "--help").out.find("--verify"), std::string::npos);
}

TEST(Usage, VersionIsTheProjectVersion) {
  for (const auto& p : programs) {
    ran r = runWith(p.path, "--version");
    EXPECT_EQ(r.status, 0) << p.name;
    EXPECT_EQ(r.out, std::string(p.name) + " " + KESTROVE_VERSION + "\n");
  }
}

TEST(Usage, HelpWinsOverEverythingElseOnTheLine) {
  // The headless runner wants --updates, and a missing ROM set would open the
  // problem window: neither happens when help is asked for.
  ran r = runWith(std::string(KESTROVE_HEADLESS) + "' 'no-such.zip", "--help");
  EXPECT_EQ(r.status, 0) << r.err;
  ran w = runWith(std::string(KESTROVE_PROGRAM) + "' 'no-such.zip", "--version");
  EXPECT_EQ(w.status, 0) << w.err;
}

// -h is --help; an option neither program knows is refused with status 2
// and a message, before any window or ROM set.
TEST(Usage, ShortHelpAndUnknownOptions) {
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    ran h = runWith(p.path, "-h");
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(h.out.rfind("Kestrove ", 0), 0u);
    for (const char* bad : {"--bogus", "-x", "--replay"}) {
      ran r = runWith(p.path, bad);
      EXPECT_EQ(r.status, 2) << bad;
      EXPECT_EQ(r.out, "") << bad;
      EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
    }
  }
}

// A script may come through a pipe, or on standard input as "-": the runner
// reads it (and here finds its line malformed, status 2) instead of refusing
// a file that is not a regular one.
TEST(Usage, TheHeadlessScriptThroughAPipe) {
  for (const char* how : {"--script /dev/stdin", "--script -"}) {
    std::string cmd = "printf 'not a script line\\n' | SDL_VIDEODRIVER=none '" + std::string(KESTROVE_HEADLESS) +
                      "' no-such.zip --updates 1 " + how + " 2>&1 >/dev/null | grep -q 'script line 1: cannot read'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << how;
  }
}

}  // namespace
