/*
 * Runs the program's callbacks for a set number of updates with no window, fed from a script and
 * leaving PNG shots and a WAV behind. ParseHeadless sorts the command line into options and words
 * passed on to the program, and ParseScript turns the script text into events ordered by update.
 * RunHeadless then steps through the updates: scriptState folds the due events into an Input, the
 * callbacks update, draw and fill a sound block, and wavStream appends that block. The device
 * state lives across updates, so updates must be asked for in rising order.
 */
#include "platform/headless.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "files/files.h"
#include "rgba/png.h"

namespace platform {
namespace {

// Sound frames made for each update. A frame is 4 bytes (two 16-bit channels), so an update's
// block is 3200 bytes.
constexpr int64_t framesPerUpdate = 800;  // 48000 / 60

// True only when the whole word is a number: "12x" stops after two characters and is refused. Both
// exceptions of stoll, for no digits and for a value out of range, derive from logic_error. A
// refused word may still have changed out.
bool toInt(const std::string& s, int64_t& out) {
  try {
    size_t used = 0;
    out = std::stoll(s, &used, 10);
    return used == s.size();
  } catch (const std::logic_error&) {
    return false;
  }
}

// Follows toInt's whole-word rule. stod also reads "nan" and "inf", so the caller's range check
// has to turn those away.
bool toDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (const std::logic_error&) {
    return false;
  }
}

// One script line into an event; false when it is malformed.
bool parseLine(const std::vector<std::string>& w, ScriptEvent& e) {
  // Updates are counted from 1, so an event at 0 or below could not come before any of them.
  if (w.size() < 2 || !toInt(w[0], e.at) || e.at < 1) return false;
  const std::string& what = w[1];
  if (what == "key" && w.size() >= 4) {
    // SDL's key names may hold spaces ("Left Ctrl"): the name is every word between.
    std::string name = w[2];
    // In "5 key Left Ctrl down" the loop adds only word 3, giving "Left Ctrl", and leaves the last
    // word as the direction.
    for (size_t i = 3; i + 1 < w.size(); i++) name += " " + w[i];
    const std::string& dir = w.back();
    // KeyCount stands for an unknown name. It must not get into an event, since scriptState uses
    // e.a as an index into its key table.
    e.a = KeyByName(name);
    if (e.a == KeyCount || (dir != "down" && dir != "up")) return false;
    e.kind = dir == "down" ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
    return true;
  }
  if (what == "pad" && w.size() >= 4 && toInt(w[2], e.a) && e.a >= 0) {
    if (w.size() == 4 && (w[3] == "connect" || w[3] == "disconnect")) {
      e.kind = w[3] == "connect" ? ScriptEvent::PadConnect : ScriptEvent::PadDisconnect;
      return true;
    }
    // The bounds on e.b matter here: applyInto indexes the pad's buttons, and below its axes,
    // without a check of its own.
    if (w.size() == 6 && w[3] == "button" && toInt(w[4], e.b) && e.b >= 0 && e.b < 17 &&
        (w[5] == "down" || w[5] == "up")) {
      e.kind = ScriptEvent::PadButton;
      e.value = w[5] == "down" ? 1 : 0;
      return true;
    }
    // Written as two comparisons that must hold, the range test also refuses a NaN.
    if (w.size() == 6 && w[3] == "axis" && toInt(w[4], e.b) && e.b >= 0 && e.b < 4 && toDouble(w[5], e.value) &&
        e.value >= -1 && e.value <= 1) {
      e.kind = ScriptEvent::PadAxis;
      return true;
    }
    return false;
  }
  // The word count tells a mouse button (3 words) from a mouse move (4 words).
  if (what == "mouse" && w.size() == 3 && (w[2] == "down" || w[2] == "up")) {
    e.kind = w[2] == "down" ? ScriptEvent::MouseDown : ScriptEvent::MouseUp;
    return true;
  }
  if ((what == "mouse" || what == "touch") && w.size() == 4 && toInt(w[2], e.a) && toInt(w[3], e.b)) {
    e.kind = what == "mouse" ? ScriptEvent::MouseMove : ScriptEvent::TouchAt;
    return true;
  }
  return false;
}

// Lowest byte first, as WAV wants it, whatever the machine's own order: 48000 is 0xBB80 and
// becomes 80 BB 00 00.
void put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; i++) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

