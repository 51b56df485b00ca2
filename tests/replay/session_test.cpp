// Recording a scripted game on the real ROM set, checking it, playing it back,
// and saving and loading mid-game with the music carrying on.
#include "replay/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "assets/gfx.h"
#include "replay/folder.h"
#include "replay/identity.h"
#include "replay/resim.h"
#include "replay/restart.h"
#include "replay/sound.h"
#include "round.h"
#include "scripted.h"
#include "sound/synth.h"
#include "stats/stats.h"

namespace {

namespace fs = std::filesystem;

// A machine the way the program runs one: board, tracker, synthesiser and a
// recording session, 0.9574 board frames an update and a block of sound after
// every update.
struct machine {
  std::unique_ptr<game::Game> g = game::New(scripted::roms().Main);
  std::unique_ptr<stats::Tracker> tr = stats::New(*g);
  std::unique_ptr<sound::Synth> synth = sound::NewSynth(scripted::roms().Sound, 48000);
  replay::Session session;
  std::vector<float> block;
  double acc = 0;
  int64_t frame = 0;  // board frames run
  std::array<int64_t, 2> overScores{-1, -1};  // at the last game over
  int64_t overFrame = -1;

  explicit machine(size_t blockSize = 800) : block(blockSize) {
    g->OnEvent = [t = tr.get()](const game::Event& e) { t->Event(e); };
    session.Start(replay::IdentityOf(scripted::roms()), replay::Origin::PowerOn, 0);
    session.Clock = [] { return std::string("20261230-120000"); };
  }

