// Replays and save states through the whole program: a scripted game kept in
// the replays folder, played back by the headless runner, checked by
// --verify; save and load keys putting the picture and the music back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/headless_run.h"
#include "files/files.h"
#include "platform/headless.h"
#include "replay/format.h"

namespace {

namespace fs = std::filesystem;

// A folder of the running test's own: ctest runs these tests side by side, and
// other builds may run them meanwhile.
fs::path scratch(const std::string& name) {
  const auto* t = testing::UnitTest::GetInstance()->current_test_info();
  fs::path p = fs::path(testing::TempDir()) / ("kestrove-replay-e2e-" + std::string(t ? t->name() : "") + "-" + name +
                                               "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// A coin, a one-player start, then a wandering, firing player until update
// 2000; after that nothing is held, and the creatures end the game.
std::string gameScript() {
  std::ostringstream s;
  s << "60 key Digit5 down\n62 key Digit5 up\n110 key Digit1 down\n116 key Digit1 up\n";
  const char* keys[] = {"Right", "Left", "Up", "Down"};
  const char* held = nullptr;
  uint32_t x = 12345;
  for (int u = 160; u < 2000; u += 20) {
    x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
    const char* k = keys[(x >> 16) & 3];
    if (held) s << u << " key " << held << " up\n";
    s << u << " key " << k << " down\n";
    held = k;
    if ((u / 20) % 3 == 0) s << u << " key Z down\n" << u + 5 << " key Z up\n";
  }
  s << "2000 key " << held << " up\n";
  return s.str();
}

constexpr int64_t gameUpdates = 6000;  // the scripted game is over well before (about 2800)

std::vector<fs::path> replaysIn(const fs::path& config) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(config / "kestrove" / "replays", ec)) out.push_back(e.path());
  return out;
}

struct command {
  int status;
  std::string out, err;
};

command runHeadless(const std::string& args) {
  fs::path dir = scratch("cmd");
  std::string cmd = std::string("XDG_CONFIG_HOME='") + (dir / "config").string() + "' '" + KESTROVE_HEADLESS + "' " +
                    args + " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
  int rc = std::system(cmd.c_str());
  command c{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, files::ReadAll((dir / "out").string()).value_or(""),
            files::ReadAll((dir / "err").string()).value_or("")};
  return c;
}

// The scripted game, once, with its kept recording.
struct recordedGame {
  fs::path config;
  headless::result run;
  fs::path file;
};
const recordedGame& recorded() {
  static const recordedGame g = [] {
    recordedGame r;
    r.config = scratch("game") / "config";
    r.run = headless::run(r.config, gameScript(), gameUpdates, {gameUpdates});
    auto kept = replaysIn(r.config);
    EXPECT_EQ(kept.size(), 1u) << "one game over, one recording kept";
    if (!kept.empty()) r.file = kept[0];
    return r;
  }();
  return g;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(ReplayArg, TakenOutOfTheArguments) {
  struct c {
    std::vector<std::string> args, rest;
    std::string path, err;
  };
  const std::vector<c> cases = {
      {{"k", "a.zip"}, {"k", "a.zip"}, "", ""},
      {{"k", "--replay", "g.krec", "a.zip"}, {"k", "a.zip"}, "g.krec", ""},
      {{"k", "a.zip", "-classic", "--replay", "my game.krec"}, {"k", "a.zip", "-classic"}, "my game.krec", ""},
      {{"k", "a.zip", "--replay"}, {"k", "a.zip"}, "", "--replay needs a file"},
      {{"--replay", "x"}, {"--replay", "x"}, "", ""},  // the program's own name is no option
  };
  for (const c& x : cases) {
    std::vector<std::string> args = x.args;
    result::Of<std::string> r = app::takeReplayArg(args);
    EXPECT_EQ(args, x.rest) << x.args.back();
    EXPECT_EQ(r.value_or(""), x.path) << x.args.back();
    EXPECT_EQ(r.message(), x.err) << x.args.back();
  }
}

// The update in which the program runs its n-th board frame, 0.9574 board
// frames an update from the start.
int64_t updateOfFrame(int64_t n) {
  double acc = 0;
  int64_t frames = 0;
  for (int64_t u = 1;; u++) {
    acc += 0.9574;
    while (acc >= 1.0) {
      acc -= 1.0;
      frames++;
    }
    if (frames >= n) return u;
  }
}

// The board picture (the classic view) below the notice line, which the
// playback uses to tell what it does.
bool sameBelowNotice(const rgba::Image& a, const rgba::Image& b) {
  if (a.W() != b.W() || a.H() != b.H()) return false;
  const size_t from = size_t(18 * a.W() * 4);
  return std::equal(a.Pix.begin() + ptrdiff_t(from), a.Pix.end(), b.Pix.begin() + ptrdiff_t(from));
}

TEST(ReplayE2E, PlaybackShowsTheSamePictureAndCountsNothing) {
  const recordedGame& g = recorded();
  ASSERT_EQ(g.run.status, 0) << g.run.err;
  ASSERT_FALSE(g.file.empty());
  replay::Decoded d = replay::ReadFile(g.file.string());
  ASSERT_TRUE(d) << d.message();
  const int64_t frames = int64_t(d->Frames.size());
  ASSERT_GT(d->GameStart, 0) << "the recording does not say where its game began";

  // The game's last frame as the player saw it (the same run again, as far).
  const int64_t end = updateOfFrame(frames);
  headless::result original =
      headless::run(scratch("again") / "config", gameScript(), end, {end}, false, "-classic");
  ASSERT_EQ(original.status, 0) << original.err;

  // The playback runs what came before the game at once and shows the game
  // from its first frame; the player's keys change nothing meanwhile.
  fs::path config = scratch("watch") / "config";
  const int64_t shown = updateOfFrame(frames - d->GameStart);
  headless::result watch = headless::run(config, "300 key Left down\n900 key Z down\n", shown + 600,
                                         {1, shown}, false, "-classic --replay " + quoted(g.file));
  ASSERT_EQ(watch.status, 0) << watch.err;
  ASSERT_TRUE(original.shots.count(end) && watch.shots.count(shown));
  EXPECT_TRUE(sameBelowNotice(original.shots.at(end), watch.shots.at(shown))) << "the end pictures differ";
  EXPECT_FALSE(sameBelowNotice(watch.shots.at(1), watch.shots.at(shown)));

  // Watching is not playing: the player's all-time counts stay as they were.
  auto a = files::ReadAll((g.config / "kestrove" / "stats.json").string());
  ASSERT_TRUE(a);
  EXPECT_NE(a->find("\"Games\": 1"), std::string::npos) << *a;
  auto b = files::ReadAll((config / "kestrove" / "stats.json").string());
  if (b) {
    EXPECT_EQ(b->find("\"Games\": 1"), std::string::npos) << *b;
    EXPECT_EQ(b->find("\"Steps\": 1"), std::string::npos) << *b;
  }
  EXPECT_TRUE(replaysIn(config).empty()) << "the played-back game was kept again";
}

TEST(ReplayE2E, VerifyPassesAndFailsOnAnyChangedByte) {
  const recordedGame& g = recorded();
  ASSERT_FALSE(g.file.empty());
  replay::Decoded d = replay::ReadFile(g.file.string());
  ASSERT_TRUE(d) << d.message();
  command ok = runHeadless(std::string("'") + KESTROVE_ROMSET + "' --replay " + quoted(g.file) + " --verify");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find(std::to_string(d->Frames.size()) + " frames, scores " +
                        std::to_string(d->Scores[0]) + " " + std::to_string(d->Scores[1])),
            std::string::npos)
      << ok.out;
  EXPECT_GT(d->Scores[0], 0);

  const std::string bytes = *files::ReadAll(g.file.string());
  fs::path dir = scratch("changed");
  // A byte in the header, one in the frames, the last one (the checksum).
  for (size_t at : {size_t(60), bytes.size() - 10, bytes.size() - 1}) {
    std::string bad = bytes;
    bad[at] = char(bad[at] ^ 0x04);
    fs::path f = dir / ("changed-" + std::to_string(at) + ".krec");
    std::ofstream(f, std::ios::binary) << bad;
    command c = runHeadless(std::string("'") + KESTROVE_ROMSET + "' --replay " + quoted(f) + " --verify");
    EXPECT_EQ(c.status, 1) << "byte " << at;
    EXPECT_NE(c.err.find("damaged recording"), std::string::npos) << c.err;
  }

  // A recording whose scores were changed with a fresh checksum fails on
  // the scores themselves.
  replay::Recording forged = *d;
  forged.Scores[0] += 10000;
  fs::path f = dir / "forged.krec";
  ASSERT_TRUE(replay::WriteFile(f.string(), forged));
  command c = runHeadless(std::string("'") + KESTROVE_ROMSET + "' --replay " + quoted(f) + " --verify");
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("do not match"), std::string::npos) << c.err;
}