// Flags of the program itself, passed on with the sources.
constexpr std::array<std::string_view, 2> programFlags = {"-classic", "--classic"};

bool programFlag(const std::string& a) {
  return std::find(programFlags.begin(), programFlags.end(), a) != programFlags.end();
}

// 67108864 bytes, the 64 MB that RunHeadless names in its error message.
constexpr uint64_t scriptLimit = uint64_t{64} << 20;

// The logical screen of this update: the last one's picture while the size
// stays (a draw covers it whole), a new transparent black one when it changes.
void reshape(rgba::Image& im, int64_t w, int64_t h) {
  // An unchanged size returns early and keeps both the pixels and their allocation, so most runs
  // allocate the screen once.
  if (im.W() == w && im.H() == h) return;
  im.Pix.assign(static_cast<size_t>(w * h * 4), 0);
  im.Stride = w * 4;
  im.Rect = {{0, 0}, {w, h}};
}

}  // namespace

const std::vector<std::string> HeadlessHelp = {
    "  --updates N           run N updates (60 a second), then end; required but with --verify",
    "  --script FILE         input events: \"U key NAME down|up\", \"U pad I connect|disconnect\",",
    "                        \"U pad I button B down|up\", \"U pad I axis A VALUE\", \"U mouse X Y\",",
    "                        \"U mouse down|up\", \"U touch X Y\" (U: the update it comes before)",
    "  --shot U:FILE.png     a PNG of the logical screen after update U (again for more)",
    "  --wav FILE.wav        the sound as a 48 kHz 16-bit stereo WAV",
    "  --verify              with --replay FILE: run the recording at full speed, print its frames",
    "                        and final scores, status 0 only when they are the recorded ones",
};

namespace {
// The reason the command line is malformed; empty when it is not.
std::string parseHeadless(const std::vector<std::string>& args, HeadlessOptions& out) {
  // Starts from the defaults, so nothing of an earlier parse stays in out. The first word, the
  // program's name, is passed on and never read as an option.
  out = HeadlessOptions{};
  if (!args.empty()) out.programArgs.push_back(args[0]);
  bool haveUpdates = false;
  for (size_t i = 1; i < args.size(); i++) {
    const std::string& a = args[i];
    // The word after the flag, or null when there is none.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--updates") {
      const std::string* v = value();
      if (!v || !toInt(*v, out.updates) || out.updates < 0) return "--updates needs a count";
      haveUpdates = true;
    } else if (a == "--script") {
      const std::string* v = value();
      if (!v) return "--script needs a file";
      out.script = *v;
    } else if (a == "--shot") {
      const std::string* v = value();
      auto colon = v ? v->find(':') : std::string::npos;
      int64_t u = 0;
      // Only the first colon divides, so "60:C:/a.png" means update 60 and the file "C:/a.png".
      // The test for a missing word comes first because the later ones dereference v.
      if (!v || colon == std::string::npos || !toInt(v->substr(0, colon), u) || u < 1 || colon + 1 == v->size()) {
        return "--shot needs U:FILE.png";
      }
      out.shots.emplace(u, v->substr(colon + 1));
    } else if (a == "--wav") {
      const std::string* v = value();
      if (!v) return "--wav needs a file";
      out.wav = *v;
    } else if (a == "--replay") {
      // An option is never taken for the file: "--replay --verify" lacks one.
      if (i + 1 < args.size() && args[i + 1].starts_with("--")) return "--replay needs a file";
      const std::string* v = value();
      if (!v) return "--replay needs a file";
      out.programArgs.push_back(a);  // the program plays it back
      out.programArgs.push_back(*v);
    } else if (a == "--verify") {
      out.verify = true;
    } else if (a.starts_with("-") && !programFlag(a)) {
      // Every other word with a leading dash is refused rather than passed on, a lone "-"
      // included. "--script -" still works, because value() has taken that word already.
      return "unknown option " + a + " (see --help)";
    } else {
      out.programArgs.push_back(a);  // sources and -classic belong to the program
    }
  }
  if (!haveUpdates && !out.verify) return "--updates N is required";
  // The shots are ordered by update, so checking the last one covers them all: with --updates 100,
  // a shot at 120 is refused before anything runs.
  if (haveUpdates && !out.shots.empty() && out.shots.rbegin()->first > out.updates) {
    const auto& [u, file] = *out.shots.rbegin();
    return "--shot " + std::to_string(u) + ":" + file + " comes after the last update (" +
           std::to_string(out.updates) + ")";
  }
  return "";
}

}  // namespace

