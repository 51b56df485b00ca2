// The headless runner: its command line, its script, the updates it runs and
// what it writes.
#include "platform/headless.h"
#include "platform/placement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

namespace fs = std::filesystem;

// Every allocation of this test program is counted, so a test can tell
// whether a run's allocations grow with its length.
namespace {
// Both replaced forms of operator new raise this count and nothing resets it, so a test compares
// two readings taken around the code it measures. Constant initialisation has it at zero before
// any static constructor allocates.
std::atomic<int64_t> allocations{0};
}

// Over malloc and free, a pair GCC cannot see is one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  allocations++;
  // malloc(0) may return null, which would look like exhausted memory, while operator new must
  // give a real pointer even for size zero. So one byte is asked for instead.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The no-throw form too (std::stable_sort takes its buffer with it), so that
// every allocation this program frees came from malloc.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  allocations++;
  return std::malloc(n ? n : 1);
}
// The default array forms of new and delete call these single-object ones, so arrays are counted
// and freed the same way.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using platform::ScriptEvent;

TEST(HeadlessArgs, OwnOptionsAreTakenTheRestGoToTheProgram) {
  platform::HeadlessOptions o;
  ASSERT_TRUE(platform::ParseHeadless({"kh", "a.zip", "--updates", "300", "-classic", "--shot", "300:t.png", "--shot",
                                      "10:u.png", "--wav", "o.wav", "--script", "s.txt", "dir"},
                                     o));
  EXPECT_EQ(o.updates, 300);
  // What the runner does not take keeps its order, wherever its own options stood in between.
  EXPECT_EQ(o.programArgs, (std::vector<std::string>{"kh", "a.zip", "-classic", "dir"}));
  EXPECT_EQ(o.shots.size(), 2u);
  EXPECT_EQ(o.shots.find(300)->second, "t.png");
  EXPECT_EQ(o.wav, "o.wav");
  EXPECT_EQ(o.script, "s.txt");
}

TEST(HeadlessArgs, VerifyNeedsNoUpdatesAndTheRecordingGoesToTheProgram) {
  platform::HeadlessOptions o;
  ASSERT_TRUE(platform::ParseHeadless({"kh", "a.zip", "--replay", "g.krec", "--verify"}, o));
  EXPECT_TRUE(o.verify);
  EXPECT_EQ(o.programArgs, (std::vector<std::string>{"kh", "a.zip", "--replay", "g.krec"}));
  // The same options object is parsed into again: the verify set by the first command line must
  // not survive into the second.
  ASSERT_TRUE(platform::ParseHeadless({"kh", "--replay", "g.krec", "--updates", "9"}, o));
  EXPECT_FALSE(o.verify);
  EXPECT_EQ(o.updates, 9);
}

TEST(HeadlessArgs, Malformed) {
  // Besides missing values, these cover the edges of a shot: updates count from 1, so "0:x.png"
  // names none, and "5:" has a number but no path.
  const std::vector<std::vector<std::string>> cases = {
      {"kh"},
      {"kh", "--updates"},
      {"kh", "--updates", "ten"},
      {"kh", "--updates", "5", "--shot", "5"},
      {"kh", "--updates", "5", "--shot", "0:x.png"},
      {"kh", "--updates", "5", "--shot", "5:"},
      {"kh", "--updates", "5", "--wav"},
      {"kh", "--updates", "5", "--replay"},
  };
  for (const auto& c : cases) {
    platform::HeadlessOptions o;
    EXPECT_FALSE(platform::ParseHeadless(c, o)) << c.back();
  }
}

