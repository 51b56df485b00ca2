// The player's documents against the tables in the code: README.md, the
// Windows README.txt and the manual page list every file of the
// configuration directory, every option, and every action's default keys,
// exactly (a key added to, moved in or taken from the key table shows here).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_files.h"
#include "app/keys.h"
#include "app/usage.h"
#include "files/files.h"
#include "platform/headless.h"

namespace {

// A file that cannot be read is recorded as a failure and comes back as empty text. The calling
// test runs on, so its searches in that text then fail as well.
std::string source(const char* rel) {
  auto text = files::ReadAll(std::string(KESTROVE_SOURCE_DIR) + "/" + rel);
  EXPECT_TRUE(text) << rel;
  return text.value_or("");
}

// Splits at line feeds and drops one carriage return from the end of a line, so a document with CR
// LF endings gives the same lines as one with LF: "a\r\nb\n" becomes "a" and "b". Empty lines
// inside the text are kept, and a final line feed adds no empty line after it.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
    start = end + 1;
  }
  return out;
}

// The lines from the heading that starts with head up to the next heading.
std::vector<std::string> section(const std::vector<std::string>& all, std::string_view head,
                                 std::string_view nextHeadPrefix) {
  std::vector<std::string> out;
  bool in = false;
  for (const auto& l : all) {
    // This test must come before the one for the next heading: "## Controls" also starts with "##
    // ", so in the other order a second line with this head would end the section instead of
    // continuing it. The heading itself is left out, and a head that is not found gives an empty
    // section.
    if (l.starts_with(head)) {
      in = true;
      continue;
    }
    if (in && l.starts_with(nextHeadPrefix)) break;
    if (in) out.push_back(l);
  }
  return out;
}

std::string trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// "Z or Space", "F5 / F8", "-, Keypad -": the key names.
std::set<std::string> keyTokens(std::string s) {
  // The spaces are part of the separators, so a key name that holds a sign survives: "-, Keypad -"
  // becomes "-" and "Keypad -". Splitting at every hyphen, slash or space would break such names.
  for (const char* sep : {" or ", " / ", ", "}) {
    // The loop ends because the replacement character never forms a separator again.
    for (size_t p; (p = s.find(sep)) != std::string::npos;) s.replace(p, std::string_view(sep).size(), "\x01");
  }
  std::set<std::string> out;
  size_t start = 0;
  // With <= a last round also runs when start equals the size, as for an empty string or text that
  // ends in a separator. That round yields an empty piece, which the test below drops.
  while (start <= s.size()) {
    size_t end = s.find('\x01', start);
    if (end == std::string::npos) end = s.size();
    if (std::string t = trim(s.substr(start, end - start)); !t.empty()) out.insert(t);
    start = end + 1;
  }
  return out;
}

// The default keys' names of the actions named (by keys.txt name) in text.
std::set<std::string> defaultKeysOf(const std::set<std::string>& actionNames) {
  std::set<std::string> out;
  for (const auto& row : app::actions) {
    if (!actionNames.count(row.name)) continue;
    for (platform::Key k : row.keys) {
      // A slot that holds KeyCount stands for no key and has no name to list. With several actions
      // the result is the union of their keys, without order.
      if (k != platform::KeyCount) out.insert(platform::KeyName(k));
    }
  }
  return out;
}

// Collects the runs of capital letters and digits. A lower-case letter or any sign ends a run, so
// "`START1`" gives START1 and "Coin" gives just C.
std::set<std::string> words(const std::string& s) {
  std::set<std::string> out;
  std::string w;
  // The added space ends a word that reaches the end of the text, which would otherwise never be
  // inserted.
  for (char c : s + " ") {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      w += c;
    } else {
      if (!w.empty()) out.insert(w);
      w.clear();
    }
  }
  return out;
}

// Every action appears in exactly one entry, whose keys are its default keys.
void checkKeyEntries(const char* doc, const std::vector<std::pair<std::string, std::set<std::string>>>& entries) {
  // Shared by all entries, so an action that is named in two different rows is caught, not only
  // one missing.
  std::set<std::string> seen;
  for (const auto& [keys, actions] : entries) {
    EXPECT_FALSE(actions.empty()) << doc << ": keys \"" << keys << "\" without an action";
    // Both sides are sets: the order in which a document names the keys is free, but an extra key
    // fails just as a missing one does. An entry with several actions must name the keys of all of
    // them together.
    EXPECT_EQ(keyTokens(keys), defaultKeysOf(actions)) << doc << ": the keys \"" << keys << "\"";
    for (const auto& a : actions) EXPECT_TRUE(seen.insert(a).second) << doc << ": " << a << " twice";
  }
  // The opposite direction: an action in the table that no entry names, such as a newly added one,
  // fails here.
  for (const auto& row : app::actions) EXPECT_TRUE(seen.count(row.name)) << doc << " lacks " << row.name;
}

