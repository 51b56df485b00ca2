// The one reader of every text source under rom/: its syntax (numbers, words,
// comments, quoted text, forms, sections, drawn rows) and the messages every
// format gives through it, "FILE:LINE: why".
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "rom/tools/art.h"
#include "rom/tools/program.h"
#include "rom/tools/sound.h"
#include "rom/tools/source.h"

namespace fs = std::filesystem;

namespace {

// A word is a number only if the whole of it parses. The sign goes before the 0x, so "-0x10" is
// -16 but "0x-1" is refused, and a leading zero changes nothing: "010" is 10, where C's own rules
// would give 8.
TEST(SourceNumbers, DecimalOrHexNeverOctal) {
  const struct {
    const char* word;
    // Empty means the word is no number at all, which is kept apart from a number that is merely
    // too large.
    std::optional<long> value;
  } cases[] = {
      {"0", 0},      {"90", 90},        {"090", 90},     {"08", 8},   {"010", 10}, {"-12", -12},
      {"+7", 7},     {"0x1F", 31},      {"0XFF", 255},   {"-0x10", -16}, {"0xb1", 0xB1},
      {"", std::nullopt}, {"-", std::nullopt}, {"0x", std::nullopt}, {"1a", std::nullopt},
      {"x1", std::nullopt}, {"1.5", std::nullopt}, {"0x1G", std::nullopt}, {"0x-1", std::nullopt},
      {" 1", std::nullopt}, {"--1", std::nullopt},
      // Too large for a long: the nearest long, so a range check reports it.
      {"99999999999999999999", LONG_MAX}, {"-99999999999999999999", LONG_MIN},
      {"0x1FFFFFFFFFFFFFFFF", LONG_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(rom::parseNumber(c.word), c.value) << '"' << c.word << '"';
}

// A scratch folder of this test's own, removed afterwards.
struct scratch {
  // Built from the process id and a counter, so neither another test process nor a second scratch
  // in this one shares the folder.
  fs::path root = fs::temp_directory_path() / ("kes-source-" + std::to_string(::getpid()) + "-" + std::to_string(n()++));
  scratch() { fs::create_directories(root); }
  ~scratch() { fs::remove_all(root); }
  static int& n() {
    static int i = 0;
    return i;
  }
  void write(const std::string& rel, const std::string& text) const {
    fs::create_directories((root / rel).parent_path());
    // Binary mode writes the text byte for byte, so the "\r\n" endings some tests pass reach the
    // reader unchanged on every platform.
    std::ofstream(root / rel, std::ios::binary) << text;
  }
  // Reuses one file name, so a second call overwrites the first text. A Source read earlier can
  // still be used, as the sections test does with its two.
  rom::Source read(const std::string& text) const {
    write("s.txt", text);
    return rom::readSource(root, "s.txt");
  }
};

// Turns a thrown runtime_error into its text so that messages can be compared as strings. Other
// exception types pass through and fail the test by themselves.
std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  // Nothing was thrown; an empty string cannot equal the message a case expects, so the comparison
  // fails.
  return "";
}

TEST(SourceLines, WordsCommentsAndQuotedTextAreTheSameInEveryFormat) {
  scratch s;
  // Four lines: the first mixes a quoted '#', a '#' inside a word and a real comment, the second
  // is empty, the third holds just a comment, and the last ends in "\r\n".
  const rom::Source src = s.read("a \"b # c\"  f#4 0x10 # a comment \"x\n\n   # only a comment\r\nlast\t word\r\n");
  ASSERT_EQ(src.lines.size(), 4u);
  // A '#' starts a comment only where a word could begin, so "f#4" stays whole, and the unclosed
  // quote after the comment sign does no harm.
  EXPECT_EQ(src.lines[0].words(), (std::vector<std::string>{"a", "b # c", "f#4", "0x10"}));
  // rest(1) skips one word and returns the raw text, with its quotes and inner spacing kept but
  // the comment and the blanks before it gone.
  EXPECT_EQ(src.lines[0].rest(1), "\"b # c\"  f#4 0x10");
  EXPECT_TRUE(src.lines[1].words().empty());
  EXPECT_TRUE(src.lines[2].words().empty());
  EXPECT_EQ(src.lines[3].text, "last\t word");
  EXPECT_EQ(src.lines[3].words(), (std::vector<std::string>{"last", "word"}));
  ASSERT_EQ(src.statements().size(), 2u);
  EXPECT_EQ(src.statements()[1]->where(), "s.txt:4");
  // The final newline opens no fifth line, so an error about something missing at the end points
  // at the last real line.
  EXPECT_EQ(src.end().where(), "s.txt:4");
}

TEST(SourceLines, AFormNamesWhatEachWordIs) {
  scratch s;
  const rom::Source src = s.read("fast 8 gap 96\nmode once\n");
  // References into src.lines, so src has to outlive them and its lines must not change meanwhile.
  const rom::Line& fast = src.lines[0];
  const rom::Line& mode = src.lines[1];
  // In a form, a word in capitals stands for one word of any text, a lowercase word must appear as
  // it is, and '|' separates the words allowed in one place.
  EXPECT_NO_THROW(fast.want("fast SPEED gap FRAMES"));
  EXPECT_NO_THROW(mode.want("mode loop|once|resume"));
  const struct {
    const rom::Line& line;
    const char* form;
  } wrong[] = {
      {fast, "fast SPEED by FRAMES"},  // a word written as it is must be there
      {fast, "fast SPEED gap"},        // too many words
      {fast, "fast SPEED gap FRAMES MORE"},
      {mode, "mode loop|resume"},
  };
  for (const auto& c : wrong) {
    // The form itself is quoted in the message, so changing a form's wording changes what the user
    // reads.
    EXPECT_EQ(failure([&] { c.line.want(c.form); }), c.line.where() + ": expected \"" + c.form + "\"") << c.form;
  }
}

TEST(SourceLines, SectionsOpenAtAHeadAndCloseAtEndOrTheNextHead) {
  scratch s;
  const rom::Source open = s.read("palette A\n0 1 2 3\n\npalette B\npalette C\n1 1 1 1\n2 2 2 2\n");
  const auto p = rom::sections(open, {"palette"});
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].body.size(), 1u);
  EXPECT_TRUE(p[1].body.empty());
  EXPECT_EQ(p[2].body.size(), 2u);
  EXPECT_EQ(p[2].body[1]->no, 7);

