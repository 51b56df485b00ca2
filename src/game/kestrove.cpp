// A board running our own game program.
#include "game/game.h"
#include "game/program.h"

namespace game {

std::unique_ptr<Game> New(std::span<const uint8_t> image) { return newRunning(image, kestrove()); }

}  // namespace game
