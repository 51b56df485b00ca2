// dips.json: the two DIP switch bytes kept between runs.
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "files/files.h"
#include "jsonread/jsonread.h"

namespace app {
namespace {

// The record kept in dips.json: one byte per bank, held wider so that a value
// out of range in the file can be cut to its low 8 bits on the way in.
struct dipSettings {
  int64_t DSW1 = 0;
  int64_t DSW2 = 0;
};

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (std::tolower(ca) != std::tolower(cb)) return false;
  }
  return true;
}

// The settings in a file's bytes; nothing when the file is not a JSON object
// or one of the two members has the wrong type. Names match in any case, the
// last of several spellings wins, other members are ignored and an absent one
// stays 0.
std::optional<dipSettings> decodeDips(const std::string& text) {
  auto j = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  dipSettings s;
  for (const auto& [name, v] : j.items()) {
    int64_t* field = sameName(name, "DSW1") ? &s.DSW1 : sameName(name, "DSW2") ? &s.DSW2 : nullptr;
    if (field && !jsonread::Int64(v, *field)) return std::nullopt;
  }
  return s;
}

std::string encodeDips(const dipSettings& s) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["DSW1"] = s.DSW1;
  j["DSW2"] = s.DSW2;
  return j.dump();  // compact: {"DSW1":63,"DSW2":235}
}

}  // namespace

void loadDips(game::Game& g) {
  std::string path = dipsFile();
  if (path.empty()) return;
  auto text = files::ReadAll(path);
  if (!text) return;
  auto s = decodeDips(*text);
  if (!s) return;
  g.DSW1 = static_cast<uint8_t>(s->DSW1 & 0xFF);
  g.DSW2 = static_cast<uint8_t>(s->DSW2 & 0xFF);
}

void app::saveDips() {
  std::string path = dipsFile();
  if (path.empty()) return;
  std::string bytes = encodeDips({g->DSW1, g->DSW2});
  // Best effort: a failure leaves the old file whole and the next change tries again.
  disk.Put(path, std::move(bytes));
}

}  // namespace app