  const rom::Source closed = s.read("command x\nsong a\n  speed 1\nend\ncommand y\n");
  const auto b = rom::sections(closed, {"song"}, "end", {"command"});
  ASSERT_EQ(b.size(), 3u);
  EXPECT_TRUE(b[0].body.empty());
  ASSERT_EQ(b[1].body.size(), 1u);
  EXPECT_EQ(b[1].body[0]->no, 3);
  EXPECT_EQ(b[2].head->words()[1], "y");
}

TEST(SourceLines, DrawnRowsAreTakenAsWritten) {
  scratch s;
  const rom::Source src = s.read("char a 1\n#..\"  \n# x\n..#\n");
  std::vector<std::string> rows;
  // Takes the three lines after index 0 as drawings, not statements: "# x" is no comment and the
  // lone quote needs no partner. Trailing blanks are still dropped, so the first row is four
  // characters long.
  rom::eachRow(src, 0, 3, "picture a", [&](const rom::Line& r) { rows.push_back(r.text); });
  EXPECT_EQ(rows, (std::vector<std::string>{"#..\"", "# x", "..#"}));
}

// Every format through the one reader: a copy of the real sources with one
// file written over (or added), built as the builder builds them.
struct badCase {
  // Printed with the path when a case fails; several cases share a label.
  const char* why;   // what the case is
  const char* file;  // under the rom root
  std::string text;  // its whole text
  // The complete message, compared for equality, so the path, line number and wording all have to
  // match.
  std::string message;
};

// The part of the builder that reads file's folder, run on a copy of the real
// sources it needs (the map pages need the art's tile names) with file
// written over or added.
void buildWith(const scratch& s, const std::string& file, const std::string& text) {
  // The folder before the first slash decides which builder runs: "art/zz.txt" gives "art". A path
  // outside art, bgmap, levels and program is treated as music.
  const std::string folder = file.substr(0, file.find('/'));
  const bool art = folder == "art" || folder == "bgmap", program = folder == "levels" || folder == "program";
  const std::vector<std::string> needs = art ? std::vector<std::string>{"art", "bgmap"}
                                         : program ? std::vector<std::string>{"levels", "program"}
                                                   : std::vector<std::string>{"music"};
  // The target folders must not exist yet, because copying without an overwrite option fails on
  // files already there.
  for (const std::string& n : needs) fs::copy(fs::path(KESTROVE_ROM_DIR) / n, s.root / n, fs::copy_options::recursive);
  // Must come after the copy, so that the case's text replaces the real file of that name.
  s.write(file, text);
  if (art) {
    // The art is parsed first, so an art error is thrown before the map pages are looked at.
    rom::readMap(s.root, rom::readArt(s.root));
  } else if (program) {
    rom::buildProgram(s.root);
  } else {
    rom::buildSound(s.root);
  }
}