TEST(ReplayE2E, RecordingsThatDoNotFitAreRefusedClearly) {
  const recordedGame& g = recorded();
  ASSERT_FALSE(g.file.empty());
  fs::path dir = scratch("refused");
  // The same set with one byte of the background map changed is another set.
  fs::path roms = dir / "roms";
  fs::copy(fs::path(KESTROVE_ROMSET).parent_path() / "rom", roms);
  {
    std::fstream m(roms / "kes-map.bin", std::ios::in | std::ios::out | std::ios::binary);
    char b = 0;
    m.read(&b, 1);
    m.seekp(0);
    b = char(b ^ 1);
    m.write(&b, 1);
  }
  replay::Decoded d = replay::ReadFile(g.file.string());
  ASSERT_TRUE(d);
  replay::Recording newer = *d;
  newer.Version = 2;
  fs::path newerFile = dir / "newer.krec";
  ASSERT_TRUE(replay::WriteFile(newerFile.string(), newer));
  fs::path text = dir / "notes.krec";
  std::ofstream(text) << "my best game\n";

  struct refused {
    std::string args;
    std::string want;
  };
  const std::string zip = std::string("'") + KESTROVE_ROMSET + "'";
  const std::vector<refused> cases = {
      {quoted(roms) + " --replay " + quoted(g.file) + " --verify", "recording made with another ROM set"},
      {quoted(roms) + " --replay " + quoted(g.file) + " --updates 5", "recording made with another ROM set"},
      {zip + " --replay " + quoted(newerFile) + " --verify", "recording format version 2, this program reads version 1"},
      {zip + " --replay " + quoted(text) + " --updates 5", "not a Kestrove recording"},
      {zip + " --replay " + quoted(dir / "missing.krec") + " --verify", "cannot read the recording"},
  };
  for (const refused& c : cases) {
    command r = runHeadless(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.want), std::string::npos) << c.args << ": " << r.err;
  }
  // A command line without the file is a usage error of the runner.
  command r = runHeadless(zip + " --updates 5 --replay");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--replay needs a file"), std::string::npos) << r.err;
}

