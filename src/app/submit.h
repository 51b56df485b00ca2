// Sending a finished game to a rankings server. Only a server the player
// named in rankings.txt (one line: http://HOST:PORT) is ever sent anything,
// and only when the player asks: after a game over that put a score into the
// high score table, the notice line offers it (F9), and then says what the
// server answered. The sending runs on a thread of its own.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "game/game.h"
#include "replay/format.h"
#include "replay/session.h"
#include "sound/synth.h"

namespace app {

// rankings.txt in the configuration directory; empty when that is unknown.
std::string rankingsFile();
// The server rankings.txt names; empty when there is none. Invalid, with the
// notice line's words ("RANKINGS.TXT: ..."), when it is not an http:// address.
result::Of<std::string> loadRankingsServer();

struct submission {
  std::string server;     // empty: nothing is offered and nothing sent
  bool keepAlways = false;  // keep every finished game (the headless runner's --submit)
  bool wasInGame = false;
  std::optional<replay::Recording> finished;  // the last game, as at its game over
  bool entered = false;   // its score went into the high score table
  std::string name;       // the initials entered for it
  bool offered = false;   // the offer is open
  bool sending = false;

  // After every board frame that was not played back from a recording; true
  // when the offer has just opened.
  bool afterFrame(const game::Game& g, const replay::Session& s, sound::Synth* synth);
  // The offer taken: starts sending (at most 30 s, which a quit waits for at
  // worst). The notice to show.
  std::string send();
  // The server's answer, once, when it has come.
  std::optional<std::string> answer();
  ~submission();

 private:
  std::thread worker;
  std::mutex m;
  std::optional<std::string> done;
};

}  // namespace app
