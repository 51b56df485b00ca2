// The player's desktop: the window's place, full screen and the view kept in
// window.txt; the volume and the sound output kept in sound.txt; pausing while
// the player is away from the window. Each file is a few "NAME VALUE" lines,
// written whole by the program (a crash leaves the previous version); a line
// it cannot read is left out, keeping that setting's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/files.h"
#include "platform/fit.h"

namespace app {

enum class View : int64_t;

struct windowPrefs {
  platform::WindowPlace place;  // unknown until a window has stood somewhere
  std::optional<View> view;     // the view last shown
  bool pauseWhenAway = true;    // "pause-when-away no" turns it off
};

inline constexpr int64_t volumeStep = 10;  // percent a key press turns the sound up or down

struct soundPrefs {
  int64_t volume = 100;  // percent, 0 to 100, in steps of volumeStep
  bool muted = false;
  std::string device;    // the output device's name; empty for the system's default
};

windowPrefs parseWindowPrefs(std::string_view text);
std::string formatWindowPrefs(const windowPrefs& p);
soundPrefs parseSoundPrefs(std::string_view text);
std::string formatSoundPrefs(const soundPrefs& p);

// window.txt and sound.txt in the configuration directory; empty when it is unknown.
std::string windowFile();
std::string soundFile();
windowPrefs loadWindowPrefs();
soundPrefs loadSoundPrefs();
void saveWindowPrefs(const windowPrefs& p, files::Writer& w);
void saveSoundPrefs(const soundPrefs& p, files::Writer& w);

// The level the sound is played at, 0 to 1: the square of the volume's
// fraction, which the ear hears as even steps; 0 when muted.
float soundLevel(const soundPrefs& p);

// The notice line's text for the volume: "VOLUME 70%", or "SOUND OFF".
std::string volumeNotice(const soundPrefs& p);

}  // namespace app