// Replaces only the first occurrence, so from has to be long enough to hit the intended line.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A logic_error is not a runtime_error, so failure cannot mistake a broken fixture for the error
  // under test. A changed fixture thus stops the test instead of leaving the text silently
  // unaltered.
  if (at == std::string::npos) throw std::logic_error("fixture has no " + from);
  return text.replace(at, from.size(), to);
}

// A small level that builds: its settings on lines 1-12, "grid" on 13, the rows on 14-25.
const std::string level =
    "name TEST\npage 1\ngolem 90\nroster B\n"
    "earth 8 0 0 0\nearth 9 1 0 0\nearth 10 2 0 0\nearth 11 3 0 0\n"
    "earth 12 4 0 0\nearth 13 5 0 0\nearth 14 6 0 0\nearth 15 7 0 0\n"
    "grid\n"
    "##############\n#W....D......#\n#*############\n##############\n##############\n##############\n"
    "##############\n##############\n##############\n##############\n##############\n##############\n";

std::string page(int rows, const std::string& firstRow = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0") {
  std::string text = "# a map page\n";
  for (int q = 0; q < rows; q++) text += (q == 0 ? firstRow : "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0") + "\n";
  return text;
}

const std::string instrument = "instrument zz_i\n  volume 9\nend\n";

TEST(SourceErrors, EveryFormatSaysFileLineAndWhy) {
  // The expected line is where the reader notices the trouble. A bad word is reported on its own
  // line, but something missing is reported at the end of the file or block: taking three rows out
  // of level leaves 22 lines, so the short grid is reported at 22. An empty file has no last line
  // and gives 0. Edits that change the number of lines shift these values; replacing "grid\n" with
  // "\n" keeps the count at 25.
  const badCase cases[] = {
      // A word that is no number.
      {"bad number", "levels/level01.txt", replaced(level, "golem 90", "golem 9O"),
       "levels/level01.txt:3: golem \"9O\" is not a number"},
      {"bad number", "art/zz.txt", "char zz_c 0x4G\n", "art/zz.txt:1: character code \"0x4G\" is not a number"},
      {"bad number", "music/zz.txt", instrument + "pattern zz_p\n  @zz_i c4:1x\nend\n",
       "music/zz.txt:5: length \"1x\" is not a number"},
      {"bad number", "program/speeds.txt", "wren walk 16 dig ten\n", "program/speeds.txt:1: \"ten\" is not a number"},
      // A key no format knows.
      {"unknown key", "levels/level01.txt", replaced(level, "page 1", "pages 1"),
       "levels/level01.txt:2: unknown word: pages"},
      {"unknown key", "program/scores.txt", "# points\nbonus 10\n", "program/scores.txt:2: unknown word: bonus"},
      {"unknown key", "art/zz.txt", "legend . 0\npicture zz 1\n", "art/zz.txt:2: unknown word: picture"},
      {"unknown key", "music/zz.txt", "instrument zz_i\n  wobble 3\nend\n",
       "music/zz.txt:2: unknown instrument setting \"wobble\""},
      {"unknown key", "music/zz.txt", "tune zz\n", "music/zz.txt:1: unknown statement \"tune\""},
      {"unknown key", "program/palettes.txt", "palette TITEL\n", "program/palettes.txt:1: unknown palette: TITEL"},
      // A section or key a format needs.
      {"missing section", "levels/level01.txt", replaced(level, "grid\n", "\n"),
       "levels/level01.txt:25: missing grid"},  // the rows start with '#': comments now
      {"missing section", "program/palettes.txt", "palette TITLE\n0 0 0 0\n",
       "program/palettes.txt:2: missing palette ATTRACT"},
      {"missing section", "program/speeds.txt", "# nothing yet\n", "program/speeds.txt:1: missing wren"},
      {"missing section", "program/demo.txt", "", "program/demo.txt:0: no demonstration"},
      {"missing section", "program/demo.txt", "40 L\n", "program/demo.txt:1: a line before the first demo line"},
      {"given twice", "levels/level01.txt", replaced(level, "page 1", "page 1\npage 2"),
       "levels/level01.txt:3: page is already defined at levels/level01.txt:2"},
      {"given twice", "music/zz.txt", instrument + instrument,
       "music/zz.txt:4: instrument \"zz_i\" is already defined at music/zz.txt:1"},
      // A line longer than its format, and values past their range.
      {"too many words", "program/hiscores.txt", "GEM 7500 0\n", "program/hiscores.txt:1: expected \"INITIALS SCORE\""},
      {"too many words", "levels/level01.txt", replaced(level, "earth 9 1 0 0", "earth 9 1 0 0 0"),
       "levels/level01.txt:6: expected \"earth REGISTER RED GREEN BLUE\""},
      {"row too long", "art/zz.txt", "legend . 0\nchar zz_c 7\n.........\n", "art/zz.txt:3: row of 9 pixels, want 8"},
      {"row too long", "levels/level01.txt", replaced(level, "#*############", "#*#############"),
       "levels/level01.txt:16: grid row must be 14 cells wide"},
      {"row too long", "bgmap/page1.txt", page(16, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
       "bgmap/page1.txt:2: row of 17 tiles, want 16"},
      {"out of range", "levels/level01.txt", replaced(level, "golem 90", "golem 99999999999999999999999"),
       "levels/level01.txt:3: golem 99999999999999999999999 is out of range 5..255"},
      {"out of range", "bgmap/page1.txt", page(16, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 64"),
       "bgmap/page1.txt:2: tile number 64 is out of range 0..63"},
      {"out of range", "music/zz.txt", "instrument zz_i\n  volume 9 -16\nend\n",
       "music/zz.txt:2: value -16 is out of range 0..15"},
      {"out of range", "art/zz.txt", "legend . 8\n", "art/zz.txt:1: colour value 8 is out of range 0..7"},
      // A file that stops short.
      {"truncated", "levels/level01.txt", replaced(level, "##############\n##############\n##############\n", ""),
       "levels/level01.txt:22: grid has only 9 of its 12 rows"},
      {"truncated", "art/zz.txt", "legend . 0\nchar zz_c 7\n........\n", "art/zz.txt:3: picture zz_c has only 1 of its 8 rows"},
      {"truncated", "art/zz.txt", "legend . 0\nchar zz_c 7\n........\n\n........\n",
       "art/zz.txt:4: picture zz_c has only 1 of its 8 rows"},
      {"truncated", "music/zz.txt", "instrument zz_i\n  volume 9\n",
       "music/zz.txt:2: the block opened at music/zz.txt:1 has no \"end\""},
      {"truncated", "bgmap/page1.txt", page(15), "bgmap/page1.txt:16: page of 15 rows, want 16"},
      {"truncated", "program/hiscores.txt", "GEM 7500\n", "program/hiscores.txt:1: the table needs exactly 5 entries"},
      // A character where none belongs.
      {"stray character", "levels/level01.txt", replaced(level, "#W....D", "#W..?.D"),
       "levels/level01.txt:15: unknown cell '?' (use # . O * + X D W)"},
      {"stray character", "art/zz.txt", "legend . 0\nchar zz_c 7\n...q....\n", "art/zz.txt:3: no legend for 'q'"},
      {"stray character", "program/texts.txt", "RAM_OK 12 12 0 \"RAM OK\nROM_OK 12 14 0 \"ROM OK\"\n",
       "program/texts.txt:1: unterminated quoted text"},
      {"stray character", "program/demo.txt", "demo 1 B1 79 37 9E\n40 L?\n",
       "program/demo.txt:2: input letters are R L U D F or -, not ?"},
      {"stray character", "music/zz.txt", instrument + "pattern zz_p\n  @zz_i c4!\nend\n",
       "music/zz.txt:5: note \"c4!\" wants a name and an octave 0-7, like c4 or f#3"},
      {"stray character", "bgmap/page1.txt", page(16, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 +1"),
       "bgmap/page1.txt:2: unknown tile +1"},
  };
  for (const badCase& c : cases) {
    // Made anew for each case, since buildWith needs an empty root and an earlier case's bad file
    // would otherwise be read again.
    scratch s;
    EXPECT_EQ(failure([&] { buildWith(s, c.file, c.text); }), c.message)
        << c.why << ": " << c.file;
  }
}

TEST(SourceErrors, AMissingFileIsLineZero) {
  scratch s;
  EXPECT_EQ(failure([&] { rom::readSource(s.root, "levels/level07.txt"); }), "levels/level07.txt:0: cannot read the file");
  EXPECT_EQ(failure([&] { rom::buildSound(s.root); }), "music:0: no music sources (*.txt)");
}

}  // namespace
