/*
 * Describes the program's command line and checks it. The table programOptions feeds both the help
 * text and checkOptions, so a new row is listed and accepted at once, though acting on the option
 * is left to other code. recordingsAsReplay rewrites dropped recordings into --replay pairs, the
 * form checkOptions understands. usage builds its text from that table, the key bindings as loaded
 * and the list of configuration files.
 */
#include "app/usage.h"

#include <algorithm>
#include <string_view>

#include "app/config_files.h"
#include "app/keys.h"
#include "assets/assets.h"
#include "files/files.h"

#ifndef KESTROVE_VERSION
#error "KESTROVE_VERSION is set by the build from the project's version"
#endif

namespace app {

const std::array<programOption, 4> programOptions = {{
    {"-classic, --classic", nullptr, "start in the board view without the statistics"},
    {"--replay", "FILE", "play a recorded game back, then play on from where it ends"},
    {"-h, --help", nullptr, "this text"},
    {"--version", nullptr, "the version"},
}};

std::string version() { return KESTROVE_VERSION; }

bool hasFlag(const std::vector<std::string>& args, const char* flag) {
  // Starts at 1 because args[0] is the program's name.
  for (size_t i = 1; i < args.size(); i++) {
    if (args[i] == flag) return true;
  }
  return false;
}

bool wantsHelp(const std::vector<std::string>& args) { return hasFlag(args, "--help") || hasFlag(args, "-h"); }

namespace {

// Whether a is one of the names of o ("-classic, --classic").
bool names(const programOption& o, std::string_view a) {
  std::string_view n = o.names;
  while (!n.empty()) {
    size_t comma = n.find(',');
    // Without a comma substr takes all that is left, so the last spelling is compared too. For
    // "-classic, --classic" the first round tests "-classic", then the comma and the space are
    // dropped and "--classic" is tested.
    if (n.substr(0, comma) == a) return true;
    if (comma == std::string_view::npos) break;
    n.remove_prefix(comma + 1);
    while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
  }
  return false;
}

}  // namespace

result::Done checkOptions(const std::vector<std::string>& args) {
  const auto invalid = [](std::string why) { return result::Fail(result::Kind::Invalid, std::move(why)); };
  for (size_t i = 1; i < args.size(); i++) {
    const std::string& a = args[i];
    // Words without a leading dash are sources and pass unchecked.
    if (!a.starts_with("-")) continue;
    auto o = std::find_if(programOptions.begin(), programOptions.end(), [&](const programOption& p) { return names(p, a); });
    if (o == programOptions.end()) return invalid("unknown option " + a + " (see --help)");
    if (o->value) {
      if (i + 1 >= args.size()) return invalid(a + " needs a file");
      // The value is skipped whatever it looks like, so in "--replay -x" the word -x is the file
      // and not an unknown option.
      i++;
    }
  }
  return {};
}

namespace {

bool isRecording(const std::string& a) {
  // 5 is the length of ".krec"; a shorter name would make the subtraction below wrap. Words with a
  // leading dash are left to checkOptions.
  if (a.size() < 5 || a.starts_with("-")) return false;
  std::string end = a.substr(a.size() - 5);
  // Lower-cases ASCII letters only, so GAME.KREC is taken as well.
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".krec";
}

}  // namespace

std::vector<std::string> recordingsAsReplay(std::vector<std::string> args) {
  for (size_t i = 1; i < args.size(); i++) {
    if (args[i] == "--replay") {
      // Steps over the file that follows, which would otherwise get a second --replay.
      i++;  // already one
    } else if (isRecording(args[i])) {
      args.insert(args.begin() + static_cast<ptrdiff_t>(i), "--replay");
      // The insertion moved the file to i + 1. With {prog, a.krec} the list becomes {prog,
      // --replay, a.krec} and i goes to 2; without this step the loop would meet a.krec again and
      // insert without end.
      i++;
    }
  }
  return args;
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
  s += "Options:\n";
  for (const programOption& o : programOptions) {
    std::string left = o.names;
    if (o.value) left += std::string(" ") + o.value;
    // Pads the left column to 22 characters: "-h, --help" has 10 and gets 12 spaces. A longer
    // entry still gets one space, and the test keeps the unsigned subtraction from wrapping.
    s += "  " + left + std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') + o.what + "\n";
    // Compared as a string_view, because == on two char pointers would compare addresses. The
    // extra lines go straight after this row, so its spelling here must match the table's.
    if (std::string_view(o.names) == "--replay") {
      for (const auto& line : extraOptions) s += line + "\n";
    }
  }
  s += "A SOURCE ending in .krec (a recording dropped on the program) is played as with --replay.\n\n";
  s += "Keys (ACTION, keys, what it does):\n" + keysHelp(keys.bindings);
  s += "Alt+Enter toggles fullscreen too. In the DIP switch editor: arrows choose, Return or Space\n"
       "changes, Escape or Tab closes.\n";
  s += "\nGamepad: D-pad or left stick to move, A or B to fire, Back for a coin, Start for one player,\n"
       "X or Y for two, right bumper next view, left bumper relaxed controls, right stick press plus\n"
       "layout, left stick press DIP switches, guide button pause, Back + Start held 1 s to quit.\n\n";
  s += "Files, in " + shown + ":\n";
  for (const configFile& f : configFiles) {
    std::string name = f.name;
    s += "  " + name + std::string(name.size() < 22 ? 22 - name.size() : 1, ' ') + f.what + "\n";
  }
  s += "keys.txt holds one \"ACTION KEY\" a line with SDL's key names, # for comments: e.g. \"UP W\",\n"
       "\"FIRE Left Ctrl\"; an action the file names loses its default keys, and a key may serve one\n"
       "action only.\n";
  // What loadKeys could not take is listed right below the description of keys.txt.
  for (const auto& p : keys.problems) s += "  " + p + "\n";
  return s;
}

}  // namespace app
