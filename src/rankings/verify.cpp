// The server's one adapter onto the recording format and the board: header
// limits, decoding, the ROM set's identity and a re-simulation that keeps to
// a time budget. When the recording format gains its own bounded decoder,
// this file is the one that changes.
#include "rankings/verify.h"

#include <algorithm>
#include <cstring>

#include "assets/assets.h"
#include "game/contract.h"
#include "game/game.h"
#include "game/program/dipspec.h"
#include "replay/format.h"
#include "replay/identity.h"
#include "replay/resim.h"

namespace rankings {

struct ROMSet {
  std::unique_ptr<assets::ROMs> roms;
  replay::Identity id{};
};

void ROMSetDeleter::operator()(ROMSet* p) const { delete p; }

result::Of<ROMSetPtr> LoadROMSet(const std::string& path) {
  assets::Loaded l = assets::LoadMulti({path});
  if (!l) return l.error();
  ROMSetPtr set(new ROMSet);
  set->id = replay::IdentityOf(**l);
  set->roms = std::move(*l);
  return set;
}

std::string IdentityHex(const ROMSet& s) { return replay::HexOf(s.id); }

namespace {

// Where the header keeps its claims (all little-endian): the format version
// after the magic, the frame count, and the lengths of its two sections.
constexpr size_t versionAt = 8, framesAt = 125, soundCountAt = 149, frameBytesAt = 153, headerSize = 157;

uint64_t le(std::string_view b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}

// A refusal of the kind the reason belongs to, with its HTTP status.
result::Error refuse(int status, std::string err, result::Kind kind = result::Kind::Damaged) {
  return result::Fail(kind, std::move(err), Refusal{status});
}

}  // namespace

int StatusOf(const result::Error& e) {
  const Refusal* r = e.As<Refusal>();
  return r ? r->status : 500;
}

result::Done Precheck(std::string_view body, const Limits& lim) {
  using result::Kind;
  if (body.size() > lim.maxBody) return refuse(413, "the recording is too large", Kind::TooLong);
  if (body.size() < headerSize + 4 || body.substr(0, replay::Magic.size()) != replay::Magic)
    return refuse(400, "not a recording", Kind::NotOurs);
  if (le(body, versionAt, 2) != replay::FormatVersion) {
    return refuse(422, "a recording of another format version", Kind::Version);
  }
  const uint64_t frames = le(body, framesAt, 8);
  if (frames > uint64_t(lim.maxFrames)) return refuse(422, "the recording claims too long a game", Kind::TooLong);
  // Every sound entry and frame run takes at least one byte of the body.
  if (le(body, soundCountAt, 4) > body.size() || le(body, frameBytesAt, 4) > body.size())
    return refuse(400, "damaged recording");
  return {};
}

Checked Check(const ROMSet& s, std::string_view body, const Limits& lim,
              std::chrono::steady_clock::time_point deadline) {
  using result::Kind;
  if (result::Done fits = Precheck(body, lim); !fits) return fits.error();
  replay::Decoded d = replay::Decode(body);
  if (!d) return refuse(d.error().kind == replay::Problem::Version ? 422 : 400, "damaged recording", d.error().kind);
  const replay::Recording& r = *d;
  if (!replay::CheckROMs(r, s.id)) return refuse(422, "a recording of another ROM set", Kind::OtherROMs);
  if (r.GameStart <= 0) return refuse(422, "the recording holds no game", Kind::Invalid);

  // The run as replay::Verify makes it, with the clock looked at as it goes
  // and the level of each player followed.
  auto g = game::New(s.roms->Main);
  g->DSW1 = r.DSW1;
  g->DSW2 = r.DSW2;
  replay::SetBattery(*g, r.NVRAM);
  std::array<int64_t, 2> level{};
  bool relaxed = false;
  for (size_t f = 0; f < r.Frames.size(); f++) {
    if ((f & 1023) == 0 && std::chrono::steady_clock::now() > deadline)
      return refuse(422, "the recording took too long to verify", Kind::OutOfTime);
    replay::Apply(*g, r.Frames[f]);
    if (int64_t(f) >= r.GameStart && r.Frames[f].Relaxed) relaxed = true;
    g->Frame();
    g->SndCmds.clear();
    if (replay::InGame(*g)) {
      level[0] = std::max<int64_t>(level[0], g->RAM[game::CellLevel1]);
      level[1] = std::max<int64_t>(level[1], g->RAM[game::CellLevel2]);
    }
  }
  const auto scores = replay::ScoresOf(*g);
  if (scores != r.Scores) {
    return refuse(422, "the recording does not verify: the board's scores differ from its claim", Kind::Mismatch);
  }
  if (replay::InGame(*g)) return refuse(422, "the recording ends before its game is over", Kind::Invalid);
  Proven p;
  const int best = scores[1] > scores[0] ? 1 : 0;
  p.score = scores[size_t(best)];
  p.level = level[size_t(best)];
  p.frames = int64_t(r.Frames.size());
  p.dsw1 = r.DSW1;
  p.dsw2 = r.DSW2;
  p.relaxed = relaxed;
  return p;
}

std::string DigestOf(std::string_view body) {
  replay::sha256 h;
  h.add({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  return replay::HexOf(h.finish());
}

namespace {

uint8_t bankByte(size_t bank, int dsw1, int dsw2) { return uint8_t(bank == 0 ? dsw1 : dsw2); }

}  // namespace

bool Factory(int dsw1, int dsw2, bool relaxed) {
  if (relaxed) return false;
  const dipui::Spec& spec = *game::DIPSpec;
  for (const dipui::Field& f : spec.Fields) {
    const uint8_t v = bankByte(size_t(f.Bank), dsw1, dsw2), def = spec.Banks[size_t(f.Bank)].Default;
    if ((v & f.Mask) != (def & f.Mask)) return false;
  }
  return true;
}

std::string SettingsText(int dsw1, int dsw2, bool relaxed) {
  const dipui::Spec& spec = *game::DIPSpec;
  std::string out;
  for (const dipui::Field& f : spec.Fields) {
    const uint8_t v = bankByte(size_t(f.Bank), dsw1, dsw2), def = spec.Banks[size_t(f.Bank)].Default;
    if ((v & f.Mask) == (def & f.Mask)) continue;
    if (!out.empty()) out += ", ";
    out += f.Name + " " + f.Describe(v);
  }
  if (relaxed) out += out.empty() ? "RELAXED CONTROLS" : ", RELAXED CONTROLS";
  return out.empty() ? "FACTORY" : out;
}

}  // namespace rankings
