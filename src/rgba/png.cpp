/*
 * Builds a PNG in memory and can write it to disk. EncodePNG packs the pixels into rows,
 * compresses them as one zlib stream and frames that with chunk. WritePNG encodes before it opens
 * the file, so an existing file is truncated only once the new bytes are ready.
 */
#include "rgba/png.h"

#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace rgba {
namespace {

// High byte first, as PNG wants: 258 becomes 0, 0, 1, 2.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length, because the CRC covers type and data but not the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePNG(const Image& im) {
  const auto w = static_cast<uint32_t>(im.W());
  const auto h = static_cast<uint32_t>(im.H());
  // Each scan line: filter byte 0 (none), then the RGBA bytes.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(h) * (w * 4 + 1));
  for (uint32_t y = 0; y < h; y++) {
    raw.push_back(0);
    // Going through offset honours bounds away from the origin and a stride wider than w * 4.
    const uint8_t* row = im.Pix.data() + im.offset(im.Rect.Min.X, im.Rect.Min.Y + y);
    raw.insert(raw.end(), row, row + w * 4);
  }
  // zlen goes in as the buffer's capacity and comes back as the compressed size, hence the resize.
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(zlen);
  compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 9);
  z.resize(zlen);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

bool WritePNG(const std::string& path, const Image& im) {
  auto bytes = EncodePNG(im);
  // The path is UTF-8; through char8_t std::filesystem reads it as such on Windows too.
  std::ofstream f(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace rgba