  // One update; the scripted inputs unless a playback supplies them.
  void update() {
    acc += 0.9574;
    while (acc >= 1.0) {
      acc -= 1.0;
      replay::Apply(*g, scripted::inputAt(frame));
      session.Before(*g);
      bool was = replay::InGame(*g);
      g->Frame();
      tr->Frame();
      if (was && !replay::InGame(*g)) {
        overScores = replay::ScoresOf(*g);
        overFrame = frame;
      }
      session.After(*g, synth.get());
      frame++;
    }
    synth->Render(block);
  }
  void runTo(int64_t frames) {
    while (frame < frames) update();
  }
};

struct boardState {
  std::array<uint8_t, 2048> RAM;
  std::array<uint8_t, 1024> VRAM, CRAM;
  std::array<uint8_t, 16> Palette;
  uint8_t Scroll, VidCtl;
  bool operator==(const boardState&) const = default;
};
boardState stateOf(const game::Game& g) { return {g.RAM, g.VRAM, g.CRAM, g.Palette, g.Scroll, g.VidCtl}; }

// What decides how the sound program goes on.
struct soundState {
  std::array<sound::Regs, 2> AY;
  uint64_t nextNMIPhase;
  int64_t busy;
  std::array<std::array<uint8_t, 16>, 2> shadow;
  int64_t bgOwed, bgSpent;
  std::vector<std::pair<uint16_t, uint16_t>> voices;  // track and pattern positions
  bool operator==(const soundState&) const = default;
};
soundState soundOf(const sound::Seq& q) {
  soundState s{q.AY, q.nextNMI - q.Now, q.busy, q.work.shadow, q.work.bgOwed, q.work.bgSpent, {}};
  for (const auto& v : q.work.voice) s.voices.push_back({v.track, v.pat});
  return s;
}

std::string tempDir(const std::string& name) {
  // Its own folder per process: other builds may run the same test meanwhile.
  fs::path p = fs::path(testing::TempDir()) / ("kestrove-replay-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

TEST(Session, AFinishedGameIsKeptAndVerifies) {
  machine m;
  m.session.replaysDir = tempDir("kept");
  m.runTo(5000);
  ASSERT_GE(m.overFrame, 0) << "the scripted game did not end";
  EXPECT_GT(m.overScores[0], 0) << "the scripted game scored nothing";

  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(m.session.replaysDir)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].filename(), "20261230-120000.krec");
  replay::Decoded d = replay::ReadFile(kept[0].string());
  ASSERT_TRUE(d) << d.message();
  EXPECT_EQ(int64_t(d->Frames.size()), m.overFrame + 1);
  EXPECT_EQ(d->Scores, m.overScores);
  EXPECT_EQ(d->ROMs, replay::IdentityOf(scripted::roms()));
  EXPECT_LT(fs::file_size(kept[0]), 4096u) << "more than a few kilobytes for a game of a minute";

  replay::Verdict v = replay::Verify(scripted::roms(), *d);
  EXPECT_TRUE(v.match);
  EXPECT_EQ(v.scores, m.overScores);
  EXPECT_EQ(v.frames, m.overFrame + 1);

  // Without its coin the same recording plays no game at all (what stands
  // in the score cells then is the demonstration's).
  replay::Recording noCoin = *d;
  for (auto& in : noCoin.Frames) in.Coin = false;
  replay::Verdict bad = replay::Verify(scripted::roms(), noCoin);
  EXPECT_FALSE(bad.match);
  EXPECT_NE(bad.scores, m.overScores);
}

// The check of a recording as bytes tells what a rankings server stores: the
// switches, whether the relaxed controls were used in the game, and whether
// and when the game ended; its limits refuse before the board runs.
TEST(Session, TheCheckOfARecordingTellsItsSettingsAndItsGamesEnd) {
  machine m;
  m.session.replaysDir = tempDir("check");
  m.runTo(5000);
  ASSERT_GE(m.overFrame, 0) << "the scripted game did not end";
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(m.session.replaysDir)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  replay::Decoded d = replay::ReadFile(kept[0].string());
  ASSERT_TRUE(d) << d.message();
  ASSERT_GT(d->GameStart, 0);
  const auto& roms = scripted::roms();
  const replay::Identity id = replay::IdentityOf(roms);

  replay::Checked whole = replay::Check(roms, id, replay::Encode(*d));
  ASSERT_TRUE(whole) << whole.err.message();
  EXPECT_EQ(whole.scores, m.overScores);
  EXPECT_EQ(whole.score, std::max(m.overScores[0], m.overScores[1]));
  EXPECT_EQ(whole.level, whole.levels[m.overScores[1] > m.overScores[0] ? 1 : 0]);
  EXPECT_GT(whole.level, 0);
  EXPECT_EQ(whole.dsw1, d->DSW1);
  EXPECT_EQ(whole.dsw2, d->DSW2);
  EXPECT_FALSE(whole.relaxed);
  EXPECT_EQ(whole.gameStart, d->GameStart);
  EXPECT_TRUE(whole.over);
  EXPECT_EQ(whole.endedAt, m.overFrame + 1);

  // The relaxed controls count from the game's first frame on, not in the
  // attract mode before it.
  struct relaxedCase {
    const char* name;
    int64_t frame;
    bool relaxed;
  };
  for (const relaxedCase& c : {relaxedCase{"before the game", d->GameStart - 1, false},
                               relaxedCase{"at the game's start", d->GameStart, true},
                               relaxedCase{"in its last frame", int64_t(d->Frames.size()) - 1, true}}) {
    replay::Recording r = *d;
    r.Frames[size_t(c.frame)].Relaxed = true;
    EXPECT_EQ(replay::Check(roms, id, replay::Encode(r)).relaxed, c.relaxed) << c.name;
  }

  // Cut short in the middle of its game: verified as far as it goes, but
  // with the game still on.
  replay::Recording head = replay::Head(*d, m.overFrame - 200, d->SoundAt.size());
  head.GameStart = d->GameStart;
  head.Scores = replay::Verify(roms, head).scores;
  replay::Checked cut = replay::Check(roms, id, replay::Encode(head));
  ASSERT_TRUE(cut) << cut.err.message();
  EXPECT_FALSE(cut.over);
  EXPECT_EQ(cut.endedAt, -1);
  EXPECT_EQ(cut.frames, m.overFrame - 200);

  // A deadline already past stops the re-run; a recording without a game is
  // refused before it when a game is asked for.
  replay::Limits late;
  late.until = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  replay::Checked stopped = replay::Check(roms, id, replay::Encode(*d), late);
  EXPECT_EQ(stopped.err.kind(), replay::Problem::OutOfTime);
  replay::Recording noGame = *d;
  noGame.GameStart = 0;
  replay::Limits needGame;
  needGame.needGame = true;
  replay::Checked refused = replay::Check(roms, id, replay::Encode(noGame), needGame);
  EXPECT_EQ(refused.err.kind(), replay::Problem::Invalid);
  EXPECT_EQ(refused.frames, 0) << "the board ran for a recording refused before its run";
  EXPECT_TRUE(replay::Check(roms, id, replay::Encode(noGame))) << "a game is asked for only when told";
}

// With a writer the game over only hands the game over: while the writer is
// held up the folder stays empty, and the game is there once it has run.
TEST(Session, AGameOverLeavesTheDiskWorkToTheWriter) {
  files::Writer disk;
  std::mutex hold;
  std::unique_lock<std::mutex> held(hold);
  ASSERT_TRUE(disk.Run([&] { std::lock_guard<std::mutex> wait(hold); }));
  machine m;
  m.session.replaysDir = tempDir("writer");
  m.session.Disk = &disk;
  while (m.overFrame < 0 && m.frame < 5000) m.update();
  ASSERT_GE(m.overFrame, 0) << "the scripted game did not end";
  EXPECT_TRUE(fs::is_empty(m.session.replaysDir)) << "the game over wrote on the caller's thread";
  held.unlock();
  disk.Flush();
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(m.session.replaysDir)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  replay::Decoded d = replay::ReadFile(kept[0].string());
  ASSERT_TRUE(d) << d.message();
  EXPECT_EQ(d->Scores, m.overScores);
}

// A game the writer could not keep comes back from it as the design's line,
// of the kind of what failed, for the log and the notice line.
TEST(Session, AGameThatCannotBeKeptComesBackFromTheWriter) {
  files::Writer disk;
  machine m;
  const std::string dir = tempDir("blocked");
  m.session.replaysDir = dir + "/replays";
  std::ofstream(m.session.replaysDir) << "a file where the folder should be";
  m.session.Disk = &disk;
  while (m.overFrame < 0 && m.frame < 5000) m.update();
  ASSERT_GE(m.overFrame, 0) << "the scripted game did not end";
  disk.Flush();
  std::vector<result::Error> lost = disk.TakeFailures();
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].Message(), m.session.replaysDir + ": the recording of the game could not be kept");
  EXPECT_EQ(lost[0].kind, result::Kind::Unwritable);
  ASSERT_NE(lost[0].As<replay::NotKept>(), nullptr) << "the notice line says RECORDING NOT KEPT by it";
  EXPECT_EQ(lost[0].As<replay::NotKept>()->dir, m.session.replaysDir);
  ASSERT_NE(lost[0].cause, nullptr);
  EXPECT_EQ(lost[0].cause->Message(), m.session.replaysDir + ": cannot make the folder");
}

