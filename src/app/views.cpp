// What the window shows: the three views and the editor, each a row of one
// table with its logical size, its notice position and how it is drawn.
#include <array>

#include "app/app.h"
#include "platform/debugfont.h"
#include "stats/stats.h"
#include "video/landscape.h"

namespace app {
namespace {

video::State snapshot(const game::Game& g) {
  video::State s;
  s.VRAM = g.VRAM;
  s.CRAM = g.CRAM;
  s.Palette = g.Palette;
  s.Scroll = {g.Scroll, 0};
  s.VidCtl = g.VidCtl;
  return s;
}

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
  a.dip->Draw(canvas);
  shown(target, canvas);
}

void drawLandscapeView(app& a, rgba::Image& target) {
  // The board and tall views keep the hardware's flip of cocktail play; the
  // wide layouts show player 2's picture upright.
  rgba::Image& canvas = canvasFor(a, target);
  a.r->keep(video::Upright(snapshot(*a.g)), a.screen);
  if (a.plus) {
    video::LandscapePlus(canvas, a.screen);
    stats::DrawPanels(canvas, *a.tr);
  } else {
    video::Landscape(canvas, a.screen);
  }
  a.dip->DrawButton(canvas, dipButton, a.hoverBtn, a.tr->Playing);
  shown(target, canvas);
}

void drawBoardView(app& a, rgba::Image& target) {
  a.r->keep(snapshot(*a.g), a.screen);
  copyInto(target, a.screen, 1, 1);
}

void drawTallView(app& a, rgba::Image& target) {
  a.r->keep(snapshot(*a.g), a.screen);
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

std::pair<int64_t, int64_t> app::Layout(int64_t, int64_t) const {
  const screenKind& s = current(*this);
  return {s.w, s.h};
}

void app::Draw(rgba::Image& target) {
  current(*this).draw(*this, target);
  if (shotWanted) {
    shotWanted = false;
    saveScreenshot(target);  // the picture without the notice line, which then says so
  }
  drawNotice(target);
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
