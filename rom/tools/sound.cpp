// The sound ROM compiler. Sources are line-based text (see docs/sound.md):
// instrument, pattern, song/effect blocks closed by "end", and command
// lines binding command bytes to songs. Everything is checked here, so the
// sound program can trust what it reads.
#include "rom/tools/sound.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "rom/tools/source.h"
#include "src/sound/program/commands.h"
#include "src/sound/program/format.h"

namespace rom {
namespace {

namespace fs = std::filesystem;
namespace fmt = sound::fmt;

constexpr size_t imageSize = 4096;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

struct Line {
  std::string where;                // FILE:LINE
  std::vector<std::string> words;
};

std::vector<Line> readLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail(file.string() + ":0", "cannot read the file");
  std::vector<Line> out;
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    n++;
    // "#" opens a comment at the start of a word only: f#4 is a note.
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])))) {
        text.resize(i);
        break;
      }
    }
    std::istringstream ws(text);
    Line l{file.string() + ":" + std::to_string(n), {}};
    for (std::string w; ws >> w;) l.words.push_back(w);
    if (!l.words.empty()) out.push_back(std::move(l));
  }
  return out;
}

int number(const Line& l, const std::string& w, int lo, int hi, const char* what) {
  const std::optional<long> n = parseNumber(w);
  if (!n) fail(l.where, std::string(what) + " \"" + w + "\" is not a number");
  const long v = *n;
  if (v < lo || v > hi) {
    fail(l.where, std::string(what) + " " + w + " is outside " + std::to_string(lo) + "-" + std::to_string(hi));
  }
  return int(v);
}

void wantWords(const Line& l, size_t n, const char* form) {
  if (l.words.size() != n) fail(l.where, std::string("expected \"") + form + "\"");
}

// ---- instruments

struct SeqData {
  std::vector<uint8_t> values;
  uint8_t loop = fmt::noLoop;
};

struct Instrument {
  std::string name, where;
  std::optional<SeqData> volume, arp, noise;
  uint8_t vibDelay = 0, vibSpeed = 0, vibDepth = 0;
  int8_t slide = 0;
  uint8_t release = 0;
  uint8_t hwShape = 0;
  uint16_t hwPeriod = 0;
};

uint8_t noiseFrame(const Line& l, const std::string& w) {
  if (w == "t") return 0;
  std::string rest;
  uint8_t v = fmt::noiseOn;
  if (w.rfind("tn", 0) == 0) {
    rest = w.substr(2);
  } else if (w.rfind("n", 0) == 0) {
    rest = w.substr(1);
    v |= fmt::toneOff;
  } else {
    fail(l.where, "noise frame \"" + w + "\" is not t, nP or tnP");
  }
  return uint8_t(v | number(l, rest, 0, 31, "noise period"));
}

SeqData sequence(const Line& l, int lo, int hi, bool noise) {
  SeqData q;
  for (size_t i = 1; i < l.words.size(); i++) {
    const std::string& w = l.words[i];
    if (w == "|") {
      if (q.loop != fmt::noLoop) fail(l.where, "a sequence has one loop mark");
      q.loop = uint8_t(q.values.size());
      continue;
    }
    q.values.push_back(noise ? noiseFrame(l, w) : uint8_t(number(l, w, lo, hi, "value")));
  }
  if (q.values.empty()) fail(l.where, "\"" + l.words[0] + "\" needs at least one value");
  if (q.values.size() > 250) fail(l.where, "a sequence holds at most 250 values");
  if (q.loop != fmt::noLoop && q.loop >= q.values.size()) fail(l.where, "nothing after the loop mark");
  return q;
}