// A game over copies the run into storage it keeps: every field arrives, and
// storage that held a longer run is used again rather than made anew.
TEST(Session, CopyIntoCopiesEveryFieldIntoTheStorageThere) {
  replay::Recording from;
  from.From = replay::Origin::Reset;
  from.DSW1 = 0x12;
  from.DSW2 = 0x34;
  from.ROMs[5] = 7;
  from.NVRAM[63] = 9;
  from.Scores = {1200, 3400};
  from.GameStart = 2;
  from.Frames.assign(5, replay::Input{});
  from.Frames[3].P1 = 0x7E;
  from.SoundAt = {10, 20};
  from.SoundEnd = 30;
  replay::Recording to;
  to.Frames.assign(100, replay::Input{.Coin = true});
  to.SoundAt.assign(100, 1);
  const replay::Input* frames = to.Frames.data();
  const uint64_t* sound = to.SoundAt.data();
  replay::CopyInto(to, from);
  EXPECT_EQ(replay::Encode(to), replay::Encode(from));
  EXPECT_EQ(to.Frames.data(), frames);
  EXPECT_EQ(to.SoundAt.data(), sound);
  from.Version = 2;  // not in Encode's bytes but the header's first field
  replay::CopyInto(to, from);
  EXPECT_EQ(to.Version, 2);
}

