/*
 * Draws the icon as pixels, and packs finished images into an icon file or a C++ source. Draw
 * paints the tile first and lays the gem or the tree over it, so that colour value 0 lets the tile
 * show through. The art is found by picture name and cut to its visible box before the scale is
 * worked out, so blank margins do not shrink it. The two writers keep the images in the order
 * given.
 */
#include "packaging/icon/icon.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "rgba/png.h"

namespace icon {
namespace {

// The art's colour values as the title screen shows them.
constexpr rgba::Color artColour[8] = {
    {0, 0, 0, 0},        // . transparent
    {6, 8, 34, 255},     // x outline
    {255, 255, 255, 255},  // w white
    {255, 222, 0, 255},  // y yellow
    {222, 40, 40, 255},  // r red
    {151, 151, 173, 255},  // s stone
    {71, 222, 255, 255},   // c crystal
    {255, 184, 82, 255},   // t tan
};

// The tile: a night sky, darker at the top, with a blue rim.
constexpr rgba::Color skyTop{10, 12, 40, 255}, skyBottom{28, 38, 104, 255}, rim{40, 84, 196, 255};

// The reference points into art and must not outlive it. Names are unique only within a kind, so
// the first match in reading order wins.
const rom::Picture& picture(const rom::Art& art, const std::string& name) {
  for (const auto& p : art.pictures) {
    if (p.name == name) return p;
  }
  throw std::runtime_error("the art has no picture " + name);
}

Art cropped(const Art& a) {
  // The box starts inside out, so the first visible pixel sets all four sides; x1 stays -1 when
  // there is none.
  int x0 = a.W, y0 = a.H, x1 = -1, y1 = -1;
  for (int y = 0; y < a.H; y++) {
    for (int x = 0; x < a.W; x++) {
      if (a.V[static_cast<size_t>(y * a.W + x)] == 0) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) throw std::runtime_error("an icon picture with no visible pixel");
  Art out{x1 - x0 + 1, y1 - y0 + 1, {}};
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) out.V.push_back(a.V[static_cast<size_t>(y * a.W + x)]);
  }
  return out;
}

// Pictures laid out in a grid of equal cells, named prefix_ROW_COL.
Art grid(const rom::Art& art, const std::string& prefix, int cols, int rows, int cell) {
  Art a{cols * cell, rows * cell, std::vector<uint8_t>(static_cast<size_t>(cols * cell * rows * cell))};
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < cols; c++) {
      const auto& p = picture(art, prefix + "_" + std::to_string(r) + "_" + std::to_string(c));
      for (int y = 0; y < cell; y++) {
        for (int x = 0; x < cell; x++) {
          // With 4 columns of 8, pixel (3, 5) of the cell at row 1, column 2 lands at (8 + 5) * 32
          // + 16 + 3 = 435. Each picture must be at least cell pixels each way.
          a.V[static_cast<size_t>((r * cell + y) * a.W + c * cell + x)] = p.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)];
        }
      }
    }
  }
  return a;
}

rgba::Color mix(rgba::Color a, rgba::Color b, int num, int den) {
  // The difference is an int, so a channel can also fall. The division drops the fraction: 12 to
  // 38 at 5/15 gives 12 + 130 / 15 = 20. den must not be 0.
  auto ch = [&](uint8_t p, uint8_t q) { return static_cast<uint8_t>(p + (q - p) * num / den); };
  return {ch(a.R, b.R), ch(a.G, b.G), ch(a.B, b.B), 255};
}

// Whether pixel (x, y) lies inside the rounded square [m, size-m) with corner radius r.
bool inRounded(int x, int y, int size, int m, int r) {
  if (x < m || y < m || x >= size - m || y >= size - m) return false;
  // Measures from the pixel's centre to the nearest point of the square between the corner
  // centres. With size 32, m 1 and r 4 that square runs from 5 to 27: pixel (1, 1) has a squared
  // distance of 24.5, over 16, so it is outside; (2, 2) has 12.5 and is inside.
  int lo = m + r, hi = size - m - r;
  double cx = x + 0.5, cy = y + 0.5;
  double kx = cx < lo ? lo : (cx > hi ? hi : cx);
  double ky = cy < lo ? lo : (cy > hi ? hi : cy);
  return (cx - kx) * (cx - kx) + (cy - ky) * (cy - ky) <= static_cast<double>(r) * r;
}

void drawTile(rgba::Image& im, int size) {
  int m = size / 32, r = size / 8, w = std::max(1, size / 64);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      if (!inRounded(x, y, size, m, r)) continue;
      // The inset grows by w as the radius shrinks by w, so both outlines share their corner
      // centres and the rim stays even round the bends.
      bool inner = inRounded(x, y, size, m + w, std::max(0, r - w));
      im.Set(x, y, inner ? mix(skyTop, skyBottom, y, size - 1) : rim);
    }
  }
}

}  // namespace

Art Gem(const rom::Art& art) {
  const auto& p = picture(art, "gem1");
  Art a{p.size, p.size, {}};
  for (const auto& row : p.pixels) a.V.insert(a.V.end(), row.begin(), row.end());
  return cropped(a);
}