std::string saveLoadScript(int64_t save, int64_t load) {
  return gameScript() + std::to_string(save) + " key F5 down\n" + std::to_string(save + 1) + " key F5 up\n" +
         std::to_string(load) + " key F8 down\n" + std::to_string(load + 1) + " key F8 up\n";
}

TEST(ReplayE2E, SaveThenLoadShowsThePictureOfTheSave) {
  const int64_t save = 1500, load = 1800;
  fs::path config = scratch("state") / "config";
  headless::result r =
      headless::run(config, saveLoadScript(save, load), load + 1, {save, load - 1, load}, false, "-classic");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.shots.size(), 3u);
  EXPECT_TRUE(fs::exists(config / "kestrove" / "state.krec"));
  EXPECT_FALSE(sameBelowNotice(r.shots.at(save), r.shots.at(load - 1))) << "the game stood still";
  EXPECT_TRUE(sameBelowNotice(r.shots.at(save), r.shots.at(load))) << "the load does not show the saved picture";
}

// The program in this process, fed the script's input as the headless runner
// feeds it, a block of sound after every update.
struct inProcess {
  std::unique_ptr<app::app> a;
  std::vector<platform::ScriptEvent> events;
  platform::scriptState devices;
  std::vector<uint8_t> block = std::vector<uint8_t>(800 * 4);
  int64_t u = 0;