void instrumentLine(Instrument& in, const Line& l) {
  const std::string& k = l.words[0];
  if (k == "volume") {
    in.volume = sequence(l, 0, 15, false);
  } else if (k == "arp") {
    in.arp = sequence(l, -48, 48, false);
  } else if (k == "noise") {
    in.noise = sequence(l, 0, 0, true);
  } else if (k == "vibrato") {
    wantWords(l, 4, "vibrato DELAY SPEED DEPTH");
    in.vibDelay = uint8_t(number(l, l.words[1], 0, 255, "vibrato delay"));
    in.vibSpeed = uint8_t(number(l, l.words[2], 0, 255, "vibrato speed"));
    in.vibDepth = uint8_t(number(l, l.words[3], 0, 255, "vibrato depth"));
  } else if (k == "slide") {
    wantWords(l, 2, "slide N");
    in.slide = int8_t(number(l, l.words[1], -128, 127, "slide"));
  } else if (k == "release") {
    wantWords(l, 2, "release N");
    in.release = uint8_t(number(l, l.words[1], 0, 15, "release"));
  } else if (k == "envelope") {
    wantWords(l, 3, "envelope SHAPE PERIOD");
    in.hwShape = uint8_t(fmt::hwOn | number(l, l.words[1], 0, 15, "envelope shape"));
    in.hwPeriod = uint16_t(number(l, l.words[2], 0, 65535, "envelope period"));
  } else {
    fail(l.where, "unknown instrument setting \"" + k + "\"");
  }
}

// ---- patterns

struct Pattern {
  std::string name, where;
  std::vector<uint8_t> bytes;
  int rows = 0;
};

int noteNumber(const Line& l, const std::string& w) {
  static constexpr std::array<int, 7> semis = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  size_t i = 0;
  const char c = char(std::tolower(static_cast<unsigned char>(w[0])));
  if (c < 'a' || c > 'g') fail(l.where, "\"" + w + "\" is not a note, rest, hold or setting");
  int n = semis[size_t(c - 'a')];
  i = 1;
  if (i < w.size() && w[i] == '#') n++, i++;
  else if (i < w.size() && w[i] == 'b' && i + 1 < w.size()) n--, i++;
  if (i + 1 != w.size() || !std::isdigit(static_cast<unsigned char>(w[i]))) {
    fail(l.where, "note \"" + w + "\" wants a name and an octave 0-7, like c4 or f#3");
  }
  n += 12 * (w[i] - '0');
  if (n < 0 || n > fmt::noteLast) fail(l.where, "note \"" + w + "\" is outside c0-b7");
  return n;
}

struct PatternBuilder {
  Pattern& p;
  const std::map<std::string, int>& insts;
  int defaultLen = 1;
  int emittedLen = 0;   // length the player will hold: unknown (0) at the start
  bool haveInst = false;

  void event(uint8_t code, int len) {
    if (len != emittedLen) {
      p.bytes.push_back(uint8_t(fmt::patLength | (len - 1)));
      emittedLen = len;
    }
    p.bytes.push_back(code);
    p.rows += len;
  }

  void word(const Line& l, const std::string& w) {
    if (w == "|") return;  // a bar line, for the reader
    if (w[0] == '@') {
      auto it = insts.find(w.substr(1));
      if (it == insts.end()) fail(l.where, "unknown instrument \"" + w.substr(1) + "\"");
      p.bytes.push_back(uint8_t(fmt::patInst + it->second));
      haveInst = true;
      return;
    }
    if (w[0] == 'l' && w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1]))) {
      defaultLen = number(l, w.substr(1), 1, 64, "length");
      return;
    }
    std::string head = w;
    int len = defaultLen;
    if (auto colon = w.find(':'); colon != std::string::npos) {
      head = w.substr(0, colon);
      len = number(l, w.substr(colon + 1), 1, 64, "length");
    }
    if (head == "r") return event(fmt::patRest, len);
    if (head == "~") return event(fmt::patHold, len);
    const int n = noteNumber(l, head);
    if (!haveInst) fail(l.where, "pattern \"" + p.name + "\" plays a note before choosing an instrument");
    event(uint8_t(n), len);
  }
};

// ---- songs and commands

struct TrackItem {
  enum Kind { Pat, Transpose, Loop } kind;
  int value;
};

struct Song {
  std::string name, where;
  bool effect = false;
  int speed = 0;
  uint8_t flags = 0;
  int priority = 0;
  std::array<std::vector<TrackItem>, 3> tracks;
  std::array<std::string, 3> trackWhere;
};

struct Command {
  std::string where, song;
  int transpose = 0;
};

