/*
 * Turns text files into lines of words and holds the checks that readers of those lines share.
 * readSource splits each line once; a syntax problem is noted in the line, not thrown, and
 * surfaces when words() is called. statements and sections then hand out pointers into
 * Source::lines, which must stay unchanged while those are in use. Errors in a word, a form, a
 * block, a drawn row or a key go through Line::fail, which puts file and line number in front and
 * throws.
 */
#include "rom/tools/source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace rom {

std::optional<long> parseNumber(const std::string& w) {
  std::string_view d = w;
  const bool negative = d.starts_with('-');
  if (negative || d.starts_with('+')) d.remove_prefix(1);
  // A bare 0x stays decimal, stops at the x and is refused.
  const bool hex = d.size() > 2 && (d.starts_with("0x") || d.starts_with("0X"));
  if (hex) d.remove_prefix(2);
  unsigned long v = 0;
  // from_chars accepts no sign for an unsigned type, so a second sign as in +-5 is refused.
  const auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), v, hex ? 16 : 10);
  // The empty test catches a lone sign, where end matches although no digit was read. On overflow
  // from_chars still consumes all the digits, so a huge number passes this line and is clamped by
  // the next.
  if (d.empty() || end != d.data() + d.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range || v > static_cast<unsigned long>(LONG_MAX)) return negative ? LONG_MIN : LONG_MAX;
  return negative ? -static_cast<long>(v) : static_cast<long>(v);
}

namespace {

// Words are separated by blanks; a word that starts with '#' starts a
// comment (f#4 is a word), one that starts with '"' runs to the next '"'
// and is the text between them.
void splitWords(Line& l) {
  const std::string& t = l.text;
  size_t i = 0;
  while (i < t.size()) {
    if (std::isspace(static_cast<unsigned char>(t[i]))) {
      ++i;
      continue;
    }
    if (t[i] == '#') break;
    // starts and split grow together, one entry per word, which rest() relies on.
    l.starts.push_back(i);
    size_t end = i;
    if (t[i] == '"') {
      end = t.find('"', i + 1);
      if (end == std::string::npos) {
        l.bad = "unterminated quoted text";
        end = t.size();
      }
      // The word excludes its quotes, so a pair with nothing between them gives an empty word.
      // Text right after the closing quote begins a new word even without a blank.
      l.split.push_back(t.substr(i + 1, end - i - 1));
      i = std::min(end + 1, t.size());
      continue;
    }
    while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end]))) ++end;
    l.split.push_back(t.substr(i, end - i));
    i = end;
  }
}

