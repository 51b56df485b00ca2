// The sound ROM compiler: the music and effect sources of rom/music/ into
// the 4096-byte image the sound program reads (kes-snd.bin).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace rom {

// Builds the sound ROM from romRoot/music/*.txt (files taken in name order).
// Returns exactly 4096 bytes, the same for the same sources. Bad input
// throws std::runtime_error whose message is "FILE:LINE: what is wrong".
std::vector<uint8_t> buildSound(const std::filesystem::path& romRoot);

}  // namespace rom
