// Every key's name is SDL's name of the scancode the window reads for it, so a
// name a player finds in SDL's documentation is the one keys.txt takes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/input.h"
#include "platform/sdl.h"

TEST(KeyNames, AreSDLsNamesOfTheScancodesRead) {
  std::set<int> seen;
  for (int k = 0; k < platform::KeyCount; k++) {
    auto key = static_cast<platform::Key>(k);
    int sc = platform::ScancodeOf(key);
    ASSERT_NE(sc, SDL_SCANCODE_UNKNOWN) << platform::KeyName(key);
    EXPECT_TRUE(seen.insert(sc).second) << platform::KeyName(key) << " shares a scancode";
    EXPECT_STREQ(SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)), platform::KeyName(key));
  }
  // The keypad's Enter is read as Return, under its own SDL name too.
  EXPECT_EQ(platform::KeyByName(SDL_GetScancodeName(SDL_SCANCODE_KP_ENTER)), platform::KeyEnter);
}