// A quit that does not end the program (the browser's Escape) keeps the game
// so far; the game goes on, and its game over (or another quit) puts the
// longer run in the same file: one game, one recording, on the caller's
// thread or the writer's.
TEST(Session, AGameKeptAtAQuitIsKeptOnceWhenItGoesOn) {
  for (bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "with a writer" : "on the caller's thread");
    files::Writer disk;
    machine m;
    m.session.replaysDir = tempDir(writer ? "quit-writer" : "quit");
    if (writer) m.session.Disk = &disk;
    while (!replay::InGame(*m.g) && m.frame < 5000) m.update();
    ASSERT_TRUE(replay::InGame(*m.g)) << "the scripted game did not begin";
    m.runTo(m.frame + 200);
    m.session.KeepNow(*m.g, m.synth.get());  // Escape
    m.runTo(m.frame + 100);
    m.session.KeepNow(*m.g, m.synth.get());  // and again, later in the same game
    m.runTo(5000);
    ASSERT_GE(m.overFrame, 0) << "the scripted game did not end";
    disk.Flush();

    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(m.session.replaysDir)) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << "the game was kept more than once";
    EXPECT_EQ(kept[0].filename(), "20261230-120000.krec");
    replay::Decoded d = replay::ReadFile(kept[0].string());
    ASSERT_TRUE(d) << d.message();
    EXPECT_EQ(int64_t(d->Frames.size()), m.overFrame + 1) << "the file holds the run only up to the quit";
    EXPECT_EQ(d->Scores, m.overScores);
    EXPECT_TRUE(replay::Verify(scripted::roms(), *d).match);
  }
}

// The next game after one kept at a quit is a game of its own, with its own file.
TEST(Session, TheGameAfterOneKeptAtAQuitHasItsOwnFile) {
  machine m;
  m.session.replaysDir = tempDir("quit-next");
  int stamp = 0;
  m.session.Clock = [&stamp] { return "20261230-12000" + std::to_string(stamp++); };
  while (!replay::InGame(*m.g) && m.frame < 5000) m.update();
  m.runTo(m.frame + 200);
  m.session.KeepNow(*m.g, m.synth.get());
  m.runTo(5000);
  ASSERT_GE(m.overFrame, 0) << "the scripted game did not end";
  // A second run of the same script on a fresh recording, through the same session.
  m.g = game::New(scripted::roms().Main);
  m.tr = stats::New(*m.g);
  m.g->OnEvent = [t = m.tr.get()](const game::Event& e) { t->Event(e); };
  m.session.Start(replay::IdentityOf(scripted::roms()), replay::Origin::Reset, 0);
  m.frame = 0;
  m.overFrame = -1;
  m.runTo(5000);
  ASSERT_GE(m.overFrame, 0);
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(m.session.replaysDir)) kept.push_back(e.path().filename().string());
  std::sort(kept.begin(), kept.end());
  // The clock is read at every keep: the quit's 0, the game over's 1 (over the same file), the next game's 2.
  EXPECT_EQ(kept, (std::vector<std::string>{"20261230-120000.krec", "20261230-120002.krec"}));
}

TEST(Session, APlaybackFromTheLastGameEndsAsTheWholeRun) {
  machine m;
  m.session.replaysDir = tempDir("head");
  m.runTo(5000);
  ASSERT_GE(m.overFrame, 0);
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(m.session.replaysDir)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  replay::Decoded d = replay::ReadFile(kept[0].string());
  ASSERT_TRUE(d) << d.message();
  const replay::Recording& r = *d;
  ASSERT_GT(r.GameStart, 0);
  ASSERT_LT(r.GameStart, int64_t(r.Frames.size()));

  replay::Resumed head = replay::Resimulate(scripted::roms(), r, true, r.GameStart);
  ASSERT_TRUE(head) << head.err.message();
  EXPECT_FALSE(replay::InGame(*head.g)) << "the head runs into the game";
  replay::Recording h = replay::Head(r, r.GameStart, head.soundUsed);
  ASSERT_TRUE(replay::Decode(replay::Encode(h))) << "the head is no recording of its own";
  EXPECT_EQ(int64_t(h.Frames.size()), r.GameStart);
  replay::Resumed again = replay::Resimulate(scripted::roms(), h, true);
  ASSERT_TRUE(again) << again.err.message();
  EXPECT_EQ(stateOf(*again.g), stateOf(*head.g));
  EXPECT_EQ(soundOf(*again.seq), soundOf(*head.seq));

  for (size_t f = size_t(r.GameStart); f < r.Frames.size(); f++) {
    replay::Apply(*head.g, r.Frames[f]);
    head.g->Frame();
    head.tr->Frame();
    head.g->SndCmds.clear();
  }
  replay::Resumed whole = replay::Resimulate(scripted::roms(), r, false);
  EXPECT_EQ(stateOf(*head.g), stateOf(*whole.g));
  EXPECT_EQ(head.tr->LifeP, whole.tr->LifeP);
  EXPECT_EQ(replay::ScoresOf(*head.g), r.Scores);
}