TEST(Script, EveryKindOfLine) {
  std::vector<ScriptEvent> ev;
  ASSERT_TRUE(platform::ParseScript("# a comment\n"
                                  "\n"
                                  "1 key Digit5 down\r\n"
                                  "2 key Digit5 up\n"
                                  "3 pad 0 connect\n"
                                  "3 pad 0 button 12 down\n"
                                  "4 pad 0 axis 1 -0.75\n"
                                  "5 mouse 10 200\n"
                                  "5 mouse down\n"
                                  "6 touch 5 201\n"
                                  "7 pad 0 disconnect\n",
                                  ev));
  // Eleven lines give nine events: the comment and the empty line yield nothing, and the line
  // ending in "\r\n" reads like the others. So ev[3] is the button line and ev[7] the touch.
  ASSERT_EQ(ev.size(), 9u);
  EXPECT_EQ(ev[0].kind, ScriptEvent::KeyDown);
  EXPECT_EQ(ev[0].a, platform::KeyDigit5);
  EXPECT_EQ(ev[3].kind, ScriptEvent::PadButton);
  EXPECT_EQ(ev[3].b, 12);
  // -0.75 is exact in binary, so plain equality is enough.
  EXPECT_EQ(ev[4].value, -0.75);
  EXPECT_EQ(ev[7].kind, ScriptEvent::TouchAt);
}

TEST(Script, MalformedLineIsNamed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 key Digit5 down\nx key Z down\n", "line 2"},
      {"1 key Hyper down\n", "line 1"},
      {"1 key Left Ctrl\n", "line 1"},
      {"0 key Z down\n", "line 1"},
      {"1 key Z sideways\n", "line 1"},
      {"1 pad 0 button 17 down\n", "line 1"},
      {"1 pad 0 axis 0 1.5\n", "line 1"},
      {"1 pad 0\n", "line 1"},
      {"1 mouse 3\n", "line 1"},
      {"1 touch a b\n", "line 1"},
      {"\n\n1 jump\n", "line 3"},
  };
  for (const auto& [text, where] : cases) {
    std::vector<ScriptEvent> ev;
    std::string err = platform::ParseScript(text, ev).message();
    EXPECT_NE(err.find(where), std::string::npos) << text << " -> " << err;
  }
}

TEST(Script, KeysBySDLNameWithSpacesAndTheOlderNames) {
  // Letter case does not matter, and several names may lead to one key: Return and Enter both give
  // KeyEnter. The word after the name is the state, so "Left Ctrl down" is the key "Left Ctrl"
  // going down.
  const std::vector<std::pair<std::string, platform::Key>> cases = {
      {"1 key Left Ctrl down\n", platform::KeyLeftCtrl},
      {"1 key left ctrl down\n", platform::KeyLeftCtrl},
      {"1 key W down\n", platform::KeyW},
      {"1 key Keypad 8 down\n", platform::KeyPad8},
      {"1 key Return down\n", platform::KeyEnter},
      {"1 key Enter down\n", platform::KeyEnter},
      {"1 key 5 down\n", platform::KeyDigit5},
      {"1 key Digit1 down\n", platform::KeyDigit1},
      {"1 key Pause down\n", platform::KeyPause},
  };
  for (const auto& [text, key] : cases) {
    std::vector<ScriptEvent> ev;
    ASSERT_TRUE(platform::ParseScript(text, ev)) << text;
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].a, key) << text;
  }
}

TEST(KeyNames, EveryKeyHasOneNameThatLeadsBackToIt) {
  for (int k = 0; k < platform::KeyCount; k++) {
    auto key = static_cast<platform::Key>(k);
    std::string name = platform::KeyName(key);
    ASSERT_FALSE(name.empty()) << k;
    // The way back also proves the names distinct: if two keys shared one, KeyByName could return
    // only one of them and the other would fail here.
    EXPECT_EQ(platform::KeyByName(name), key) << name;
  }
  // KeyCount, one past the last key, is the answer for an unknown name. The match is exact in
  // spacing, so two spaces between the words find nothing, and "Ctrl" without its side is no key.
  EXPECT_EQ(platform::KeyByName(""), platform::KeyCount);
  EXPECT_EQ(platform::KeyByName("Left  Ctrl"), platform::KeyCount);
  EXPECT_EQ(platform::KeyByName("Ctrl"), platform::KeyCount);
}

