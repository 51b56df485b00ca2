// The server's one adapter onto the recording format and the board: the
// header's limits read before anything is decoded, then replay::Check (the
// program's one proof of a recording) and its findings as refusals.
#include "rankings/verify.h"

#include <cstring>

#include "assets/assets.h"
#include "game/contract.h"
#include "game/program/dipspec.h"
#include "replay/format.h"
#include "replay/identity.h"
#include "replay/resim.h"

namespace rankings {

// Decides whether a recording counts as a proven run on the loaded ROM set, and describes the
// switches it was played on. Check first runs Precheck, which reads only fixed header fields, then
// has the board replay the body, and turns each failure into an error carrying an HTTP status that
// StatusOf reads back. A loaded set is only read here, through const references.
struct ROMSet {
  std::unique_ptr<assets::ROMs> roms;
  replay::Identity id{};
};

// Defined here because delete needs the complete type, which the header only declares.
void ROMSetDeleter::operator()(ROMSet* p) const { delete p; }

result::Of<ROMSetPtr> LoadROMSet(const std::string& path) {
  assets::Loaded l = assets::LoadMulti({path});
  if (!l) return l.error();
  ROMSetPtr set(new ROMSet);
  // The identity is computed before the next line moves the ROMs out of l.
  set->id = replay::IdentityOf(**l);
  set->roms = std::move(*l);
  return set;
}

std::string IdentityHex(const ROMSet& s) { return replay::HexOf(s.id); }

namespace {

// Where the header keeps its claims (all little-endian): the format version
// after the magic, the frame count, and the lengths of its two sections.
constexpr size_t versionAt = 8, framesAt = 125, soundCountAt = 149, frameBytesAt = 153, headerSize = 157;

// Reads n bytes from the highest down, shifting each in: bytes 34 12 (hex) give 0x12, then 0x1234.
// The caller must ensure that at + n lies within b, as the index is not checked.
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

// Goes from the cheapest test to the more specific ones; the order matters, since the length test
// must pass before le may read the header.
result::Done Precheck(std::string_view body, const Limits& lim) {
  using result::Kind;
  if (body.size() > lim.maxBody) return refuse(413, "the recording is too large", Kind::TooLong);
  // The body needs at least 157 + 4 = 161 bytes. The last field read below ends at 153 + 4 = 157,
  // so each read stays inside.
  if (body.size() < headerSize + 4 || body.substr(0, replay::Magic.size()) != replay::Magic)
    return refuse(400, "not a recording", Kind::NotOurs);
  if (le(body, versionAt, 2) != replay::FormatVersion) {
    return refuse(422, "a recording of another format version", Kind::Version);
  }
  const uint64_t frames = le(body, framesAt, 8);
  // Compared unsigned, so a huge claim cannot turn negative and slip under the limit. The default
  // limit is 2 * 60 * 60 * 58 = 417600 frames, and exactly that many still pass.
  if (frames > uint64_t(lim.maxFrames)) return refuse(422, "the recording claims too long a game", Kind::TooLong);
  // Every sound entry and frame run takes at least one byte of the body.
  if (le(body, soundCountAt, 4) > body.size() || le(body, frameBytesAt, 4) > body.size())
    return refuse(400, "damaged recording");
  return {};
}

// Proves a body and returns the board's own results. Precheck is repeated here, so a caller need
// not have run it.
Checked Check(const ROMSet& s, std::string_view body, const Limits& lim,
              std::chrono::steady_clock::time_point deadline) {
  using result::Kind;
  if (result::Done fits = Precheck(body, lim); !fits) return fits.error();
  replay::Limits rl;
  rl.maxBytes = lim.maxBody;
  rl.maxFrames = lim.maxFrames;
  // An absolute time, not a duration: time spent before this call counts against it if the caller
  // set it earlier.
  rl.until = deadline;
  rl.needGame = true;
  const replay::Checked c = replay::Check(*s.roms, s.id, body, rl);
  if (!c) {
    // The kind is passed on unchanged, while status and message are chosen for the client. Kinds
    // not listed read as damaged with 400, except Version, which gives 422.
    const Kind k = c.err.error().kind;
    switch (k) {
      case Kind::OtherROMs: return refuse(422, "a recording of another ROM set", k);
      case Kind::Invalid: return refuse(422, "the recording holds no game", k);
      case Kind::OutOfTime: return refuse(422, "the recording took too long to verify", k);
      case Kind::Mismatch:
        return refuse(422, "the recording does not verify: the board's scores differ from its claim", k);
      default: return refuse(k == Kind::Version ? 422 : 400, "damaged recording", k);
    }
  }
  // A recording can replay correctly and still stop mid-game; its score is not final, so it is
  // refused.
  if (!c.over) return refuse(422, "the recording ends before its game is over", Kind::Invalid);
  Proven p;
  p.score = c.score;
  p.level = c.level;
  p.frames = c.frames;
  p.dsw1 = c.dsw1;
  p.dsw2 = c.dsw2;
  p.relaxed = c.relaxed;
  return p;
}

std::string DigestOf(std::string_view body) {
  replay::sha256 h;
  h.add({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  return replay::HexOf(h.finish());
}

namespace {

// Bank 0 is dsw1; any other bank is read as dsw2.
uint8_t bankByte(size_t bank, int dsw1, int dsw2) { return uint8_t(bank == 0 ? dsw1 : dsw2); }

}  // namespace

// Compares only the bits some field covers. With mask 0x03 and default 0x01, a value of 0x81 still
// matches, because both sides give 0x01.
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
    // Fields at their default are left out, by the same comparison as in Factory, so the text is
    // "FACTORY" exactly when Factory is true, provided each described field yields some text.
    if ((v & f.Mask) == (def & f.Mask)) continue;
    if (!out.empty()) out += ", ";
    out += f.Name + " " + f.Describe(v);
  }
  // The separator is added only after earlier text: relaxed controls alone give "RELAXED
  // CONTROLS".
  if (relaxed) out += out.empty() ? "RELAXED CONTROLS" : ", RELAXED CONTROLS";
  return out.empty() ? "FACTORY" : out;
}

}  // namespace rankings
