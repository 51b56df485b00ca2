// Collecting the ROM set from archives and folders, on small sets made here.
#include "assets/assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// A file of the table filled with a byte that tells where it came from.
std::string romBytes(const assets::romFile& row, char tag) { return std::string(row.size, tag); }

// Gives a test its own folder and removes it, with everything inside, when the object goes out of
// scope. The process id keeps test programs running side by side apart, and the counter does so
// for folders within one process. Pass it by reference: a copy would hold the same path, and its
// destructor would delete the folder while the original still uses it.
struct tempDir {
  fs::path path;
  tempDir() {
    path = fs::temp_directory_path() / ("kes-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::create_directories(path);
  }
  ~tempDir() { fs::remove_all(path); }
  static int& counter() {
    static int n = 0;
    return n;
  }
  // Writes binary, so no byte is translated, and replaces an older file of the same name. The
  // stream is closed on return, so the data is on disk before the caller opens the path.
  std::string file(const std::string& name, const std::string& data) const {
    std::ofstream f(path / name, std::ios::binary);
    f << data;
    return (path / name).string();
  }
};

using members = std::vector<std::pair<std::string, std::string>>;

// Members are written in the order of m, which the tests on first and last members depend on. With
// store set the data lies in the archive uncompressed, so a test can work out where a given byte
// is.
std::string makeZip(const tempDir& d, const std::string& name, const members& m, bool store = false) {
  std::string p = (d.path / name).string();
  int err = 0;
  zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  std::vector<std::string> keep;
  // libzip is handed pointers into these strings. Without the reservation push_back could move
  // them, and a short string kept inside its object would then leave a dangling pointer.
  keep.reserve(m.size());
  for (const auto& [n, data] : m) {
    keep.push_back(data);
    // The last argument, 0, tells libzip not to free the buffer, which stays owned by keep.
    zip_source_t* s = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    zip_int64_t idx = zip_file_add(z, n.c_str(), s, 0);
    if (store) zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
  }
  // Only here does libzip read the buffers and write the file, so keep must live until this call
  // has returned.
  zip_close(z);
  return p;
}

// One member for each table row, in table order, all filled with the same tag. Tests pick files by
// position: index 0 is kes-p1.bin, index 5 is kes-snd.bin and the last is kes-map.bin.
members fullSet(char tag) {
  members m;
  for (const auto& row : assets::romTable) m.emplace_back(row.name, romBytes(row, tag));
  return m;
}

// Names in table order, the order in which MissingError is expected to list them.
std::vector<std::string> allNames() {
  std::vector<std::string> names;
  for (const auto& row : assets::romTable) names.push_back(row.name);
  return names;
}

// Each file gets its own letter, so a region's bytes tell which file landed at which offset. Main
// takes five files of 4096 bytes, a to e, so its last byte, 5 * 4096 - 1 = 20479, is an e. The
// other regions continue the letters: f for Sound, g to l for Gfx, m to o for BGTiles and p for
// BGMap.
TEST(LoadMulti, FullSetFromOneArchiveFillsEveryRegion) {
  tempDir d;
  members m;
  char tag = 'a';
  for (const auto& row : assets::romTable) m.emplace_back(row.name, romBytes(row, tag++));
  auto got = assets::LoadMulti({makeZip(d, "kestrove.zip", m)});
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ((*got)->Main[0], 'a');
  EXPECT_EQ((*got)->Main[4096], 'b');
  EXPECT_EQ((*got)->Main[20479], 'e');
  EXPECT_EQ((*got)->Sound[0], 'f');
  EXPECT_EQ((*got)->Gfx[0], 'g');
  EXPECT_EQ((*got)->Gfx[24575], 'l');
  EXPECT_EQ((*got)->BGTiles[0], 'm');
  EXPECT_EQ((*got)->BGTiles[6143], 'o');
  EXPECT_EQ((*got)->BGMap[2047], 'p');
}

TEST(LoadMulti, FirstSourceAndFirstMemberWin) {
  tempDir d;
  auto first = makeZip(d, "one.zip", fullSet('1'));
  auto second = makeZip(d, "two.zip", fullSet('2'));
  auto got = assets::LoadMulti({first, second});
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)->Main[0], '1');

  members twice = fullSet('x');
  // Put in front of the regular kes-p1.bin, so E shows that the first of the three members was
  // used, neither x nor L.
  twice.insert(twice.begin(), {"early/kes-p1.bin", std::string(4096, 'E')});
  twice.emplace_back("late/kes-p1.bin", std::string(4096, 'L'));
  auto dup = assets::LoadMulti({makeZip(d, "dup.zip", twice)});
  ASSERT_TRUE(dup);
  EXPECT_EQ((*dup)->Main[0], 'E');
}

