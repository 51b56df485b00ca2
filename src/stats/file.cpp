#include <nlohmann/json.hpp>

#include "files/files.h"
#include "jsonread/jsonread.h"
#include "stats/stats.h"

namespace stats {

namespace {

using ojson = nlohmann::ordered_json;

ojson countsJSON(const Counts& c) {
  ojson j = ojson::object();
  j["Games"] = c.Games;
  j["Steps"] = c.Steps;
  j["BestLevel"] = c.BestLevel;
  j["Pieces"] = c.Pieces;
  j["Bonus"] = c.Bonus;
  j["Shots"] = c.Shots;
  j["Hit"] = c.Hit;
  j["Squash"] = c.Squash;
  j["BestDrop"] = c.BestDrop;
  return j;
}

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

std::string encode(const Tracker& t) {
  ojson j = ojson::object();
  j["Life"] = countsJSON(t.LifeP[0]);
  j["Life2"] = countsJSON(t.LifeP[1]);
  return j.dump(1);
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
  w.Put(path, encode(*this));
  return {};
}

}  // namespace stats