TEST(Session, PlaybackGivesTheSameRun) {
  machine live;
  live.runTo(3000);
  replay::Recording r = live.session.Snapshot(*live.g, live.synth.get());

  machine watch;
  watch.session.Play(r);
  bool ended = false;
  for (int64_t f = 0; f < int64_t(r.Frames.size()); f++) {
    // The player's inputs are something else entirely: the playback wins.
    replay::Apply(*watch.g, replay::Input{0x00, 0x00, 0x44, true, true, 0, 0});
    watch.session.Before(*watch.g);
    EXPECT_TRUE(watch.session.lastPlayed);
    watch.g->Frame();
    watch.tr->Frame();
    ended = watch.session.After(*watch.g, watch.synth.get());
    EXPECT_EQ(ended, f + 1 == int64_t(r.Frames.size())) << "frame " << f;
  }
  EXPECT_TRUE(ended);
  EXPECT_FALSE(watch.session.Playing());
  EXPECT_EQ(stateOf(*watch.g), stateOf(*live.g));
  EXPECT_EQ(watch.tr->GameP, live.tr->GameP);
  EXPECT_EQ(watch.tr->LifeP, live.tr->LifeP);
  // What the playback fed is recorded again, so the run goes on as one.
  EXPECT_EQ(watch.session.rec.Frames, r.Frames);
  // Live from here: the host's inputs reach the board.
  replay::Apply(*watch.g, replay::Input{0xFE, 0xFE, 0x07, false, false, 0x3F, 0xEB});
  watch.session.Before(*watch.g);
  EXPECT_FALSE(watch.session.lastPlayed);
  EXPECT_EQ(watch.g->P1, 0xFE);
}

// Saving at one frame, playing on and loading again gives the board and the
// sound program back as they were at the save, whatever the audio block size.
class SaveLoad : public testing::TestWithParam<size_t> {};