// Only real action names: words of a line that the key table knows.
std::set<std::string> actionsIn(const std::string& s) {
  // Capitals left over from ordinary words, like the C of "Coin", drop out here unless the table
  // has an action of exactly that name.
  std::set<std::string> out;
  for (const auto& w : words(s)) {
    for (const auto& row : app::actions) {
      if (w == row.name) out.insert(w);
    }
  }
  return out;
}

TEST(Docs, ReadmeKeysFilesAndOptions) {
  auto all = lines(source("README.md"));
  std::vector<std::pair<std::string, std::set<std::string>>> entries;
  for (const auto& l : section(all, "## Controls", "## ")) {
    // | what | keyboard | gamepad | `ACTION` ... |
    if (!l.starts_with("| ") || l.find('`') == std::string::npos) continue;
    std::vector<std::string> cols;
    // Starting at 1 skips the row's opening bar. A column is taken only when a bar closes it, so
    // "| a | b | c | `D` |" gives four columns, numbered 0 to 3.
    size_t start = 1;
    for (size_t bar; (bar = l.find('|', start)) != std::string::npos; start = bar + 1) cols.push_back(trim(l.substr(start, bar - start)));
    // Must stop the test, not just record a failure, because the next line reads cols[3].
    ASSERT_GE(cols.size(), 4u) << l;
    entries.emplace_back(cols[1], actionsIn(cols[3]));
  }
  checkKeyEntries("README.md", entries);
  std::string files;
  for (const auto& l : section(all, "## Files", "## ")) files += l + "\n";
  for (const auto& f : app::configFiles) {
    // The bars and backticks belong to the search, so the name has to fill a table cell by itself;
    // a mention in a sentence does not count.
    EXPECT_NE(files.find(std::string("| `") + f.name + "` |"), std::string::npos) << "README.md's files lack " << f.name;
  }
  std::string text = source("README.md");
  for (const auto& o : app::programOptions) {
    // An option's names are split like a list of keys and looked up one by one. Only the opening
    // backtick is searched for, which leaves room for an argument after the name.
    for (const auto& name : keyTokens(o.names)) EXPECT_NE(text.find("`" + name), std::string::npos) << name;
  }
}

// README quotes the performance report's latest table (the first table under
// docs/performance.md's latest figures) row for row, so that the two never
// tell different figures.
TEST(Docs, ReadmeQuotesTheLatestPerformanceTable) {
  // Lines before the table are passed over; once it has begun, the first line without a leading
  // bar ends it.
  auto rows = [](const std::vector<std::string>& sec) {  // the section's first table
    std::vector<std::string> out;
    for (const auto& l : sec) {
      if (l.starts_with("|")) {
        out.push_back(l);
      } else if (!out.empty()) {
        break;
      }
    }
    return out;
  };
  const auto quoted = rows(section(lines(source("README.md")), "## Performance", "## "));
  const auto latest = rows(section(lines(source("docs/performance.md")), "## Latest figures", "## "));
  // Without a minimum, two missing tables would compare equal and the test would pass on nothing.
  // Five lines are the header, the rule below it and three rows of figures.
  EXPECT_GE(latest.size(), 5u) << "docs/performance.md has no table under its latest figures";
  EXPECT_EQ(quoted, latest);
}