result::Done ParseHeadless(const std::vector<std::string>& args, HeadlessOptions& out) {
  if (std::string why = parseHeadless(args, out); !why.empty()) return result::Fail(result::Kind::Invalid, why);
  return {};
}

// Appends to out and then sorts all of it. On a bad line it stops there, with the events read so
// far left unsorted in out.
result::Done ParseScript(const std::string& text, std::vector<ScriptEvent>& out) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    n++;
    // A script with Windows line ends would otherwise carry the carriage return into the quoted
    // line of the error message.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ws(line);
    std::vector<std::string> words;
    for (std::string w; ws >> w;) words.push_back(w);
    // A comment takes a whole line; after an event, the "#" would be read as one of its words.
    if (words.empty() || words[0].starts_with("#")) continue;
    ScriptEvent e;
    if (!parseLine(words, e)) {
      return result::Fail(result::Kind::Invalid, "script line " + std::to_string(n) + ": cannot read \"" + line + "\"");
    }
    out.push_back(e);
  }
  // The sort must be stable: a key's down and up in one update have to stay in written order, or
  // the key could end up held.
  std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& x, const ScriptEvent& y) { return x.at < y.at; });
  return {};
}

Input scriptState::apply(const std::vector<ScriptEvent>& events, int64_t update) {
  Input in;
  applyInto(events, update, in);
  return in;
}

// Reuses the caller's Input, so what belongs to a single update is cleared first and the lasting
// state is copied in at the end. next only moves forward, which needs events sorted by update and
// calls with rising updates.
void scriptState::applyInto(const std::vector<ScriptEvent>& events, int64_t update, Input& in) {
  in.pressed = {};
  in.mousePressed = false;
  in.touchesBegan.clear();
  in.pads.clear();
  for (; next < events.size() && events[next].at <= update; next++) {
    const ScriptEvent& e = events[next];
    // Skipped events are dropped whole: a key down at update 3 leaves no held key when the first
    // call is for update 5.
    if (e.at != update) continue;  // an update that was never run
    switch (e.kind) {
      case ScriptEvent::KeyDown:
        // A press is the change from up to down, so a second down without an up between them is
        // not a new press.
        if (!held[e.a]) in.pressed[e.a] = true;
        held[e.a] = true;
        break;
      case ScriptEvent::KeyUp: held[e.a] = false; break;
      // Connecting a pad that is already there replaces it, with all buttons up and the axes at
      // zero.
      case ScriptEvent::PadConnect: pads[e.a] = Gamepad{e.a, true, {}, {}}; break;
      case ScriptEvent::PadDisconnect: pads.erase(e.a); break;
      case ScriptEvent::PadButton:
        // Button and axis events for a pad that is not connected are ignored.
        if (auto it = pads.find(e.a); it != pads.end()) it->second.button[e.b] = e.value != 0;
        break;
      case ScriptEvent::PadAxis:
        if (auto it = pads.find(e.a); it != pads.end()) it->second.axis[e.b] = e.value;
        break;
      case ScriptEvent::MouseMove:
        mouseX = e.a;
        mouseY = e.b;
        break;
      case ScriptEvent::MouseDown:
        if (!mouseHeld) in.mousePressed = true;
        mouseHeld = true;
        break;
      case ScriptEvent::MouseUp: mouseHeld = false; break;
      // A touch's number is its place within this update: 0 for the first, 1 for the second.
      case ScriptEvent::TouchAt: in.touchesBegan.push_back({static_cast<int64_t>(in.touchesBegan.size()), e.a, e.b}); break;
    }
  }
  // Copied after all events, so a key that goes down and up in the same update is seen as pressed
  // but not held.
  in.held = held;
  in.mouseX = mouseX;
  in.mouseY = mouseY;
  in.mouseHeld = mouseHeld;
  for (const auto& [id, pad] : pads) in.pads.push_back(pad);
}