TEST_P(SaveLoad, PutsTheGameAndItsMusicBack) {
  const int64_t saveAt = 2500;  // mid-game
  machine m(GetParam());
  m.runTo(saveAt);
  ASSERT_TRUE(replay::InGame(*m.g));
  const boardState atSave = stateOf(*m.g);
  const soundState soundAtSave = soundOf(*m.synth->seq);
  const auto gameAtSave = m.tr->GameP;
  const uint64_t nowAtSave = m.synth->seq->Now;
  replay::Decoded saved = replay::Decode(replay::Encode(m.session.Snapshot(*m.g, m.synth.get())));
  ASSERT_TRUE(saved) << saved.message();

  m.runTo(saveAt + 600);
  ASSERT_NE(stateOf(*m.g), atSave);
  const int64_t gamesBefore = m.tr->LifeP[0].Games;

  replay::Resumed res = replay::Resimulate(scripted::roms(), *saved, true);
  ASSERT_TRUE(res) << res.err.message();
  EXPECT_EQ(stateOf(*res.g), atSave);
  EXPECT_EQ(soundOf(*res.seq), soundAtSave);
  EXPECT_EQ(res.tr->GameP, gameAtSave);

  m.g = std::move(res.g);
  replay::Adopt(*m.tr, *res.tr, *m.g);
  const uint64_t shift = replay::TakeOver(*m.synth, std::move(res.seq));
  m.session.Resume(*saved, shift, *m.g);
  EXPECT_EQ(stateOf(*m.g), atSave);
  EXPECT_EQ(soundOf(*m.synth->seq), soundAtSave);
  EXPECT_GT(m.synth->seq->Now, nowAtSave) << "sound time went back";
  EXPECT_TRUE(m.synth->pend.empty());
  EXPECT_TRUE(m.synth->seq->OnAY) << "envelope restarts no longer reach the chips";
  EXPECT_EQ(m.tr->GameP, gameAtSave);

  // A second machine that ran to the save and no further: from here the two
  // sound programs go the same way, and so do the boards.
  machine control(GetParam());
  control.runTo(saveAt);
  const int64_t frameAtSave = m.frame = control.frame;
  m.acc = control.acc;
  // The fraction of a cycle the synthesiser carries differs after its extra
  // updates; it decides whether a block has one cycle more, not the music.
  m.synth->cycAcc = control.synth->cycAcc;
  for (int i = 0; i < 120; i++) {
    m.update();
    control.update();
    ASSERT_EQ(m.synth->seq->AY, control.synth->seq->AY) << "update " << i << " after the load";
  }
  EXPECT_EQ(stateOf(*m.g), stateOf(*control.g));
  EXPECT_EQ(m.tr->LifeP[0].Games, gamesBefore) << "the loaded game was counted as a new one";

  // The run after the load records on from the loaded one: saving it now
  // and loading that gives the same again.
  replay::Recording again = m.session.Snapshot(*m.g, m.synth.get());
  EXPECT_EQ(int64_t(again.Frames.size()), m.frame);
  EXPECT_EQ(m.frame - frameAtSave, control.frame - frameAtSave);
  replay::Resumed res2 = replay::Resimulate(scripted::roms(), again, true);
  ASSERT_TRUE(res2) << res2.err.message();
  EXPECT_EQ(stateOf(*res2.g), stateOf(*m.g));
  EXPECT_EQ(soundOf(*res2.seq), soundOf(*m.synth->seq));
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, SaveLoad, testing::Values(size_t(800), size_t(2880), size_t(37)));

TEST(Session, TheBatteryRAMGoesWithTheRecording) {
  // A board whose battery holds something (the game checks what it finds):
  // the re-run starts from the same and ends the same.
  machine m;
  replay::Battery b{};
  for (size_t i = 0; i < b.size(); i++) b[i] = uint8_t(i * 37 + 5);
  replay::SetBattery(*m.g, b);
  const replay::Battery before = replay::BatteryOf(*m.g);
  m.runTo(600);
  replay::Recording r = m.session.Snapshot(*m.g, m.synth.get());
  EXPECT_EQ(r.NVRAM, before);
  replay::Resumed res = replay::Resimulate(scripted::roms(), r, false);
  EXPECT_EQ(stateOf(*res.g), stateOf(*m.g));
  EXPECT_EQ(replay::BatteryOf(*res.g), replay::BatteryOf(*m.g));
}

TEST(Session, SoundEntriesThatDoNotFitAreRefused) {
  machine m;
  m.runTo(1500);
  replay::Recording r = m.session.Snapshot(*m.g, m.synth.get());
  ASSERT_FALSE(r.SoundAt.empty());
  replay::Recording fewer = r;
  fewer.SoundAt.pop_back();
  replay::Recording more = r;
  more.SoundAt.push_back(r.SoundEnd);
  for (const replay::Recording& bad : {fewer, more}) {
    replay::Resumed res = replay::Resimulate(scripted::roms(), bad, true);
    EXPECT_FALSE(res);
    EXPECT_EQ(res.err.message(), "the recording's sound does not fit its frames");
    EXPECT_FALSE(res.seq);
  }
}

TEST(Session, AResetStartsTheSoundTimeWhereItStands) {
  machine m;
  m.runTo(300);
  const uint64_t now = replay::NowOf(*m.synth);
  m.session.Start(replay::IdentityOf(scripted::roms()), replay::Origin::Reset, now);
  m.g = game::New(scripted::roms().Main);
  m.tr->Rebind(*m.g);
  m.frame = 0;
  m.runTo(200);
  replay::Recording r = m.session.Snapshot(*m.g, m.synth.get());
  EXPECT_EQ(r.From, replay::Origin::Reset);
  EXPECT_EQ(r.Frames.size(), 200u);
  ASSERT_FALSE(r.SoundAt.empty());
  EXPECT_LT(r.SoundAt.front(), 200u * 8800);
  EXPECT_EQ(r.SoundEnd, replay::NowOf(*m.synth) - now);
}

}  // namespace

