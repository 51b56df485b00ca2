// Reading the program's JSON files strictly: the preference, switch and
// statistics files hold signed 64-bit integers, and anything else in their
// place means the file is not one of ours.
#pragma once

#include <cstdint>
#include <limits>

namespace jsonread {

// Reads an integer value of a parsed JSON document (nlohmann::json or
// ordered_json) into out. Null leaves out as it is and counts as read. A
// fraction, a number beyond the signed 64-bit range and every other type are
// wrong: false, out untouched.
template <class J>
bool Int64(const J& v, int64_t& out) {
  if (v.is_null()) return true;
  if (v.is_number_unsigned()) {
    const auto u = v.template get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  out = v.template get<int64_t>();
  return true;
}

}  // namespace jsonread
