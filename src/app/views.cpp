// What the window shows: the three views and the editor, each a row of one
// table with its logical size, its notice position and how it is drawn.
#include <array>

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
    const bool same = a.panelsShown.same(*a.tr);
    const bool kept = same && a.panelsInside && a.landKept == canvas.Pix.data();
    if (video::LandscapePlusKept(canvas, a.screen, kept)) {
      const stats::PanelsExtent e = stats::DrawPanels(canvas, *a.tr);
      a.panelsInside = e.leftEnd <= sidePanelW && e.rightStart >= landCanvasW - sidePanelW;
    }
    a.landKept = canvas.Pix.data();
  } else {
    video::Landscape(canvas, a.screen);
    a.landKept = nullptr;
  }
  a.dip->DrawButton(canvas, dipButton, a.hoverBtn, a.tr->Playing);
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
  s.draw(*this, target);
  if (shotWanted) {
    shotWanted = false;
    saveScreenshot(target);  // the picture without the notice line, which then says so
  }
  const bool noticed = notice >= 1;
  drawNotice(target);
  // The editor and the plus layout's panels redraw only what changed since
  // their last picture, which holds only while nothing else draws on the
  // screen or on the canvas they used.
  if ((&s != &editorScreen || noticed) && dip) dip->Forget();
  if (s.draw != drawLandscapeView || noticed) landKept = nullptr;
}

void app::drawNotice(rgba::Image& target) {
  if (notice < 1) return;
  notice--;
  const screenKind& s = current(*this);
  platform::DebugPrint(target, noticeMsg, s.noticeX, s.noticeY);
}

void errApp::Draw(rgba::Image& target) const {
  rgba::Fill(target, target.Rect.Min.X, target.Rect.Min.Y, target.W(), target.H(), {});
  platform::DebugPrint(target, windowText(msg), 6, 6);
}

}  // namespace app