// Sources that do not exist are no error of their own: they contribute no files, and the result is
// one MissingError with the whole table and the sources as they were passed.
TEST(LoadMulti, NothingFoundIsMissingErrorWithEveryName) {
  std::vector<std::string> sources = {"/no/such/place.zip", "/nor/here"};
  auto got = assets::LoadMulti(sources);
  ASSERT_FALSE(got);
  const assets::MissingError* m = got.error().As<assets::MissingError>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Missing, allNames());
  EXPECT_FALSE(m->Orvell);
  EXPECT_EQ(m->Sources, sources);
  // The 48 characters are 20 up to and including the bracket, 11 for each of two names with its
  // space, and 6 for the start of the third.
  EXPECT_EQ(got.error().Message().substr(0, 48), "missing ROM files: [kes-p1.bin kes-p2.bin kes-p3");
  EXPECT_NE(got.error().Message().find("(looked in [/no/such/place.zip /nor/here])"), std::string::npos);
}

struct badCase {
  const char* name;
  members set;
  std::string want;  // message
};

// A size must match exactly, one byte either way is refused. The message starts with the file name
// alone, without the path of the archive that damaged members get.
TEST(LoadMulti, SizeErrors) {
  members shortP1 = fullSet('s');
  shortP1[0].second.pop_back();
  members shortAndMissing = shortP1;
  shortAndMissing.pop_back();  // no map either: the size error still wins
  members longMap = fullSet('s');
  longMap.back().second += "x";
  const badCase cases[] = {
      {"one byte short", shortP1, "kes-p1.bin: size 4095, want 4096"},
      {"short and missing", shortAndMissing, "kes-p1.bin: size 4095, want 4096"},
      {"one byte long", longMap, "kes-map.bin: size 2049, want 2048"},
  };
  for (const auto& c : cases) {
    tempDir d;
    auto got = assets::LoadMulti({makeZip(d, "k.zip", c.set)});
    ASSERT_FALSE(got) << c.name;
    EXPECT_FALSE(got);
    EXPECT_EQ(got.error().Message(), c.want) << c.name;
    EXPECT_EQ(got.error().As<assets::MissingError>(), nullptr) << c.name;
  }
}

// What a caller acts on is the error's kind: the ROM problem window gives
// advice for a set with files missing (and only then finds the details), and
// tells the other failures as they are.
TEST(LoadMulti, EachFailureHasItsKind) {
  tempDir d;
  members shortP1 = fullSet('k');
  shortP1[0].second.pop_back();
  members noMap = fullSet('k');
  noMap.pop_back();
  struct kindCase {
    const char* name;
    std::string source;
    result::Kind kind;
    bool details;  // a MissingError is reachable
  };
  // The first archive is never created, so it stands for a path with nothing there; the text file
  // exists but cannot be opened as an archive, which is a different kind.
  const kindCase cases[] = {
      {"nothing there", (d.path / "absent.zip").string(), result::Kind::Missing, true},
      {"one file missing", makeZip(d, "nomap.zip", noMap), result::Kind::Missing, true},
      {"a file of the wrong size", makeZip(d, "short.zip", shortP1), result::Kind::Damaged, false},
      {"not an archive", d.file("text.zip", "not a zip\n"), result::Kind::Unreadable, false},
  };
  for (const auto& c : cases) {
    auto got = assets::LoadMulti({c.source});
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.kind(), c.kind) << c.name << ": " << got.message();
    EXPECT_EQ(got.error().As<assets::MissingError>() != nullptr, c.details) << c.name;
  }
  auto embedded = assets::LoadEmbedded();
  EXPECT_EQ(embedded.kind(), result::Kind::Unreadable) << embedded.message();
}

