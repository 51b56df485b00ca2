#include <array>
#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "files/files.h"
#include "jsonread/jsonread.h"
#include "stats/stats.h"

namespace stats {

namespace {

// Decoding is strict about types and lenient about presence: a key that is
// absent (or null) leaves its counter 0, unknown keys are skipped, and a value
// of the wrong type, a fraction or a number out of range rejects the whole file.
// Arrays of another length fill what they hold: missing elements stay 0 and
// extra ones are ignored.
bool arrayInto(const nlohmann::json& v, KindCounts& out) {
  if (v.is_null()) return true;
  if (!v.is_array()) return false;
  for (size_t i = 0; i < v.size() && i < out.size(); i++) {
    if (!jsonread::Int64(v[i], out[i])) return false;
  }
  return true;
}

bool countsInto(const nlohmann::json& v, Counts& c) {
  if (v.is_null()) return true;
  if (!v.is_object()) return false;
  struct field {
    const char* key;
    int64_t Counts::*p;
  };
  static constexpr std::array<field, 7> ints{{{"Games", &Counts::Games},
                                              {"Steps", &Counts::Steps},
                                              {"BestLevel", &Counts::BestLevel},
                                              {"Pieces", &Counts::Pieces},
                                              {"Bonus", &Counts::Bonus},
                                              {"Shots", &Counts::Shots},
                                              {"BestDrop", &Counts::BestDrop}}};
  for (const auto& f : ints) {
    auto it = v.find(f.key);
    if (it != v.end() && !jsonread::Int64(*it, c.*f.p)) return false;
  }
  auto hit = v.find("Hit");
  if (hit != v.end() && !arrayInto(*hit, c.Hit)) return false;
  auto squash = v.find("Squash");
  if (squash != v.end() && !arrayInto(*squash, c.Squash)) return false;
  return true;
}

}  // namespace

namespace {

// The file is written out by hand, into a buffer kept from one save to the
// next, so that the periodic save allocates nothing: the same bytes as the
// JSON library's dump with an indent of one (the tests hold the two equal).
void number(std::string& out, int64_t v) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, end);
}

void countsInto(std::string& out, const char* key, const Counts& c, bool last) {
  struct field {
    const char* key;
    int64_t Counts::*p;
  };
  static constexpr std::array<field, 6> before{{{"Games", &Counts::Games},
                                                {"Steps", &Counts::Steps},
                                                {"BestLevel", &Counts::BestLevel},
                                                {"Pieces", &Counts::Pieces},
                                                {"Bonus", &Counts::Bonus},
                                                {"Shots", &Counts::Shots}}};
  out.append(" \"").append(key).append("\": {\n");
  for (const field& f : before) {
    out.append("  \"").append(f.key).append("\": ");
    number(out, c.*f.p);
    out.append(",\n");
  }
  for (const auto& [name, kinds] : {std::pair<const char*, const KindCounts&>{"Hit", c.Hit}, {"Squash", c.Squash}}) {
    out.append("  \"").append(name).append("\": [\n");
    for (size_t i = 0; i < kinds.size(); i++) {
      out.append("   ");
      number(out, kinds[i]);
      out.append(i + 1 < kinds.size() ? ",\n" : "\n");
    }
    out.append("  ],\n");
  }
  out.append("  \"BestDrop\": ");
  number(out, c.BestDrop);
  out.append(last ? "\n }\n" : "\n },\n");
}

}  // namespace

void encodeInto(const Tracker& t, std::string& out) {
  out.clear();
  out.reserve(1024);  // a file takes 500 bytes or so, up to 1 000 with the largest counters
  out.append("{\n");
  countsInto(out, "Life", t.LifeP[0], false);
  countsInto(out, "Life2", t.LifeP[1], true);
  out.append("}");
}

std::string encode(const Tracker& t) {
  std::string out;
  encodeInto(t, out);
  return out;
}

result::Of<saved> decode(const std::string& text) {
  const auto damaged = [](const char* why) { return result::Fail(result::Kind::Damaged, why); };
  auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return damaged("not a JSON object");
  saved s;
  auto life = j.find("Life");
  if (life != j.end() && !countsInto(*life, s.Life)) return damaged("a counter of the wrong type");
  auto life2 = j.find("Life2");
  if (life2 != j.end() && !countsInto(*life2, s.Life2)) return damaged("a counter of the wrong type");
  return s;
}

void Tracker::Load(const std::string& path) {
  result::Of<std::string> text = files::ReadAll(path);
  keep = text.kind() == result::Kind::Unreadable;
  if (!text) return;
  auto s = decode(*text);
  if (!s) return;
  LifeP[0] = s->Life;
  LifeP[1] = s->Life2;
}

namespace {

result::Error keptError(const std::string& path) {
  return result::Fail(result::Kind::Unreadable, path + ": not replaced: the statistics file there could not be read");
}

}  // namespace

result::Done Tracker::Save(const std::string& path) {
  Dirty = false;
  if (keep) return keptError(path);
  if (result::Done w = files::WriteAtomic(path, encode(*this)); !w)
    return result::Because(result::Kind::Unwritable, path + ": cannot write the statistics file", w.error());
  return {};
}

result::Done Tracker::Save(const std::string& path, files::Writer& w) {
  Dirty = false;
  if (keep) return keptError(path);
  encodeInto(*this, saveBytes);
  w.Put(path, saveBytes);
  return {};
}

}  // namespace stats
