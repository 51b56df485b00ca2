// The player's keys and keys.txt.
#include "app/keys.h"

#include <algorithm>
#include <utility>

#include "files/files.h"

namespace app {

using platform::Key;
// Marks an empty default slot and an unknown key name. It must not get into keyBindings, whose
// held and pressed use each key as an index; defaultKeys and parseKeys both leave it out.
constexpr Key none = platform::KeyCount;

// parseKeys indexes this table by action number, so a row out of the order of Action would put the
// wrong name in a notice. Names stay in capitals because actionByName compares them with the
// upper-cased word from the file.
const std::array<actionInfo, actionCount> actions = {{
    {Action::Right, "RIGHT", {platform::KeyRight, none}, "move right"},
    {Action::Left, "LEFT", {platform::KeyLeft, none}, "move left"},
    {Action::Up, "UP", {platform::KeyUp, none}, "move up"},
    {Action::Down, "DOWN", {platform::KeyDown, none}, "move down"},
    {Action::Fire, "FIRE", {platform::KeyZ, platform::KeySpace}, "throw the lantern spark"},
    {Action::Start1, "START1", {platform::KeyDigit1, none}, "one-player start"},
    {Action::Start2, "START2", {platform::KeyDigit2, none}, "two-player start"},
    {Action::Coin, "COIN", {platform::KeyDigit5, none}, "insert a coin"},
    {Action::Quit, "QUIT", {platform::KeyEscape, none}, "quit"},
    {Action::View, "VIEW", {platform::KeyL, none}, "next view: landscape, board, tall"},
    {Action::Relaxed, "RELAXED", {platform::KeyR, none}, "relaxed controls on or off"},
    {Action::Plus, "PLUS", {platform::KeyP, none}, "plus layout with statistics on or off"},
    {Action::Dips, "DIPS", {platform::KeyTab, none}, "DIP switch editor"},
    {Action::Reset, "RESET", {platform::KeyF4, none}, "reset the machine"},
    {Action::Fullscreen, "FULLSCREEN", {platform::KeyF11, none}, "fullscreen on or off"},
    {Action::Pause, "PAUSE", {platform::KeyPause, none}, "pause on or off"},
    {Action::Screenshot, "SCREENSHOT", {platform::KeyF12, none}, "save a screenshot"},
    {Action::Save, "SAVE", {platform::KeyF5, none}, "save the game (state.krec)"},
    {Action::Load, "LOAD", {platform::KeyF8, none}, "load the saved game again"},
    {Action::ReplayPause, "REPLAYPAUSE", {platform::KeyF6, none}, "pause a recording that plays back"},
    {Action::ReplayFast, "REPLAYFAST", {platform::KeyF7, none}, "fast-forward a recording while held"},
    {Action::VolumeDown, "VOLUMEDOWN", {platform::KeyMinus, platform::KeyPadMinus}, "turn the sound down"},
    {Action::VolumeUp, "VOLUMEUP", {platform::KeyEquals, platform::KeyPadPlus}, "turn the sound up"},
    {Action::Mute, "MUTE", {platform::KeyM, none}, "sound off or on"},
    {Action::SoundDevice, "SOUNDDEVICE", {platform::KeyF9, none}, "next sound output device"},
    {Action::Submit, "SUBMIT", {platform::KeyF2, none}, "send the game just over to the rankings, when offered"},
}};

// True while at least one of the action's keys is down; an action left without keys is never held.
bool keyBindings::held(Action a, const platform::Input& in) const {
  for (Key k : of(a)) {
    if (in.held[k]) return true;
  }
  return false;
}

bool keyBindings::pressed(Action a, const platform::Input& in) const {
  for (Key k : of(a)) {
    if (in.pressed[k]) return true;
  }
  return false;
}

keyBindings defaultKeys() {
  keyBindings b;
  for (const auto& row : actions) {
    for (Key k : row.keys) {
      if (k != none) b.keys[static_cast<int>(row.action)].push_back(k);
    }
  }
  return b;
}

namespace {

// ASCII letters only, whatever the locale; other bytes pass unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperOf(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The action's number, or -1 when no row has that name.
int actionByName(std::string_view name) {
  std::string u = upperOf(name);
  for (const auto& row : actions) {
    if (u == row.name) return static_cast<int>(row.action);
  }
  return -1;
}

// A key the file has given to an action, and the line that gave it.
struct taken {
  Key key;
  int action;
  // Counted from 1; a notice about a lost default key points here.
  int line;
};

}  // namespace

keysRead parseKeys(std::string_view text) {
  keysRead out;
  std::vector<taken> file;
  std::vector<std::pair<int, std::string>> problems;  // by line
  auto problem = [&](int line, const std::string& what) { problems.emplace_back(line, what); };
  // Editors on Windows may begin a UTF-8 file with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int n = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines are skipped, so the number agrees with a text editor's.
    n++;
    // A comment may follow a binding; without a '#', find gives npos and substr takes the whole
    // line.
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    size_t gap = 0;
    while (gap < line.size() && !isSpace(line[gap])) gap++;
    int action = actionByName(line.substr(0, gap));
    // All the rest of the line is the key's name, so names with spaces stay whole.
    std::string_view keyName = trim(line.substr(gap));
    if (action < 0) {
      problem(n, "UNKNOWN ACTION");
      continue;
    }
    if (keyName.empty()) {
      problem(n, "NO KEY");
      continue;
    }
    Key k = platform::KeyByName(keyName);
    if (k == none) {
      problem(n, "UNKNOWN KEY");
      continue;
    }
    auto earlier = std::find_if(file.begin(), file.end(), [k](const taken& t) { return t.key == k; });
    if (earlier != file.end()) {
      // The same key given twice to one action is dropped without a notice.
      if (earlier->action != action) {
        problem(n, upperOf(platform::KeyName(k)) + " IS ALREADY " + actions[earlier->action].name);
      }
      continue;  // the first binding wins
    }
    file.push_back({k, action, n});
  }

