// PNG encoding of an RGBA image (8 bits a channel, no interlace).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rgba/rgba.h"

namespace rgba {

std::vector<uint8_t> EncodePNG(const Image& im);
// Writes the PNG to path; false when the file cannot be written.
bool WritePNG(const std::string& path, const Image& im);

}  // namespace rgba
