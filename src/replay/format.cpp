// The file layout, all numbers little-endian:
//
//   magic "KESREC\r\n", u16 version, u8 origin, u8 DSW1, u8 DSW2,
//   32 bytes ROM set identity, 64 bytes battery RAM, i64 score 1, i64 score 2, i64 frame count,
//   i64 first frame of the last game, u64 sound end cycle, u32 sound entries,
//   u32 frame bytes,
//   frame bytes, sound bytes, u32 CRC-32 of everything before it.
//
// Frames are runs: a byte saying which fields change against the frame
// before (bit 0 P1, 1 P2, 2 System, 3 flags, 4 DSW1, 5 DSW2), the new values
// of those fields in that order, then the run length as a varint (LEB128).
// The flags byte is bit 0 coin interrupt, bit 1 relaxed controls. Before the
// first frame the fields are the idle ports, no flags and the header's switches.
// Sound entries are varints: each entry's cycle less the one before it.
#include "replay/format.h"

#include <zlib.h>

#include "files/files.h"

namespace replay {
namespace {

constexpr size_t headerSize = 8 + 2 + 3 + 32 + BatterySize + 8 * 5 + 4 + 4;

enum : uint8_t { chP1 = 1, chP2 = 2, chSystem = 4, chFlags = 8, chDSW1 = 16, chDSW2 = 32, chAll = 63 };
enum : uint8_t { flagCoin = 1, flagRelaxed = 2 };

uint8_t flagsOf(const Input& in) { return uint8_t((in.Coin ? flagCoin : 0) | (in.Relaxed ? flagRelaxed : 0)); }

struct writer {
  std::string out;
  void u8(uint8_t v) { out.push_back(char(v)); }
  void le(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) u8(uint8_t(v >> (8 * i)));
  }
  void varint(uint64_t v) {
    while (v >= 0x80) {
      u8(uint8_t(v | 0x80));
      v >>= 7;
    }
    u8(uint8_t(v));
  }
};

struct reader {
  std::string_view in;
  size_t at = 0;
  bool ok = true;

  uint8_t u8() {
    if (at >= in.size()) {
      ok = false;
      return 0;
    }
    return uint8_t(in[at++]);
  }
  uint64_t le(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++) v |= uint64_t(u8()) << (8 * i);
    return v;
  }
  // A varint of at most 64 bits, in its shortest form.
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = u8();
      if (!ok) return 0;
      if (shift == 63 && b > 1) break;
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        if (b == 0 && shift > 0) break;  // overlong
        return v;
      }
    }
    ok = false;
    return 0;
  }
};

void encodeFrames(writer& w, const Recording& r) {
  Input prev{game::PadIdle, game::PadIdle, game::SysIdle, false, false, r.DSW1, r.DSW2};
  size_t i = 0;
  while (i < r.Frames.size()) {
    const Input& cur = r.Frames[i];
    size_t run = 1;
    while (i + run < r.Frames.size() && r.Frames[i + run] == cur) run++;
    uint8_t mask = uint8_t((cur.P1 != prev.P1 ? chP1 : 0) | (cur.P2 != prev.P2 ? chP2 : 0) |
                           (cur.System != prev.System ? chSystem : 0) |
                           (flagsOf(cur) != flagsOf(prev) ? chFlags : 0) | (cur.DSW1 != prev.DSW1 ? chDSW1 : 0) |
                           (cur.DSW2 != prev.DSW2 ? chDSW2 : 0));
    w.u8(mask);
    if (mask & chP1) w.u8(cur.P1);
    if (mask & chP2) w.u8(cur.P2);
    if (mask & chSystem) w.u8(cur.System);
    if (mask & chFlags) w.u8(flagsOf(cur));
    if (mask & chDSW1) w.u8(cur.DSW1);
    if (mask & chDSW2) w.u8(cur.DSW2);
    w.varint(run);
    prev = cur;
    i += run;
  }
}

// The frames of a section; false when it does not hold exactly count of them.
bool decodeFrames(std::string_view section, int64_t count, Recording& r) {
  reader rd{section};
  Input cur{game::PadIdle, game::PadIdle, game::SysIdle, false, false, r.DSW1, r.DSW2};
  int64_t total = 0;
  while (rd.at < section.size()) {
    uint8_t mask = rd.u8();
    if (mask & ~chAll) return false;
    if (mask & chP1) cur.P1 = rd.u8();
    if (mask & chP2) cur.P2 = rd.u8();
    if (mask & chSystem) cur.System = rd.u8();
    if (mask & chFlags) {
      uint8_t f = rd.u8();
      if (f & ~(flagCoin | flagRelaxed)) return false;
      cur.Coin = (f & flagCoin) != 0;
      cur.Relaxed = (f & flagRelaxed) != 0;
    }
    if (mask & chDSW1) cur.DSW1 = rd.u8();
    if (mask & chDSW2) cur.DSW2 = rd.u8();
    uint64_t run = rd.varint();
    if (!rd.ok || run == 0 || run > uint64_t(count - total)) return false;
    r.Frames.insert(r.Frames.end(), size_t(run), cur);
    total += int64_t(run);
  }
  return total == count;
}

uint32_t crcOf(std::string_view bytes) {
  uLong c = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt: feed large inputs in pieces.
  while (!bytes.empty()) {
    size_t n = std::min<size_t>(bytes.size(), 1u << 30);
    c = crc32(c, reinterpret_cast<const Bytef*>(bytes.data()), uInt(n));
    bytes.remove_prefix(n);
  }
  return uint32_t(c);
}

Decoded fail(std::string msg, Problem kind = Problem::Damaged) { return result::Fail(kind, std::move(msg)); }

}  // namespace