TEST(Docs, WindowsReadmeKeysAndFiles) {
  auto all = lines(source("packaging/windows/README.txt"));
  std::vector<std::pair<std::string, std::set<std::string>>> entries;
  for (const auto& l : section(all, "Controls", "The keys can be moved")) {
    // "  KEYS        ACTION...   what it does"
    if (!l.starts_with("  ") || l.starts_with("   ") || l.starts_with("  Keys ") || l.find("  ", 2) == std::string::npos) {
      continue;
    }
    // Two spaces in a row end a column, while single spaces stay inside a key list. In "  Z or
    // Space  FIRE   shoot" the gap is at 12, so the keys are the 10 characters from 2. The rest is
    // cut again at its first double space, leaving "FIRE", so that capitals in the description are
    // not taken for actions.
    size_t gap = l.find("  ", 2);
    std::string rest = trim(l.substr(gap));
    size_t gap2 = rest.find("  ");
    entries.emplace_back(trim(l.substr(2, gap - 2)), actionsIn(rest.substr(0, gap2)));
  }
  checkKeyEntries("README.txt", entries);
  std::string text = source("packaging/windows/README.txt");
  for (const auto& f : app::configFiles) {
    // A copy, since the last character may be changed; back() needs the table's names to be
    // non-empty.
    std::string name = f.name;
    if (name.back() == '/') name.back() = '\\';  // as Windows writes a folder
    EXPECT_NE(text.find(name), std::string::npos) << "README.txt lacks " << name;
  }
  // These are plain searches in the whole text, so a phrase that gets wrapped over two lines is no
  // longer found.
  for (const char* must : {"press 5 for a coin, then 1", "More info", "Run anyway", "LICENSE.txt", "Removing the game",
                           "kestrove.log", "Extract"}) {
    EXPECT_NE(text.find(must), std::string::npos) << must;
  }
}

TEST(Docs, ManualPageKeysFilesAndOptions) {
  auto all = lines(source("packaging/linux/kestrove.6"));
  std::vector<std::pair<std::string, std::set<std::string>>> entries;
  auto keys = section(all, ".SH KEYS", ".SH ");
  // Each entry reads the line after it, so the last line cannot start one. Writing i + 1 < size()
  // rather than i < size() - 1 keeps an empty section from wrapping round to a huge count.
  for (size_t i = 0; i + 1 < keys.size(); i++) {
    // .B "KEYS"   then   (ACTION ...) what it does
    if (!keys[i].starts_with(".B \"")) continue;
    // The 4 skips .B, the space and the opening quote. In .B "F5" the closing quote is at 6, which
    // leaves 6 - 4 = 2 characters.
    std::string k = keys[i].substr(4, keys[i].rfind('"') - 4);
    std::string next = keys[i + 1];
    // Only the part up to the closing parenthesis names actions; the description behind it may
    // hold capitals of its own.
    std::string names = next.substr(0, next.find(')'));
    std::string unescaped;
    for (size_t p = 0; p < k.size(); p++) {
      if (k[p] == '\\' && p + 1 < k.size()) p++;  // groff's \- and \e
      unescaped += k[p];
    }
    entries.emplace_back(unescaped, actionsIn(names));
  }
  checkKeyEntries("kestrove.6", entries);
  std::string files;
  for (const auto& l : section(all, ".SH FILES", ".SH ")) files += l + "\n";
  for (const auto& f : app::configFiles) {
    // The line feed pins the end of the name, so a longer name with the same beginning does not
    // pass. It is there for the last line too, because the loop above adds one to each line.
    EXPECT_NE(files.find(std::string(".I ") + f.name + "\n"), std::string::npos) << "kestrove.6 lacks " << f.name;
  }
  std::string opts;
  for (const auto& l : section(all, ".SH OPTIONS", ".SH ")) opts += l + "\n";
  for (const auto& o : app::programOptions) {
    for (std::string name : keyTokens(o.names)) {
      // The page writes a hyphen as \-, so the name is put in that form before the search: "--wav"
      // becomes "\-\-wav". Stepping by 2 passes the inserted pair; a smaller step would find the
      // same hyphen again without end.
      for (size_t p = 0; (p = name.find('-', p)) != std::string::npos; p += 2) name.replace(p, 1, "\\-");
      EXPECT_NE(opts.find(name), std::string::npos) << "kestrove.6 lacks " << name;
    }
  }
}

// The headless program's page must cover both the options it shares with the game and those in its
// own help text, so both are gathered into one list first.
TEST(Docs, HeadlessManualPageOptions) {
  std::string page = source("packaging/linux/kestrove-headless.6");
  std::vector<std::string> names;
  for (const auto& o : app::programOptions) {
    for (const auto& n : keyTokens(o.names)) names.push_back(n);
  }
  for (const auto& line : platform::HeadlessHelp) {
    // Takes the word from column 2 up to the next space. On a line without one, find gives npos
    // and substr simply takes the rest.
    if (line.starts_with("  -")) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  for (std::string name : names) {
    for (size_t p = 0; (p = name.find('-', p)) != std::string::npos; p += 2) name.replace(p, 1, "\\-");
    EXPECT_NE(page.find(name), std::string::npos) << "kestrove-headless.6 lacks " << name;
  }
}

}  // namespace