  inProcess(const fs::path& config, const std::string& script, const std::vector<std::string>& extra = {}) {
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::vector<std::string> args = {"kestrove", KESTROVE_ROMSET, "-classic"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto s = app::startUp(args, "");
    EXPECT_EQ(s->replay.message(), "");
    EXPECT_TRUE(s) << s.message();
    a = std::move(s->a);
    a->loadWait = std::chrono::hours(1);  // as the headless runner: a load takes over in its update
    EXPECT_TRUE(platform::ParseScript(script, events));
  }
  void update() {
    u++;
    a->Update(devices.apply(events, u));
    a->audio.Read(block);
  }
};

TEST(ReplayE2E, TheMusicGoesOnFromTheSave) {
  // 300 updates apart: the synthesiser's carried fraction of a cycle repeats
  // every three updates, so the two blocks after save and load run alike.
  const int64_t save = 1500, load = 1800;
  inProcess p(scratch("music") / "config", saveLoadScript(save, load));
  ASSERT_TRUE(p.a);
  while (p.u < save) p.update();
  const std::array<sound::Regs, 2> atSave = p.a->synth->seq->AY;
  const uint64_t nowAtSave = p.a->synth->seq->Now;
  while (p.u < load - 1) p.update();
  ASSERT_NE(p.a->synth->seq->AY, atSave) << "the music stood still";
  p.update();
  EXPECT_EQ(p.a->noticeMsg, "STATE LOADED");
  EXPECT_EQ(p.a->synth->seq->AY, atSave) << "the chips do not go on from the save";
  EXPECT_GT(p.a->synth->seq->Now, nowAtSave);
}

// A table the board changes after F8 came with the loaded state: it is not the
// player's own, so hiscores.bin keeps what it held and the notice says why, once.
TEST(ReplayE2E, AHighScoreAfterALoadIsNotKeptAndSaysSo) {
  const int64_t save = 1500, load = 1800;
  const fs::path config = scratch("loadedtable") / "config";
  const fs::path table = config / "kestrove" / "hiscores.bin";
  inProcess p(config, saveLoadScript(save, load));
  ASSERT_TRUE(p.a);
  while (p.u < load) p.update();
  ASSERT_EQ(p.a->noticeMsg, "STATE LOADED");
  p.a->disk.Flush();
  const std::string before = files::ReadAll(table.string()).value_or("");

  // The game enters a new score: its table in the battery RAM changes.
  p.a->g->NVRAM[0] ^= 0xFF;
  p.update();
  EXPECT_EQ(p.a->noticeMsg, "HIGH SCORE NOT KEPT: LOADED STATE");
  p.a->noticeMsg.clear();
  p.a->g->NVRAM[1] ^= 0xFF;  // a second change is not said again
  p.update();
  EXPECT_NE(p.a->noticeMsg, "HIGH SCORE NOT KEPT: LOADED STATE");
  p.a->disk.Flush();
  EXPECT_EQ(files::ReadAll(table.string()).value_or(""), before) << "the loaded state's table reached hiscores.bin";
}

TEST(ReplayE2E, PauseAndFastForwardOnlyWhileAPlaybackRuns) {
  const recordedGame& g = recorded();
  ASSERT_FALSE(g.file.empty());
  const std::string script =
      "10 key F6 down\n11 key F6 up\n"    // pause
      "30 key F6 down\n31 key F6 up\n"    // and on again
      "40 key F7 down\n60 key F7 up\n";  // fast for 20 updates
  inProcess p(scratch("keys") / "config", script, {"--replay", g.file.string()});
  ASSERT_TRUE(p.a);
  ASSERT_TRUE(p.a->session.Playing());
  EXPECT_EQ(p.a->noticeMsg, "REPLAY: F6 PAUSE, F7 FAST");
  auto framesAfter = [&](int64_t u) {
    while (p.u < u) p.update();
    return p.a->g->Frames;
  };
  const int64_t at9 = framesAfter(9);
  const int64_t at10 = framesAfter(10);
  EXPECT_EQ(p.a->noticeMsg, "REPLAY PAUSED");
  EXPECT_EQ(framesAfter(29), at10) << "the paused playback ran on";
  EXPECT_LE(at10 - at9, 1);
  const int64_t at39 = framesAfter(39);
  const int64_t at59 = framesAfter(59);
  EXPECT_GE(at59 - at39, 20 * 8 - 8) << "no fast-forward";
  const int64_t at79 = framesAfter(79);
  EXPECT_LE(framesAfter(99) - at79, 20) << "still fast after F7 came up";

  // Live, the same keys do nothing.
  inProcess live(scratch("live") / "config", script);
  ASSERT_TRUE(live.a);
  while (live.u < 99) live.update();
  EXPECT_GE(live.a->g->Frames, 90);
  EXPECT_LE(live.a->g->Frames, 96);
}

TEST(ReplayE2E, APlaybackLeavesThePlayersHighScoresAlone) {
  const recordedGame& g = recorded();
  ASSERT_FALSE(g.file.empty());
  // The player's hiscores.bin differs from the battery RAM the recording
  // starts from; the playback runs on the recording's and must not write it.
  const std::string mine(64, '\x5A');
  auto runWith = [&](const std::string& name, const std::string& extra) {
    fs::path config = scratch(name) / "config";
    fs::create_directories(config / "kestrove");
    std::ofstream(config / "kestrove" / "hiscores.bin", std::ios::binary) << mine;
    headless::result r = headless::run(config, "", 1200, {}, false, extra);
    EXPECT_EQ(r.status, 0) << r.err;
    return files::ReadAll((config / "kestrove" / "hiscores.bin").string()).value_or("");
  };
  EXPECT_EQ(runWith("watch", "--replay " + quoted(g.file)), mine) << "the playback wrote its table";
}

}  // namespace
