// The keyboard and the pad poll onto the board's ports.
#include "app/controls.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <array>
#include <memory>


namespace {

using app::padState;
using platform::Key;

// The ports are active low: a control that is held clears its own bit, and a byte with every bit
// set means nothing is held. The left key clears bit 1, so 0xFF becomes 0xFD; with pad right
// clearing bit 0 as well, the byte is 0xFC. Two sources for one bit, such as Z and Space, still
// clear it just once.
TEST(Controls, KeysAndPadButtonsClearTheirBits) {
  struct testCase {
    const char* name;
    std::initializer_list<Key> held;
    bool padState::*pad;  // null: no pad button
    uint8_t player, system;
  };
  const testCase cases[] = {
      {"nothing", {}, nullptr, 0xFF, 0x07},
      {"right key", {platform::KeyRight}, nullptr, 0xFE, 0x07},
      {"left key", {platform::KeyLeft}, nullptr, 0xFD, 0x07},
      {"up key", {platform::KeyUp}, nullptr, 0xFB, 0x07},
      {"down key", {platform::KeyDown}, nullptr, 0xF7, 0x07},
      {"Z fires", {platform::KeyZ}, nullptr, 0xEF, 0x07},
      {"Space fires", {platform::KeySpace}, nullptr, 0xEF, 0x07},
      {"Z and Space fire once", {platform::KeyZ, platform::KeySpace}, nullptr, 0xEF, 0x07},
      {"digit 1 starts one player", {platform::KeyDigit1}, nullptr, 0xFF, 0x06},
      {"digit 2 starts two", {platform::KeyDigit2}, nullptr, 0xFF, 0x05},
      {"pad right", {}, &padState::right, 0xFE, 0x07},
      {"pad left", {}, &padState::left, 0xFD, 0x07},
      {"pad up", {}, &padState::up, 0xFB, 0x07},
      {"pad down", {}, &padState::down, 0xF7, 0x07},
      {"pad fire", {}, &padState::fire, 0xEF, 0x07},
      {"pad start 1", {}, &padState::start1, 0xFF, 0x06},
      {"pad start 2", {}, &padState::start2, 0xFF, 0x05},
      {"key left and pad right together", {platform::KeyLeft}, &padState::right, 0xFC, 0x07},
      {"digit 1 and pad start 2", {platform::KeyDigit1}, &padState::start2, 0xFF, 0x04},
      {"the same bit from both", {platform::KeyUp}, &padState::up, 0xFB, 0x07},
      {"keys the board does not see", {platform::KeyL, platform::KeyDigit5, platform::KeyTab}, nullptr, 0xFF, 0x07},
      {"pad a alone is fire only through fire", {}, &padState::a, 0xFF, 0x07},
  };
  for (const auto& c : cases) {
    platform::Input in;
    for (Key k : c.held) in.held[k] = true;
    padState p;
    // Applying a null member pointer is undefined, so rows without a pad button must skip this and
    // keep the default pad.
    if (c.pad) p.*c.pad = true;
    app::boardInput b = app::mapControls(in, p);
    EXPECT_EQ(b.player, c.player) << c.name;
    EXPECT_EQ(b.system, c.system) << c.name;
  }
}

// The port follows the held state, so a press that is over before the update leaves the byte at
// 0xFF.
TEST(Controls, KeysJustPressedButNotHeldDoNothing) {
  platform::Input in;
  in.pressed[platform::KeyRight] = true;  // went down and up between two updates
  app::boardInput b = app::mapControls(in, {});
  EXPECT_EQ(b.player, 0xFF);
}

// The coin bit works the other way round from the rest: a coin sets 0x40, so 0x06 becomes 0x46.
TEST(Controls, PortsTakeThePlayerByteTwiceAndTheCoinBitOnSystem) {
  auto roms = std::array<uint8_t, game::MainSize>{};
  auto g = game::New(roms);
  app::writePorts(*g, {0xEE, 0x06}, false);
  EXPECT_EQ(g->P1, 0xEE);
  EXPECT_EQ(g->P2, 0xEE);
  EXPECT_EQ(g->System, 0x06);
  app::writePorts(*g, {0xEE, 0x06}, true);
  EXPECT_EQ(g->System, 0x46);
  // Idle comes last, after pressed controls and a coin, to show that the ports are written whole
  // and no earlier bit stays behind.
  app::writePorts(*g, app::idleInput, false);
  EXPECT_EQ(g->P1, 0xFF);
  EXPECT_EQ(g->P2, 0xFF);
  EXPECT_EQ(g->System, 0x07);
}

}  // namespace
