/*
 * Keeps the window and sound settings as text in the configuration directory and lets the app
 * apply and change them while it runs. Loading passes a file's text through eachLine into a prefs
 * struct, and saving formats the whole struct again, so the names the parsers read and the
 * formatters write have to stay in step. loadDesktop fills desk and audioPrefs; the app's methods
 * then change those two in place and hand them to the disk writer. It has to run before them,
 * since a save writes the whole struct, defaults included.
 */
#include "app/desktop.h"

#include <array>
#include <charconv>
#include <vector>

#include "app/app.h"

namespace app {
namespace {

// Indexed by View's number when reading and when writing, so the order has to match that enum; a
// changed spelling would make the view in existing files unreadable.
constexpr std::array<const char*, viewCount> viewNames = {"landscape", "board", "tall"};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Calls take(name, value) for every "NAME VALUE" line; '#' lines are comments.
template <typename F>
void eachLine(std::string_view text, F take) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // The last line may lack its newline: the whole rest is then removed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A '#' counts only at the start of a line, so one inside a device name survives.
    if (line.empty() || line.front() == '#') continue;
    size_t gap = 0;
    while (gap < line.size() && !isSpace(line[gap])) gap++;
    // The value is all that follows the name, inner spaces included: "device USB Audio" gives "USB
    // Audio". A name alone gives an empty value.
    take(line.substr(0, gap), trim(line.substr(gap)));
  }
}