Art Tree(const rom::Art& art) { return cropped(grid(art, "tree", 4, 6, 8)); }

rgba::Image Draw(const rom::Art& art, int size) {
  rgba::Image im = rgba::New(size, size);
  drawTile(im, size);
  Art a = size <= 48 ? Gem(art) : Tree(art);
  int border = std::max(1, size / 16);
  // The largest whole scale that fits between the borders, but at least 1. Art 40 pixels on its
  // longer side gets 56 / 40 = 1 at size 64 and 224 / 40 = 5 at size 256.
  int k = std::max(1, (size - 2 * border) / std::max(a.W, a.H));
  int x0 = (size - a.W * k) / 2, y0 = (size - a.H * k) / 2;
  for (int y = 0; y < a.H * k; y++) {
    for (int x = 0; x < a.W * k; x++) {
      uint8_t v = a.V[static_cast<size_t>((y / k) * a.W + x / k)];
      if (v != 0) im.Set(x0 + x, y0 + y, artColour[v & 7]);
    }
  }
  return im;
}

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A 32-bit bottom-up DIB of twice the height (colour rows, then the mask
// rows), as icon files store their pictures.
std::vector<uint8_t> dib(const rgba::Image& im) {
  auto w = static_cast<uint32_t>(im.W()), h = static_cast<uint32_t>(im.H());
  // One bit a pixel, each row padded to 4 bytes: 24 pixels take 4 bytes, 48 take 8.
  uint32_t maskStride = (w + 31) / 32 * 4;
  std::vector<uint8_t> out;
  put32(out, 40);
  put32(out, w);
  put32(out, 2 * h);
  put16(out, 1);   // planes
  put16(out, 32);  // bits a pixel
  put32(out, 0);   // uncompressed
  put32(out, w * h * 4 + maskStride * h);
  for (int i = 0; i < 4; i++) put32(out, 0);
  for (int64_t y = im.H() - 1; y >= 0; y--) {
    for (int64_t x = 0; x < im.W(); x++) {
      rgba::Color c = im.At(im.Rect.Min.X + x, im.Rect.Min.Y + y);
      out.insert(out.end(), {c.B, c.G, c.R, c.A});
    }
  }
  for (int64_t y = im.H() - 1; y >= 0; y--) {
    std::vector<uint8_t> row(maskStride);
    for (int64_t x = 0; x < im.W(); x++) {
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Only alpha 0 is masked.
      if (im.At(im.Rect.Min.X + x, im.Rect.Min.Y + y).A == 0) row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeICO(const std::vector<rgba::Image>& images) {
  // Encoded before anything is written, since each directory entry needs its picture's length and
  // offset.
  std::vector<std::vector<uint8_t>> data;
  for (const auto& im : images) {
    if (im.W() != im.H() || im.W() < 1 || im.W() > 256) {
      throw std::runtime_error("icon images must be square, 1 to 256 pixels, not " + std::to_string(im.W()) + " x " +
                               std::to_string(im.H()));
    }
    data.push_back(im.W() == 256 ? rgba::EncodePNG(im) : dib(im));
  }
  std::vector<uint8_t> out;
  put16(out, 0);
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<uint32_t>(images.size()));
  // Pictures start after the 6-byte header and 16 bytes an image: at 118 for seven images.
  auto offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); i++) {
    auto side = static_cast<uint8_t>(images[i].W() & 0xFF);  // 0 means 256
    out.insert(out.end(), {side, side, 0, 0});
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<uint32_t>(data[i].size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(data[i].size());
  }
  for (const auto& d : data) out.insert(out.end(), d.begin(), d.end());
  return out;
}

std::string WindowIconSource(const std::vector<rgba::Image>& images) {
  std::string s =
      "// Written by kestrove-icons from the game's art: the window's icon.\n"
      "#include \"packaging/icon/window_icon.h\"\n\n"
      "namespace icon {\n"
      "namespace {\n\n";
  for (const auto& im : images) {
    // The width names the array, so no two images may share one.
    s += "const uint8_t rgba" + std::to_string(im.W()) + "[] = {\n";
    int n = 0;
    for (int64_t y = 0; y < im.H(); y++) {
      for (int64_t x = 0; x < im.W(); x++) {
        rgba::Color c = im.At(im.Rect.Min.X + x, im.Rect.Min.Y + y);
        for (uint8_t b : {c.R, c.G, c.B, c.A}) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "0x%02x,", b);
          s += hex;
          s += ++n % 16 == 0 ? "\n" : "";
        }
      }
    }
    s += "};\n\n";
  }
  // The table must sit outside the unnamed namespace for other sources to link to it; the included
  // header's extern declarations keep the const objects from being local.
  s += "}  // namespace\n\nconst WindowIcon WindowIcons[] = {\n";
  for (const auto& im : images) {
    std::string w = std::to_string(im.W()), h = std::to_string(im.H());
    s += "    {" + w + ", " + h + ", rgba" + w + "},\n";
  }
  s += "};\nconst int WindowIconCount = " + std::to_string(images.size()) + ";\n\n}  // namespace icon\n";
  return s;
}

}  // namespace icon
