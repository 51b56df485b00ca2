#include "app/usage.h"

#include "app/keys.h"
#include "assets/assets.h"
#include "files/files.h"

#ifndef KESTROVE_VERSION
#error "KESTROVE_VERSION is set by the build from the project's version"
#endif

namespace app {

std::string version() { return KESTROVE_VERSION; }

bool hasFlag(const std::vector<std::string>& args, const char* flag) {
  for (size_t i = 1; i < args.size(); i++) {
    if (args[i] == flag) return true;
  }
  return false;
}

std::string usage(const std::string& program, const std::vector<std::string>& extraOptions) {
  std::string dir = files::ConfigDir();
  std::string shown = dir.empty() ? "(unknown: no home directory)" : dir;
  keysRead keys = loadKeys();
  std::string s = "Kestrove " + version() + ", an arcade game on a board of its own.\n\n";
  s += "Usage: " + program + " [SOURCE...] [OPTION...]\n\n";
  s += "SOURCE is a ROM archive or a folder of ROM files. Without one, " + std::string(assets::PrimaryArchive) +
       " (or " + assets::SiblingArchive +
       ")\nis looked for in the current directory, beside the program, in roms/ beside it,\n"
       "in ../Resources and ../../.. from it, in the home directory, and in ../share/kestrove\n"
       "from the program (where the installed package puts it).\n\n";
  s += "Options:\n"
       "  -classic, --classic   start in the board view without the statistics\n"
       "  --replay FILE         play a recorded game back, then play on from where it ends\n";
  for (const auto& line : extraOptions) s += line + "\n";
  s += "  --help                this text\n"
       "  --version             the version\n\n";
  s += "Keys (ACTION, keys, what it does):\n" + keysHelp(keys.bindings);
  s += "\nGamepad: D-pad or left stick to move, A or B to fire, Back for a coin, Start for one player,\n"
       "X or Y for two, right bumper next view, left bumper relaxed controls, right stick press plus\n"
       "layout, left stick press DIP switches, guide button pause, Back + Start held 1 s to quit.\n\n";
  s += "Files, in " + shown + ":\n"
       "  plus.txt      the plus layout (\"plus\" or \"classic\")\n"
       "  controls.txt  the controls (\"relaxed\" or \"original\")\n"
       "  stats.json    the statistics\n"
       "  dips.json     the DIP switches\n"
       "  keys.txt      moved keys, one \"ACTION KEY\" a line with SDL's key names, # for comments:\n"
       "                e.g. \"UP W\", \"FIRE Left Ctrl\"; an action the file names loses its default keys,\n"
       "                and a key may serve one action only\n"
       "  screenshots/  the pictures F12 saves\n"
       "  replays/      recordings of the best ten and the last ten games (.krec)\n"
       "  state.krec    the game SAVE saved, for LOAD\n"
       "  rankings.txt  the rankings server (http://HOST:PORT) a high score may be sent to with SUBMIT;\n"
       "                nothing is sent without it\n";
  for (const auto& p : keys.problems) s += "  " + p + "\n";
  return s;
}

}  // namespace app
