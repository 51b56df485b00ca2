// The two one-word preference files, and where they, the statistics file and
// the switch file live.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "files/files.h"

namespace app {

namespace {

// Every Unicode white-space character, as its UTF-8 bytes. An editor may leave
// any of them around the word (a no-break space, a line separator, CR LF).
constexpr std::array<std::string_view, 25> whiteSpace = {
    "\t", "\n", "\v", "\f", "\r", " ",
    "\xC2\x85",      // next line
    "\xC2\xA0",      // no-break space
    "\xE1\x9A\x80",  // ogham space mark
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A",  // en quad .. hair space
    "\xE2\x80\xA8",  // line separator
    "\xE2\x80\xA9",  // paragraph separator
    "\xE2\x80\xAF",  // narrow no-break space
    "\xE2\x81\x9F",  // medium mathematical space
    "\xE3\x80\x80",  // ideographic space
};

std::string_view trimFront(std::string_view s) {
  for (bool more = true; more;) {
    more = false;
    for (auto w : whiteSpace) {
      if (s.starts_with(w)) {
        s.remove_prefix(w.size());
        more = true;
      }
    }
  }
  return s;
}

// Each table entry begins with a lead byte, so a match at the end is always a
// whole character, never the tail of a longer one.
std::string_view trimBack(std::string_view s) {
  for (bool more = true; more;) {
    more = false;
    for (auto w : whiteSpace) {
      if (s.ends_with(w)) {
        s.remove_suffix(w.size());
        more = true;
      }
    }
  }
  return s;
}

// The trimmed word in the file, or nothing when there is no file to read.
std::optional<std::string> readWord(const std::string& path) {
  if (path.empty()) return std::nullopt;
  auto data = files::ReadAll(path);
  if (!data) return std::nullopt;
  return std::string(trimBack(trimFront(*data)));
}

// Best effort: a preference that cannot be written is simply not remembered.
// The file is replaced whole, so a crash mid-write leaves the previous choice.
void writeWord(const std::string& path, std::string_view word) {
  if (path.empty()) return;
  files::MakeDirs(files::UTF8Of(files::PathOf(path).parent_path())).Ignore();  // the write below fails then
  files::WriteAtomic(path, std::string(word) + "\n").Ignore();
}

}  // namespace

std::string inConfigDir(const char* name) {
  std::string dir = files::ConfigDir();
  if (dir.empty()) return "";  // never fall back to a path relative to the working directory
  return files::UTF8Of(files::PathOf(dir) / name);
}

std::string plusFile() { return inConfigDir("plus.txt"); }
std::string relaxedFile() { return inConfigDir("controls.txt"); }
std::string statsFile() { return inConfigDir("stats.json"); }
std::string dipsFile() { return inConfigDir("dips.json"); }

// Plus is the default: only the exact word turns it off.
bool loadPlus() { return readWord(plusFile()) != "classic"; }
void savePlus(bool on) { writeWord(plusFile(), on ? "plus" : "classic"); }
void savePlus(bool on, files::Writer& w, const std::string& path) {
  if (!path.empty()) w.Put(path, on ? "plus\n" : "classic\n");
}

bool loadRelaxed() { return readWord(relaxedFile()) == "relaxed"; }
void saveRelaxed(bool on) { writeWord(relaxedFile(), on ? "relaxed" : "original"); }
void saveRelaxed(bool on, files::Writer& w, const std::string& path) {
  if (!path.empty()) w.Put(path, on ? "relaxed\n" : "original\n");
}

const std::string& keptPath(std::string& slot, std::string (*find)()) {
  if (slot.empty()) slot = find();  // an unknown folder is looked for again: that costs no string
  return slot;
}

}  // namespace app