TEST(LoadMulti, FolderSource) {
  tempDir d;
  for (const auto& [n, data] : fullSet('f')) d.file(n, data);
  fs::create_directory(d.path / "kes-p2.bin.d");  // a sub-folder is skipped
  auto got = assets::LoadMulti({d.path.string()});
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ((*got)->BGMap[0], 'f');
}

// The folder holds a file of the right size under a name in capitals, and a marker file. Names are
// compared exactly, so all 16 files of the table are still missing, while orv-p1.bin sets the
// Orvell flag. This needs a file system that keeps the case of names.
TEST(LoadMulti, FolderWithMarkerAndCaseMismatch) {
  tempDir d;
  d.file("orv-p1.bin", std::string(4096, 'o'));
  d.file("KES-P1.BIN", std::string(4096, 'k'));  // case differs: not found
  auto got = assets::LoadMulti({d.path.string()});
  ASSERT_FALSE(got);
  const auto* m = got.error().As<assets::MissingError>();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Orvell);
  EXPECT_EQ(m->Missing.size(), 16u);
  EXPECT_EQ(m->Missing.front(), "kes-p1.bin");
}

TEST(LoadMulti, HugeUnrelatedFileInFolderIsNotRead) {
  tempDir d;
  for (const auto& [n, data] : fullSet('h')) d.file(n, data);
  // A sparse 8 GB file: reading it whole would exhaust memory.
  {
    std::ofstream f(d.path / "movie.mkv", std::ios::binary);
  }
  // Extends the closed, empty file without writing data. The ull suffix matters: 8 << 30 does not
  // fit a 32-bit int.
  fs::resize_file(d.path / "movie.mkv", 8ull << 30);
  auto got = assets::LoadMulti({d.path.string()});
  EXPECT_TRUE(got);
}

// 5 << 30 is 5368709120, more than 32 bits hold; a size cut to 32 bits would be reported as
// 1073741824 instead.
TEST(LoadMulti, HugeRomNamedFileGivesSizeError) {
  tempDir d;
  for (const auto& [n, data] : fullSet('h')) d.file(n, data);
  fs::resize_file(d.path / "kes-g1.bin", 5ull << 30);
  auto got = assets::LoadMulti({d.path.string()});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "kes-g1.bin: size 5368709120, want 4096");
}

// The set as a user who cannot read one of its files sees it: the file is
// named with the reason, not taken for a missing one. Root reads every file,
// so as root the load runs in a child that drops to nobody.
TEST(LoadMulti, UnreadableFolderEntryIsNamedWithTheReason) {
  tempDir d;
  for (const auto& [n, data] : fullSet('u')) d.file(n, data);
  ::chmod((d.path / "kes-snd.bin").c_str(), 0);
  ::chown(d.path.c_str(), 65534, 65534);
  // Runs in the child process and reports through its exit code: 0 for the expected error, 1 for
  // any other outcome, 3 when root could not be given up. The details go to stderr, as the parent
  // checks only the code.
  auto check = [&] {
    // The group has to change first, since after setuid the process no longer has the right to
    // change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(3);
    auto got = assets::LoadMulti({d.path.string()});
    std::string want = (d.path / "kes-snd.bin").string() + ": cannot be read (Permission denied)";
    // The outer message carries the full path, while its cause names just the file.
    bool ok = !got && !got.error().As<assets::MissingError>() && got.error().Message() == want && got.error().cause &&
              got.error().cause->Message() == "kes-snd.bin: cannot be read (Permission denied)";
    if (!ok) std::fprintf(stderr, "%s\n", got ? "loaded" : got.error().Message().c_str());
    std::exit(ok ? 0 : 1);
  };
  // In this style the child starts the test program afresh and runs this test from its beginning,
  // so it builds its own folder under its own process id.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
}

// The first member of an archive damaged in one way or another, as both
// loaders see it: the cause is named, never "missing" nor a size of 0.
struct memberDamage {
  const char* name;
  bool store;                        // stored rather than deflated
  void (*damage)(std::string& zip);  // the archive's bytes, changed in place
  const char* cause;                 // what the message says after "kes-p1.bin: "
};

