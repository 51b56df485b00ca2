// The recording file: what goes in comes out, it stays small, and every
// kind of bad file is told apart from a good one without a crash.
#include "replay/format.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "replay/identity.h"

namespace {

using replay::Input;
using replay::Recording;

Recording sample() {
  Recording r;
  r.DSW1 = 0x2F;
  r.DSW2 = 0xE3;
  r.From = replay::Origin::Reset;
  for (int i = 0; i < 32; i++) r.ROMs[i] = uint8_t(i * 7 + 1);
  r.Scores = {123450, 60};
  r.GameStart = 104;
  for (size_t i = 0; i < r.NVRAM.size(); i++) r.NVRAM[i] = uint8_t(200 - i);
  Input idle{0xFF, 0xFF, 0x07, false, false, 0x2F, 0xE3};
  r.Frames.assign(500, idle);
  r.Frames[60].System = 0x47;
  r.Frames[60].Coin = true;
  r.Frames[61].System = 0x47;
  r.Frames[62].System = 0x47;
  for (int i = 100; i < 104; i++) r.Frames[i].System = 0x06;
  for (int i = 200; i < 300; i++) r.Frames[i].P1 = r.Frames[i].P2 = 0xEE;
  for (int i = 300; i < 500; i++) r.Frames[i].Relaxed = true;
  r.Frames[400].DSW1 = 0x3F;
  r.Frames[401].DSW2 = 0xEB;
  r.Frames[450].P2 = 0xFD;  // the two players' ports need not agree
  r.SoundAt = {0, 0, 9000, 123456, 123456, 4000000};
  r.SoundEnd = 4300000;
  return r;
}

void expectSame(const Recording& a, const Recording& b) {
  EXPECT_EQ(a.Version, b.Version);
  EXPECT_EQ(a.From, b.From);
  EXPECT_EQ(a.DSW1, b.DSW1);
  EXPECT_EQ(a.DSW2, b.DSW2);
  EXPECT_EQ(a.ROMs, b.ROMs);
  EXPECT_EQ(a.NVRAM, b.NVRAM);
  EXPECT_EQ(a.Scores, b.Scores);
  EXPECT_EQ(a.GameStart, b.GameStart);
  EXPECT_EQ(a.Frames, b.Frames);
  EXPECT_EQ(a.SoundAt, b.SoundAt);
  EXPECT_EQ(a.SoundEnd, b.SoundEnd);
}

uint32_t crcOf(const std::string& s) {
  return uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

// Replaces the checksum, so a change reaches the checks behind it.
std::string resealed(std::string s) {
  s.resize(s.size() - 4);
  uint32_t c = crcOf(s);
  for (int i = 0; i < 4; i++) s.push_back(char(c >> (8 * i)));
  return s;
}

constexpr size_t scoresAt = 8 + 2 + 3 + 32 + 64;     // the header's numbers after the battery RAM
constexpr size_t framesAt = scoresAt + 40 + 8;       // first byte of the frame section

TEST(Format, RoundTrips) {
  Recording empty;
  Recording one;
  one.Frames = {Input{0x00, 0x12, 0xC7, true, true, 0x00, 0xFF}};
  one.SoundAt = {7};
  one.SoundEnd = 7;
  Recording longRun;
  longRun.Frames.assign(300000, Input{});  // one run, a varint of three bytes
  longRun.SoundEnd = replay::MaxSoundEnd(300000);  // the most sound time it may span
  for (const Recording& r : {empty, one, sample(), longRun}) {
    replay::Decoded d = replay::Decode(replay::Encode(r));
    ASSERT_TRUE(d) << d.message();
    expectSame(*d, r);
  }
}

TEST(Format, AMinuteOfBusyPlayTakesAFewKilobytes) {
  // 3447 board frames (a minute), the controls changing eight times a
  // second and a sound command every half second.
  Recording r;
  uint32_t x = 12345;
  Input cur;
  for (int f = 0; f < 3447; f++) {
    if (f % 7 == 0) {
      x = x * 1103515245 + 12345;
      cur.P1 = cur.P2 = uint8_t(0xE0 | ((x >> 16) & 0x1F));
    }
    r.Frames.push_back(cur);
    if (f % 29 == 0) r.SoundAt.push_back(uint64_t(f) * 8704 + (x & 0x3FFF));
  }
  r.SoundEnd = 3447 * 8704 + 20000;
  std::string bytes = replay::Encode(r);
  EXPECT_LT(bytes.size(), 3000u);
  ASSERT_TRUE(replay::Decode(bytes));
}

TEST(Format, EveryChangedByteIsCaught) {
  const std::string good = replay::Encode(sample());
  for (size_t i = 0; i < good.size(); i++) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::string bad = good;
      bad[i] = char(bad[i] ^ flip);
      replay::Decoded d = replay::Decode(bad);
      EXPECT_FALSE(d) << "byte " << i << " ^ " << int(flip);
      EXPECT_FALSE(d.message().empty());
    }
  }
}