// The 44 bytes in front of data bytes of sound. Bytes not set here are zero from the initializer.
std::array<uint8_t, 44> wavHeader(uint32_t data) {
  std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // This size counts what follows its own field: 44 - 8 = 36 header bytes plus the sound, so 3236
  // for a single update.
  put32(&h[4], 36 + data);
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], 2);  // stereo
  put32(&h[24], 48000);
  put32(&h[28], 48000 * 4);
  put16(&h[32], 4);
  put16(&h[34], 16);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  put32(&h[40], data);
  return h;
}

// Writes a header that claims no sound, to hold the first 44 bytes until close knows the length.
// Call open, then add, then close.
result::Done wavStream::open(const std::string& file) {
  path = file;
  f.open(files::PathOf(path), std::ios::binary | std::ios::trunc);
  auto h = wavHeader(0);
  f.write(reinterpret_cast<const char*>(h.data()), h.size());
  if (!f) return result::Fail(result::Kind::Unwritable, path + ": cannot write");
  return {};
}

void wavStream::add(std::span<const uint8_t> frames) {
  uint64_t room = limit - data;
  // What does not fit is cut to whole frames: with 10 bytes of room, 8 are written. data thus
  // never passes limit, and the subtraction above cannot wrap.
  if (frames.size() > room) {
    full = true;
    frames = frames.first(static_cast<size_t>(room / 4 * 4));
  }
  // A failed write is not reported here; the stream stays in its failed state and close returns
  // the error.
  f.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));
  data += frames.size();
}

result::Done wavStream::close() {
  // Both header sizes are 32 bits wide, so limit has to leave space for the 36 bytes that
  // wavHeader adds.
  auto h = wavHeader(static_cast<uint32_t>(data));
  f.seekp(0);
  f.write(reinterpret_cast<const char*>(h.data()), h.size());
  f.close();
  if (f.fail()) return result::Fail(result::Kind::Unwritable, path + ": cannot write");
  return {};
}

namespace {

// Reads up to limit bytes of a stream; nothing when it holds more or fails.
std::optional<std::string> readBounded(std::istream& in, uint64_t limit) {
  std::string out;
  char buf[1 << 16];
  // The last read usually comes up short and fails, yet gcount still holds its bytes; the loop
  // ends when a read brings none.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    out.append(buf, static_cast<size_t>(in.gcount()));
    // Checked after each chunk, so an endless stream is given up at most 64 KB past the limit.
    if (out.size() > limit) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return out;
}

// The script: a file, a pipe or other stream named on the command line
// (--script <(...)), or "-" for the standard input, read up to its bound.
// Missing when there is no such file; Unreadable otherwise.
result::Of<std::string> readScript(const std::string& path) {
  const auto streamed = [&](std::istream& in) -> result::Of<std::string> {
    if (std::optional<std::string> text = readBounded(in, scriptLimit)) return std::move(*text);
    return result::Fail(result::Kind::Unreadable, path + ": cannot read the file");
  };
  if (path == "-") return streamed(std::cin);
  result::Of<std::string> text = files::ReadAll(path, scriptLimit);
  if (text || text.kind() == result::Kind::Missing) return text;
  std::error_code ec;
  // Some systems let a directory be opened as a stream, so it is ruled out first and keeps the
  // error of ReadAll.
  if (std::filesystem::is_directory(files::PathOf(path), ec)) return text;
  std::ifstream in(files::PathOf(path), std::ios::binary);
  if (!in) return text;
  return streamed(in);
}

}  // namespace

