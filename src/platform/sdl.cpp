#include "platform/sdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/gamepads.h"
#include "platform/placement.h"
#include "platform/present_log.h"
#include "platform/scaling.h"
#ifdef __EMSCRIPTEN__
#include "platform/webaudio.h"
#include "platform/webkeys.h"
#include "platform/webtiming.h"
#endif

namespace platform {
namespace {

int64_t clockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void audioCallback(void* userdata, Uint8* stream, int len) {
  Audio& a = *static_cast<Audio*>(userdata);
  a.running.store(true, std::memory_order_release);
  std::span<uint8_t> out(stream, static_cast<size_t>(len));
  if (a.pull) {
    a.pull(out);
  } else {
    std::memset(stream, 0, out.size());
  }
}

// The scancode of every key, in the order of Key.
constexpr std::array<SDL_Scancode, KeyCount> scancodes = {
    SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_Z, SDL_SCANCODE_SPACE,
    SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_5, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_L, SDL_SCANCODE_R,
    SDL_SCANCODE_P, SDL_SCANCODE_TAB, SDL_SCANCODE_F4, SDL_SCANCODE_F11, SDL_SCANCODE_RETURN,
    SDL_SCANCODE_PAUSE, SDL_SCANCODE_F12,
    SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F,
    SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_M,
    SDL_SCANCODE_N, SDL_SCANCODE_O, SDL_SCANCODE_Q, SDL_SCANCODE_S, SDL_SCANCODE_T, SDL_SCANCODE_U,
    SDL_SCANCODE_V, SDL_SCANCODE_W, SDL_SCANCODE_X, SDL_SCANCODE_Y,
    SDL_SCANCODE_0, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9,
    SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F5, SDL_SCANCODE_F6, SDL_SCANCODE_F7,
    SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10,
    SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LALT,
    SDL_SCANCODE_RALT,
    SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE, SDL_SCANCODE_HOME, SDL_SCANCODE_END,
    SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN,
    SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE,
    SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH, SDL_SCANCODE_CAPSLOCK,
    SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4,
    SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9,
    SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_KP_DIVIDE,
    SDL_SCANCODE_KP_PERIOD,
};

// Scancode -> key, KeyCount for a key the program does not read.
struct keyTable {
  std::array<Key, SDL_NUM_SCANCODES> of{};
  constexpr keyTable() {
    of.fill(KeyCount);
    for (int k = 0; k < KeyCount; k++) of[scancodes[k]] = static_cast<Key>(k);
    of[SDL_SCANCODE_KP_ENTER] = KeyEnter;  // both Enter keys are one
  }
};
constexpr keyTable keys;

Key keyFor(SDL_Scancode sc) { return sc >= 0 && sc < SDL_NUM_SCANCODES ? keys.of[sc] : KeyCount; }

}  // namespace

int ScancodeOf(Key k) { return k >= 0 && k < KeyCount ? scancodes[k] : SDL_SCANCODE_UNKNOWN; }

namespace {

struct loop {
  explicit loop(const Callbacks& c) : cb(c) {}
  Callbacks cb;  // a copy: in the browser the loop outlives the caller's
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // the logical screen
  int64_t texW = 0, texH = 0;
  SDL_Texture* mid = nullptr;  // the logical screen at a whole factor, for the smooth step
  int64_t midW = 0, midH = 0;
  bool targets = false;        // the renderer can draw into a texture
  rgba::Image screen;
  Placement where;
  Display display;
  PresentLog presentLog;
  Input pending;  // presses and touches gathered since the last update
  gamepads pads;
  bool fullscreen = false;
  bool minimised = false, unfocused = false, away = false;
  WindowPlace place;          // the windowed place, and whether full screen
  int64_t placeChanged = -1;  // the clock when it last changed, not yet reported; -1 when reported
  Audio* audio = nullptr;     // the sound output, when the loop looks after it
  int64_t audioRetry = 0;     // the clock at which a missing output is looked for again
  int64_t silentClock = -1;   // without an output, the clock up to which the sound has been pulled
  std::vector<uint8_t> silent;  // the frames pulled and dropped while there is no output

