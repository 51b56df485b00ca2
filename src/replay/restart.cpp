#include "replay/restart.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "replay/resim.h"
#include "replay/session.h"
#include "replay/sound.h"

namespace replay {
namespace {

struct fnv {
  uint64_t h = 1469598103934665603ull;
  template <class Bytes>
  void add(const Bytes& b) {
    for (uint8_t v : b) {
      h ^= v;
      h *= 1099511628211ull;
    }
  }
  void add(uint8_t v) {
    h ^= v;
    h *= 1099511628211ull;
  }
};

// What a fresh board sees in every frame: nothing pressed, no coin.
Input idleFor(const game::Game& live) {
  return {game::PadIdle, game::PadIdle, game::SysIdle, false, live.Relaxed, live.DSW1, live.DSW2};
}

}  // namespace

video::State SnapshotOf(const game::Game& g) {
  video::State s;
  s.VRAM = g.VRAM;
  s.CRAM = g.CRAM;
  s.Palette = g.Palette;
  s.Scroll = {g.Scroll, 0};
  s.VidCtl = g.VidCtl;
  return s;
}

uint64_t VideoDigestOf(const game::Game& g) {
  fnv f;
  f.add(g.VRAM);
  f.add(g.CRAM);
  f.add(g.Palette);
  f.add(g.Scroll);
  f.add(g.VidCtl);
  return f.h;
}

uint64_t PictureDigestOf(const game::Game& g, video::Renderer& r, rgba::Image& shown) {
  // The picture as shown: the renderer's whole frame holds rows the screen never shows.
  r.pictureInto(SnapshotOf(g), shown);
  uint64_t h = 1469598103934665603ull;
  const std::vector<uint8_t>& pix = shown.Pix;
  size_t i = 0;
  for (; i + 8 <= pix.size(); i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, pix.data() + i, 8);
    h = (h ^ w) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < pix.size(); i++) h = (h ^ pix[i]) * 1099511628211ull;
  return h;
}

bool Restart::fits(const game::Game& live) const {
  if (!fresh.g) return false;
  return fresh.rec.NVRAM == BatteryOf(live) && fresh.rec.DSW1 == live.DSW1 && fresh.rec.DSW2 == live.DSW2 &&
         relaxed == live.Relaxed;
}

Restart::Restart() : made(std::make_unique<making>()) {
  // Room for a still picture's worth of frames (it comes a second or so in).
  fresh.rec.Frames.reserve(1024);
  fresh.rec.SoundAt.reserve(1024);
}

Restart::~Restart() {
  if (made->busy.load(std::memory_order_acquire)) made->disk->Flush();
}

void Restart::making::make() {
  g = game::New(roms->Main);
  g->StartTask();  // it waits for its first frame: the switches and battery are set before
  seq = sound::New(roms->Sound);
  busy.store(false, std::memory_order_release);
}

void Restart::Prepare(const assets::ROMs& roms) {
  making& m = *made;
  if (!Disk || m.busy.load(std::memory_order_acquire) || (m.g && m.roms == &roms)) return;
  m.g.reset();
  m.seq.reset();
  m.roms = &roms;
  m.disk = Disk;
  m.busy.store(true, std::memory_order_relaxed);  // the hand-over orders it
  if (!Disk->Run([slot = &m] { slot->make(); })) m.busy.store(false, std::memory_order_relaxed);
}

void Restart::freshBoard(const assets::ROMs& roms, const game::Game& live) {
  making& m = *made;
  // Asked for when the last fresh board was made: ready long since, nearly always.
  while (m.busy.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::microseconds(100));
  if (!m.g || m.roms != &roms) {
    m.roms = &roms;
    m.make();  // here: none was asked for
  }
  fresh.g = std::move(m.g);
  fresh.seq = std::move(m.seq);
  fresh.g->DSW1 = live.DSW1;
  fresh.g->DSW2 = live.DSW2;
  SetBattery(*fresh.g, BatteryOf(live));
  Prepare(roms);  // the next one, made by the writer meanwhile
}

