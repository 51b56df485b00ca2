// The sound ROM compiler: the real sources, the encoding, and its messages.
#include "rom/tools/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "sound/program/commands.h"
#include "sound/program/format.h"

namespace rom {
namespace {

namespace fs = std::filesystem;
namespace fmt = sound::fmt;

// The size is asserted first, because reading the two letters from an empty vector would run past
// its end.
TEST(SoundROM, RealSourcesBuildTheSameImageEveryTime) {
  const auto a = buildSound(KESTROVE_ROM_DIR);
  const auto b = buildSound(KESTROVE_ROM_DIR);
  ASSERT_EQ(a.size(), 4096u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[0], 'K');
  EXPECT_EQ(a[1], 'S');
}

// The command bytes are written down once, in the program's header; the
// music binds songs to their names. The real image binds exactly the named
// bytes: a byte bound by number but not named, or a named one left silent,
// is the two drifting apart.
TEST(SoundROM, BindsEveryNamedCommandAndNoOther) {
  const auto img = buildSound(KESTROVE_ROM_DIR);
  std::array<const char*, fmt::cmdCount> owner{};
  for (const sound::cmd::Named& n : sound::cmd::named) {
    // Bytes 0 to 2 belong to the stop commands. Both range checks are ASSERTs because the loop
    // below indexes owner: first 3 with count 16 covers 3 to 18, and the end, 19, may equal
    // cmdCount but not pass it.
    ASSERT_GE(n.first, 3) << n.name << " takes a stop command's byte";
    ASSERT_LE(n.first + n.count, fmt::cmdCount) << n.name << " lies outside the command table";
    for (int c = n.first; c < n.first + n.count; c++) {
      EXPECT_EQ(owner[size_t(c)], nullptr) << n.name << " shares byte " << c << " with " << owner[size_t(c)];
      owner[size_t(c)] = n.name.data();
    }
  }
  // Bytes 0 to 2 go through this check too. No name can claim them, so the image has to hold
  // noSong there.
  for (int c = 0; c < fmt::cmdCount; c++) {
    // An entry is two bytes, song number then transposition, so command 0x10 sits 32 bytes into
    // the table.
    const bool bound = img[fmt::cmdTable + 2 * size_t(c)] != fmt::noSong;
    EXPECT_EQ(bound, owner[size_t(c)] != nullptr)
        << "command " << c << (bound ? " is bound but has no name" : " is named but plays nothing");
  }
}

// A music folder of its own for one case, removed afterwards.
class Sources : public ::testing::Test {
 protected:
  // The test name and process id keep cases apart when several test processes run at once. A
  // folder left over under the same name is cleared first, so stale sources can't join the build.
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("kestrove-sound-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "music");
  }
  void TearDown() override { fs::remove_all(root); }
  // The temporary stream is closed at the end of the statement, so the text is written out before
  // a build reads it. Writing a name again replaces its text.
  void file(const std::string& name, const std::string& text) { std::ofstream(root / "music" / name) << text; }
  // The message of the error the build throws, "" if none.
  std::string error() {
    try {
      buildSound(root);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  fs::path root;
};

const char* const oneSong = R"(instrument i
  volume 15 | 14 13
  arp 0 12
  noise t tn3 n31
  vibrato 2 3 4
  slide -5
  release 6
  envelope 13 300
end
pattern p
  @i c4:2 d#4:2 r:1 ~:1 b7:3   # the lowest note is c0, the highest b7
end
song s
  speed 100
  mode loop
  a p t-12 p*2 loop t5 p
end
command 0x10 s
command 0x30-0x31 s 0 7
command Coin s
command Hurry s -3
)";

// Reads a 16-bit value, low byte first: 0x2C 0x01 gives 300. Pointers read this way are offsets
// from the start of the image, so they index img directly.
uint16_t word(const std::vector<uint8_t>& img, size_t at) { return uint16_t(img[at] | (img[at + 1] << 8)); }

TEST_F(Sources, EncodesInstrumentsPatternsTracksAndCommands) {
  file("a.txt", oneSong);
  const auto img = buildSound(root);
  ASSERT_EQ(img.size(), 4096u);
  EXPECT_EQ(img[fmt::hdrSongCount], 1);
  EXPECT_EQ(img[fmt::hdrInstCount], 1);
  EXPECT_EQ(img[fmt::hdrPatCount], 1);
  // Commands: song 0 untransposed, song 0 and song 0 a fifth up; others unused.
  EXPECT_EQ(img[fmt::cmdTable + 2 * 0x10], 0);
  EXPECT_EQ(img[fmt::cmdTable + 2 * 0x31], 0);
  EXPECT_EQ(img[fmt::cmdTable + 2 * 0x31 + 1], 7);
  EXPECT_EQ(img[fmt::cmdTable + 2 * 0x11], fmt::noSong);
  // By name: the byte of that name in the program's header.
  EXPECT_EQ(img[fmt::cmdTable + 2 * sound::cmd::Coin], 0);
  EXPECT_EQ(img[fmt::cmdTable + 2 * sound::cmd::Hurry], 0);
  // Transpositions are signed: -3 is stored as 0xFD, and the cast brings the sign back.
  EXPECT_EQ(int8_t(img[fmt::cmdTable + 2 * sound::cmd::Hurry + 1]), -3);

  const size_t inst = word(img, fmt::hdrInsts);
  const size_t vol = word(img, inst + fmt::instVolume);
  // The frames follow their count and the index the loop mark stands before: 15 | 14 13 is three
  // frames, looping from index 1.
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + long(vol), img.begin() + long(vol) + 5),
            (std::vector<uint8_t>{3, 1, 15, 14, 13}));
  const size_t arp = word(img, inst + fmt::instArp);
  EXPECT_EQ(img[arp], 2);
  EXPECT_EQ(img[arp + 1], fmt::noLoop);
  EXPECT_EQ(img[arp + 3], 12);
  const size_t noise = word(img, inst + fmt::instNoise);
  // Skips the count and loop bytes. Plain t is 0x00, tn3 is 0x20 plus 3, and n31 is 0x20 plus 31
  // with 0x40 added because the frame has no t.
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + long(noise) + 2, img.begin() + long(noise) + 5),
            (std::vector<uint8_t>{0x00, 0x23, 0x7F}));
  EXPECT_EQ(img[inst + fmt::instVibDelay], 2);
  EXPECT_EQ(img[inst + fmt::instVibSpeed], 3);
  EXPECT_EQ(img[inst + fmt::instVibDepth], 4);
  EXPECT_EQ(int8_t(img[inst + fmt::instSlide]), -5);
  EXPECT_EQ(img[inst + fmt::instRelease], 6);
  EXPECT_EQ(img[inst + fmt::instHwShape], 0x80 | 13);
  EXPECT_EQ(word(img, inst + fmt::instHwPeriod), 300);

  // Two steps here: the header points to a table of pointers, and its first entry points to the
  // pattern. Instruments and songs are reached in one.
  const size_t pat = word(img, word(img, fmt::hdrPats));
  // @i is 0xC0 plus instrument 0. A length is 0x80 plus the rows less one, written when it
  // changes, so 0x81 serves both c4 and d#4. Notes count semitones from c0: c4 is 4*12 = 48, b7 is
  // 7*12+11 = 95. 0x60 is the rest, 0x61 the ~, and 0xFF ends the pattern.
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + long(pat), img.begin() + long(pat) + 10),
            (std::vector<uint8_t>{0xC0, 0x81, 48, 51, 0x80, 0x60, 0x61, 0x82, 95, 0xFF}));

  const size_t song = word(img, fmt::hdrSongs);
  EXPECT_EQ(img[song + fmt::songFlags], fmt::flagLoop);
  EXPECT_EQ(img[song + fmt::songSpeed], 100);
  EXPECT_EQ(word(img, song + fmt::songTracks + 2), 0);  // no track b
  const size_t trk = word(img, song + fmt::songTracks);
  // p, t-12, p, p, [loop: back in the key it has here] t5, p, jump.
  const std::vector<uint8_t> want = {0, 0xF0, 0xF4, 0, 0, 0xF0, 0xF4, 0xF0, 5, 0, 0xFE};
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + long(trk), img.begin() + long(trk + want.size())), want);
  // The jump goes to index 5, the 0xF0 0xF4 pair that sets -12 again. The first pass reaches the
  // loop mark at t-12 but a repeat arrives at t5, so the loop restates the key it began with.
  EXPECT_EQ(word(img, trk + want.size()), trk + 5);
}