TEST(Format, EveryCutIsCaught) {
  const std::string good = replay::Encode(sample());
  for (size_t n = 0; n < good.size(); n++) {
    replay::Decoded d = replay::Decode(std::string_view(good).substr(0, n));
    EXPECT_FALSE(d) << "cut to " << n;
  }
}

TEST(Format, TellsWhatIsWrong) {
  const std::string good = replay::Encode(sample());
  std::string v2 = good;
  v2[8] = 2;
  std::string trailing = good;
  trailing.insert(trailing.end() - 4, 'x');
  std::string badMask = good;
  badMask[framesAt] = char(0x40);
  std::string zeroRun = replay::Encode(Recording{});
  {
    // A frame section of one run of length 0 in a recording of no frames.
    Recording one;
    one.Frames = {Input{}};
    zeroRun = replay::Encode(one);
    zeroRun[framesAt + 1] = 0;
  }
  std::string lateStart = good;
  lateStart[scoresAt + 25] = char(2);  // the last game begins at frame 616 of 500
  std::string tooMany = good;
  tooMany[scoresAt + 16] = char(tooMany[scoresAt + 16] + 1);  // frame count + 1
  // Crafted to cost without bound, each with a correct checksum: sound time
  // of years, a first sound entry years in, a run of 2^26 frames in a few bytes.
  std::string yearsOfSound;
  {
    Recording r = sample();
    r.SoundEnd = uint64_t(1) << 50;
    yearsOfSound = replay::Encode(r);
  }
  std::string lateFirstSound;
  {
    Recording r = sample();
    r.SoundAt = {uint64_t(1) << 45};
    r.SoundEnd = uint64_t(1) << 45;
    lateFirstSound = replay::Encode(r);
  }
  std::string longRun;
  {
    Recording r;
    r.Frames.assign(1, Input{});
    longRun = replay::Encode(r);
    // One run of 2^26 frames: the count in the header and the run's varint.
    std::string varint = "\x80\x80\x80\x20";
    longRun = longRun.substr(0, framesAt - 8) + std::string("\0\0\0\0\x05\0\0\0", 8) + std::string(1, '\0') +
              varint + longRun.substr(framesAt + 2);
    for (int i = 0; i < 8; i++) longRun[scoresAt + 16 + i] = char(((int64_t(1) << 26) >> (8 * i)) & 0xFF);
  }
  using replay::Problem;
  struct bad {
    const char* name;
    std::string bytes;
    bool reseal;
    const char* want;
    Problem kind = Problem::Damaged;
  };
  const std::vector<bad> cases = {
      {"empty", "", false, "not a Kestrove recording", Problem::NotOurs},
      {"a PNG", "\x89PNG\r\n\x1a\n0000000000000000000000", false, "not a Kestrove recording", Problem::NotOurs},
      {"newer version", v2, false, "recording format version 2, this program reads version 1", Problem::Version},
      {"newer version, resealed", v2, true, "recording format version 2, this program reads version 1",
       Problem::Version},
      {"flipped byte", good.substr(0, 20) + char(good[20] ^ 1) + good.substr(21), false,
       "damaged recording (checksum does not match)"},
      {"header only", good.substr(0, 30), false, "damaged recording (cut short)"},
      {"bytes after the sound", trailing, true, "damaged recording (trailing bytes)"},
      {"unknown field bit", badMask, true, "damaged recording (frames)"},
      {"run of no frames", zeroRun, true, "damaged recording (frames)"},
      {"more frames than runs", tooMany, true, "damaged recording (frames)"},
      {"a game beginning after the end", lateStart, true, "damaged recording (header)"},
      {"years of sound", yearsOfSound, false, "damaged recording (sound time beyond its frames)"},
      {"a first sound entry years in", lateFirstSound, false, "damaged recording (sound time beyond its frames)"},
      {"a run of 2^26 frames", longRun, true,
       "recording of 67108864 frames, longer than the longest game (1654387 frames, eight hours)"},
  };
  for (const bad& c : cases) {
    replay::Decoded d = replay::Decode(c.reseal ? resealed(c.bytes) : c.bytes);
    EXPECT_FALSE(d) << c.name;
    EXPECT_EQ(d.message(), c.want) << c.name;
    EXPECT_EQ(d.error().kind, c.kind) << c.name;
    EXPECT_FALSE(replay::NoticeOf(d.error().kind).empty()) << c.name;
  }
}

