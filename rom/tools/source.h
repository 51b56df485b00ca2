// The one reader of the builder's text sources. Every file under rom/ is read
// here into lines of words with one syntax for comments, quoted text and
// numbers, and every message about it reads "FILE:LINE: why"; the art, map,
// table and music readers only say what their lines mean.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rom {

// A whole word as a number: decimal, or hexadecimal after 0x, with an optional
// sign; a leading 0 is decimal, never octal. A number too large for a long
// reads as the nearest long, so a range check still reports it as too large.
// Nothing when the word is not a number.
std::optional<long> parseNumber(const std::string& w);

// One line of a source file.
struct Line {
  std::string file;                // as messages show it: the path under the rom root
  int no = 0;                      // 1 for the first line; 0 for the file as a whole
  std::string text;                // as written, without the line end
  std::vector<std::string> split;  // the words before any comment
  std::vector<size_t> starts;      // where each word begins in text
  std::string bad;                 // why the words are wrong, if they are

  // The line's words; a line whose words cannot be read (an unterminated
  // quote) fails here, so a picture row is never held to the word syntax.
  const std::vector<std::string>& words() const;

  std::string where() const { return file + ":" + std::to_string(no); }
  [[noreturn]] void fail(const std::string& why) const;

  // words()[i], or any word of the line, as a number in lo..hi; what names
  // the value in the message ("length", "vibrato delay"), or nothing.
  int number(size_t i, int lo, int hi, std::string_view what = {}) const;
  int number(const std::string& word, int lo, int hi, std::string_view what = {}) const;

  // Checks the line is FORM: a word of FORM without lower-case letters
  // (NAME, N) stands for any one word, a|b|c for one of a, b and c, any
  // other word for itself.
  void want(std::string_view form) const;

  // The text from word i to the end of the last word, its spacing kept.
  std::string rest(size_t i) const;
};

// A source file: every line, blank and comment lines too.
struct Source {
  std::string name;
  std::vector<Line> lines;

  // Where a message about the whole file points: its last line.
  Line end() const;
  [[noreturn]] void failAtEnd(const std::string& why) const { end().fail(why); }
  // The lines with words, in order.
  std::vector<const Line*> statements() const;
};

// Reads root/rel, named rel in messages. A file that cannot be read is
// "REL:0: cannot read the file".
Source readSource(const std::filesystem::path& root, const std::string& rel);

// The *.txt files of root/dir as paths under root, in name order; none
// when the folder is missing.
std::vector<std::string> sourceFiles(const std::filesystem::path& root, const std::string& dir);

// The rows drawn under a header line (a picture, a level's grid): the n lines
// after lines[at], handed to row in order as written but for trailing blanks.
// A blank line or the end of the file before the last row is an error about
// what.
void eachRow(const Source& s, size_t at, size_t n, const std::string& what, const std::function<void(const Line&)>& row);

// A header line and the statements under it.
struct Section {
  const Line* head = nullptr;
  std::vector<const Line*> body;
};

// Groups a file's statements into sections, each opened by a line whose first
// word is one of heads. Without close, a section runs to the next head and a
// statement before the first head is an error. With close, a section runs to
// a line holding only close, and statements that stand alone (their first
// word one of alone) come back as sections with no body; any
// other statement outside a section, a head or standalone statement inside
// one, and a section the file leaves open are errors.
std::vector<Section> sections(const Source& s, const std::vector<std::string_view>& heads,
                              std::string_view close = {}, const std::vector<std::string_view>& alone = {});

// The keys a file has given, so each is given once and none is missing.
struct Keys {
  std::map<std::string, std::string> at;  // key -> FILE:LINE where it was given

  // Records key at l; a key given before is "KEY is already defined at FILE:LINE".
  void once(const Line& l, const std::string& key);
  // "missing KEY" at the end of s unless key was given.
  void require(const Source& s, const std::string& key) const;
};

}  // namespace rom