  void toLogical(double wx, double wy, int64_t& x, int64_t& y) const {
    x = static_cast<int64_t>((wx - where.ox) / where.scale);
    y = static_cast<int64_t>((wy - where.oy) / where.scale);
  }

  // Returns false when the window was closed.
  bool events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      handleGamepadEvent(pads, e);
      switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
            readDisplay();
            notePlace();
          }
          windowEvent(e.window.event);
          break;
        case SDL_AUDIODEVICEADDED:
          if (!e.adevice.iscapture && audio && !audio->device) reopenAudio();
          break;
        case SDL_AUDIODEVICEREMOVED:
          if (!e.adevice.iscapture && audio && audio->device && e.adevice.which == audio->device) lostAudio();
          break;
        case SDL_KEYDOWN:
          if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
            // Alt+Enter is the window's, as F11 is: the program never sees it.
            if (!e.key.repeat) toggleFullscreen();
            break;
          }
          if (!e.key.repeat) presentLog.Step("key");
          if (!e.key.repeat) {
            Key k = keyFor(e.key.keysym.scancode);
            if (k != KeyCount) pending.pressed[k] = true;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) pending.mousePressed = true;
          break;
        case SDL_FINGERDOWN: {
          int ww = 0, wh = 0;
          SDL_GetWindowSize(window, &ww, &wh);
          Touch t;
          t.id = static_cast<int64_t>(e.tfinger.fingerId);
          toLogical(e.tfinger.x * ww, e.tfinger.y * wh, t.x, t.y);
          pending.touchesBegan.push_back(t);
          break;
        }
        default: break;
      }
    }
    return true;
  }

  Input input() {
    Input in = std::move(pending);
    pending = Input{};
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++) {
      Key k = keyFor(static_cast<SDL_Scancode>(sc));
      if (k != KeyCount && keys[sc]) in.held[k] = true;
    }
    int mx = 0, my = 0;
    Uint32 buttons = SDL_GetMouseState(&mx, &my);
    in.mouseHeld = (buttons & SDL_BUTTON_LMASK) != 0;
    toLogical(mx, my, in.mouseX, in.mouseY);
    in.pads = readGamepads(pads);
#ifdef __EMSCRIPTEN__
    addPageKeys(in);  // the page's on-screen controls
#endif
    return in;
  }

  void readDisplay() {
    SDL_DisplayMode mode{};
    int index = SDL_GetWindowDisplayIndex(window);
    display.hz = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 ? mode.refresh_rate : 0;
  }

  // The logical screen's texture, and the whole-factor one for the smooth step.
  void textures(int64_t lw, int64_t lh, const Scaling& sc) {
    if (lw != texW || lh != texH || !texture) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                  static_cast<int>(lw), static_cast<int>(lh));
      if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      texW = lw;
      texH = lh;
      screen = rgba::New(lw, lh);
    }
    if (sc.smooth && targets && (sc.midW != midW || sc.midH != midH || !mid)) {
      if (mid) SDL_DestroyTexture(mid);
      mid = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, static_cast<int>(sc.midW),
                              static_cast<int>(sc.midH));
      if (mid) SDL_SetTextureScaleMode(mid, SDL_ScaleModeLinear);
      midW = sc.midW;
      midH = sc.midH;
    }
  }

  void draw() {
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer, &ww, &wh);
    auto [lw, lh] = cb.Layout(ww, wh);
#ifdef __EMSCRIPTEN__
    tellPage(lw, lh, cb.Editing && cb.Editing());