TEST(ScriptState, PressedOnlyInTheUpdateAKeyGoesDown) {
  std::vector<ScriptEvent> ev;
  ASSERT_TRUE(platform::ParseScript("2 key Z down\n4 key Z up\n4 mouse down\n5 pad 1 connect\n5 pad 1 button 0 down\n"
                                  "6 touch 7 8\n",
                                  ev));
  // The state carries held keys and connected pads from one call to the next, so one object goes
  // through the updates in ascending order. Each auto takes a copy, which later calls leave as it
  // was.
  platform::scriptState st;
  auto u1 = st.apply(ev, 1);
  auto u2 = st.apply(ev, 2);
  auto u3 = st.apply(ev, 3);
  auto u4 = st.apply(ev, 4);
  auto u5 = st.apply(ev, 5);
  auto u6 = st.apply(ev, 6);
  EXPECT_FALSE(u1.held[platform::KeyZ]);
  EXPECT_TRUE(u2.held[platform::KeyZ] && u2.pressed[platform::KeyZ]);
  // Down at 2 and up at 4 means held in updates 2 and 3, but pressed in 2 alone.
  EXPECT_TRUE(u3.held[platform::KeyZ] && !u3.pressed[platform::KeyZ]);
  EXPECT_FALSE(u4.held[platform::KeyZ]);
  EXPECT_TRUE(u4.mousePressed && u4.mouseHeld);
  EXPECT_FALSE(u5.mousePressed);
  // The list has only connected pads, so pad 1 is at index 0 here. Its button goes down in the
  // same update as it connects, which works because the connect line comes first.
  ASSERT_EQ(u5.pads.size(), 1u);
  EXPECT_TRUE(u5.pads[0].standard);
  EXPECT_TRUE(u5.pads[0].button[0]);
  ASSERT_EQ(u6.touchesBegan.size(), 1u);
  EXPECT_EQ(u6.touchesBegan[0].x, 7);
  EXPECT_TRUE(st.apply(ev, 7).touchesBegan.empty());
}

struct recording {
  int updates = 0, draws = 0;
  // Zero means no quitting: the count is raised before the comparison, so it is at least 1 by
  // then.
  int quitAt = 0;
  std::vector<std::pair<int64_t, int64_t>> sizes;
};

// The callbacks hold the recording by reference, so it must outlive them and every run that uses
// them.
platform::Callbacks program(recording& r) {
  platform::Callbacks cb;
  cb.Update = [&r](const platform::Input&) {
    r.updates++;
    return r.updates == r.quitAt ? platform::Step::Quit : platform::Step::Continue;
  };
  cb.Layout = [&r](int64_t, int64_t) { return r.updates % 2 ? std::pair<int64_t, int64_t>{240, 320} : std::pair<int64_t, int64_t>{384, 216}; };
  cb.Draw = [&r](rgba::Image& im) {
    r.draws++;
    r.sizes.emplace_back(im.W(), im.H());
    im.Set(0, 0, {1, 2, 3, 255});
  };
  cb.Audio = [](std::span<uint8_t> p) {
    // Each byte is its index in the block modulo 256, so a reader of the WAV can compute what
    // should stand at any offset.
    for (size_t i = 0; i < p.size(); i++) p[i] = static_cast<uint8_t>(i);
  };
  return cb;
}

