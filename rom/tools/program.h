// The game program's image: the tables of rom/levels/ and rom/program/ laid
// out for board addresses 0xB000-0xFFFF, with the checksum the self-test checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace rom {

// Exactly game::ImageSize bytes. Throws std::runtime_error("FILE:LINE: what") on bad input.
std::vector<uint8_t> buildProgram(const std::filesystem::path& romRoot);

// The 16-bit sum the self-test compares with the stored word.
uint16_t programSum(const std::vector<uint8_t>& image);

}  // namespace rom