std::optional<int64_t> number(std::string_view s) {
  int64_t v = 0;
  auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be one number: "12px" stops early, and an empty or overflowing one sets
  // err.
  if (err != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Spelling is exact, so "Yes" gives nothing and the caller's value_or picks that setting's
// default.
std::optional<bool> yesNo(std::string_view s) {
  if (s == "yes") return true;
  if (s == "no") return false;
  return std::nullopt;
}

// Window sizes and positions beyond any display are not a window's.
constexpr int64_t coordLimit = 1'000'000;

const char* yes(bool b) { return b ? "yes" : "no"; }

}  // namespace

windowPrefs parseWindowPrefs(std::string_view text) {
  windowPrefs p;
  std::optional<int64_t> x, y, w, h;
  eachLine(text, [&](std::string_view name, std::string_view value) {
    auto coord = [&](std::optional<int64_t>& to, int64_t low) {
      if (auto v = number(value); v && *v >= low && *v <= coordLimit) to = v;
    };
    // Positions may be negative, as on a display left of the main one; sizes start at 1.
    if (name == "x") coord(x, -coordLimit);
    if (name == "y") coord(y, -coordLimit);
    if (name == "width") coord(w, 1);
    if (name == "height") coord(h, 1);
    // Unlike the coordinates, an unreadable value here puts the default back even after a good
    // line.
    if (name == "fullscreen") p.place.fullscreen = yesNo(value).value_or(false);
    if (name == "pause-when-away") p.pauseWhenAway = yesNo(value).value_or(true);
    if (name == "view") {
      for (size_t i = 0; i < viewNames.size(); i++) {
        if (value == viewNames[i]) p.view = static_cast<View>(i);
      }
    }
  });
  // A place is all four numbers or none.
  if (x && y && w && h) {
    p.place.known = true;
    p.place.at = {*x, *y, *w, *h};
  }
  return p;
}

std::string formatWindowPrefs(const windowPrefs& p) {
  std::string s = "# Kestrove's window as it was last; \"pause-when-away no\" plays on while you are away.\n";
  if (p.place.known) {
    s += "x " + std::to_string(p.place.at.x) + "\ny " + std::to_string(p.place.at.y) + "\nwidth " +
         std::to_string(p.place.at.w) + "\nheight " + std::to_string(p.place.at.h) + "\n";
  }
  s += std::string("fullscreen ") + yes(p.place.fullscreen) + "\n";
  if (p.view) s += std::string("view ") + viewNames[static_cast<size_t>(*p.view)] + "\n";
  s += std::string("pause-when-away ") + yes(p.pauseWhenAway) + "\n";
  return s;
}

soundPrefs parseSoundPrefs(std::string_view text) {
  soundPrefs p;
  eachLine(text, [&](std::string_view name, std::string_view value) {
    if (name == "volume") {
      // Integer division cuts down to a whole step: 47 / 10 * 10 is 40.
      if (auto v = number(value); v && *v >= 0 && *v <= 100) p.volume = *v / volumeStep * volumeStep;
    }
    if (name == "muted") p.muted = yesNo(value).value_or(false);
    if (name == "device") p.device = std::string(value);
  });
  return p;
}

std::string formatSoundPrefs(const soundPrefs& p) {
  std::string s = "# Kestrove's sound: the volume in percent, and the output device (none: the system's).\n";
  s += "volume " + std::to_string(p.volume) + "\n";
  s += std::string("muted ") + yes(p.muted) + "\n";
  if (!p.device.empty()) s += "device " + p.device + "\n";
  return s;
}

std::string windowFile() { return inConfigDir("window.txt"); }
std::string soundFile() { return inConfigDir("audioPrefs.txt"); }

windowPrefs loadWindowPrefs() {
  std::string path = windowFile();
  if (path.empty()) return windowPrefs{};
  auto text = files::ReadAll(path);  // best effort: no file, or one that cannot be read, keeps the defaults
  return text ? parseWindowPrefs(*text) : windowPrefs{};
}

soundPrefs loadSoundPrefs() {
  std::string path = soundFile();
  if (path.empty()) return soundPrefs{};
  auto text = files::ReadAll(path);  // best effort, as window.txt
  return text ? parseSoundPrefs(*text) : soundPrefs{};
}

void saveWindowPrefs(const windowPrefs& p, files::Writer& w) {
  if (std::string path = windowFile(); !path.empty()) w.Put(path, formatWindowPrefs(p));
}

void saveSoundPrefs(const soundPrefs& p, files::Writer& w) {
  if (std::string path = soundFile(); !path.empty()) w.Put(path, formatSoundPrefs(p));
}

float soundLevel(const soundPrefs& p) {
  if (p.muted) return 0;
  // A volume of 50 gives 0.5 * 0.5 = 0.25.
  const float f = static_cast<float>(p.volume) / 100.0f;
  return f * f;
}

std::string volumeNotice(const soundPrefs& p) {
  if (p.muted || p.volume == 0) return "SOUND OFF";
  return "VOLUME " + std::to_string(p.volume) + "%";
}

// --- The app's side ---

void app::away(bool gone) {
  if (!desk.pauseWhenAway) return;
  if (gone && !paused) {
    setPaused(true);
    // Marks a pause made here, so coming back does not lift one the player had set before leaving.
    awayPaused = true;
  } else if (!gone && awayPaused) {
    awayPaused = false;
    if (paused) setPaused(false);
  }
}

void app::placed(const platform::WindowPlace& p) {
  desk.place = p;
  saveWindowPrefs(desk, disk);
}

void app::keepView() {
  // A view that a turn of the window chose is not the player's own.
  if (classic || shapeChose || (desk.view && *desk.view == view)) return;
  desk.view = view;
  saveWindowPrefs(desk, disk);
}

void app::soundControls(const platform::Input& input) {
  auto key = [&](Action a) { return keys.pressed(a, input); };
  bool changed = false;
  if (key(Action::VolumeDown)) {
    audioPrefs.volume = std::max<int64_t>(0, audioPrefs.volume - volumeStep);
    audioPrefs.muted = false;
    changed = true;
  }
  if (key(Action::VolumeUp)) {
    audioPrefs.volume = std::min<int64_t>(100, audioPrefs.volume + volumeStep);
    audioPrefs.muted = false;
    changed = true;
  }
  // The volume itself is kept while muted, so unmuting brings the old level back.
  if (key(Action::Mute)) {
    audioPrefs.muted = !audioPrefs.muted;
    changed = true;
  }
  if (changed) {
    // Relaxed order is enough: the level is one number, and no other data is handed over with it.
    audio.Volume.store(soundLevel(audioPrefs), std::memory_order_relaxed);
    say(volumeNotice(audioPrefs));
    saveSoundPrefs(audioPrefs, disk);
  }
  if (key(Action::SoundDevice) && window.NextSoundDevice) {
    auto [name, playing] = window.NextSoundDevice();
    audioPrefs.device = name;
    std::string shown = name.empty() ? "SYSTEM DEFAULT" : name;
    say(playing ? "SOUND OUTPUT: " + shown : platform::NoSoundNotice);
    saveSoundPrefs(audioPrefs, disk);
  }
}

void loadDesktop(app& a, bool classic) {
  a.desk = loadWindowPrefs();
  a.audioPrefs = loadSoundPrefs();
  a.classic = classic;
  // A classic run leaves the stored view in desk unapplied, so a later save still writes it.
  if (!classic && a.desk.view) a.view = *a.desk.view;
  a.audio.Volume.store(soundLevel(a.audioPrefs), std::memory_order_relaxed);
}

}  // namespace app
