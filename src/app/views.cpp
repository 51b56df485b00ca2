// What the window shows: the three views and the editor, each a row of one
// table with its logical size, its notice position and how it is drawn.
#include <algorithm>
#include <array>
#include <cstring>

#include "app/app.h"
#include "platform/debugfont.h"
#include "replay/restart.h"
#include "stats/stats.h"
#include "video/landscape.h"

namespace app {
namespace {

void copyInto(rgba::Image& target, const rgba::Image& src, int64_t stretchNum, int64_t stretchDen) {
  // Rows of src cover target's rows, nearest-neighbour, scaled by num/den.
  for (int64_t y = 0; y < target.H(); y++) {
    int64_t sy = y * stretchDen / stretchNum;
    if (sy >= src.H()) break;
    video::blit(target, src, 0, sy, src.W(), 1, 0, y);
  }
}

// The canvas to draw a landscape-sized screen on: the target itself when it
// has the canvas's size (as the runners' logical screen does), saving a copy
// of the whole screen; else land, copied over afterwards by shown().
rgba::Image& canvasFor(app& a, rgba::Image& target) {
  return target.Rect == a.land.Rect && target.Stride == a.land.Stride ? target : a.land;
}

void shown(rgba::Image& target, const rgba::Image& canvas) {
  if (&canvas != &target) copyInto(target, canvas, 1, 1);
}

void drawEditor(app& a, rgba::Image& target) {
  rgba::Image& canvas = canvasFor(a, target);
  a.dip->Frames = a.frames;  // the editor's blink clock
  a.dip->DrawKept(canvas);
  shown(target, canvas);
}

// The landscape canvas's width, and the side panels' (the separators beside).
constexpr int64_t landCanvasW = 384, sidePanelW = 71;

void drawLandscapeView(app& a, rgba::Image& target) {
  // The board and tall views keep the hardware's flip of cocktail play; the
  // wide layouts show player 2's picture upright.
  rgba::Image& canvas = canvasFor(a, target);
  a.r->keep(video::Upright(replay::SnapshotOf(*a.g)), a.screen);
  if (a.plus) {
    // The panels are drawn again only when their text or a status area
    // changed, or when the canvas no longer holds them.
    // The centre column takes only the board's blocks that the renderer
    // wrote, while the canvas holds the last picture and nothing was drawn
    // over its column.
    video::PlusKept kept;
    kept.panels = a.panelsShown.same(*a.tr);
    kept.canvas = a.panelsInside && a.landKept == canvas.Pix.data();
    kept.changed = &a.r->changed;
    const std::array<bool, 3> button{a.hoverBtn, a.tr->Playing, !a.dip->AtDefaults()};
    const bool sides = video::LandscapePlusKept(canvas, a.screen, kept);
    if (sides) {
      const stats::PanelsExtent e = stats::DrawPanels(canvas, *a.tr);
      a.panelsInside = e.leftEnd <= sidePanelW && e.rightStart >= landCanvasW - sidePanelW;
    }
    a.landKept = canvas.Pix.data();
    // The button sits in the left panel: it stays while the panel does and looks the same.
    if (sides || button != a.buttonShown) a.dip->DrawButton(canvas, dipButton, a.hoverBtn, a.tr->Playing);
    a.buttonShown = button;
  } else {
    video::Landscape(canvas, a.screen);
    a.landKept = nullptr;
    a.dip->DrawButton(canvas, dipButton, a.hoverBtn, a.tr->Playing);
  }
  shown(target, canvas);
}

void drawBoardView(app& a, rgba::Image& target) {
  a.r->keep(replay::SnapshotOf(*a.g), a.screen);
  copyInto(target, a.screen, 1, 1);
}

void drawTallView(app& a, rgba::Image& target) {
  a.r->keep(replay::SnapshotOf(*a.g), a.screen);
  copyInto(target, a.screen, 4, 3);  // 240 lines stretched over 320
}

// One thing the window can show.
struct screenKind {
  int64_t w, h;              // logical screen size
  int64_t noticeX, noticeY;  // where the notice line is drawn
  void (*draw)(app&, rgba::Image&);
};

// While open, the editor replaces whichever view is chosen.
constexpr screenKind editorScreen{384, 216, 4, 182, drawEditor};

// Indexed by View.
constexpr std::array<screenKind, viewCount> viewScreens{{
    {384, 216, 4, 182, drawLandscapeView},  // View::Landscape
    {240, 240, 2, 2, drawBoardView},        // View::Board
    {240, 320, 2, 2, drawTallView},         // View::Tall
}};
static_assert(
    [] {
      for (const screenKind& s : viewScreens) {
        if (s.w <= 0 || s.h <= 0 || !s.draw) return false;
      }
      return true;
    }(),
    "every view has a row");

const screenKind& current(const app& a) {
  if (a.dip && a.dip->Open) return editorScreen;
  return viewScreens[static_cast<size_t>(a.view)];
}

}  // namespace

View nextView(View v) { return static_cast<View>((static_cast<int64_t>(v) + 1) % viewCount); }

std::pair<int64_t, int64_t> app::Layout(int64_t outsideW, int64_t outsideH) {
  followShape(outsideW, outsideH);
  const screenKind& s = current(*this);
  return {s.w, s.h};
}

// A window or page that turns taller than wide shows the tall view; turned
// wide again, the view it had before. Only a turn acts, so a view the player
// picks afterwards stays; an outside of no size (the headless runner's)
// changes nothing. The view a turn chose is not remembered as the player's.
void app::followShape(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return;
  const bool tall = h > w;
  if (shapeSeen && tall == shapeTall) return;
  const bool first = !shapeSeen;
  shapeSeen = true;
  shapeTall = tall;
  if (tall) {
    wideView = view;
    view = View::Tall;
    shapeChose = true;
  } else if (!first && shapeChose && view == View::Tall) {
    view = wideView;
  }
}

bool app::Editing() const { return dip && dip->Open; }

void app::Draw(rgba::Image& target) {
  const screenKind& s = current(*this);
  under.restore(target);  // the screen as the last view left it
  s.draw(*this, target);
  if (shotWanted) {
    shotWanted = false;
    saveScreenshot(target);  // the picture without the notice line, which then says so
  }
  drawNotice(target);
  // The editor and the plus layout's panels redraw only what changed since
  // their last picture, which holds only while nothing else draws on the
  // screen or on the canvas they used (the notice line is taken off again).
  if (&s != &editorScreen && dip) dip->Forget();
  if (s.draw != drawLandscapeView) landKept = nullptr;
}

void app::drawNotice(rgba::Image& target) {
  if (notice < 1) return;
  notice--;
  const screenKind& s = current(*this);
  under.save(target, platform::DebugExtent(noticeMsg, s.noticeX, s.noticeY));
  stamp.draw(target, noticeMsg, s.noticeX, s.noticeY);
}

namespace {

// The widest logical screen, and a line of the notice's text across it.
constexpr size_t lineBytes = 4 * 384 * platform::DebugCellH;

rgba::Rectangle within(rgba::Rectangle r, const rgba::Rectangle& in) {
  r.Min = {std::max(r.Min.X, in.Min.X), std::max(r.Min.Y, in.Min.Y)};
  r.Max = {std::max(r.Min.X, std::min(r.Max.X, in.Max.X)), std::max(r.Min.Y, std::min(r.Max.Y, in.Max.Y))};
  return r;
}

}  // namespace

underNotice::underNotice() { bytes.reserve(lineBytes); }

noticeStamp::noticeStamp() {
  text.reserve(64);
  drawn.Pix.reserve(lineBytes);
  mask.reserve(lineBytes / 4);
}

void noticeStamp::draw(rgba::Image& im, std::string_view t, int64_t atX, int64_t atY) {
  if (!made || t != text || atX != x || atY != y || im.Rect != in) {
    // Drawn once over nothing (DebugPrint writes no pixel as (0, 0, 0, 0)),
    // as far as the image reaches.
    const rgba::Rectangle r = within(platform::DebugExtent(t, atX, atY), im.Rect);
    const int64_t w = r.Max.X - r.Min.X, h = r.Max.Y - r.Min.Y;
    drawn.Pix.assign(static_cast<size_t>(4 * w * h), 0);
    drawn.Stride = 4 * w;
    drawn.Rect = r;
    platform::DebugPrint(drawn, t, atX, atY);
    mask.resize(static_cast<size_t>(w * h));
    for (size_t i = 0; i < mask.size(); i++) {
      uint32_t px;
      std::memcpy(&px, &drawn.Pix[4 * i], 4);
      mask[i] = px != 0 ? ~uint32_t{0} : 0;
    }
    text.assign(t);
    x = atX;
    y = atY;
    in = im.Rect;
    made = true;
  }
  // Laid over the part of im it shares, a row at a time.
  const rgba::Rectangle& r = drawn.Rect;
  const int64_t x0 = std::max(r.Min.X, im.Rect.Min.X), x1 = std::min(r.Max.X, im.Rect.Max.X);
  const int64_t y0 = std::max(r.Min.Y, im.Rect.Min.Y), y1 = std::min(r.Max.Y, im.Rect.Max.Y);
  if (x0 >= x1 || y0 >= y1) return;
  const auto n = static_cast<size_t>(x1 - x0);
  for (int64_t yy = y0; yy < y1; yy++) {
    uint8_t* dst = im.Pix.data() + im.offset(x0, yy);
    const uint8_t* src = drawn.Pix.data() + drawn.offset(x0, yy);
    const uint32_t* m = mask.data() + static_cast<size_t>((yy - r.Min.Y) * (r.Max.X - r.Min.X) + (x0 - r.Min.X));
    size_t j = 0;
    for (; j + 2 <= n; j += 2) {  // two pixels a word
      uint64_t d, p, k;
      std::memcpy(&d, dst + 4 * j, 8);
      std::memcpy(&p, src + 4 * j, 8);
      std::memcpy(&k, m + j, 8);
      d = (d & ~k) | p;
      std::memcpy(dst + 4 * j, &d, 8);
    }
    for (; j < n; j++) {
      uint32_t d, p;
      std::memcpy(&d, dst + 4 * j, 4);
      std::memcpy(&p, src + 4 * j, 4);
      d = (d & ~m[j]) | p;
      std::memcpy(dst + 4 * j, &d, 4);
    }
  }
}

void underNotice::save(const rgba::Image& im, rgba::Rectangle r) {
  r = within(r, im.Rect);
  pix = nullptr;
  if (r.Min.X >= r.Max.X || r.Min.Y >= r.Max.Y) return;
  const auto rowBytes = static_cast<size_t>(4 * (r.Max.X - r.Min.X));
  bytes.resize(rowBytes * static_cast<size_t>(r.Max.Y - r.Min.Y));
  uint8_t* to = bytes.data();
  for (int64_t y = r.Min.Y; y < r.Max.Y; y++, to += rowBytes) {
    std::memcpy(to, im.Pix.data() + im.offset(r.Min.X, y), rowBytes);
  }
  pix = im.Pix.data();
  stride = im.Stride;
  at = r;
}

void underNotice::restore(rgba::Image& im) {
  const bool same = pix == im.Pix.data() && stride == im.Stride && at.Min.X >= im.Rect.Min.X &&
                    at.Min.Y >= im.Rect.Min.Y && at.Max.X <= im.Rect.Max.X && at.Max.Y <= im.Rect.Max.Y;
  if (pix == nullptr || !same) {
    pix = nullptr;
    return;
  }
  const auto rowBytes = static_cast<size_t>(4 * (at.Max.X - at.Min.X));
  const uint8_t* from = bytes.data();
  for (int64_t y = at.Min.Y; y < at.Max.Y; y++, from += rowBytes) {
    std::memcpy(im.Pix.data() + im.offset(at.Min.X, y), from, rowBytes);
  }
  pix = nullptr;
}

void errApp::Draw(rgba::Image& target) const {
  rgba::Fill(target, target.Rect.Min.X, target.Rect.Min.Y, target.W(), target.H(), {});
  platform::DebugPrint(target, windowText(msg), 6, 6);
}

}  // namespace app
