// The foreground of our sound program: power-on, the command handler, and
// the interrupt that steps every voice through its tracks and patterns.
#include <algorithm>

#include "sound/program/commands.h"
#include "sound/program/player.h"

namespace sound {
namespace {

void readHeader(Seq& s) {
  Work& w = s.work;
  w.valid = romByte(s, fmt::hdrMagic0) == fmt::magic0 && romByte(s, fmt::hdrMagic1) == fmt::magic1 &&
            romByte(s, fmt::hdrVersion) == fmt::version;
  if (!w.valid) return;
  w.songCount = romByte(s, fmt::hdrSongCount);
  w.instCount = romByte(s, fmt::hdrInstCount);
  w.patCount = romByte(s, fmt::hdrPatCount);
  w.songs = romWord(s, fmt::hdrSongs);
  w.insts = romWord(s, fmt::hdrInsts);
  w.pats = romWord(s, fmt::hdrPats);
}

void reinit(Seq& s) {
  s.work = Work{};
  readHeader(s);
  for (int chip = 0; chip < 2; chip++) {
    // Everything off and silent. The longest periods keep an idle chip's
    // counters from reloading all the time, which spares the synthesiser
    // (it skips steps in which no counter reloads).
    auto put = [&](uint8_t reg, uint8_t val) {
      s.emit(s.Now, chip, reg, val);
      s.work.shadow[chip][reg] = val;
    };
    for (uint8_t ch = 0; ch < 3; ch++) {
      put(regToneFine(ch), 0xFF);
      put(regToneCoarse(ch), toneCoarseMask);
      put(regAmp(ch), 0);
    }
    put(regNoise, idleNoise);
    put(regMixer, mixAllOff);
    // The envelope prescaler runs even when no channel follows it.
    put(regEnvFine, 0xFF);
    put(regEnvCoarse, 0xFF);
  }
}

void silence(Seq& s, int first, int count) {
  for (int i = first; i < first + count; i++) {
    s.work.voice[i] = Voice{};
    s.work.voice[i].dirty = true;
  }
  s.work.pending = true;
}

bool musicLoops(const Work& w) {
  for (int i = 0; i < 3; i++)
    if (w.voice[i].on && (w.voice[i].flags & fmt::flagLoop)) return true;
  return false;
}

void startVoice(Seq& s, Voice& v, uint8_t song, uint8_t flags, uint8_t priority, uint8_t speed,
                uint16_t track, int8_t transpose) {
  v = Voice{};
  v.on = true;
  v.song = song;
  v.flags = flags;
  v.priority = priority;
  v.speed = speed ? speed : 1;
  v.track = track;
  v.cmdTranspose = transpose;
  v.wait = 1;  // the first row's events come at the next interrupt
  v.dirty = true;
  s.busy += costStartVoice;
}

// A jingle lowers the effects sounding now at once, before its own first
// notes are struck: the command handler writes their lowered levels itself
// (the background, which would come to them only after the jingle's voices,
// then finds them written).
void duckEffects(Seq& s) {
  Regs& sh = s.work.shadow[1];
  for (uint8_t ch = 0; ch < 3; ch++) {
    const uint8_t a = sh[regAmp(ch)];
    const uint8_t lower = (a & ampUseEnv) ? duckedEnvelope : uint8_t(a > effectDuck ? a - effectDuck : 0);
    if (lower == a) continue;
    s.emit(s.Now, 1, regAmp(ch), lower);
    sh[regAmp(ch)] = lower;
    s.busy += costWrite;
  }
}

void startSong(Seq& s, uint8_t song, int8_t transpose) {
  Work& w = s.work;
  if (song >= w.songCount) return;
  const uint32_t rec = w.songs + uint32_t(song) * fmt::songSize;
  const uint8_t flags = romByte(s, rec + fmt::songFlags);
  const uint8_t speed = romByte(s, rec + fmt::songSpeed);
  const uint8_t priority = romByte(s, rec + fmt::songPriority);
  const bool effect = flags & fmt::flagEffect;
  const int base = effect ? 3 : 0;
  if (!effect) {
    // A resuming jingle keeps the looping music it interrupts; anything
    // else on chip 0 replaces the music for good.
    if (!(flags & fmt::flagResume)) {
      w.resume = false;
    } else if (!w.resume && musicLoops(w)) {
      for (int i = 0; i < 3; i++) w.saved[i] = w.voice[i];
      w.resume = true;
    }
    silence(s, 0, 3);
    if (!(flags & fmt::flagLoop)) duckEffects(s);
  }
  for (int i = 0; i < 3; i++) {
    const uint16_t track = romWord(s, rec + fmt::songTracks + 2 * i);
    if (track == 0) continue;
    Voice& v = w.voice[base + i];
    if (effect && v.on && v.priority > priority) continue;
    startVoice(s, v, song, flags, priority, speed, track, transpose);
  }
  w.pending = true;
}

void command(Seq& s, uint8_t b) {
  s.busy += costCommand;
  Work& w = s.work;
  switch (b) {
    case cmd::StopAll:
      w.resume = false;
      silence(s, 0, 6);
      return;
    case cmd::StopMusic:
      w.resume = false;
      silence(s, 0, 3);
      return;
    case cmd::StopEffects:
      silence(s, 3, 3);
      return;
    default:
      break;
  }
  if (!w.valid || b >= fmt::cmdCount) return;
  const uint8_t song = romByte(s, fmt::cmdTable + 2 * b);
  if (song == fmt::noSong) return;
  startSong(s, song, int8_t(romByte(s, fmt::cmdTable + 2 * b + 1)));
}

void endTrack(Voice& v) {
  v.on = false;
  v.gate = false;  // the last note releases as its instrument says
  v.dirty = true;
}

// Reads order-list bytes until v stands at a pattern byte; false at the end
// of the track or on a byte that makes no sense.
bool nextPattern(Seq& s, Voice& v, int& budget) {
  const Work& w = s.work;
  while (v.pat == 0) {
    if (--budget < 0) return false;
    s.busy += costEvent;
    const uint8_t b = romByte(s, v.track++);
    if (b <= fmt::trkPatLast) {
      if (b >= w.patCount) return false;
      v.pat = romWord(s, w.pats + 2u * b);
      if (v.pat == 0) return false;
    } else if (b == fmt::trkTranspose) {
      v.transpose = int8_t(romByte(s, v.track++));
    } else if (b == fmt::trkJump) {
      v.track = romWord(s, v.track);
    } else {
      return false;
    }
  }
  return true;
}

uint8_t noteOf(const Voice& v, uint8_t b) {
  int n = int(b) + v.transpose + v.cmdTranspose;
  if (n < 0) n = 0;
  if (n > fmt::noteCount - 1) n = fmt::noteCount - 1;
  return uint8_t(n);
}

// The events of one row of v: settings, then one note, rest or hold that
// sets the wait until the next. A track that spins without reaching one
// (a damaged image) is stopped after a bounded number of bytes.
void runRow(Seq& s, Voice& v) {
  s.busy += costRow;
  int budget = 64;
  while (nextPattern(s, v, budget)) {
    if (--budget < 0) break;
    s.busy += costEvent;
    const uint8_t b = romByte(s, v.pat++);
    if (b <= fmt::noteLast) {
      v.note = noteOf(v, b);
      triggerNote(v);
    } else if (b == fmt::patRest) {
      v.gate = false;
      v.dirty = true;
    } else if (b == fmt::patHold) {
      // The sounding note carries on untouched.
    } else if (b >= fmt::patLength && b < fmt::patInst) {
      v.len = uint8_t((b & 0x3F) + 1);
      continue;
    } else if (b >= fmt::patInst && b <= fmt::patInstLast) {
      v.inst = uint8_t(b - fmt::patInst);
      continue;
    } else if (b == fmt::patEnd) {
      v.pat = 0;
      continue;
    } else {
      continue;
    }
    v.wait = uint16_t(v.len * v.speed);
    return;
  }
  endTrack(v);
}

void resumeMusic(Work& w) {
  for (int i = 0; i < 3; i++) {
    w.voice[i] = w.saved[i];
    w.voice[i].dirty = true;
    w.voice[i].hwTrig = true;
  }
  w.resume = false;
  w.pending = true;
}

void nmi(Seq& s) {
  s.busy += costNMI;
  Work& w = s.work;
  if (!w.valid) return;
  for (Voice& v : w.voice) {
    if (!v.on && v.vol == 0) continue;
    s.busy += costVoiceTick;
    if (v.on && --v.wait == 0) runRow(s, v);
    if (++v.phase >= 16) {
      v.phase = 0;
      if (v.framesDue < 4) v.framesDue++;
      w.pending = true;
    }
    if (v.dirty) w.pending = true;
  }
  if (w.resume && !w.voice[0].on && !w.voice[1].on && !w.voice[2].on) resumeMusic(w);
}

void runEffect(Seq& s, uint64_t start, int64_t length) {
  Work& w = s.work;
  uint64_t t = start;
  const uint64_t end = start + uint64_t(length);
  while (t < end) {
    if (w.bgOwed > 0) {
      const int64_t take = std::min<int64_t>(w.bgOwed, int64_t(end - t));
      // The job's writes that fall within this stretch, each on its cycle.
      while (w.writesDone < w.writesCount && w.writes[w.writesDone].offset < w.bgSpent + take) {
        const PendingWrite& pw = w.writes[w.writesDone++];
        s.emit(t + uint64_t(pw.offset - w.bgSpent), pw.chip, pw.reg, pw.val);
      }
      w.bgSpent += take;
      w.bgOwed -= take;
      t += uint64_t(take);
      continue;
    }
    // Only a command or the interrupt gives the background new work.
    if (!w.pending) {
      s.bgIdle = true;
      return;
    }
    int next = -1;
    for (int i = 0; i < 6 && next < 0; i++)
      if (w.voice[i].dirty || w.voice[i].framesDue) next = i;
    if (next < 0) {
      w.pending = false;
      s.bgIdle = true;
      return;
    }
    w.writesDone = w.writesCount = 0;
    w.bgSpent = 0;
    w.bgOwed = serviceVoice(s, next);
  }
}

}  // namespace

void triggerNote(Voice& v) {
  v.gate = true;
  v.volPos = v.arpPos = v.noisePos = 0;
  v.age = 0;
  v.vibPhase = 0;
  v.slide = 0;
  v.phase = 0;
  v.framesDue = 0;
  v.dirty = true;
  v.hwTrig = true;
}

const Program& kestroveSound() {
  static constexpr Program prog{reinit, command, nmi, runEffect};
  return prog;
}

}  // namespace sound