// Offsets of the first member's local header and of its central directory entry.
size_t localHeader(const std::string& z) { return z.find("PK\x03\x04"); }
// Both searches take the first match, so the data in front must not contain the signature. The
// cases that look for the central entry use stored members filled with one letter, where it cannot
// occur.
size_t centralEntry(const std::string& z) { return z.find("PK\x01\x02"); }

// ZIP fields are little-endian, so the low byte goes first: 6 becomes the bytes 06 00.
void put16(std::string& z, size_t at, uint16_t v) {
  z[at] = static_cast<char>(v & 0xFF);
  z[at + 1] = static_cast<char>(v >> 8);
}

// Overwriting deflate data with 0xFF fails at its first byte: the low three bits announce a last
// block of type 3, which the format reserves. The other two cases leave the data alone and change
// header fields.
const memberDamage damages[] = {
    {"DamagedDeflateData", false,
     [](std::string& z) {
       // The compressed data begins after the 30-byte header and the 10-byte name.
       for (size_t i = 0; i < 40; i++) z[localHeader(z) + 30 + 10 + i] = static_cast<char>(0xFF);
     },
     "damaged compressed data"},
    {"Encrypted", true,
     [](std::string& z) {
       // The field is changed in both headers so that they agree. The central entry has two more
       // bytes in front of it, hence 8 there against 6 here.
       put16(z, localHeader(z) + 6, 1);   // general purpose flags: encrypted
       put16(z, centralEntry(z) + 8, 1);
     },
     "encrypted"},
    {"UnsupportedMethod", true,
     [](std::string& z) {
       put16(z, localHeader(z) + 8, 6);  // method 6, implode
       put16(z, centralEntry(z) + 10, 6);
     },
     "compression method 6"},
};

class MemberDamage : public testing::TestWithParam<memberDamage> {};

// A good archive is read back, damaged in memory and given to both loaders, as a file to LoadMulti
// and as bytes to loadZip. Their errors must share the cause and differ only in the prefix, the
// path for one and the label for the other.
TEST_P(MemberDamage, TheCauseIsNamed) {
  const auto& c = GetParam();
  tempDir d;
  std::string good = makeZip(d, "good.zip", fullSet('c'), c.store);
  std::ifstream f(good, std::ios::binary);
  // The empty braces make a default iterator, which marks the end of the stream.
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  c.damage(bytes);
  std::string p = d.file("damaged.zip", bytes);
  auto multi = assets::LoadMulti({p});
  ASSERT_FALSE(multi);
  EXPECT_EQ(multi.error().As<assets::MissingError>(), nullptr);
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // message begins with the prefix.
  EXPECT_EQ(multi.error().Message().rfind(p + ": kes-p1.bin: ", 0), 0u) << multi.error().Message();
  EXPECT_NE(multi.error().Message().find(c.cause), std::string::npos) << multi.error().Message();
  ASSERT_NE(multi.error().cause, nullptr);
  EXPECT_EQ(multi.error().Message(), p + ": " + multi.error().cause->Message());

  auto mem = assets::loadZip(std::make_unique<assets::ROMs>(), bytes, "embedded ROM");
  ASSERT_FALSE(mem);
  EXPECT_EQ(mem.error().Message(), "embedded ROM: " + multi.error().cause->Message()) << "the same error from both loaders";
}

