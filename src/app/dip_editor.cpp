// The glue between the shell and the DIP switch editor: the editor's hooks
// onto the running board, opening it, and the input it takes while open.
#include <cstdint>
#include <string>

#include "app/app.h"
#include "game/contract.h"

namespace app {
namespace {

bool inside(const dipui::Rect& r, int64_t x, int64_t y) {
  return r.X <= x && x < r.X + r.W && r.Y <= y && y < r.Y + r.H;
}

}  // namespace

std::unique_ptr<dipui::Screen> newDIPScreen(app& a) {
  // Every hook goes through the app, never a board captured here: a reset
  // replaces the board while the editor lives on.
  app* p = &a;
  auto s = dipui::New(
      game::DIPSpec, [p](int64_t bank) -> uint8_t { return bank == 0 ? p->g->DSW1 : p->g->DSW2; },
      [p](int64_t bank, uint8_t v) { (bank == 0 ? p->g->DSW1 : p->g->DSW2) = v; });
  s->OnReset = [p] { p->resetMachine(); };
  s->Changed = [p] { p->saveDips(); };
  s->Say = [p](const std::string& text) { p->say(text); };
  return s;
}

void app::openDips(bool fromPad) {
  dip->Open = true;
  dip->Focus = fromPad ? 0 : -1;
  // What the pad already holds must be let go and pressed again to act.
  const padState& l = pad.last;
  prevNav = {l.left, l.right, l.up, l.down, l.a};
  // The editor takes no coin: an interrupt carried over from an update that
  // ran no board frame is dropped, not kept for when the editor closes.
  coinCarry = false;
}

void app::dipOpenInput(const platform::Input& input, const padState& p) {
  if (keys.pressed(Action::Dips, input) || p.dips) {
    openDips(p.dips);
    return;
  }
  hoverBtn = false;
  // The button lives on the landscape canvas and is dimmed while a game runs.
  if (view != View::Landscape || tr->Playing) return;
  hoverBtn = inside(dipButton, input.mouseX, input.mouseY);
  if (hoverBtn && input.mousePressed) openDips(false);
  for (const auto& t : input.touchesBegan) {
    if (inside(dipButton, t.x, t.y)) openDips(false);
  }
}

void app::updateDips(const platform::Input& input, const padState& p) {
  const auto& pressed = input.pressed;
  // Escape and Tab always close it; a DIPS key moved elsewhere closes it too.
  if (pressed[platform::KeyEscape] || pressed[platform::KeyTab] || keys.pressed(Action::Dips, input) || p.dips ||
      p.b) {
    dip->Open = false;
    return;
  }
  // Only a moving cursor takes the focus, so a still one leaves it to the keys.
  if (input.mouseX != dipMX || input.mouseY != dipMY) {
    dipMX = input.mouseX;
    dipMY = input.mouseY;
    dip->Hover(dipMX, dipMY);
  }
  if (input.mousePressed) dip->ClickAt(input.mouseX, input.mouseY);
  for (const auto& t : input.touchesBegan) dip->ClickAt(t.x, t.y);

  bool back = pressed[platform::KeyLeft] || pressed[platform::KeyUp] || (p.left && !prevNav[0]) ||
              (p.up && !prevNav[2]);
  bool forward = pressed[platform::KeyRight] || pressed[platform::KeyDown] ||
                 (p.right && !prevNav[1]) || (p.down && !prevNav[3]);
  if (back) {
    dip->Move(-1);
  } else if (forward) {
    dip->Move(1);
  }
  if (pressed[platform::KeyEnter] || pressed[platform::KeySpace] || (p.a && !prevNav[4])) {
    dip->Activate();
  }
  prevNav = {p.left, p.right, p.up, p.down, p.a};
}

}  // namespace app