struct Sources {
  std::vector<Instrument> insts;
  std::vector<Pattern> pats;
  std::vector<Song> songs;
  std::map<std::string, int> instIndex, patIndex, songIndex;
  std::vector<std::pair<size_t, std::vector<Line>>> patternBodies, songBodies;
  std::array<std::optional<Command>, fmt::cmdCount> commands;
};

void songLine(Sources& src, Song& s, const Line& l) {
  const std::string& k = l.words[0];
  if (k == "speed") {
    wantWords(l, 2, "speed N");
    s.speed = number(l, l.words[1], 1, 255, "speed");
  } else if (k == "mode") {
    wantWords(l, 2, "mode loop|once|resume");
    const std::string& m = l.words[1];
    if (m == "loop") s.flags = fmt::flagLoop;
    else if (m == "once") s.flags = 0;
    else if (m == "resume" && !s.effect) s.flags = fmt::flagResume;
    else fail(l.where, "mode \"" + m + "\" is not loop, once" + (s.effect ? "" : " or resume"));
  } else if (k == "priority") {
    wantWords(l, 2, "priority N");
    s.priority = number(l, l.words[1], 0, 255, "priority");
  } else if (k == "a" || k == "b" || k == "c") {
    const size_t ch = size_t(k[0] - 'a');
    if (s.trackWhere[ch].empty()) s.trackWhere[ch] = l.where;
    for (size_t i = 1; i < l.words.size(); i++) {
      const std::string& w = l.words[i];
      if (w == "loop") {
        s.tracks[ch].push_back({TrackItem::Loop, 0});
      } else if (w[0] == 't' && w.size() > 1 && (w[1] == '+' || w[1] == '-' || std::isdigit(static_cast<unsigned char>(w[1])))) {
        s.tracks[ch].push_back({TrackItem::Transpose, number(l, w.substr(1), -48, 48, "transposition")});
      } else {
        std::string name = w;
        int times = 1;
        if (auto star = w.find('*'); star != std::string::npos) {
          name = w.substr(0, star);
          times = number(l, w.substr(star + 1), 1, 64, "repeat count");
        }
        auto it = src.patIndex.find(name);
        if (it == src.patIndex.end()) fail(l.where, "unknown pattern \"" + name + "\"");
        for (int r = 0; r < times; r++) s.tracks[ch].push_back({TrackItem::Pat, it->second});
      }
    }
  } else {
    fail(l.where, "unknown song setting \"" + k + "\"");
  }
}

// Rows of a track before its loop mark and from it to the end.
std::pair<int, int> trackRows(const Sources& src, const std::vector<TrackItem>& t) {
  int intro = 0, body = 0;
  bool looped = false;
  for (const TrackItem& it : t) {
    if (it.kind == TrackItem::Loop) looped = true;
    if (it.kind != TrackItem::Pat) continue;
    (looped ? body : intro) += src.pats[size_t(it.value)].rows;
  }
  if (!looped) std::swap(intro, body);
  return {intro, body};
}

void checkSong(const Sources& src, const Song& s) {
  if (s.speed == 0) fail(s.where, (s.effect ? "effect \"" : "song \"") + s.name + "\" has no speed");
  bool any = false;
  std::optional<std::pair<int, int>> rows;
  for (size_t ch = 0; ch < 3; ch++) {
    const auto& t = s.tracks[ch];
    if (t.empty()) continue;
    any = true;
    if (std::count_if(t.begin(), t.end(), [](const TrackItem& i) { return i.kind == TrackItem::Loop; }) > 1) {
      fail(s.trackWhere[ch], "a track has one loop mark");
    }
    const auto r = trackRows(src, t);
    if (r.second == 0) fail(s.trackWhere[ch], "track " + std::string(1, char('a' + ch)) + " plays no rows");
    if (!(s.flags & fmt::flagLoop)) continue;
    // Looping tracks run side by side for ever: any difference in length
    // would pull them apart a little more on every pass.
    if (rows && *rows != r) {
      fail(s.trackWhere[ch], "track " + std::string(1, char('a' + ch)) + " of \"" + s.name + "\" lasts " +
                                 std::to_string(r.first) + "+" + std::to_string(r.second) + " rows, the first track " +
                                 std::to_string(rows->first) + "+" + std::to_string(rows->second));
    }
    rows = r;
  }
  if (!any) fail(s.where, "\"" + s.name + "\" has no tracks");
}