// GoogleTest allows no spaces in these generated names, which is why this table's names are
// written as one word.
INSTANTIATE_TEST_SUITE_P(LoadMulti, MemberDamage, testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadMulti, BrokenArchives) {
  tempDir d;
  std::string good = makeZip(d, "good.zip", fullSet('g'));
  std::string bytes;
  {
    std::ifstream f(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  struct brokenCase {
    const char* name;
    std::string data;
  };
  // These fail on opening, before any member is looked at. Half an archive has lost the central
  // directory, which sits at the end and is where a reader begins.
  const brokenCase cases[] = {
      {"not a zip", "this is a text file, not an archive\n"},
      {"empty file", ""},
      {"truncated", bytes.substr(0, bytes.size() / 2)},
  };
  for (const auto& c : cases) {
    std::string p = d.file(std::string(c.name) + ".zip", c.data);
    auto got = assets::LoadMulti({p});
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().Message().rfind(p + ": ", 0), 0u) << c.name << ": " << got.error().Message();
    ASSERT_NE(got.error().cause, nullptr) << c.name;
    EXPECT_EQ(got.error().Message(), p + ": " + got.error().cause->Message());
  }
}

TEST(LoadMulti, CorruptMemberDataIsAnError) {
  tempDir d;
  // Stored, so the flipped byte leaves the structure and the size intact and only the checksum can
  // tell.
  std::string good = makeZip(d, "good.zip", fullSet('c'), true);
  std::string bytes;
  {
    std::ifstream f(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  // Flip a byte inside the first member's stored data (after its 30-byte header and name).
  bytes[30 + 10 + 100] ^= 0x55;
  std::string p = d.file("corrupt.zip", bytes);
  auto got = assets::LoadMulti({p});
  // The member's checksum fails: its damaged bytes are never taken for the ROM.
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message().rfind(p + ": kes-p1.bin: ", 0), 0u) << got.error().Message();
  EXPECT_EQ(got.error().As<assets::MissingError>(), nullptr);
}

TEST(LoadZip, CorruptMemberDataIsAnErrorAsInLoadMulti) {
  tempDir d;
  std::string good = makeZip(d, "good.zip", fullSet('c'), true);
  std::ifstream f(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  // The second offset skips two headers with names, 2 * 40 bytes, and the 4096 bytes of the first
  // member: 80 + 4096 + 7 = 4183, the byte at index 7 of kes-p2.bin. It shows that the error names
  // the member at fault after a good one was read.
  struct testCase {
    const char* name;
    size_t at;  // a byte of stored data to flip
    const char* member;
  };
  // Stored members: a 30-byte header and the 10-byte name before each one's data.
  const testCase cases[] = {
      {"the first member", 30 + 10 + 100, "kes-p1.bin"},
      {"the second member, after the first", 2 * (30 + 10) + 4096 + 7, "kes-p2.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so the damage of one does not carry over to the next.
    std::string damaged = bytes;
    damaged[c.at] ^= 0x55;
    auto got = assets::loadZip(std::make_unique<assets::ROMs>(), damaged, "embedded ROM");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().Message().rfind(std::string("embedded ROM: ") + c.member + ": ", 0), 0u) << got.error().Message();
    ASSERT_NE(got.error().cause, nullptr);
    EXPECT_EQ(got.error().Message(), "embedded ROM: " + got.error().cause->Message());
    std::string p = d.file("corrupt.zip", damaged);
    auto multi = assets::LoadMulti({p});
    ASSERT_FALSE(multi);
    EXPECT_EQ(multi.error().Message(), p + ": " + got.error().cause->Message()) << "the same error from both loaders";
  }
}

TEST(LoadEmbedded, ThisBuildCarriesNone) {
  auto got = assets::LoadEmbedded();
  EXPECT_FALSE(got);
}

// Duplicates are settled the other way round from LoadMulti: here the last member of a name wins,
// so the Y copy replaces the z one.
TEST(LoadZip, MemoryArchive) {
  tempDir d;
  members m = fullSet('z');
  m.emplace_back("other/kes-p1.bin", std::string(4096, 'Y'));  // a later member replaces
  std::string p = makeZip(d, "mem.zip", m);
  std::ifstream f(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  auto got = assets::loadZip(std::make_unique<assets::ROMs>(), bytes, "embedded ROM");
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)->Main[0], 'Y');

  members lacking = fullSet('z');
  // Index 5 is kes-snd.bin. The error names that one file after the label, in other words than
  // LoadMulti's list.
  lacking.erase(lacking.begin() + 5);
  std::string q = makeZip(d, "lack.zip", lacking);
  std::ifstream g(q, std::ios::binary);
  std::string lb((std::istreambuf_iterator<char>(g)), {});
  auto bad = assets::loadZip(std::make_unique<assets::ROMs>(), lb, "embedded ROM");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "embedded ROM: missing ROM file kes-snd.bin");
}

}  // namespace
