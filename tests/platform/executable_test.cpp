// The executable's folder, which the ROM search starts from.
#include "platform/executable.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// An empty, a bare and a nonexistent argv0 must all lead to the build's folder. equivalent()
// compares the folders themselves, so a different spelling of the path still passes.
TEST(ExecutableDir, IsTheFolderThatHoldsTheProgram) {
  for (const char* argv0 : {"", "platform_test", "/no/such/place/platform_test"}) {
    SCOPED_TRACE(argv0);
    fs::path dir = platform::ExecutableDir(argv0);
    EXPECT_TRUE(fs::is_directory(dir)) << dir << ": a folder, not the program's own path";
    EXPECT_TRUE(fs::exists(dir / "platform_test")) << dir;
    EXPECT_TRUE(fs::equivalent(dir, fs::path(KESTROVE_BIN_DIR))) << dir;
  }
}

}  // namespace
