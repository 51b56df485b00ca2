#include "platform/fit.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// The overlap of two areas, as an area (empty when they do not meet).
Area overlap(const Area& a, const Area& b) {
  int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int64_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// The title bar of a window whose inside is at.
Area titleBar(const Area& at) { return {at.x, at.y - TitleBar, at.w, TitleBar}; }

// The display on which most of the window's title bar shows, or -1.
int holder(std::span<const DisplayArea> displays, const Area& at) {
  int best = -1;
  int64_t most = 0;
  for (size_t i = 0; i < displays.size(); i++) {
    Area o = overlap(titleBar(at), displays[i].usable);
    if (o.w >= std::min<int64_t>(TitleShown, at.w) && o.h > 0 && o.w * o.h > most) {
      most = o.w * o.h;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The room a window's inside has on a display: the usable area less the title bar.
Area room(const DisplayArea& d) { return {d.usable.x, d.usable.y + TitleBar, d.usable.w, std::max<int64_t>(0, d.usable.h - TitleBar)}; }

// The first window's size on a display.
Area firstSize(const DisplayArea& d, int64_t pw, int64_t ph) {
  const double scale = d.scale > 0 ? d.scale : 1;
  const Area r = room(d);
  const double freeW = 0.8 * static_cast<double>(d.usable.w) * scale;
  const double freeH = 0.8 * static_cast<double>(d.usable.h) * scale;
  auto units = [&](int64_t px) { return static_cast<int64_t>(std::floor(static_cast<double>(px) / scale)); };
  for (int64_t k = 8; k >= 1; k--) {
    if (static_cast<double>(k * pw) < freeW && static_cast<double>(k * ph) < freeH) return {0, 0, units(k * pw), units(k * ph)};
  }
  if (units(pw) <= r.w && units(ph) <= r.h) return {0, 0, units(pw), units(ph)};
  // A display smaller than the picture itself: the picture's shape, as large as fits.
  const double f = std::min(static_cast<double>(r.w) / static_cast<double>(pw),
                            static_cast<double>(r.h) / static_cast<double>(ph));
  return {0, 0, std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(pw) * f)),
          std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(ph) * f))};
}

Area centred(const DisplayArea& d, Area size) {
  const Area r = room(d);
  size.x = r.x + (r.w - size.w) / 2;
  size.y = r.y + std::max<int64_t>(0, (r.h - size.h) / 2);
  return size;
}

// The window made to fit its display's room, moved in as little as it needs.
Area within(const DisplayArea& d, Area at) {
  const Area r = room(d);
  at.w = std::clamp<int64_t>(at.w, 1, std::max<int64_t>(1, r.w));
  at.h = std::clamp<int64_t>(at.h, 1, std::max<int64_t>(1, r.h));
  at.x = std::clamp(at.x, r.x, r.x + r.w - at.w);
  at.y = std::clamp(at.y, r.y, r.y + r.h - at.h);
  return at;
}

}  // namespace

WindowPlace FitWindow(std::span<const DisplayArea> displays, const WindowPlace& saved, int64_t pictureW,
                      int64_t pictureH) {
  WindowPlace out = saved;
  out.known = true;
  if (displays.empty()) {
    if (!saved.known) out.at = {0, 0, 3 * pictureW, 3 * pictureH};
    return out;
  }
  const int on = saved.known && saved.at.w > 0 && saved.at.h > 0 ? holder(displays, saved.at) : -1;
  if (on >= 0) {
    out.at = within(displays[static_cast<size_t>(on)], saved.at);
    return out;
  }
  const DisplayArea& primary = displays[0];
  Area size = firstSize(primary, pictureW, pictureH);
  const Area r = room(primary);
  if (saved.known && saved.at.w > 0 && saved.at.h > 0 && saved.at.w <= r.w && saved.at.h <= r.h) {
    size.w = saved.at.w;
    size.h = saved.at.h;
  }
  out.at = centred(primary, size);
  return out;
}

}  // namespace platform