void commandLine(Sources& src, const Line& l) {
  if (l.words.size() < 3) fail(l.where, "expected \"command NAME|CODE[-LAST] SONG [TRANSPOSITIONS...]\"");
  const std::string& codes = l.words[1];
  int first = 0, last = 0;
  // A name is the sound program's own (src/sound/program/commands.h) and
  // stands for its byte, or all the bytes of its range.
  if (const sound::cmd::Named* n = sound::cmd::byName(codes)) {
    first = n->first;
    last = n->first + n->count - 1;
  } else if (std::isalpha(static_cast<unsigned char>(codes[0]))) {
    fail(l.where, "unknown command \"" + codes + "\" (not named in src/sound/program/commands.h)");
  } else if (auto dash = codes.find('-'); dash != std::string::npos && dash > 0) {
    first = number(l, codes.substr(0, dash), 0, 255, "command");
    last = number(l, codes.substr(dash + 1), 0, 255, "command");
  } else {
    first = last = number(l, codes, 0, 255, "command");
  }
  if (first > last) fail(l.where, "command range " + codes + " runs backwards");
  if (first < 3) fail(l.where, "commands 0-2 are the stop commands of the sound program");
  if (last >= fmt::cmdCount) fail(l.where, "command " + codes + " is outside 3-63");
  const size_t count = size_t(last - first + 1);
  std::vector<int> tr(count, 0);
  if (l.words.size() > 3) {
    if (l.words.size() - 3 != count) {
      fail(l.where, "command " + codes + " wants " + std::to_string(count) + " transpositions, has " +
                        std::to_string(l.words.size() - 3));
    }
    for (size_t i = 0; i < count; i++) tr[i] = number(l, l.words[3 + i], -48, 48, "transposition");
  }
  for (size_t i = 0; i < count; i++) {
    auto& slot = src.commands[size_t(first) + i];
    if (slot) fail(l.where, "command " + std::to_string(first + int(i)) + " is already bound at " + slot->where);
    slot = Command{l.where, l.words[2], tr[i]};
  }
}

template <class T>
void define(std::map<std::string, int>& index, std::vector<T>& list, T item, const Line& l, size_t limit,
            const char* what) {
  if (l.words.size() != 2) fail(l.where, std::string("expected \"") + l.words[0] + " NAME\"");
  if (auto it = index.find(item.name); it != index.end()) {
    fail(l.where, std::string(what) + " \"" + item.name + "\" is already defined at " + list[size_t(it->second)].where);
  }
  if (list.size() >= limit) fail(l.where, std::string("too many ") + what + "s (at most " + std::to_string(limit) + ")");
  index[item.name] = int(list.size());
  list.push_back(std::move(item));
}

// Splits one file into blocks; a block never runs on into the next file.
void readBlocks(Sources& src, const std::vector<Line>& lines, const std::string& endWhere) {
  enum class Block { None, Inst, Pat, Song };
  Block block = Block::None;
  std::string openWhere;
  std::vector<Line> body;
  for (const Line& l : lines) {
    const std::string& k = l.words[0];
    const std::string name = l.words.size() > 1 ? l.words[1] : "";
    if (block == Block::None) {
      openWhere = l.where;
      body.clear();
      if (k == "instrument") {
        Instrument in;
        in.name = name;
        in.where = l.where;
        define(src.instIndex, src.insts, in, l, size_t(fmt::patInstLast - fmt::patInst + 1), "instrument");
        block = Block::Inst;
      } else if (k == "pattern") {
        define(src.patIndex, src.pats, Pattern{name, l.where, {}, 0}, l, size_t(fmt::trkPatLast) + 1, "pattern");
        block = Block::Pat;
      } else if (k == "song" || k == "effect") {
        Song s;
        s.name = name;
        s.where = l.where;
        s.effect = k == "effect";
        define(src.songIndex, src.songs, s, l, 255, "song");
        block = Block::Song;
      } else if (k == "command") {
        commandLine(src, l);
      } else {
        fail(l.where, "unknown statement \"" + k + "\"");
      }
      continue;
    }
    if (k == "end") {
      wantWords(l, 1, "end");
      if (block == Block::Inst) {
        for (const Line& b : body) instrumentLine(src.insts.back(), b);
      } else if (block == Block::Pat) {
        src.patternBodies.push_back({src.pats.size() - 1, body});
      } else {
        src.songBodies.push_back({src.songs.size() - 1, body});
      }
      block = Block::None;
      continue;
    }
    if (k == "instrument" || k == "pattern" || k == "song" || k == "effect" || k == "command") {
      fail(l.where, "\"" + k + "\" inside the block opened at " + openWhere + " (missing \"end\"?)");
    }
    body.push_back(l);
  }
  if (block != Block::None) fail(endWhere, "the block opened at " + openWhere + " has no \"end\"");
}