std::string Encode(const Recording& r) {
  writer frames;
  encodeFrames(frames, r);
  writer sound;
  uint64_t last = 0;
  for (uint64_t at : r.SoundAt) {
    sound.varint(at - last);
    last = at;
  }
  writer w;
  w.out.append(Magic);
  w.le(r.Version, 2);
  w.u8(uint8_t(r.From));
  w.u8(r.DSW1);
  w.u8(r.DSW2);
  w.out.append(reinterpret_cast<const char*>(r.ROMs.data()), r.ROMs.size());
  w.out.append(reinterpret_cast<const char*>(r.NVRAM.data()), r.NVRAM.size());
  w.le(uint64_t(r.Scores[0]), 8);
  w.le(uint64_t(r.Scores[1]), 8);
  w.le(uint64_t(r.Frames.size()), 8);
  w.le(uint64_t(r.GameStart), 8);
  w.le(r.SoundEnd, 8);
  w.le(r.SoundAt.size(), 4);
  w.le(frames.out.size(), 4);
  w.out += frames.out;
  w.out += sound.out;
  w.le(crcOf(w.out), 4);
  return w.out;
}

Decoded Decode(std::string_view bytes) {
  if (bytes.size() < Magic.size() || bytes.substr(0, Magic.size()) != Magic) {
    return fail("not a Kestrove recording", Problem::NotOurs);
  }
  reader rd{bytes, Magic.size()};
  const uint64_t version = rd.le(2);
  if (!rd.ok) return fail("damaged recording (cut short)");
  if (version != FormatVersion) {
    return fail("recording format version " + std::to_string(version) + ", this program reads version " +
                std::to_string(FormatVersion), Problem::Version);
  }
  if (bytes.size() < headerSize + 4) return fail("damaged recording (cut short)");
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  reader tail{bytes, bytes.size() - 4};
  if (tail.le(4) != crcOf(body)) return fail("damaged recording (checksum does not match)");

  Recording r;
  r.Version = uint16_t(version);
  const uint8_t origin = rd.u8();
  if (origin > uint8_t(Origin::Reset)) return fail("damaged recording (origin)");
  r.From = Origin(origin);
  r.DSW1 = rd.u8();
  r.DSW2 = rd.u8();
  for (uint8_t& b : r.ROMs) b = rd.u8();
  for (uint8_t& b : r.NVRAM) b = rd.u8();
  r.Scores[0] = int64_t(rd.le(8));
  r.Scores[1] = int64_t(rd.le(8));
  const int64_t frames = int64_t(rd.le(8));
  r.GameStart = int64_t(rd.le(8));
  r.SoundEnd = rd.le(8);
  const uint64_t soundCount = rd.le(4);
  const uint64_t frameBytes = rd.le(4);
  if (!rd.ok || frames < 0 || r.Scores[0] < 0 || r.Scores[1] < 0 || r.GameStart < 0 || r.GameStart > frames) {
    return fail("damaged recording (header)");
  }
  if (frames > MaxFrames) {
    return fail("recording of " + std::to_string(frames) + " frames, longer than the longest game (" +
                std::to_string(MaxFrames) + " frames, eight hours)");
  }
  if (r.SoundEnd > MaxSoundEnd(frames)) return fail("damaged recording (sound time beyond its frames)");
  // Each sound entry takes at least a byte after the frames.
  if (frameBytes > body.size() - rd.at || soundCount > body.size() - rd.at - frameBytes) {
    return fail("damaged recording (cut short)");
  }
  if (!decodeFrames(body.substr(rd.at, frameBytes), frames, r)) return fail("damaged recording (frames)");
  // Each sound entry belongs to a frame, so there are no more of them than frames.
  if (soundCount > uint64_t(frames)) return fail("damaged recording (sound)");
  reader snd{body, rd.at + static_cast<size_t>(frameBytes)};
  uint64_t at = 0;
  r.SoundAt.reserve(soundCount);
  for (uint64_t i = 0; i < soundCount; i++) {
    uint64_t d = snd.varint();
    if (!snd.ok || d > r.SoundEnd - at) return fail("damaged recording (sound)");
    at += d;
    r.SoundAt.push_back(at);
  }
  if (snd.at != body.size()) return fail("damaged recording (trailing bytes)");
  return r;
}

Decoded ReadFile(const std::string& path) {
  auto bytes = files::ReadAll(path, MaxFileSize);
  if (!bytes) {
    return result::Because(Problem::Unreadable, path + ": cannot read the recording", bytes.error());
  }
  Decoded d = Decode(*bytes);
  if (!d) return result::Wrap(path, d.error());
  return d;
}

result::Done WriteFile(const std::string& path, const Recording& r) { return files::WriteAtomic(path, Encode(r)); }

result::Done CheckROMs(const Recording& r, const Identity& roms) {
  if (r.ROMs == roms) return {};
  return result::Fail(Problem::OtherROMs, "recording made with another ROM set (" + HexOf(r.ROMs).substr(0, 12) +
                                              ", this one is " + HexOf(roms).substr(0, 12) + ")");
}

std::string NoticeOf(Problem p) {
  switch (p) {
    case Problem::Unreadable: return "CANNOT READ THE RECORDING";
    case Problem::NotOurs: return "NOT A KESTROVE RECORDING";
    case Problem::Version: return "RECORDING OF ANOTHER VERSION";
    case Problem::Damaged: return "DAMAGED RECORDING";
    case Problem::OtherROMs: return "RECORDING OF ANOTHER ROM SET";
    default: return "";
  }
}

std::string HexOf(const Identity& id) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : id) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

}  // namespace replay
