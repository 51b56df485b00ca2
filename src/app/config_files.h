// Every file and folder the program keeps in its configuration directory, in
// one table: --help lists it, start-up clears what a cut-short write left
// beside the files written whole, and a test holds README.md, README.txt and
// the manual page to it.
#pragma once

#include <array>

namespace app {

struct configFile {
  const char* name;   // in the configuration directory; a folder ends in '/'
  const char* what;   // for --help
  bool writtenWhole;  // replaced whole by the program: a kill part way leaves a temporary file beside it
};

inline constexpr std::array<configFile, 16> configFiles = {{
    {"plus.txt", "the plus layout (\"plus\" or \"classic\")", true},
    {"controls.txt", "the controls (\"relaxed\" or \"original\")", true},
    {"window.txt", "the window's size, place, full screen and view; \"pause-when-away no\" plays on", true},
    {"sound.txt", "the volume and the sound output device", true},
    {"stats.json", "the statistics", true},
    {"dips.json", "the DIP switches", true},
    {"hiscores.bin", "the high score table", true},
    {"state.krec", "the game SAVE saved, for LOAD", true},
    {"keys.txt", "moved keys (written by you)", false},
    {"gamecontrollerdb.txt", "gamepads SDL does not know, in SDL's format (also read beside the program)", false},
    {"screenshots/", "the pictures SCREENSHOT saves", false},
    {"replays/", "recordings of the best ten and the last ten games (.krec)", false},
    {"rankings.txt", "the rankings server (http://HOST:PORT) a high score may be sent to; nothing is sent without it", false},
    {"kestrove.log", "the errors that stopped the program, where no terminal shows them", false},
    {"kestrove.lock", "held while the program runs: a second copy on the same folder does not start", false},
    {"portable.txt", "on Windows, beside the program: keep these files beside it instead", false},
}};

}  // namespace app