#endif
    const Scaling sc = Scale(ww, wh, lw, lh);
    textures(lw, lh, sc);
    // The screen keeps the last picture (new ones start transparent black):
    // a draw covers it whole and need not start from a blank one.
    cb.Draw(screen);
    SDL_UpdateTexture(texture, nullptr, screen.Pix.data(), static_cast<int>(screen.Stride));
    // Mouse positions are mapped with the window's own size, the picture with the output's.
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window, &winW, &winH);
    where = Scale(winW, winH, lw, lh).out;
    SDL_Rect dst{static_cast<int>(sc.out.x), static_cast<int>(sc.out.y), static_cast<int>(sc.out.w),
                 static_cast<int>(sc.out.h)};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (sc.smooth && mid && SDL_SetRenderTarget(renderer, mid) == 0) {
      // Whole blocks first, then one smooth step down to the exact fit. The
      // picture goes over black, as it does straight onto the window.
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, mid, nullptr, &dst);
    } else {
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
    presentLog.Present(screen);
  }

  void toggleFullscreen() { setFullscreen(!fullscreen); }

  void setFullscreen(bool on) {
    fullscreen = on;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The pointer has nothing to point at over a full-screen picture.
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    place.fullscreen = fullscreen;
    placeChanged = clockNow();
  }

  // Minimised or without the focus, the player is away.
  void windowEvent(Uint8 what) {
    switch (what) {
      case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
      case SDL_WINDOWEVENT_FOCUS_LOST: unfocused = true; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused = false; break;
      default: return;
    }
    if ((minimised || unfocused) == away) return;
    away = minimised || unfocused;
    if (cb.Away) cb.Away(away);
  }

  // The windowed place, as the window is now; a full-screen, maximised or
  // minimised window keeps the one it had.
  void notePlace() {
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    Area now{x, y, w, h};
    if (now.x == place.at.x && now.y == place.at.y && now.w == place.at.w && now.h == place.at.h) return;
    place.at = now;
    placeChanged = clockNow();
  }

  // A place is reported once it has stood still for half a second (a window
  // dragged across the screen is written once), or at the end.
  void reportPlace(int64_t now, bool atEnd) {
    if (placeChanged < 0 || (!atEnd && now - placeChanged < 500'000'000)) return;
    placeChanged = -1;
    place.known = true;
    if (cb.Placed) cb.Placed(place);
  }

  // --- The sound output, looked after while the loop runs ---

  void lostAudio() {
    CloseAudio(*audio);
    if (cb.Say) cb.Say(NoSoundNotice);
    audioRetry = 0;  // another device may be there already
  }

  void reopenAudio() {
    if (!audio || audio->device || audio->page) return;
    if (OpenAudio(*audio, audio->pull)) {
      silentClock = -1;
      if (cb.Say) cb.Say("SOUND OUTPUT: " + (audio->wanted.empty() ? std::string("SYSTEM DEFAULT") : audio->wanted));
    }
  }

  // Without an output the sound is pulled at its own pace and dropped, so the
  // sound program keeps time with the game; the output is looked for again
  // every few seconds, where the system does not say that one came.
  void looseAudio(int64_t now) {
    if (!audio) return;
#ifdef __EMSCRIPTEN__
    if (audio->page) {
      if (!WebAudioFailed()) return;  // its own thread keeps it fed
      CloseAudio(*audio);
      audio->pageFailed = true;
      reopenAudio();
      return;
    }
#endif
    if (audio->device && SDL_GetAudioDeviceStatus(audio->device) == SDL_AUDIO_STOPPED) lostAudio();
    if (audio->device) return;
    if (now >= audioRetry) {
      audioRetry = now + 3'000'000'000;
      reopenAudio();
      if (audio->device) return;
    }
    if (silentClock < 0) silentClock = now;
    const int64_t frames = std::min<int64_t>((now - silentClock) * 48 / 1'000'000, 4800);
    if (frames <= 0 || !audio->pull) return;
    silentClock = now;
    silent.resize(static_cast<size_t>(frames) * 4);
    audio->pull(silent);
  }

  // The next output device after the one wanted, the default after the last.
  std::pair<std::string, bool> nextSoundDevice() {
    if (!audio) return {"", false};
    std::vector<std::string> names;
    const int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; i++) {
      if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
    }
    auto at = std::find(names.begin(), names.end(), audio->wanted);
    if (audio->wanted.empty()) {
      audio->wanted = names.empty() ? "" : names.front();
    } else {
      audio->wanted = at == names.end() || at + 1 == names.end() ? "" : *(at + 1);
    }
    CloseAudio(*audio);
    reopenAudio();
    return {audio->wanted, audio->device != 0 || audio->page};
  }

  // One pass of the loop: the events, the updates that are due, a draw when
  // one is due. False when the program ends (the window closed, or an update
  // said so).
  bool pass(Pass& p) {
    if (!events()) return false;
    const int64_t now = clockNow();
    looseAudio(now);
    reportPlace(now, false);
    p = Pass{1, true, 0};
    if (cb.Pace) p = cb.Pace(now, display);
    for (int64_t i = 0; i < p.updates; i++) {
      // Each update reads the input just before it runs.
      if (cb.Update(input()) == Step::Quit) return false;
      updates++;
    }
    if (p.draw) draw();
    return true;
  }

  std::string run() {
    for (Pass p;;) {
      if (!pass(p)) return "";
      if (!cb.Pace) {
        SDL_Delay(16);
        continue;
      }
      const int64_t wait = p.wakeAt - clockNow();
      if (wait > 0) SDL_Delay(static_cast<Uint32>(std::max<int64_t>(1, wait / 1'000'000)));
    }
  }

  int64_t updates = 0;  // run since the loop began