TEST(RunHeadless, UpdatesDrawsShotsAndWav) {
  fs::path dir = fs::temp_directory_path() / ("kes-headless-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  recording r;
  auto cb = program(r);
  platform::HeadlessOptions o;
  o.updates = 3;
  o.shots.emplace(1, (dir / "one.png").string());
  o.shots.emplace(2, (dir / "two.png").string());
  o.wav = (dir / "out.wav").string();
  EXPECT_EQ(platform::RunHeadless(cb, o), 0);
  EXPECT_EQ(r.updates, 3);
  EXPECT_EQ(r.draws, 3);
  // The layout is asked after the update: r.updates is 1 by then, which is odd and gives the tall
  // view. The second drawing follows an even count and is wide.
  EXPECT_EQ(r.sizes[0], (std::pair<int64_t, int64_t>{240, 320}));
  EXPECT_EQ(r.sizes[1], (std::pair<int64_t, int64_t>{384, 216}));
  EXPECT_TRUE(fs::exists(dir / "one.png"));
  // One update makes 800 frames of 4 bytes, 3200 bytes, so three updates put 9600 bytes after the
  // 44-byte header.
  EXPECT_EQ(fs::file_size(dir / "out.wav"), 44u + 3 * 800 * 4);
  std::ifstream w(dir / "out.wav", std::ios::binary);
  std::string head(44, '\0');
  w.read(head.data(), 44);
  EXPECT_EQ(head.substr(0, 4), "RIFF");
  EXPECT_EQ(head.substr(8, 8), "WAVEfmt ");
  // Bytes 24 and 25 are the low half of the little-endian sample rate. 48000 fits in 16 bits, so
  // they hold all of it.
  EXPECT_EQ(static_cast<uint8_t>(head[24]) | static_cast<uint8_t>(head[25]) << 8, 48000 & 0xFFFF);
  fs::remove_all(dir);
}

TEST(RunHeadless, EndsWhenTheProgramQuits) {
  recording r;
  r.quitAt = 2;
  auto cb = program(r);
  platform::HeadlessOptions o;
  o.updates = 100;
  EXPECT_EQ(platform::RunHeadless(cb, o), 0);
  EXPECT_EQ(r.updates, 2);
  // The update that returns Quit is counted but not drawn, so two updates leave one drawing.
  EXPECT_EQ(r.draws, 1);
}

TEST(Placement, UniformScaleCentredWithMargins) {
  struct placeCase {
    int64_t ww, wh, lw, lh;
    double scale;
    int64_t x, y, w, h;
  };
  // The scale is the smaller of the two window-to-view ratios, and the rest is split into equal
  // margins. For 1000x1000 and 384x216 that is 1000/384, about 2.604: the height is 562.5, rounded
  // to 563, and the top margin 218.75, rounded to 219.
  const placeCase cases[] = {
      {1152, 648, 384, 216, 3.0, 0, 0, 1152, 648},            // the first window: exactly 3x
      {1000, 1000, 384, 216, 1000.0 / 384, 0, 219, 1000, 563},  // centred vertically
      {1152, 648, 240, 240, 2.7, 252, 0, 648, 648},           // board view: side margins
      {720, 720, 240, 240, 3.0, 0, 0, 720, 720},              // the ROM problem window
      {1920, 1080, 240, 320, 3.375, 555, 0, 810, 1080},       // tall view
  };
  for (const auto& c : cases) {
    auto p = platform::Place(c.ww, c.wh, c.lw, c.lh);
    EXPECT_DOUBLE_EQ(p.scale, c.scale) << c.ww << "x" << c.wh;
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
  }
}

TEST(RunHeadless, BadScriptFileIsStatusTwo) {
  recording r;
  auto cb = program(r);
  platform::HeadlessOptions o;
  o.updates = 1;
  o.script = "/no/such/script.txt";
  EXPECT_EQ(platform::RunHeadless(cb, o), 2);
  // The script is read before the first update, so a failure leaves the program untouched.
  EXPECT_EQ(r.updates, 0);
}

// Mistakes on the command line are errors, never silently taken as sources.
TEST(HeadlessArgs, MistakesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* named;  // what the message must mention
  };
  // In the 301 case the shot comes before --updates, so it can be checked against the last update
  // only once the whole line is read. In the last case an option following --replay is not
  // accepted as its file name.
  const std::vector<Case> cases = {
      {{"kh", "--updates", "5", "--bogus"}, "--bogus"},
      {{"kh", "--updates", "5", "-x"}, "-x"},
      {{"kh", "--updates", "5", "--shots", "5:x.png"}, "--shots"},
      {{"kh", "--UPDATES", "5"}, "--UPDATES"},
      {{"kh", "--updates", "5", "-"}, "unknown option -"},
      {{"kh", "--updates", "5", "--shot", "6:x.png"}, "6:x.png"},
      {{"kh", "--shot", "301:late.png", "--shot", "2:a.png", "--updates", "300"}, "301:late.png"},
      {{"kh", "--replay", "--verify"}, "--replay needs a file"},
  };
  for (const auto& c : cases) {
    platform::HeadlessOptions o;
    std::string err = platform::ParseHeadless(c.args, o).message();
    EXPECT_NE(err.find(c.named), std::string::npos) << c.args.back() << " -> \"" << err << "\"";
  }
  platform::HeadlessOptions o;
  EXPECT_TRUE(platform::ParseHeadless({"kh", "--updates", "5", "--shot", "5:x.png", "--classic", "", "a.zip"}, o))
      << "the last update may be shot; the program's own flag and an empty source pass";
  EXPECT_EQ(o.programArgs, (std::vector<std::string>{"kh", "--classic", "", "a.zip"}));
}

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  // The empty braces make the end iterator. A file that cannot be opened reads as an empty string,
  // which the callers' size checks catch.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Goes from the highest byte down. The cast matters where char is signed: a byte such as 0x80
  // would otherwise fill the upper bits with ones. Bytes 80 0C 00 00 give 0x0C80, which is 3200.
  for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

class HeadlessFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kes-headless-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and tmpl is the new
    // folder's name afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(HeadlessFiles, AScriptThatIsAFolderIsStatusTwo) {
  recording r;
  auto cb = program(r);
  platform::HeadlessOptions o;
  o.updates = 5;
  // On Linux a folder can be opened for reading and fails only at the read, so a check of the open
  // alone would miss it.
  o.script = dir.string();
  EXPECT_EQ(platform::RunHeadless(cb, o), 2);
  EXPECT_EQ(r.updates, 0);
}

// The WAV is written as the run goes; its header holds the sizes at the end.
TEST_F(HeadlessFiles, TheWavHoldsEveryBlockWithItsSizes) {
  recording r;
  auto cb = program(r);
  platform::HeadlessOptions o;
  o.updates = 7;
  o.wav = (dir / "o.wav").string();
  ASSERT_EQ(platform::RunHeadless(cb, o), 0);
  std::string w = slurp(dir / "o.wav");
  ASSERT_EQ(w.size(), 44u + 7 * 3200);
  // The size at offset 4 leaves out the file's first 8 bytes, hence 36 rather than 44: 36 + 22400
  // = 22436.
  EXPECT_EQ(le32(w, 4), 36u + 7 * 3200);
  EXPECT_EQ(w.substr(36, 4), "data");
  EXPECT_EQ(le32(w, 40), 7u * 3200);
  // The pattern restarts with each block, and 3200 is not a multiple of 256, so a lost or shifted
  // block shows. At i = 3988 the place in the block is 788 and the byte 20; an unbroken count
  // would give 148.
  for (size_t i = 0; i < 7 * 3200; i += 997) EXPECT_EQ(static_cast<uint8_t>(w[44 + i]), static_cast<uint8_t>(i % 3200)) << i;
}

// Past what a WAV file can hold the sound is cut at a whole frame, the header
// still matches the file, and the run says so.
TEST_F(HeadlessFiles, SoundPastTheWavLimitIsCutAndReported) {
  // The run makes 9600 bytes, more than each limit. 6402 ends inside a frame, so 6400 are kept;
  // 3200 is exactly one block; 0 leaves the header alone.
  for (uint64_t limit : {uint64_t{6402}, uint64_t{3200}, uint64_t{0}}) {
    SCOPED_TRACE(limit);
    recording r;
    auto cb = program(r);
    platform::HeadlessOptions o;
    o.updates = 3;
    o.wav = (dir / "o.wav").string();
    o.wavLimit = limit;
    EXPECT_EQ(platform::RunHeadless(cb, o), 2);
    EXPECT_EQ(r.updates, 3) << "the run itself goes on";
    std::string w = slurp(dir / "o.wav");
    uint64_t kept = limit / 4 * 4;
    ASSERT_EQ(w.size(), 44 + kept);
    EXPECT_EQ(le32(w, 40), kept);
    EXPECT_EQ(le32(w, 4), 36 + kept);
  }
  recording r;
  auto cb = program(r);
  platform::HeadlessOptions o;
  o.updates = 3;
  o.wav = (dir / "o.wav").string();
  o.wavLimit = 3 * 3200;
  EXPECT_EQ(platform::RunHeadless(cb, o), 0) << "exactly full is not past the limit";
}

