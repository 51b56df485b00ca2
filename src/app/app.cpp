// One update, the board's pacing and the machine reset.
#include "app/app.h"

#include "app/controls.h"
#include "app/pacing.h"
#include "app/watch.h"
#include "files/files.h"
#include "stats/stats.h"

namespace app {

using platform::Step;

void app::say(std::string_view msg) {
  notice = noticeFrames;
  noticeMsg.assign(msg);
}

Step app::Update(const platform::Input& input) {
  Step s = Begin(input);
  while (s == Step::Waiting) {
    flying().Wait();
    frameBack = true;
    s = Resume();
  }
  return s;
}

Step app::Begin(const platform::Input& input) {
  frames++;
  for (const result::Error& lost : disk.TakeFailures()) reportLoss(lost);
  saveAfter = false;
  Step s = updateAny(input);
  return inFrame ? Step::Waiting : endUpdate(s);
}

bool app::BoardDone() {
  if (!inFrame) return true;
  if (!frameBack) frameBack = flying().Done();
  return frameBack;
}

const int* app::BoardSleeper() { return inFrame && !frameBack ? flying().Sleeper() : nullptr; }

Step app::Resume() {
  if (!inFrame) return Step::Continue;
  if (!frameBack) flying().Wait();
  frameBack = false;
  inFrame = false;
  if (freshInFrame) {
    // The quiet restart's fresh board ran a frame: its next, or the rest of the update.
    if (restart.Back()) {
      inFrame = true;
      return Step::Waiting;
    }
    freshInFrame = false;
    takeOver();
    afterRestart();
    return endUpdate(Step::Continue);
  }
  if (!boardFrameBack()) return Step::Waiting;
  return endUpdate(Step::Continue);
}

// What an update does once its board frames are back.
Step app::endUpdate(Step s) {
  if (saveAfter) saveState();  // the state this update shows
  saveAfter = false;
  keepView();
  // Quitting in the middle of a game keeps it in the replays folder as a game over does.
  if (s == Step::Quit) session.KeepNow(*g, synth.get());
  return s;
}

void app::reportLoss(const result::Error& lost) {
  const std::string& what = lost.Message();
  platform::LogLine(what);
  platform::AppendLog(files::ConfigDir(), what).Ignore();  // the line on the standard error stream stays
  if (lost.As<replay::NotKept>()) {
    say("RECORDING NOT KEPT");
    return;
  }
  const files::Unwritten* file = lost.As<files::Unwritten>();
  std::string name = files::UTF8Of(files::PathOf(file ? file->path : what.substr(0, what.find(": "))).filename());
  for (char& c : name) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  say(name + " NOT SAVED");
}

Step app::updateAny(const platform::Input& input) {
  if (keys.pressed(Action::Screenshot, input)) shotWanted = true;
  if (!paused && keys.pressed(Action::Reset, input)) {
    // The editor's Reset resets the board through its hook, renews its
    // snapshot of the switches and says "MACHINE RESET".
    dip->Reset();
  }
  soundControls(input);
  return dip->Open ? updateEditor(input) : updatePlay(input);
}

Step app::updateEditor(const platform::Input& input) {
  padState p = pad.poll(input.pads);
  if (p.quit) return Step::Quit;
  updateDips(input, p);
  if (keys.pressed(Action::Fullscreen, input) && window.ToggleFullscreen) window.ToggleFullscreen();
  // The game runs on behind the editor with every control released.
  writePorts(*g, idleInput, false);
  if (!paused) runBoard(false);  // away from the window, the editor's board stands still too
  return Step::Continue;
}

Step app::updatePlay(const platform::Input& input) {
  auto key = [&](Action a) { return keys.pressed(a, input); };
  if (key(Action::Quit)) return Step::Quit;
  if (!paused && key(Action::View)) pickView(nextView(view));
  if (key(Action::Fullscreen) && window.ToggleFullscreen) window.ToggleFullscreen();

  padState p = pad.poll(input.pads);
  if (p.quit) return Step::Quit;
  // Paused, only pause, quit, fullscreen and the screenshot act, and no board
  // frame runs; the update that resumes runs the board as usual.
  if (key(Action::Pause) || p.pause) {
    setPaused(!paused);
    if (paused) return Step::Continue;
  } else if (paused) {
    holdPausedNotice();
    return Step::Continue;
  }
  dipOpenInput(input, p);
  if (p.view) pickView(nextView(view));
  if (p.relaxed || key(Action::Relaxed)) {
    relaxed = !relaxed;
    say(relaxed ? "CONTROLS: RELAXED" : "CONTROLS: ORIGINAL");
    saveRelaxed(relaxed, disk, keptPath(paths.relaxed, relaxedFile));
  }
  if (p.plus || key(Action::Plus)) {
    plus = !plus;
    say(plus ? "KESTROVE+: ON" : "KESTROVE+: OFF (ORIGINAL)");
    savePlus(plus, disk, keptPath(paths.plus, plusFile));
  }
  g->Relaxed = relaxed;

  replayControls(input);
  if (key(Action::Submit)) {
    if (std::string n = ranked.send(); !n.empty()) say(n);
  }
  if (auto answer = ranked.answer()) say(*answer);
  // A load shows the saved picture in the update it takes over: no board frame runs.
  if (key(Action::Load) && loadState()) return Step::Continue;
  if (finishLoad()) return Step::Continue;

  bool coinEvent = key(Action::Coin) || p.coin;
  if (coinEvent) coin = coinPulse;  // a new coin restarts the pulse
  writePorts(*g, mapControls(input, p, keys), coin > 0);
  // About one update in 23 runs no board frame; a coin inserted in one of
  // those raises its interrupt on the next board frame instead of being lost,
  // unless the editor opened in this update (openDips drops a carry already
  // pending): it takes no coin while it is open.
  bool irq = coinEvent || coinCarry;
  bool ran = runBoard(irq);
  coinCarry = irq && !ran && !dip->Open;
  saveAfter = key(Action::Save);  // once the board frame is back
  return Step::Continue;
}

bool app::runBoard(bool coinEvent) {
  for (int64_t i = boardSteps(); i > 0; i--) acc += frameStep;
  if (acc < 1.0) {
    afterBoard(false);
    return false;
  }
  startBoardFrame(coinEvent);
  return true;
}

void app::startBoardFrame(bool coinEvent) {
  acc -= 1.0;
  if (coinEvent) g->Coin();  // the interrupt goes with the update's first board frame only
  if (coin > 0) coin--;
  session.Before(*g);  // a playback's inputs replace the player's; either is recorded
  tr->Watching = session.lastPlayed;  // watching is not playing: the all-time counts stay
  // Run flat out, the next frame comes within microseconds: the two sides
  // spin briefly for each other rather than sleep and be woken (the board's
  // frames are the same either way).
  g->Batch = batchFrames;
  g->Start();
  inFrame = true;
}

bool app::boardFrameBack() {
  tr->Frame();
  // The sound commands go to the synthesiser; a game over is kept in the replays folder.
  if (session.After(*g, synth.get())) {
    say("REPLAY OVER: PLAYING ON");
    replayEnded();
  }
  if (!session.lastPlayed) {
    if (ranked.afterFrame(*g, session, synth.get())) say(submitOffer());
  }
  if (acc >= 1.0) {
    startBoardFrame(false);
    return false;
  }
  return afterBoard(true);
}

bool app::afterBoard(bool ran) {
  if (ran && !recordedBattery) keepBattery();
  // A table changed from a loaded state is not the player's own: it is not
  // kept, and the player is told so once.
  if (ran && recordedBattery && !session.Playing() && !toldTableNotKept && g->NVRAM != loadedBattery) {
    toldTableNotKept = true;
    say("HIGH SCORE NOT KEPT: LOADED STATE");
  }
  if (ran && restartQuietly()) {
    freshInFrame = inFrame = true;
    return false;
  }
  afterRestart();
  return true;
}

void app::afterRestart() {
  trFrames++;
  if (trFrames >= statsInterval && tr->Dirty) {
    trFrames = 0;
    saveStats();
  }
}

void app::resetMachine() {
  auto fresh = game::New(roms->Main);
  fresh->DSW1 = g->DSW1;
  fresh->DSW2 = g->DSW2;
  fresh->Relaxed = relaxed;
  // The battery keeps its memory through a reset; one that came from a
  // recording gives way to the player's own again.
  fresh->NVRAM = recordedBattery ? batterySaved : g->NVRAM;
  recordedBattery = false;
  g = std::move(fresh);  // the old board's task is released with it
  tr->Rebind(*g);
  startRecording(replay::Origin::Reset);
  coin = 0;
  coinCarry = false;
}

void app::saveStats() {
  const std::string& path = keptPath(paths.stats, statsFile);
  if (path.empty()) return;
  // Best effort, as every preference file: a write that fails comes back
  // through disk.TakeFailures(); a file kept since Load is left alone.
  tr->Save(path, disk).Ignore();
}

platform::Callbacks callbacks(app& a) {
  platform::Callbacks cb;
  cb.Update = [&a](const platform::Input& in) { return a.Update(in); };
  cb.Begin = [&a](const platform::Input& in) { return a.Begin(in); };
  cb.Ready = [&a] { return a.BoardDone(); };
  cb.Resume = [&a] { return a.Resume(); };
  cb.Sleeper = [&a] { return a.BoardSleeper(); };
  cb.Draw = [&a](rgba::Image& t) { a.Draw(t); };
  cb.Layout = [&a](int64_t w, int64_t h) { return a.Layout(w, h); };
  cb.Editing = [&a] { return a.Editing(); };
  cb.Audio = [&a](std::span<uint8_t> p) { a.audio.Read(p); };
  cb.Pace = [p = pacer{}](int64_t now, const platform::Display& d) mutable { return p.Next(now, d); };
  cb.Away = [&a](bool gone) { a.away(gone); };
  cb.Say = [&a](const std::string& msg) { a.say(msg); };
  cb.Placed = [&a](const platform::WindowPlace& p) { a.placed(p); };
  return cb;
}

platform::Callbacks callbacks(errApp& e) {
  platform::Callbacks cb;
  cb.Update = [&e](const platform::Input& in) { return e.Update(in); };
  cb.Draw = [&e](rgba::Image& t) { e.Draw(t); };
  cb.Layout = [&e](int64_t w, int64_t h) { return e.Layout(w, h); };
  cb.Pace = [p = pacer{}](int64_t now, const platform::Display& d) mutable { return p.Next(now, d); };
  return cb;
}

}  // namespace app