void Restart::Advance(const assets::ROMs& roms, const Identity& id, const game::Game& live) {
  if (!Begin(roms, id, live)) return;
  do fresh.g->Wait();
  while (Back());
}

bool Restart::Begin(const assets::ROMs& roms, const Identity& id, const game::Game& live) {
  if (!fits(live)) {
    Drop();
    relaxed = live.Relaxed;
    freshBoard(roms, live);
    CopyInto(fresh.rec, Recording{});
    fresh.rec.ROMs = id;
    fresh.rec.From = Origin::PowerOn;
    fresh.rec.DSW1 = live.DSW1;
    fresh.rec.DSW2 = live.DSW2;
    fresh.rec.NVRAM = BatteryOf(live);
  }
  if (ready || gaveUp) return false;
  in = idleFor(live);
  step = 0;
  startFrame();
  return true;
}

void Restart::startFrame() {
  game::Game& g = *fresh.g;
  Apply(g, in);
  fresh.rec.Frames.push_back(in);
  g.Batch = step + 1 < FreshPerStep;  // this update's frames follow each other at once
  g.Start();
}

bool Restart::Back() {
  game::Game& g = *fresh.g;
  const uint64_t at = uint64_t(fresh.rec.Frames.size()) * CyclesPerFrame;
  if (!g.SndCmds.empty()) {
    fresh.rec.SoundAt.push_back(at);
    RunTo(*fresh.seq, at, g.SndCmds);
    g.SndCmds.clear();
  }
  fresh.rec.SoundEnd = at;
  const uint64_t digest = VideoDigestOf(g);
  stillFor = digest == lastDigest ? stillFor + 1 : 0;
  lastDigest = digest;
  if (stillFor >= StillFrames && !InGame(g)) {
    g.Batch = false;  // it goes on as a live board
    RunTo(*fresh.seq, fresh.rec.SoundEnd, {});
    ready = true;
    picture = 0;  // drawn at the first look
    return false;
  }
  if (int64_t(fresh.rec.Frames.size()) >= FreshLimit) {
    g.Batch = false;
    gaveUp = true;
    return false;
  }
  if (++step >= FreshPerStep) return false;
  startFrame();
  return true;
}

bool Restart::Matches(const game::Game& live, video::Renderer& r) {
  if (!ready || !fits(live)) return false;
  if (picture == 0) picture = PictureDigestOf(*fresh.g, r, shown);
  // The fresh board's picture is a still one, so the live board is looked at
  // only once it has stood still for a frame, and once for each such state:
  // the picture is drawn a few times a minute, not every frame.
  const uint64_t digest = VideoDigestOf(live);
  const bool still = liveLooked && digest == liveDigest;
  liveLooked = true;
  if (digest != liveDigest) {
    liveDigest = digest;
    liveDrawn = false;
    liveMatched = false;
  }
  if (still && !liveDrawn) {
    liveDrawn = true;
    liveMatched = live.Palette == fresh.g->Palette && live.VidCtl == fresh.g->VidCtl &&
                  PictureDigestOf(live, r, shown) == picture;
  }
  return liveMatched;
}

Fresh Restart::Take() {
  Fresh out = std::move(fresh);
  fresh = Fresh{};
  Drop();
  return out;
}

void Restart::GiveBack(Recording&& r) {
  if (r.Frames.capacity() > fresh.rec.Frames.capacity()) fresh.rec = std::move(r);
}

void Restart::Drop() {
  fresh.g.reset();
  fresh.seq.reset();
  CopyInto(fresh.rec, Recording{});  // its storage stays for the next fresh board
  lastDigest = 0;
  stillFor = 0;
  ready = false;
  gaveUp = false;
  picture = 0;
  liveLooked = false;
  liveDrawn = false;
  liveMatched = false;
}

}  // namespace replay
