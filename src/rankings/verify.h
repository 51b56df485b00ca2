// The proof of a submitted run: a game's recording re-simulated on the ROM set
// the server serves, within the server's own limits. This file and its .cpp
// are the server's only contact with the recording format and the board.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "result/result.h"

namespace rankings {

// What the server takes. The recording's header is checked against these
// before anything is decoded, so a small body cannot claim a huge run.
struct Limits {
  uint64_t maxBody = 4u << 20;                // bytes of a submitted recording
  int64_t maxFrames = 2 * 60 * 60 * 58;       // board frames: about two hours from power-on
  std::chrono::milliseconds budget{10000};    // re-simulation time of one run
};

// A run the board played to the recorded scores.
struct Proven {
  int64_t score = 0;   // the better of the two players'
  int64_t level = 0;   // the level that player reached
  int64_t frames = 0;  // board frames of the whole recording
  int dsw1 = 0, dsw2 = 0;  // the switches the game was played on
  bool relaxed = false;    // the relaxed controls were on at some time in the game
};

// A refusal's HTTP status, the detail of every error of Precheck and Check
// (result::Error::As<Refusal>()); its message is the reason the client reads.
struct Refusal {
  int status = 0;
};
// The outcome of a check: a proven run, or the refusal.
using Checked = result::Of<Proven>;
// The HTTP status of a refusal (500 for an error that carries none).
int StatusOf(const result::Error& e);

// The ROM set the server serves.
struct ROMSet;
struct ROMSetDeleter {
  void operator()(ROMSet* p) const;
};
using ROMSetPtr = std::unique_ptr<ROMSet, ROMSetDeleter>;
// The set, or the loader's error (assets::LoadMulti's).
result::Of<ROMSetPtr> LoadROMSet(const std::string& path);
// The set's identity in lower-case hex, for the page and the logs.
std::string IdentityHex(const ROMSet& s);

// The header's claims alone (no decoding): a refusal, or success when the
// body may be decoded and run.
result::Done Precheck(std::string_view body, const Limits& lim);

// Decodes and re-simulates body; stops and refuses when deadline passes.
Checked Check(const ROMSet& s, std::string_view body, const Limits& lim,
              std::chrono::steady_clock::time_point deadline);

// The SHA-256 of a body in lower-case hex: the same recording twice is one run.
std::string DigestOf(std::string_view body);

// The settings in words ("FACTORY", or the switch settings that differ from
// it, and the relaxed controls); factory also means the original controls.
bool Factory(int dsw1, int dsw2, bool relaxed = false);
std::string SettingsText(int dsw1, int dsw2, bool relaxed = false);

}  // namespace rankings