std::string trimEnd(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

std::string label(std::string_view what) { return what.empty() ? "" : std::string(what) + " "; }

// Matches one word of a form for want(). Alternatives are compared whole and in turn: for
// loop|once|resume it tries loop at 0, then once at 5.
bool fits(std::string_view formWord, const std::string& w) {
  if (std::none_of(formWord.begin(), formWord.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return true;
  for (size_t i = 0; i <= formWord.size();) {
    const size_t end = std::min(formWord.find('|', i), formWord.size());
    if (formWord.substr(i, end - i) == w) return true;
    i = end + 1;
  }
  return false;
}

}  // namespace

const std::vector<std::string>& Line::words() const {
  if (!bad.empty()) fail(bad);
  return split;
}

void Line::fail(const std::string& why) const { throw std::runtime_error(where() + ": " + why); }

// at() throws std::out_of_range, with no file and line in the message, when word i does not exist,
// so check the word count first.
int Line::number(size_t i, int lo, int hi, std::string_view what) const { return number(words().at(i), lo, hi, what); }

int Line::number(const std::string& word, int lo, int hi, std::string_view what) const {
  const std::optional<long> v = parseNumber(word);
  if (!v) fail(label(what) + "\"" + word + "\" is not a number");
  if (*v < lo || *v > hi) {
    fail(label(what) + word + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
  }
  // Nothing is lost in the cast, since the value lies between two ints.
  return static_cast<int>(*v);
}

void Line::want(std::string_view form) const {
  std::vector<std::string_view> parts;
  for (size_t i = 0; i < form.size();) {
    const size_t end = std::min(form.find(' ', i), form.size());
    if (end > i) parts.push_back(form.substr(i, end - i));
    i = end + 1;
  }
  const auto& w = words();
  bool ok = w.size() == parts.size();
  // ok starts as the size comparison, so w[i] exists for each part tested.
  for (size_t i = 0; ok && i < parts.size(); ++i) ok = fits(parts[i], w[i]);
  if (!ok) fail("expected \"" + std::string(form) + "\"");
}

std::string Line::rest(size_t i) const {
  const auto& w = words();
  if (i >= w.size()) return "";
  // split has lost the quotes, so a quoted last word needs 2 more. If it starts at 6 and holds 3
  // characters, the text ends at 6 + 3 + 2 = 11, and a comment after it is left out.
  const size_t last = starts.back() + w.back().size() + (text[starts.back()] == '"' ? 2 : 0);
  return text.substr(starts[i], last - starts[i]);
}

Line Source::end() const { return lines.empty() ? Line{name, 0, {}, {}, {}, {}} : lines.back(); }

std::vector<const Line*> Source::statements() const {
  std::vector<const Line*> out;
  for (const Line& l : lines)
    if (!l.words().empty()) out.push_back(&l);
  return out;
}

Source readSource(const fs::path& root, const std::string& rel) {
  Source s{rel, {}};
  // Binary mode leaves line ends as stored; getline drops the newline, and the carriage return of
  // a CRLF file is removed below.
  std::ifstream in(root / rel, std::ios::binary);
  if (!in) Line{rel, 0, {}, {}, {}, {}}.fail("cannot read the file");
  std::string text;
  for (int no = 1; std::getline(in, text); ++no) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    Line l{rel, no, text, {}, {}, {}};
    splitWords(l);
    s.lines.push_back(std::move(l));
  }
  return s;
}

std::vector<std::string> sourceFiles(const fs::path& root, const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // With an error_code a missing folder gives an empty range instead of an exception. Directory
  // order is unspecified, hence the sort.
  for (const auto& e : fs::directory_iterator(root / dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") out.push_back(dir + "/" + e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void eachRow(const Source& s, size_t at, size_t n, const std::string& what, const std::function<void(const Line&)>& row) {
  for (size_t k = 1; k <= n; ++k) {
    const bool inFile = at + k < s.lines.size();
    // A copy, so trimming leaves the source untouched. Past the end it is the last line, where the
    // message then points.
    Line drawn = inFile ? s.lines[at + k] : s.end();
    // Trimmed before the test, so a row of nothing but blanks counts as missing.
    drawn.text = trimEnd(drawn.text);
    if (!inFile || drawn.text.empty()) {
      drawn.fail(what + " has only " + std::to_string(k - 1) + " of its " + std::to_string(n) + " rows");
    }
    row(drawn);
  }
}

std::vector<Section> sections(const Source& s, const std::vector<std::string_view>& heads, std::string_view close,
                              const std::vector<std::string_view>& alone) {
  auto among = [](const std::vector<std::string_view>& list, const std::string& w) {
    return std::find(list.begin(), list.end(), w) != list.end();
  };
  std::vector<Section> out;
  bool open = false;
  for (const Line* l : s.statements()) {
    const std::string& first = l->words()[0];
    if (close.empty()) {
      if (among(heads, first)) out.push_back({l, {}});
      else if (out.empty()) l->fail("a line before the first " + std::string(heads[0]) + " line");
      else out.back().body.push_back(l);
    } else if (!open) {
      // A standalone statement leaves open false, so the next line is not added to its body.
      open = among(heads, first);
      if (!open && !among(alone, first)) l->fail("unknown statement \"" + first + "\"");
      out.push_back({l, {}});
    } else if (first == close) {
      l->want(close);
      open = false;
    } else if (among(heads, first) || among(alone, first)) {
      // A forgotten close is caught here at the next head, near the mistake, rather than at the
      // end of the file.
      l->fail("\"" + first + "\" inside the block opened at " + out.back().head->where() + " (missing \"" +
              std::string(close) + "\"?)");
    } else {
      out.back().body.push_back(l);
    }
  }
  // open stays false when close is empty, so there the last section may run to the end of the
  // file.
  if (open) s.failAtEnd("the block opened at " + out.back().head->where() + " has no \"" + std::string(close) + "\"");
  return out;
}

// The place is stored with the key, so the message can point at the duplicate and quote where the
// first one was.
void Keys::once(const Line& l, const std::string& key) {
  if (auto it = at.find(key); it != at.end()) l.fail(key + " is already defined at " + it->second);
  at[key] = l.where();
}

void Keys::require(const Source& s, const std::string& key) const {
  if (!at.count(key)) s.failAtEnd("missing " + key);
}

}  // namespace rom