#ifdef __EMSCRIPTEN__
  webTiming timing;

  // The page's pass: as pass, but the page's thread never waits for the
  // game's task. An update that hands a board frame to the task returns
  // here, and the pass goes on when the task is back: woken by the page
  // (Atomics.waitAsync on the hand-off's word), or, without it, by a message
  // the page sends itself to look again (sleepOnTask); a display frame that
  // comes meanwhile looks too. The updates, their inputs and their board
  // frames are those of pass, in the same order, so a recording plays the
  // same.
  struct browserState {
    bool active = false;  // a pass is under way
    bool inUpdate = false;  // its update waits for the game's task
    Pass p;
    int64_t done = 0;  // updates of the pass finished
    uint32_t wakeups = 0;  // page wake-ups asked for, to tell a stale one
  } web;

  // The page calls this once a display frame. A page cannot close itself, so
  // a quit (Escape, the gamepad's chord) leaves it running.
  static void browserPass(void* arg) {
    loop& lp = *static_cast<loop*>(arg);
    if (lp.web.active) {
      lp.goOn();  // the task may be back: the pass that waits for it goes on
      return;
    }
    lp.timing.beginPass();
    lp.web = browserState{true, false, Pass{1, true, 0}, 0, lp.web.wakeups};
    if (!lp.events()) {
      lp.endBrowserPass(false);
      return;
    }
    const int64_t now = clockNow();
    lp.looseAudio(now);
    lp.reportPlace(now, false);
    if (lp.cb.Pace) lp.web.p = lp.cb.Pace(now, lp.display);
    lp.goOn();
  }

  // Runs the pass's updates until one waits for the task, or to the draw.
  void goOn() {
    while (web.done < web.p.updates) {
      Step s;
      if (web.inUpdate) {
        if (cb.Ready && !cb.Ready()) {
          sleepOnTask();
          return;
        }
        timing.beginWork();
        s = cb.Resume();
      } else {
        timing.beginWork();
        // Each update reads the input just before it runs; a program without
        // the parts (the ROM problem screen) runs no board.
        s = cb.Begin ? cb.Begin(input()) : cb.Update(input());
      }
      timing.endWork();
      web.inUpdate = s == Step::Waiting;
      if (web.inUpdate) continue;
      web.done++;
      updates++;
    }
    endBrowserPass(web.p.draw);
  }

  void endBrowserPass(bool drawNow) {
    if (drawNow) draw();
    web.active = false;
    timing.endPass(updates);
  }

  // Asks the page to call kestroveTaskBack when the task hands the board
  // frame back: Atomics.waitAsync on the hand-off's word where the browser
  // has it; else the page looks again as soon as it has run its other work
  // (a message to itself, which, unlike a timer, no browser delays).
  void sleepOnTask() {
    const int* word = cb.Sleeper ? cb.Sleeper() : nullptr;
    const uint32_t ticket = ++web.wakeups;
    EM_ASM(
        {
          var back = function() { Module._kestroveTaskBack($1); };
          if ($0 && Atomics.waitAsync) {
            var w = Atomics.waitAsync(HEAP32, $0 >> 2, -1);
            if (w.async) return void w.value.then(back);
          }
          if (!Module.kestroveTaskPoll) {
            var ch = new MessageChannel();
            ch.port1.onmessage = function(e) { Module._kestroveTaskBack(e.data); };
            Module.kestroveTaskPoll = function(t) { ch.port2.postMessage(t); };
          }
          Module.kestroveTaskPoll($1);
        },
        word, ticket);
  }

  static loop* browserLoop;