  // Set only from accepted lines: an action whose lines were all refused counts as silent and
  // keeps its defaults.
  std::array<bool, actionCount> named{};
  for (const auto& t : file) {
    out.bindings.keys[t.action].push_back(t.key);
    named[t.action] = true;
  }
  // Actions the file is silent on keep the keys of the table the file has not given away.
  for (const auto& row : actions) {
    int a = static_cast<int>(row.action);
    if (named[a]) continue;
    for (Key k : row.keys) {
      if (k == none) continue;
      auto t = std::find_if(file.begin(), file.end(), [k](const taken& f) { return f.key == k; });
      if (t == file.end()) {
        out.bindings.keys[a].push_back(k);
      } else {
        // The line that took the key belongs to another action, since this one is not named. These
        // notices are added after those of the first pass, hence the sort below.
        problem(t->line, upperOf(platform::KeyName(k)) + " IS NO LONGER " + row.name);
      }
    }
  }
  // Reported in the order of the file.
  std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [line, what] : problems) {
    out.problems.push_back("KEYS.TXT LINE " + std::to_string(line) + ": " + what);
  }
  return out;
}

std::string keysFile() {
  std::string dir = files::ConfigDir();
  if (dir.empty()) return "";
  return files::UTF8Of(files::PathOf(dir) / "keys.txt");
}

keysRead loadKeys() {
  std::string path = keysFile();
  if (path.empty()) return {defaultKeys(), {}};
  result::Of<std::string> text = files::ReadAll(path, 64 << 10);
  // Tested before the general failure, which would also catch a missing file and report it.
  if (text.kind() == result::Kind::Missing) return {defaultKeys(), {}};
  // There but unreadable (permissions, not a file, too large): said, not ignored.
  if (!text) return {defaultKeys(), {"KEYS.TXT CANNOT BE READ: DEFAULT KEYS"}};
  return parseKeys(*text);
}

std::string keysHelp(const keyBindings& k) {
  std::string s;
  for (const auto& row : actions) {
    std::string line = "  " + std::string(row.name);
    // Two spaces and the longest name, 11 letters, take 13 of the 14 columns; resize would cut a
    // name of 13 letters or more.
    line.resize(14, ' ');
    std::string keys;
    for (Key key : k.of(row.action)) keys += (keys.empty() ? "" : ", ") + std::string(platform::KeyName(key));
    if (keys.empty()) keys = "(none)";
    // At least 16 columns, and one more than the text when that is 16 or longer, so a space always
    // stands before the description.
    keys.resize(std::max<size_t>(keys.size() + 1, 16), ' ');
    s += line + keys + row.what + "\n";
  }
  return s;
}

}  // namespace app
