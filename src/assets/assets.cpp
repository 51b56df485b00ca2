// Collecting the ROM set from zip archives and folders.
#include "assets/assets.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "files/files.h"

namespace fs = std::filesystem;

namespace assets {

const std::array<romFile, 16> romTable = {{
    {"kes-p1.bin", 0, 0, 4096},     {"kes-p2.bin", 0, 4096, 4096},  {"kes-p3.bin", 0, 8192, 4096},
    {"kes-p4.bin", 0, 12288, 4096}, {"kes-p5.bin", 0, 16384, 4096}, {"kes-snd.bin", 1, 0, 4096},
    {"kes-g1.bin", 2, 0, 4096},     {"kes-g2.bin", 2, 4096, 4096},  {"kes-g3.bin", 2, 8192, 4096},
    {"kes-g4.bin", 2, 12288, 4096}, {"kes-g5.bin", 2, 16384, 4096}, {"kes-g6.bin", 2, 20480, 4096},
    {"kes-b1.bin", 3, 0, 2048},     {"kes-b2.bin", 3, 2048, 2048},  {"kes-b3.bin", 3, 4096, 2048},
    {"kes-map.bin", 4, 0, 2048},
}};

std::string listText(const std::vector<std::string>& items) {
  std::string s = "[";
  for (size_t i = 0; i < items.size(); i++) {
    if (i) s += " ";
    s += items[i];
  }
  return s + "]";
}

std::string MissingError::Error() const {
  return "missing ROM files: " + listText(Missing) + " (looked in " + listText(Sources) + ")";
}

namespace {

using result::Kind;

// A collecting step's outcome: nothing, or the error that ends the load.
using ErrorPtr = std::optional<Error>;

// An error whose message is msg, wrapping cause (whose text msg already tells).
Error errorOf(Kind kind, std::string msg, std::optional<Error> cause = std::nullopt) {
  Error e = result::Fail(kind, std::move(msg));
  if (cause) e.cause = std::make_shared<const Error>(std::move(*cause));
  return e;
}

uint8_t* regionData(ROMs& r, int region) {
  switch (region) {
    case 0: return r.Main.data();
    case 1: return r.Sound.data();
    case 2: return r.Gfx.data();
    case 3: return r.BGTiles.data();
    default: return r.BGMap.data();
  }
}

const romFile* tableRow(const std::string& name) {
  for (const auto& row : romTable) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// A collected file. Only files that the table names are read, and no further
// than one byte past their size: that is enough to tell a wrong size, and a
// huge unrelated file is never read into memory. size is the file's length.
struct collected {
  std::string bytes;
  uint64_t size = 0;
};

using collection = std::map<std::string, collected>;

std::string lastElement(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file of the set that is there but cannot be read: "path: name: why" with
// "name: why" as the cause, so the window names the file and the reason.
Error unreadable(const fs::path& file, const std::string& why) {
  std::string name = files::UTF8Of(file.filename());
  return errorOf(Kind::Unreadable, files::UTF8Of(file) + ": cannot be read (" + why + ")",
                 errorOf(Kind::Unreadable, name + ": cannot be read (" + why + ")"));
}

ErrorPtr collectFolder(const fs::path& dir, collection& got) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
  for (const auto& e : entries) {
    std::string name = files::UTF8Of(e.path().filename());
    if (got.count(name) || !e.is_regular_file(ec)) continue;
    uint64_t size = e.file_size(ec);
    if (ec) continue;
    collected c{{}, size};
    if (const romFile* row = tableRow(name)) {
      errno = 0;
      std::ifstream f(e.path(), std::ios::binary);
      if (!f) return unreadable(e.path(), errno ? std::strerror(errno) : "cannot open");
      if (size != row->size) {
        got[name] = std::move(c);
        continue;
      }
      c.bytes.resize(row->size + 1);
      f.read(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
      if (f.bad()) return unreadable(e.path(), "read error");
      c.bytes.resize(static_cast<size_t>(f.gcount()));
      c.size = c.bytes.size();
    }
    got[name] = std::move(c);
  }
  return std::nullopt;
}

std::string zipErrorText(int code) {
  zip_error_t ze;
  zip_error_init_with_code(&ze, code);
  std::string s = zip_error_strerror(&ze);
  zip_error_fini(&ze);
  return s;
}

// Why a member cannot be opened, in words a player can act on.
std::string openFailure(zip_t* z, const zip_stat_t& st) {
  zip_error_t* ze = zip_get_error(z);
  switch (zip_error_code_zip(ze)) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      return "encrypted; use an archive without a password";
    case ZIP_ER_COMPNOTSUPP:
      return "compression method " + std::to_string((st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : -1) +
             " cannot be read; use stored or deflated files";
    default: return std::string("cannot be read (") + zip_error_strerror(ze) + ")";
  }
}

// Reads member idx up to limit bytes. A member that cannot be opened, whose
// compressed data is damaged or whose data fails the archive's checksum is
// reported in bad, so that damaged bytes never pass for a ROM; a member that
// ends early keeps what was read (the size check then decides).
std::optional<collected> readMember(zip_t* z, zip_uint64_t idx, uint64_t limit, std::string* bad) {
  zip_stat_t st;
  zip_stat_init(&st);
  uint64_t declared = zip_stat_index(z, idx, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  zip_file_t* f = zip_fopen_index(z, idx, 0);
  if (!f) {
    *bad = openFailure(z, st);
    return std::nullopt;
  }
  collected c;
  c.bytes.resize(limit);
  zip_int64_t n = 0, total = 0;
  while (static_cast<uint64_t>(total) < limit &&
         (n = zip_fread(f, c.bytes.data() + total, limit - static_cast<uint64_t>(total))) > 0) {
    total += n;
  }
  if (n < 0) {
    zip_error_t* ze = zip_file_get_error(f);
    int code = zip_error_code_zip(ze);
    if (code == ZIP_ER_CRC) {
      *bad = zip_error_strerror(ze);
    } else if (code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_INCONS) {
      *bad = std::string("damaged compressed data (") + zip_error_strerror(ze) + ")";
    } else {
      *bad = std::string("cannot be read (") + zip_error_strerror(ze) + ")";
    }
  }
  zip_fclose(f);
  c.bytes.resize(static_cast<size_t>(total));
  // Past the limit the file is too long anyway; report the length the archive gives.
  c.size = static_cast<uint64_t>(total) >= limit ? std::max<uint64_t>(declared, limit) : c.bytes.size();
  return c;
}

// A member that cannot be read whole and sound: "source: name: why".
Error checksumError(const std::string& source, const std::string& name, const std::string& why) {
  return errorOf(Kind::Damaged, source + ": " + name + ": " + why, errorOf(Kind::Damaged, name + ": " + why));
}

ErrorPtr collectZip(const std::string& path, collection& got) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!z) return errorOf(Kind::Unreadable, path + ": " + zipErrorText(code), errorOf(Kind::Unreadable, zipErrorText(code)));
  zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; i++) {
    const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    if (!raw) continue;
    std::string name = lastElement(raw);
    if (name.empty() || got.count(name)) continue;
    const romFile* row = tableRow(name);
    if (!row) {
      got[name] = collected{};  // only its name matters (the other variant's marker)
      continue;
    }
    std::string bad;
    auto c = readMember(z, static_cast<zip_uint64_t>(i), row->size + 1, &bad);
    if (!bad.empty()) {
      zip_discard(z);
      return checksumError(path, name, bad);
    }
    if (c) got[name] = std::move(*c);
  }
  zip_discard(z);
  return std::nullopt;
}

Error sizeError(const std::string& name, uint64_t have, uint64_t want) {
  return errorOf(Kind::Damaged, name + ": size " + std::to_string(have) + ", want " + std::to_string(want));
}

}  // namespace

result::Done put(ROMs& r, const romFile& row, std::string_view data) {
  if (data.size() != row.size) return sizeError(row.name, data.size(), row.size);
  std::copy(data.begin(), data.end(), regionData(r, row.region) + row.offset);
  return {};
}

Loaded LoadMulti(const std::vector<std::string>& sources) {
  collection got;
  for (const auto& src : sources) {
    std::error_code ec;
    fs::path p = files::PathOf(src);
    auto st = fs::status(p, ec);
    if (ec || !fs::exists(st)) continue;
    if (auto err = fs::is_directory(st) ? collectFolder(p, got) : collectZip(src, got)) return std::move(*err);
  }
  auto r = std::make_unique<ROMs>();
  MissingError missing;
  for (const auto& row : romTable) {
    auto it = got.find(row.name);
    if (it == got.end()) {
      missing.Missing.push_back(row.name);
      continue;
    }
    if (it->second.size != row.size) return sizeError(row.name, it->second.size, row.size);
    if (result::Done put1 = put(*r, row, it->second.bytes); !put1) return put1.error();
  }
  if (missing.Missing.empty()) return r;
  missing.Orvell = got.count(MarkerFile) > 0;
  missing.Sources = sources;
  std::string msg = missing.Error();
  return result::Fail(Kind::Missing, std::move(msg), std::move(missing));
}

Loaded loadZip(std::unique_ptr<ROMs> r, std::string_view zipBytes, const std::string& source) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* src = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &ze);
  zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
  if (!z) {
    std::string why = zip_error_strerror(&ze);
    if (src) zip_source_free(src);
    zip_error_fini(&ze);
    return errorOf(Kind::Unreadable, why);
  }
  zip_error_fini(&ze);
  std::map<std::string, zip_uint64_t> index;  // a later member with the same name wins
  zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; i++) {
    if (const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), 0)) index[lastElement(raw)] = static_cast<zip_uint64_t>(i);
  }
  for (const auto& row : romTable) {
    auto it = index.find(row.name);
    if (it == index.end()) {
      zip_discard(z);
      return errorOf(Kind::Missing, source + ": missing ROM file " + row.name);
    }
    std::string bad;
    auto c = readMember(z, it->second, row.size + 1, &bad);
    if (!bad.empty()) {
      zip_discard(z);
      return checksumError(source, row.name, bad);
    }
    if (!c) {
      zip_discard(z);
      return errorOf(Kind::Unreadable, source + ": cannot open " + row.name);
    }
    if (c->size != row.size) {
      zip_discard(z);
      return sizeError(row.name, c->size, row.size);
    }
    put(*r, row, c->bytes).Ignore();  // its size was checked just above
  }
  zip_discard(z);
  return r;
}

Loaded LoadEmbedded() {
  // This build carries no built-in archive; an empty one is not a zip.
  static constexpr std::string_view embedded{};
  if (embedded.empty()) return errorOf(Kind::Unreadable, "embedded ROM: not a zip archive");
  return loadZip(std::make_unique<ROMs>(), embedded, "embedded ROM");
}

}  // namespace assets