#endif
};

#ifdef __EMSCRIPTEN__
loop* loop::browserLoop = nullptr;
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's wake-up once the game's task handed its board frame back
// (sleepOnTask); one asked for before the latest is stale.
extern "C" EMSCRIPTEN_KEEPALIVE void kestroveTaskBack(uint32_t ticket) {
  loop* lp = loop::browserLoop;
  if (!lp || !lp->web.active || !lp->web.inUpdate || ticket != lp->web.wakeups) return;
  lp->goOn();
}
#endif

namespace {

// SDL's hints are a list that its own threads read without a lock, so they
// are set before the audio device's thread starts; setting them again with
// the same values changes nothing.
void setHints() {
  // On Windows the window is sized in points, so it keeps its size on a scaled
  // display, while the picture is drawn in the display's own pixels.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

// What SDL says failed, for the part of it that was being opened ("audio: ...").
result::Error sdlError(const char* part) {
  return result::Fail(result::Kind::Refused, std::string(part) + ": " + SDL_GetError());
}

}  // namespace

result::Done OpenAudio(Audio& out, std::function<void(std::span<uint8_t>)> pull) {
  setHints();
  out.pull = std::move(pull);
#ifdef __EMSCRIPTEN__
  if (!out.pageFailed && OpenWebAudio(out.pull)) {
    out.page = true;
    return {};
  }
#endif
  if (!out.subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return sdlError("audio");
    out.subsystem = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 2880;  // 60 ms
  want.callback = audioCallback;
  want.userdata = &out;
  if (!out.wanted.empty()) out.device = SDL_OpenAudioDevice(out.wanted.c_str(), 0, &want, &have, 0);
  if (out.device == 0) out.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out.device == 0) return sdlError("audio");
  out.running.store(false, std::memory_order_relaxed);
  SDL_PauseAudioDevice(out.device, 0);
#ifndef __EMSCRIPTEN__
  // SDL's audio thread reads SDL's list of hints as it starts, without the
  // lock the video's start-up takes to add to it: the window waits until
  // that thread has called back once (a few milliseconds; a device that
  // takes longer is not waited for past half a second).
  for (int ms = 0; ms < 500 && !out.running.load(std::memory_order_acquire); ms++) SDL_Delay(1);
#endif
  return {};
}

void CloseAudio(Audio& out) {
#ifdef __EMSCRIPTEN__
  if (out.page) CloseWebAudio();
  out.page = false;
#endif
  if (out.device) SDL_CloseAudioDevice(out.device);
  out.device = 0;
}

namespace {

void setIcon(SDL_Window* window, const rgba::Image& im) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(im.Pix.data()), static_cast<int>(im.W()),
                                                      static_cast<int>(im.H()), 32, static_cast<int>(im.Stride),
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

#ifndef __EMSCRIPTEN__
// Every display's usable area (less taskbars and panels), the primary first,
// and how many of its pixels a unit of window size is.
std::vector<DisplayArea> displayAreas() {
  std::vector<DisplayArea> out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; i++) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    DisplayArea d;
    d.usable = {r.x, r.y, r.w, r.h};
#ifdef _WIN32
    // Sized in points there (setHints' DPI hint): 96 dots an inch is 100 %.
    float dpi = 0;
    if (SDL_GetDisplayDPI(i, nullptr, &dpi, nullptr) == 0 && dpi > 0) d.scale = dpi / 96.0f;
#endif
    out.push_back(d);
  }
  return out;
}
#endif

}  // namespace