namespace {

// The quiet restart: beside a machine idling in attract mode, a fresh board
// from power-on reaches a still picture; when the running board shows the
// same picture the fresh one can take over unseen, and its recording re-runs
// to exactly its board and sound program. The running board shows it within
// a round of the attract loop of the fresh board being ready.
// The same whether the fresh board is made in place or on the writer's thread.
TEST(Restart, TheFreshBoardTakesOverOnTheSamePictureAndItsRecordingReruns) {
  const rounds::Round round = rounds::attractRound(scripted::roms(), replay::FreshLimit + 8 * replay::RestartAfter);
  ASSERT_GT(round.frames, 0) << "an idle board never showed the fresh board's picture twice";
  // Ready after fresh / FreshPerStep calls, then at most a round to the picture.
  const int64_t bound = replay::RestartAfter + round.fresh / replay::FreshPerStep + 1 + round.frames;
  for (bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "made by the writer" : "made in place");
    const assets::ROMs& roms = scripted::roms();
    auto gfx = assets::Decode(roms);
    auto r = video::New(*gfx);
    rgba::Image a = rgba::New(240, 240), b = rgba::New(240, 240);
    auto live = game::New(roms.Main);
    live->NVRAM[3] = 0x42;  // a battery the fresh board must take over too
    files::Writer disk;
    replay::Restart restart;
    if (writer) restart.Disk = &disk;
    const replay::Identity id = replay::IdentityOf(roms);
    int64_t matchedAt = -1;
    for (int64_t f = 0; f < bound + round.frames && matchedAt < 0; f++) {
      live->Frame();
      live->SndCmds.clear();
      if (f < replay::RestartAfter) continue;
      restart.Advance(roms, id, *live);
      if (restart.Matches(*live, *r)) matchedAt = f;
    }
    ASSERT_GE(matchedAt, 0) << "the attract mode never showed the fresh board's picture";
    EXPECT_LE(matchedAt, bound) << "a round is " << round.frames << " frames";
    replay::Fresh fresh = restart.Take();
    EXPECT_EQ(int64_t(fresh.rec.Frames.size()), round.fresh);
    EXPECT_EQ(replay::PictureDigestOf(*live, *r, a), replay::PictureDigestOf(*fresh.g, *r, b));
    EXPECT_LT(int64_t(fresh.rec.Frames.size()), replay::FreshLimit);
    EXPECT_EQ(fresh.rec.NVRAM, replay::BatteryOf(*live));

    replay::Decoded d = replay::Decode(replay::Encode(fresh.rec));
    ASSERT_TRUE(d) << d.message();
    replay::Resumed again = replay::Resimulate(roms, *d, true);
    ASSERT_TRUE(again) << again.err.message();
    EXPECT_EQ(again.g->RAM, fresh.g->RAM);
    EXPECT_EQ(again.g->VRAM, fresh.g->VRAM);
    EXPECT_EQ(again.seq->Now, fresh.seq->Now);
    EXPECT_EQ(again.seq->AY, fresh.seq->AY);
  }
}

// Nothing is taken over while the switches differ from the fresh board's.
TEST(Restart, AChangedSwitchStartsTheFreshBoardAgain) {
  const assets::ROMs& roms = scripted::roms();
  auto live = game::New(roms.Main);
  replay::Restart restart;
  const replay::Identity id = replay::IdentityOf(roms);
  for (int i = 0; i < 10; i++) restart.Advance(roms, id, *live);
  EXPECT_EQ(restart.FreshFrames(), 10 * replay::FreshPerStep);
  live->DSW2 ^= game::DipDemoSounds;
  restart.Advance(roms, id, *live);
  EXPECT_EQ(restart.FreshFrames(), replay::FreshPerStep);
}

}  // namespace