// Returns 0 for a finished run, also when the program quits early. A script or WAV that cannot be
// opened gives 2 before the first update; a failed shot or WAV later also gives 2, but the run
// goes on.
int RunHeadless(Callbacks& cb, const HeadlessOptions& opt) {
  std::vector<ScriptEvent> events;
  if (!opt.script.empty()) {
    result::Of<std::string> text = readScript(opt.script);
    if (!text) {
      std::fprintf(stderr, "%s: cannot read the script (%s)\n", opt.script.c_str(),
                   text.kind() == result::Kind::Missing ? "no such file" : "not a readable file of at most 64 MB");
      return 2;
    }
    if (result::Done parsed = ParseScript(*text, events); !parsed) {
      std::fprintf(stderr, "%s: %s\n", opt.script.c_str(), parsed.error().Message().c_str());
      return 2;
    }
  }
  wavStream wav;
  wav.limit = opt.wavLimit;
  if (!opt.wav.empty()) {
    if (result::Done opened = wav.open(opt.wav); !opened) {
      std::fprintf(stderr, "%s\n", opened.error().Message().c_str());
      return 2;
    }
  }
  scriptState devices;
  Input in;
  rgba::Image screen;
  std::vector<uint8_t> block(framesPerUpdate * 4);
  int status = 0;
  int64_t u = 1;
  for (; u <= opt.updates; u++) {
    devices.applyInto(events, u, in);
    // Quitting skips the rest of this update, so it adds neither a picture nor sound.
    if (cb.Update(in) == Step::Quit) break;
    auto [w, h] = cb.Layout(0, 0);
    reshape(screen, w, h);
    cb.Draw(screen);
    auto [first, last] = opt.shots.equal_range(u);
    for (auto it = first; it != last; ++it) {
      if (!rgba::WritePNG(it->second, screen)) {
        std::fprintf(stderr, "%s: cannot write\n", it->second.c_str());
        status = 2;
      }
    }
    // The sound is made whether or not it is kept, as a device would take it.
    if (cb.Audio) {
      cb.Audio(block);
    } else {
      // Without an Audio callback the WAV gets silence and keeps time with the updates: 60 of them
      // are 192000 bytes, one second.
      std::fill(block.begin(), block.end(), uint8_t{0});
    }
    if (!opt.wav.empty()) wav.add(block);
  }
  // The program's own end (Escape, say) is a normal one; the shots it
  // left untaken are only named.
  for (auto it = opt.shots.lower_bound(u); it != opt.shots.end(); ++it) {
    std::fprintf(stderr, "%s: not written: the program ended at update %lld\n", it->second.c_str(),
                 static_cast<long long>(u));
  }
  if (!opt.wav.empty()) {
    if (result::Done closed = wav.close(); !closed) {
      std::fprintf(stderr, "%s\n", closed.error().Message().c_str());
      status = 2;
    } else if (wav.full) {
      std::fprintf(stderr, "%s: the sound is longer than a WAV file holds; it has the first %llu bytes\n",
                   opt.wav.c_str(), static_cast<unsigned long long>(wav.data));
      status = 2;
    }
  }
  return status;
}

}  // namespace platform