// Patterns and songs are resolved once every file is read, so a block may
// use a name defined anywhere.
void resolve(Sources& src) {
  for (auto& [i, lines] : src.patternBodies) {
    PatternBuilder pb{src.pats[i], src.instIndex};
    for (const Line& l : lines)
      for (const std::string& w : l.words) pb.word(l, w);
    if (src.pats[i].rows == 0) fail(src.pats[i].where, "pattern \"" + src.pats[i].name + "\" plays no rows");
  }
  for (auto& [i, lines] : src.songBodies) {
    for (const Line& l : lines) songLine(src, src.songs[i], l);
    checkSong(src, src.songs[i]);
  }
}

// ---- the image

struct Image {
  std::vector<uint8_t> bytes;

  uint16_t here() const { return uint16_t(bytes.size()); }
  void put(uint8_t b) { bytes.push_back(b); }
  void word(uint16_t w) {
    put(uint8_t(w & 0xFF));
    put(uint8_t(w >> 8));
  }
  void setWord(size_t at, uint16_t w) {
    bytes[at] = uint8_t(w & 0xFF);
    bytes[at + 1] = uint8_t(w >> 8);
  }
};

uint16_t putSequence(Image& img, const std::optional<SeqData>& q) {
  if (!q) return 0;
  const uint16_t at = img.here();
  img.put(uint8_t(q->values.size()));
  img.put(q->loop);
  for (uint8_t v : q->values) img.put(v);
  return at;
}

uint16_t putTrack(Image& img, const std::vector<TrackItem>& t, bool loops) {
  const uint16_t at = img.here();
  const bool transposes =
      std::any_of(t.begin(), t.end(), [](const TrackItem& i) { return i.kind == TrackItem::Transpose; });
  const bool marked =
      std::any_of(t.begin(), t.end(), [](const TrackItem& i) { return i.kind == TrackItem::Loop; });
  uint16_t loopAt = at;
  int transpose = 0;
  auto loopPoint = [&] {
    loopAt = img.here();
    // Coming round again, the loop must start in the key it had the first time.
    if (transposes && loops) {
      img.put(fmt::trkTranspose);
      img.put(uint8_t(int8_t(transpose)));
    }
  };
  if (!marked) loopPoint();
  for (const TrackItem& it : t) {
    if (it.kind == TrackItem::Loop) {
      loopPoint();
    } else if (it.kind == TrackItem::Transpose) {
      transpose = it.value;
      img.put(fmt::trkTranspose);
      img.put(uint8_t(int8_t(it.value)));
    } else {
      img.put(uint8_t(it.value));
    }
  }
  if (loops) {
    img.put(fmt::trkJump);
    img.word(loopAt);
  } else {
    img.put(fmt::trkEnd);
  }
  return at;
}

