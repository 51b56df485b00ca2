// A scratch folder of the fuzzer's own, made once per process and removed at
// its end, for the targets that go through real files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fuzz {

inline const std::filesystem::path& scratch() {
  static const struct folder {
    std::filesystem::path p;
    folder() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "kestrove-fuzz-XXXXXX").string();
      if (::mkdtemp(tmpl.data())) p = tmpl;
    }
    ~folder() {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  } f;
  return f.p;
}

}  // namespace fuzz