result::Done RunSDL(Callbacks& cb, const WindowOptions& opt, Window* win) {
  setHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) return sdlError("video");
  auto held = std::make_unique<loop>(cb);
  loop& lp = *held;
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas itself: the window starts at 3x, as it always has.
  const std::vector<DisplayArea> displays;
#else
  const std::vector<DisplayArea> displays = displayAreas();
#endif
  lp.place = FitWindow(displays, opt.place, opt.width, opt.height);
  lp.fullscreen = lp.place.fullscreen;
  // A place made here, not the one saved, is kept too, so the next run starts where this one did.
  const WindowPlace& was = opt.place;
  if (!was.known || was.at.x != lp.place.at.x || was.at.y != lp.place.at.y || was.at.w != lp.place.at.w ||
      was.at.h != lp.place.at.h) {
    lp.placeChanged = clockNow();
  }
  lp.audio = opt.audio;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (lp.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const bool placed = !displays.empty();
  lp.window = SDL_CreateWindow(opt.title.c_str(), placed ? static_cast<int>(lp.place.at.x) : SDL_WINDOWPOS_CENTERED,
                               placed ? static_cast<int>(lp.place.at.y) : SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(lp.place.at.w), static_cast<int>(lp.place.at.h), flags);
  if (!lp.window) return sdlError("window");
  if (lp.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  lp.presentLog.OpenFromEnvironment();
  lp.presentLog.Step("window");
  if (opt.icon) setIcon(lp.window, *opt.icon);
  lp.renderer = SDL_CreateRenderer(lp.window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!lp.renderer) lp.renderer = SDL_CreateRenderer(lp.window, -1, SDL_RENDERER_SOFTWARE);
  if (!lp.renderer) {
    lp.presentLog.Close();
    result::Error err = sdlError("renderer");
    SDL_DestroyWindow(lp.window);
    return err;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(lp.renderer, &info) == 0) {
    lp.display.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    lp.targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  }
  lp.readDisplay();
  lp.presentLog.Step("renderer");
  openGamepads(lp.pads, opt.exeDir, opt.configDir).Ignore();  // without pads the keyboard and touch still play
  if (win) {
    win->ToggleFullscreen = [&lp] { lp.toggleFullscreen(); };
    win->NextSoundDevice = [&lp] { return lp.nextSoundDevice(); };
  }
#ifdef __EMSCRIPTEN__
  // In the browser the page drives the loop, one pass a display frame, and
  // this call does not return: the loop lives as long as the page.
  lp.display.vsync = true;  // the page's frames are the display's
  lp.timing.wrap(lp.cb);
  loop::browserLoop = &lp;
  held.release();
  emscripten_set_main_loop_arg(loop::browserPass, &lp, 0, 1);
#endif
  std::string err = lp.run();
  lp.reportPlace(0, true);
  if (win) *win = Window{};
  closeGamepads(lp.pads);
  if (lp.texture) SDL_DestroyTexture(lp.texture);
  if (lp.mid) SDL_DestroyTexture(lp.mid);
  lp.presentLog.Close();
  SDL_DestroyRenderer(lp.renderer);
  SDL_DestroyWindow(lp.window);
  if (!err.empty()) return result::Fail(result::Kind::Failed, err);
  return {};
}

}  // namespace platform