std::vector<uint8_t> assemble(const Sources& src, const std::string& where) {
  Image img;
  img.bytes.assign(fmt::cmdTable + 2 * fmt::cmdCount, 0);
  img.bytes[fmt::hdrMagic0] = fmt::magic0;
  img.bytes[fmt::hdrMagic1] = fmt::magic1;
  img.bytes[fmt::hdrVersion] = fmt::version;
  img.bytes[fmt::hdrSongCount] = uint8_t(src.songs.size());
  img.bytes[fmt::hdrInstCount] = uint8_t(src.insts.size());
  img.bytes[fmt::hdrPatCount] = uint8_t(src.pats.size());
  for (int c = 0; c < fmt::cmdCount; c++) {
    uint8_t song = fmt::noSong, tr = 0;
    if (const auto& cmd = src.commands[size_t(c)]) {
      auto it = src.songIndex.find(cmd->song);
      if (it == src.songIndex.end()) fail(cmd->where, "unknown song \"" + cmd->song + "\"");
      song = uint8_t(it->second);
      tr = uint8_t(int8_t(cmd->transpose));
    }
    img.bytes[fmt::cmdTable + 2 * c] = song;
    img.bytes[fmt::cmdTable + 2 * c + 1] = tr;
  }

  const size_t songTable = img.here();
  img.setWord(fmt::hdrSongs, uint16_t(songTable));
  img.bytes.resize(songTable + src.songs.size() * fmt::songSize, 0);
  const size_t instTable = img.here();
  img.setWord(fmt::hdrInsts, uint16_t(instTable));
  img.bytes.resize(instTable + src.insts.size() * fmt::instSize, 0);
  const size_t patTable = img.here();
  img.setWord(fmt::hdrPats, uint16_t(patTable));
  img.bytes.resize(patTable + src.pats.size() * 2, 0);

  for (size_t i = 0; i < src.insts.size(); i++) {
    const Instrument& in = src.insts[i];
    const size_t a = instTable + i * fmt::instSize;
    img.setWord(a + fmt::instVolume, putSequence(img, in.volume));
    img.setWord(a + fmt::instArp, putSequence(img, in.arp));
    img.setWord(a + fmt::instNoise, putSequence(img, in.noise));
    img.bytes[a + fmt::instVibDelay] = in.vibDelay;
    img.bytes[a + fmt::instVibSpeed] = in.vibSpeed;
    img.bytes[a + fmt::instVibDepth] = in.vibDepth;
    img.bytes[a + fmt::instSlide] = uint8_t(in.slide);
    img.bytes[a + fmt::instRelease] = in.release;
    img.bytes[a + fmt::instHwShape] = in.hwShape;
    img.setWord(a + fmt::instHwPeriod, in.hwPeriod);
  }
  for (size_t i = 0; i < src.pats.size(); i++) {
    img.setWord(patTable + 2 * i, img.here());
    for (uint8_t b : src.pats[i].bytes) img.put(b);
    img.put(fmt::patEnd);
  }
  for (size_t i = 0; i < src.songs.size(); i++) {
    const Song& s = src.songs[i];
    const size_t a = songTable + i * fmt::songSize;
    img.bytes[a + fmt::songFlags] = uint8_t(s.flags | (s.effect ? fmt::flagEffect : 0));
    img.bytes[a + fmt::songSpeed] = uint8_t(s.speed);
    img.bytes[a + fmt::songPriority] = uint8_t(s.priority);
    for (size_t ch = 0; ch < 3; ch++) {
      const uint16_t t = s.tracks[ch].empty() ? 0 : putTrack(img, s.tracks[ch], s.flags & fmt::flagLoop);
      img.setWord(a + fmt::songTracks + 2 * ch, t);
    }
  }
  if (img.bytes.size() > imageSize) {
    fail(where, "the music needs " + std::to_string(img.bytes.size()) + " bytes, the sound ROM holds " +
                    std::to_string(imageSize));
  }
  img.bytes.resize(imageSize, 0);
  return img.bytes;
}

}  // namespace

std::vector<uint8_t> buildSound(const fs::path& romRoot) {
  const fs::path dir = romRoot / "music";
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  if (ec) fail(dir.string() + ":0", "cannot list the folder: " + ec.message());
  std::sort(files.begin(), files.end());
  if (files.empty()) fail(dir.string() + ":0", "no music sources (*.txt)");

  Sources src;
  for (const fs::path& f : files) {
    const auto lines = readLines(f);
    readBlocks(src, lines, lines.empty() ? f.string() + ":0" : lines.back().where);
  }
  resolve(src);
  return assemble(src, dir.string() + ":0");
}

}  // namespace rom
