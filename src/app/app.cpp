// One update, the board's pacing, the machine reset and what the window shows.
#include "app/app.h"

#include "files/files.h"
#include "platform/debugfont.h"
#include "stats/stats.h"
#include "video/landscape.h"

namespace app {

using platform::Key;
using platform::Step;

void app::say(const std::string& msg) {
  notice = noticeFrames;
  noticeMsg = msg;
}

Step app::Update(const platform::Input& input) {
  in = &input;
  frames++;
  if (input.pressed[platform::KeyF4]) {
    // The editor's Reset resets the board through its hook, renews its
    // snapshot of the switches and says "MACHINE RESET".
    dip->Reset();
  }
  Step s = dip->Open ? updateEditor(input) : updatePlay(input);
  in = nullptr;
  return s;
}

Step app::updateEditor(const platform::Input& input) {
  padState p = pad.poll(input.pads);
  if (p.quit) return Step::Quit;
  updateDips(p);
  if (input.pressed[platform::KeyF11] && window.ToggleFullscreen) window.ToggleFullscreen();
  // The game runs on behind the editor with every control released.
  g->P1 = game::PadIdle;
  g->P2 = game::PadIdle;
  g->System = game::SysIdle;
  runBoard(false);
  return Step::Continue;
}

Step app::updatePlay(const platform::Input& input) {
  const auto& held = input.held;
  const auto& pressed = input.pressed;
  if (pressed[platform::KeyEscape]) return Step::Quit;
  if (pressed[platform::KeyL]) view = (view + 1) % 3;
  if (pressed[platform::KeyF11] && window.ToggleFullscreen) window.ToggleFullscreen();

  uint8_t player = game::PadIdle;
  if (held[platform::KeyRight]) player &= ~game::InRight;
  if (held[platform::KeyLeft]) player &= ~game::InLeft;
  if (held[platform::KeyUp]) player &= ~game::InUp;
  if (held[platform::KeyDown]) player &= ~game::InDown;
  if (held[platform::KeyZ] || held[platform::KeySpace]) player &= ~game::InFire;

  padState p = pad.poll(input.pads);
  if (p.quit) return Step::Quit;
  dipOpenInput(p);
  if (p.view) view = (view + 1) % 3;
  if (p.relaxed || pressed[platform::KeyR]) {
    relaxed = !relaxed;
    say(relaxed ? "CONTROLS: RELAXED" : "CONTROLS: ORIGINAL");
    saveRelaxed(relaxed);
  }
  if (p.plus || pressed[platform::KeyP]) {
    plus = !plus;
    say(plus ? "KESTROVE+: ON" : "KESTROVE+: OFF (ORIGINAL)");
    savePlus(plus);
  }
  g->Relaxed = relaxed;

  if (p.left) player &= ~game::InLeft;
  if (p.right) player &= ~game::InRight;
  if (p.up) player &= ~game::InUp;
  if (p.down) player &= ~game::InDown;
  if (p.fire) player &= ~game::InFire;
  uint8_t system = game::SysIdle;
  if (p.start1) system &= ~game::SysStart1;
  if (p.start2) system &= ~game::SysStart2;
  if (held[platform::KeyDigit1]) system &= ~game::SysStart1;
  if (held[platform::KeyDigit2]) system &= ~game::SysStart2;

  bool coinEvent = pressed[platform::KeyDigit5] || p.coin;
  if (coinEvent) coin = coinPulse;  // a new coin restarts the pulse
  g->P1 = player;
  g->P2 = player;
  g->System = coin > 0 ? (system | game::SysCoin) : system;
  // About one update in 23 runs no board frame; a coin inserted in one of
  // those raises its interrupt on the next board frame instead of being lost.
  bool irq = coinEvent || coinCarry;
  bool ran = runBoard(irq);
  coinCarry = irq && !ran;
  return Step::Continue;
}

bool app::runBoard(bool coinEvent) {
  acc += frameStep;
  bool ran = acc >= 1.0;
  while (acc >= 1.0) {
    acc -= 1.0;
    if (coinEvent) g->Coin();
    if (coin > 0) coin--;
    g->Frame();
    tr->Frame();
    for (uint8_t b : g->SndCmds) synth->Command(b);
    g->SndCmds.clear();
    coinEvent = false;  // the interrupt goes with the first board frame only
  }
  if (ran) keepBattery();
  trFrames++;
  if (trFrames >= statsInterval && tr->Dirty) {
    trFrames = 0;
    saveStats();
  }
  return ran;
}

void app::resetMachine() {
  auto fresh = game::New(roms->Main);
  fresh->DSW1 = g->DSW1;
  fresh->DSW2 = g->DSW2;
  fresh->Relaxed = relaxed;
  fresh->NVRAM = g->NVRAM;  // the battery keeps its memory through a reset
  g = std::move(fresh);  // the old board's task is released with it
  tr->Rebind(*g);
  coin = 0;
  coinCarry = false;
}

void app::saveStats() {
  std::string path = statsFile();
  if (path.empty()) return;
  files::MakeDirs(files::ConfigDir());
  tr->Save(path);  // best effort: errors are ignored
}

std::pair<int64_t, int64_t> app::Layout(int64_t, int64_t) const {
  if (dip && dip->Open) return {384, 216};
  if (view == 1) return {240, 240};
  if (view == 2) return {240, 320};
  return {384, 216};
}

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

}  // namespace

void app::drawLandscape() {
  if (plus) {
    video::LandscapePlus(land, screen);
    stats::DrawPanels(land, *tr);
  } else {
    video::Landscape(land, screen);
  }
  dip->DrawButton(land, dipButton, hoverBtn, tr->Playing);
}

void app::Draw(rgba::Image& target) {
  if (dip->Open) {
    dip->Frames = frames;
    dip->Draw(land);
    copyInto(target, land, 1, 1);
  } else {
    // The board view keeps the hardware's flip of cocktail play; the wide
    // layouts show player 2's picture upright.
    video::State s = snapshot(*g);
    r->imageInto(view == 0 ? video::Upright(s) : s, screen);
    if (view == 1) {
      copyInto(target, screen, 1, 1);
    } else if (view == 2) {
      copyInto(target, screen, 4, 3);  // 240 lines stretched over 320
    } else {
      drawLandscape();
      copyInto(target, land, 1, 1);
    }
  }
  drawNotice(target);
}

void app::drawNotice(rgba::Image& target) {
  if (notice < 1) return;
  notice--;
  bool wide = (dip && dip->Open) || view == 0;
  platform::DebugPrint(target, noticeMsg, wide ? 4 : 2, wide ? 182 : 2);
}

void errApp::Draw(rgba::Image& target) const { platform::DebugPrint(target, msg, 6, 6); }

platform::Callbacks callbacks(app& a) {
  platform::Callbacks cb;
  cb.Update = [&a](const platform::Input& in) { return a.Update(in); };
  cb.Draw = [&a](rgba::Image& t) { a.Draw(t); };
  cb.Layout = [&a](int64_t w, int64_t h) { return a.Layout(w, h); };
  cb.Audio = [&a](std::span<uint8_t> p) { a.audio.Read(p); };
  return cb;
}

platform::Callbacks callbacks(errApp& e) {
  platform::Callbacks cb;
  cb.Update = [&e](const platform::Input& in) { return e.Update(in); };
  cb.Draw = [&e](rgba::Image& t) { e.Draw(t); };
  cb.Layout = [&e](int64_t w, int64_t h) { return e.Layout(w, h); };
  return cb;
}

}  // namespace app