TEST_F(Sources, BadInputNamesTheFileAndLine) {
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  const std::string inst = "instrument i\nend\n";
  // An error about a whole block, such as no rows, no speed or no tracks, names the line that
  // opens it; the others name the line at fault. In the 0+2 case track b has no loop mark, so both
  // its rows count as the repeating part, against one row in track a.
  const Case cases[] = {
      {"tune x\n", 1, "unknown statement"},
      {"instrument i\n  volume 16\nend\n", 2, "out of range 0..15"},
      {"instrument i\n  wobble 3\nend\n", 2, "unknown instrument setting"},
      {"instrument i\n  volume 1 2 |\nend\n", 2, "nothing after the loop mark"},
      {"instrument i\n  noise q3\nend\n", 2, "noise frame"},
      {"instrument i\n  volume 1\n", 2, "no \"end\""},
      {"instrument i\nend\ninstrument i\nend\n", 3, "already defined"},
      {"pattern p\n  c4 d4\nend\n", 2, "before choosing an instrument"},
      {"instrument i\nend\npattern p\n  @i c8\nend\n", 4, "outside c0-b7"},
      {"instrument i\nend\npattern p\n  @i h4\nend\n", 4, "not a note"},
      {"instrument i\nend\npattern p\n  @i c4:65\nend\n", 4, "out of range 1..64"},
      {"instrument i\nend\npattern p\n  @j c4\nend\n", 4, "unknown instrument"},
      {"pattern p\n  l4\nend\n", 1, "plays no rows"},
      {"instrument i\nend\npattern p\n  @i c4\nend\nsong s\n  speed 10\n  a q\nend\n", 8, "unknown pattern"},
      {"instrument i\nend\npattern p\n  @i c4\nend\nsong s\n  a p\nend\n", 6, "no speed"},
      {"instrument i\nend\npattern p\n  @i c4\nend\nsong s\n  speed 1\nend\n", 6, "no tracks"},
      {"instrument i\nend\npattern p\n  @i c4\nend\npattern q\n  @i c4:2\nend\n"
       "song s\n  speed 1\n  mode loop\n  a p\n  b q\nend\n",
       13, "lasts 0+2 rows"},
      {"instrument i\nend\npattern p\n  @i c4\nend\nsong s\n  speed 1\n  a p loop loop p\nend\n", 8, "one loop mark"},
      {"command 0x01 s\n", 1, "stop commands"},
      {"command 0x40 s\n", 1, "outside 3-63"},
      {"command 0x10 s\ncommand 0x10 s\n", 2, "already bound at"},
      {"command 0x30-0x32 s 1 2\n", 1, "wants 3 transpositions"},
      {"command 0x10 s\n", 1, "unknown song"},
      {"command Titel s\n", 1, "unknown command \"Titel\""},
      {"command Gem s 0 2\n", 1, "wants 16 transpositions"},
      {"instrument i\nend\npattern p\n  @i c4\n  instrument j\nend\n", 5, "missing \"end\""},
      {"instrument i\n  vibrato 1 2\nend\n", 2, "vibrato DELAY SPEED DEPTH"},
      {"instrument i\nend\npattern p\n  @i c4\nend\nsong s\n  speed 1\n  mode twice\n  a p\nend\n", 8, "mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove_all(root / "music");
    fs::create_directories(root / "music");
    file("m.txt", c.text);
    const std::string where = "music/m.txt:" + std::to_string(c.line) + ": ";
    const std::string msg = error();
    // rfind from position 0 can match only at the very start, so this is a starts-with test. If
    // the build throws nothing, msg is empty and both checks fail.
    EXPECT_EQ(msg.rfind(where, 0), 0u) << msg;
    EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
  }
}

// a.txt uses the pattern p that b.txt defines, so names are resolved over all the files together.
// A block has to close in its own file: c.txt ends inside one, and the error points there.
TEST_F(Sources, NamesReachAcrossFilesButBlocksDoNot) {
  file("a.txt", "song s\n  speed 9\n  a p\nend\ncommand 0x20 s\n");
  file("b.txt", "instrument i\nend\npattern p\n  @i c4 f#4 # a comment, and f#4 a note\nend\n");
  EXPECT_EQ(error(), "");
  file("c.txt", "pattern q\n");
  EXPECT_NE(error().find("c.txt:1: the block opened at"), std::string::npos);
}

TEST_F(Sources, NumbersAreDecimalOrHexadecimal) {
  // A leading zero doesn't mean octal: 010 is ten, and 09 is valid. Command 17 is 0x11, so it does
  // not clash with 0x10.
  file("a.txt", "instrument i\n  volume 010 0x0F 09\nend\npattern p\n  @i c4\nend\n"
                "song s\n  speed 0x20\n  a p\nend\ncommand 0x10 s\ncommand 17 s\n");
  const auto img = buildSound(root);
  const size_t vol = word(img, word(img, fmt::hdrInsts) + fmt::instVolume);
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + long(vol) + 2, img.begin() + long(vol) + 5),
            (std::vector<uint8_t>{10, 15, 9}));
  EXPECT_EQ(img[word(img, fmt::hdrSongs) + fmt::songSpeed], 0x20);
  EXPECT_EQ(img[fmt::cmdTable + 2 * 17], 0);
  file("a.txt", "instrument i\n  volume 0x\nend\n");
  EXPECT_NE(error().find("is not a number"), std::string::npos);
}

TEST_F(Sources, MusicTooBigForTheROMIsRefused) {
  std::string text = "instrument i\nend\n";
  // Alternating lengths cost a length byte for each note: a pattern takes 1 byte for the
  // instrument, 80 * 2 for the notes and 1 for the end, 162 in all. Thirty make 4860 bytes, over
  // 4096 before any header or table.
  for (int p = 0; p < 30; p++) {
    text += "pattern p" + std::to_string(p) + "\n  @i";
    for (int n = 0; n < 80; n++) text += n % 2 ? " c4:1" : " d4:2";
    text += "\nend\n";
  }
  file("big.txt", text);
  EXPECT_NE(error().find("bytes, the sound ROM holds 4096"), std::string::npos);
}

// SetUp has made the music folder, so this is about finding no sources in it, not about a missing
// folder.
TEST_F(Sources, EmptyFolderIsAnError) {
  EXPECT_NE(error().find("no music sources"), std::string::npos);
}

}  // namespace
}  // namespace rom