TEST(Format, ResealedChangesNeverCrash) {
  // A deliberately edited file with a fresh checksum decodes or is refused,
  // whatever byte of its body was changed to whatever value.
  const std::string good = replay::Encode(sample());
  for (size_t i = 8; i + 4 < good.size(); i++) {
    for (int v = 0; v < 256; v += 17) {
      std::string bad = good;
      bad[i] = char(v);
      replay::Decoded d = replay::Decode(resealed(bad));
      if (d) {
        EXPECT_LE(int64_t(d->Frames.size()), replay::MaxFrames);
        EXPECT_LE(d->SoundEnd, replay::MaxSoundEnd(int64_t(d->Frames.size())));
      }
    }
  }
}

TEST(Format, ReadFileNamesTheFile) {
  replay::Decoded d = replay::ReadFile("/nonexistent/game.krec");
  EXPECT_FALSE(d);
  EXPECT_EQ(d.message(), "/nonexistent/game.krec: cannot read the recording");
  EXPECT_EQ(d.error().kind, replay::Problem::Unreadable);
  std::string path = testing::TempDir() + "kestrove-format-test-" + std::to_string(::getpid()) + ".krec";
  ASSERT_TRUE(replay::WriteFile(path, sample()));
  d = replay::ReadFile(path);
  ASSERT_TRUE(d) << d.message();
  expectSame(*d, sample());
}

// A recording that cannot be used says why in its kind, which picks the
// notice line's words, and a file that cannot be read keeps the reason it
// could not be (no such file, or one that is there but is no readable file).
TEST(Format, ReadFileKeepsTheKindAndTheCause) {
  const std::string dir = testing::TempDir() + "kestrove-format-kinds-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir + "/a folder.krec");
  std::string damaged = replay::Encode(sample());
  damaged[damaged.size() / 2] ^= 0x40;
  std::ofstream(dir + "/damaged.krec", std::ios::binary) << damaged;
  std::ofstream(dir + "/picture.krec", std::ios::binary) << "\x89PNG\r\n\x1a\n0000000000000000000000";
  struct kindCase {
    const char* name;
    replay::Problem kind;
    std::optional<result::Kind> cause;  // the kind the error wraps, when it wraps one
    std::string message;                // after the path and ": "
    std::string notice;
  };
  const kindCase cases[] = {
      {"missing.krec", replay::Problem::Unreadable, result::Kind::Missing, "cannot read the recording",
       "CANNOT READ THE RECORDING"},
      {"a folder.krec", replay::Problem::Unreadable, result::Kind::Unreadable, "cannot read the recording",
       "CANNOT READ THE RECORDING"},
      {"damaged.krec", replay::Problem::Damaged, replay::Problem::Damaged, "damaged recording (checksum does not match)",
       "DAMAGED RECORDING"},
      {"picture.krec", replay::Problem::NotOurs, replay::Problem::NotOurs, "not a Kestrove recording", "NOT A KESTROVE RECORDING"},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/" + c.name;
    replay::Decoded d = replay::ReadFile(path);
    ASSERT_FALSE(d) << c.name;
    EXPECT_EQ(d.error().kind, c.kind) << c.name;
    EXPECT_EQ(d.message(), path + ": " + c.message) << c.name;
    EXPECT_EQ(replay::NoticeOf(d.error().kind), c.notice) << c.name;
    ASSERT_NE(d.error().cause, nullptr) << c.name;
    EXPECT_EQ(d.error().cause->kind, c.cause) << c.name;
  }
  std::filesystem::remove_all(dir);
}

TEST(Format, AnotherROMSetIsNamed) {
  Recording r = sample();
  replay::Identity other = r.ROMs;
  EXPECT_TRUE(replay::CheckROMs(r, other));
  other[0] ^= 1;
  EXPECT_EQ(replay::CheckROMs(r, other).message(), "recording made with another ROM set (01080f161d24, this one is 00080f161d24)");
}

TEST(Identity, KnownDigests) {
  struct c {
    std::string in;
    const char* want;
  };
  const std::vector<c> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const c& x : cases) {
    replay::sha256 s;
    s.add({reinterpret_cast<const uint8_t*>(x.in.data()), x.in.size()});
    EXPECT_EQ(replay::HexOf(s.finish()), x.want) << x.in.size() << " bytes";
  }
}

TEST(Identity, EveryRegionCounts) {
  auto roms = std::make_unique<assets::ROMs>();
  const replay::Identity base = replay::IdentityOf(*roms);
  std::vector<uint8_t*> lastBytes = {&roms->Main.back(), &roms->Sound.back(), &roms->Gfx.back(),
                                     &roms->BGTiles.back(), &roms->BGMap.back(), &roms->Main.front()};
  for (uint8_t* b : lastBytes) {
    *b ^= 1;
    EXPECT_NE(replay::IdentityOf(*roms), base);
    *b ^= 1;
  }
  EXPECT_EQ(replay::IdentityOf(*roms), base);
}

}  // namespace
