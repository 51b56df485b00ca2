#include "rom/tools/preview.h"

#include <algorithm>
#include <stdexcept>

#include "assets/gfx.h"
#include "rgba/png.h"

namespace rom {
namespace {

// Review colours: sprites and characters (0 shows as a dark checker), then tiles.
constexpr rgba::Color spriteCol[8] = {{0, 0, 0, 255},     {40, 24, 16, 255},  {255, 255, 255, 255},
                                      {255, 210, 60, 255}, {220, 50, 40, 255}, {60, 200, 230, 255},
                                      {70, 190, 70, 255},  {190, 90, 220, 255}};
constexpr rgba::Color tileCol[8] = {{30, 18, 10, 255},   {70, 44, 24, 255},   {110, 70, 38, 255},
                                    {150, 100, 55, 255},  {190, 140, 80, 255}, {90, 90, 100, 255},
                                    {140, 140, 160, 255}, {200, 220, 255, 255}};

constexpr int kScale = 3;

void dot(rgba::Image& im, int x, int y, rgba::Color c) {
  for (int i = 0; i < kScale; i++)
    for (int j = 0; j < kScale; j++) im.Set(x * kScale + j, y * kScale + i, c);
}

rgba::Color checker(int x, int y) {
  return ((x + y) & 1) ? rgba::Color{24, 24, 24, 255} : rgba::Color{44, 44, 44, 255};
}

// A sheet of n items of size px, cols to a row, with a 2-pixel gap. pixel(i, x, y)
// gives the colour value of item i at screen offset (x, y), or -1 when transparent.
template <typename F>
rgba::Image sheet(int n, int size, int cols, const rgba::Color* pal, F pixel) {
  int pitch = size + 2;
  int rows = (n + cols - 1) / cols;
  rgba::Image im = rgba::New(cols * pitch * kScale, rows * pitch * kScale);
  for (int i = 0; i < n; i++) {
    int ox = (i % cols) * pitch + 1, oy = (i / cols) * pitch + 1;
    for (int y = 0; y < size; y++) {
      for (int x = 0; x < size; x++) {
        int v = pixel(i, x, y);
        dot(im, ox + x, oy + y, v < 0 ? checker(x, y) : pal[v]);
      }
    }
  }
  return im;
}

void save(const std::filesystem::path& path, const rgba::Image& im) {
  if (!rgba::WritePNG(path.string(), im)) throw std::runtime_error(path.string() + ": cannot write");
}

}  // namespace

void writePreview(const Art& art, const std::vector<uint8_t>& gfx, const std::vector<uint8_t>& tiles,
                  const std::vector<uint8_t>& map, const std::filesystem::path& dir) {
  (void)art;
  auto roms = std::make_unique<assets::ROMs>();
  std::copy(gfx.begin(), gfx.end(), roms->Gfx.begin());
  std::copy(tiles.begin(), tiles.end(), roms->BGTiles.begin());
  std::copy(map.begin(), map.end(), roms->BGMap.begin());
  auto g = assets::Decode(*roms);
  std::filesystem::create_directories(dir);

  // The screen shows stored row a as column a and stored column b as row size-1-b.
  save(dir / "chars.png", sheet(1024, 8, 32, spriteCol, [&](int i, int x, int y) {
         int v = g->Chars[i][x][7 - y];
         return v == 0 ? -1 : v;
       }));
  save(dir / "sprites.png", sheet(256, 16, 16, spriteCol, [&](int i, int x, int y) {
         int v = g->Sprites[i][x][15 - y];
         return v == 0 ? -1 : v;
       }));
  save(dir / "tiles.png", sheet(64, 16, 8, tileCol, [&](int i, int x, int y) { return g->BG[i][x][15 - y]; }));
  for (int page = 0; page < 8; page++) {
    rgba::Image im = rgba::New(240 * kScale, 240 * kScale);
    for (int k = 0; k < 256; k++) {
      int t = g->BGMap[256 * page + k] & 0x3F, u = k & 15, q = k >> 4;
      for (int a = 0; a < 16; a++)
        for (int b = 0; b < 16; b++) dot(im, 16 * u - 8 + a, 16 * q + 8 - b, tileCol[g->BG[t][a][b]]);
    }
    save(dir / ("page" + std::to_string(page) + ".png"), im);
  }
}

}  // namespace rom
