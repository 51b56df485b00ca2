// PNG sheets of the art as the board shows it, for reviewing art as pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "rom/tools/art.h"

namespace rom {

// Writes chars.png, sprites.png, tiles.png and page0..7.png into dir. The
// pictures go through the board's own decoding and orientation, so what they
// show is what the game will show (in a fixed review palette).
void writePreview(const Art& art, const std::vector<uint8_t>& gfx, const std::vector<uint8_t>& tiles,
                  const std::vector<uint8_t>& map, const std::filesystem::path& dir);

}  // namespace rom
