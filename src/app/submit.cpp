/*
 * Keeps the game just over and, when the player asks, sends it to the rankings server named in
 * rankings.txt. afterFrame watches the board for the end of a game and for new high score entries,
 * and opens the offer; send takes the offer and starts a worker thread; answer hands over the
 * worker's message once. The offered and sending flags gate these steps, and only the message
 * passes between the threads, under the mutex.
 */
#include "app/submit.h"

#include "app/app.h"
#include "files/files.h"
#include "game/program/kestrove.h"
#ifndef KESTROVE_NO_RANKINGS
#include "rankings/client.h"
#endif
#include "replay/resim.h"

namespace app {

namespace {
[[maybe_unused]] std::string upper(std::string s) {
  for (char& c : s) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  return s;
}
}  // namespace

std::string rankingsFile() { return inConfigDir("rankings.txt"); }

result::Of<std::string> loadRankingsServer() {
  const std::string path = rankingsFile();
  if (path.empty()) return "";
  auto text = files::ReadAll(path, 4096);
  if (!text) return "";  // no file, or one that cannot be read: nothing is offered, as without one
  // Only the first line counts; without a line end find_first_of gives npos, and substr then takes
  // the whole text.
  std::string line = text->substr(0, text->find_first_of("\r\n"));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(0, 1);
#ifdef KESTROVE_NO_RANKINGS
  return "";  // this build sends nothing
#else
  if (result::Of<rankings::URL> u = rankings::ParseURL(line); !u) {
    return result::Wrap(result::Kind::Invalid, "RANKINGS.TXT", result::Fail(u.error().kind, upper(u.error().Message())));
  }
  return line;
#endif
}

namespace {

// The initials of the best rank the game just over entered.
std::string enteredName(const game::Game& g) {
  const uint8_t ranks = g.RAM[game::kes::RamNewRanks];
  for (int k = 0; k < game::kes::HiEntries; k++) {
    // Bit k stands for table entry k and the lowest set bit wins: with ranks 6, bits 1 and 2 are
    // set and the initials come from entry 1.
    if (!(ranks & (1 << k))) continue;
    const uint16_t at = uint16_t(game::kes::RamHiscores + game::kes::HiRecord * k);
    return {char(g.RAM[at]), char(g.RAM[at + 1]), char(g.RAM[at + 2])};
  }
  return "";
}

}  // namespace

bool submission::afterFrame(const game::Game& g, const replay::Session& s, sound::Synth* synth) {
  const bool inGame = replay::InGame(g);
  bool opened = false;
  // True only on the first frame after play stops, so the snapshot is taken once per game.
  if (wasInGame && !inGame && (keepAlways || !server.empty())) {
    // The game is over; its initials, if it earned a place, come after this frame.
    finished = s.Snapshot(g, synth);
    entered = false;
    offered = false;
    name.clear();
  }
  if (!wasInGame && inGame) offered = false;  // a new game: the offer goes
  // Checked on each frame after the game until a rank shows up; entered then keeps the offer from
  // opening twice.
  if (finished && !entered && !inGame && g.RAM[game::kes::RamNewRanks] != 0) {
    entered = true;
    name = enteredName(g);
    if (!server.empty() && !sending) {
      offered = true;
      opened = true;
    }
  }
  wasInGame = inGame;
  return opened;
}

std::string submission::send() {
  if (!offered || sending || !finished || server.empty()) return "";
  offered = false;
  sending = true;
  // sending was false, so an earlier worker has already left its answer and this join is short. It
  // must come first: assigning to a std::thread that is still joinable ends the program.
  if (worker.joinable()) worker.join();
  // The recording is encoded here, before the thread starts, and the name and server are copied,
  // so a later game over may replace them while the worker runs.
  worker = std::thread([this, body = replay::Encode(*finished), who = name.empty() ? "AAA" : name,
                        to = server] {
#ifdef KESTROVE_NO_RANKINGS
    const std::string msg = "RANKINGS: NOT IN THIS BUILD";
    (void)body, (void)who, (void)to;
#else
    const std::string msg = rankings::NoticeOfAnswer(rankings::SubmitRun(to, who, body, 30));
#endif
    std::lock_guard<std::mutex> l(m);
    done = msg;
  });
  return "SENDING THE GAME TO THE RANKINGS...";
}

std::optional<std::string> submission::answer() {
  std::lock_guard<std::mutex> l(m);
  if (!done) return std::nullopt;
  // sending falls only here, so answer has to be polled before another game can be offered or
  // sent.
  sending = false;
  auto out = std::move(done);
  // A moved-from optional still holds a value; without the reset the next call would report an
  // answer again.
  done.reset();
  return out;
}

std::string app::submitOffer() const {
  const auto& k = keys.of(Action::Submit);
  if (k.empty()) return "NEW HIGH SCORE";  // keys.txt gave the key away: nothing to offer it with
  std::string name = platform::KeyName(k.front());
  for (char& c : name) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  return "NEW HIGH SCORE: " + name + " SENDS IT TO THE RANKINGS";
}

submission::~submission() {
  // The worker writes to m and done, so it has to end before they are destroyed.
  if (worker.joinable()) worker.join();
}

}  // namespace app