TEST(HeadlessWav, TheLargestFileStaysWithinItsSizeFields) {
  // These three checks allow one value, 4294967256: whole frames, a size field that still fits 32
  // bits with the 36 added, and no room for another frame.
  EXPECT_EQ(platform::maxWavData % 4, 0u);
  EXPECT_LE(platform::maxWavData + 36, 0xFFFFFFFFull);
  EXPECT_GT(platform::maxWavData + 40, 0xFFFFFFFFull);
  auto h = platform::wavHeader(static_cast<uint32_t>(platform::maxWavData));
  EXPECT_EQ(le32(std::string(h.begin(), h.end()), 4), platform::maxWavData + 36);
}

TEST_F(HeadlessFiles, AShotAfterTheProgramQuitIsNotTaken) {
  recording r;
  // Update 3 quits before its drawing, so there is no picture for the shot of 3, while that of 2
  // is already written.
  r.quitAt = 3;
  auto cb = program(r);
  platform::HeadlessOptions o;
  o.updates = 10;
  o.shots.emplace(2, (dir / "early.png").string());
  o.shots.emplace(3, (dir / "late.png").string());
  EXPECT_EQ(platform::RunHeadless(cb, o), 0) << "the program's own end is a normal end";
  EXPECT_TRUE(fs::exists(dir / "early.png"));
  EXPECT_FALSE(fs::exists(dir / "late.png"));
}

// A longer run allocates no more than a short one: one screen, one sound
// block and one input serve every update, with or without a WAV.
TEST_F(HeadlessFiles, AllocationsDoNotGrowWithTheRun) {
  std::vector<ScriptEvent> ev;
  ASSERT_TRUE(platform::ParseScript("1 pad 0 connect\n2 pad 0 button 0 down\n3 touch 5 6\n", ev));
  // The temporary stream closes at the end of this statement, so the file is complete before a run
  // reads it. Its events all fall in the first four updates, so the short and the long run go
  // through the same ones.
  std::ofstream(dir / "s.txt") << "1 pad 0 connect\n2 pad 0 button 0 down\n3 touch 5 6\n4 key Z down\n";
  for (bool withWav : {false, true}) {
    SCOPED_TRACE(withWav);
    std::vector<int64_t> counts;
    for (int64_t updates : {100, 2000}) {
      int64_t n = 0;
      platform::Callbacks cb;
      cb.Update = [&n](const platform::Input&) {
        n++;
        return platform::Step::Continue;
      };
      // The view changes every update: each size comes back in the same storage.
      cb.Layout = [&n](int64_t, int64_t) {
        return n % 3 == 0 ? std::pair<int64_t, int64_t>{240, 240}
                          : n % 3 == 1 ? std::pair<int64_t, int64_t>{384, 216} : std::pair<int64_t, int64_t>{240, 320};
      };
      cb.Draw = [](rgba::Image& im) { im.Set(1, 1, {9, 9, 9, 255}); };
      cb.Audio = [](std::span<uint8_t> p) { std::fill(p.begin(), p.end(), uint8_t{7}); };
      platform::HeadlessOptions o;
      o.updates = updates;
      o.script = (dir / "s.txt").string();
      if (withWav) o.wav = (dir / "o.wav").string();
      // Read after the options are filled, so their strings do not count. Fixed costs such as
      // reading the script are the same in both runs; equal counts therefore mean that the 1900
      // extra updates allocated nothing.
      int64_t before = allocations;
      ASSERT_EQ(platform::RunHeadless(cb, o), 0);
      counts.push_back(allocations - before);
    }
    EXPECT_EQ(counts[0], counts[1]);
  }
}

TEST(ScriptState, LinesOutOfOrderComeInUpdateOrder) {
  std::vector<ScriptEvent> ev;
  ASSERT_TRUE(platform::ParseScript("5 key Z down\n2 key Z down\n2 key Z up\n9 key Z up\n", ev));
  platform::scriptState st;
  std::vector<bool> held;
  // Lines of one update keep their order in the text: in update 2 the key goes down, then up, and
  // ends released. It is then held from 5 through 8 and released at 9; index 0 of the result is
  // update 1.
  for (int64_t u = 1; u <= 10; u++) held.push_back(st.apply(ev, u).held[platform::KeyZ]);
  EXPECT_EQ(held, (std::vector<bool>{false, false, false, false, true, true, true, true, false, false}));
}

}  // namespace
