// The sound ROM compiler. Sources are line-based text (see docs/sound.md):
// instrument, pattern, song/effect blocks closed by "end", and command
// lines binding command bytes to songs. Everything is checked here, so the
// sound program can trust what it reads.
#include "rom/tools/sound.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "rom/tools/source.h"
#include "src/sound/program/commands.h"
#include "src/sound/program/format.h"

namespace rom {
namespace {

namespace fs = std::filesystem;
namespace fmt = sound::fmt;

// assemble pads a shorter image with zeros to this size and refuses a longer one.
constexpr size_t imageSize = 4096;

// ---- instruments

struct SeqData {
  // One byte per value; negative arp steps are kept as two's complement, so -12 is stored as 244.
  std::vector<uint8_t> values;
  // Position in values of the first one after the loop mark; sequence() makes sure it lies inside
  // values.
  uint8_t loop = fmt::noLoop;
};

// What one instrument block sets, filled by instrumentLine after define has stored it. Settings
// the block leaves out keep these defaults, and an absent sequence becomes offset 0 in the image.
struct Instrument {
  std::string name;
  const Line* head = nullptr;
  std::optional<SeqData> volume, arp, noise;
  uint8_t vibDelay = 0, vibSpeed = 0, vibDepth = 0;
  int8_t slide = 0;
  uint8_t release = 0;
  uint8_t hwShape = 0;
  uint16_t hwPeriod = 0;
};

// Packs one noise frame into a byte: the period 0-31 takes the low five bits and the flags are
// ORed over it. tn5 gives noiseOn | 5, n5 adds toneOff, and a plain t is 0. A bare n or tn leaves
// an empty word, which l.number refuses.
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
    l.fail("noise frame \"" + w + "\" is not t, nP or tnP");
  }
  return uint8_t(v | l.number(rest, 0, 31, "noise period"));
}

// Reads the values after the setting's name, with an optional | where the loop starts. "volume 15
// 12 | 8" gives values 15, 12, 8 and loop 2. For noise lines lo and hi are not used, since
// noiseFrame has its own range.
SeqData sequence(const Line& l, int lo, int hi, bool noise) {
  SeqData q;
  for (size_t i = 1; i < l.words().size(); i++) {
    const std::string& w = l.words()[i];
    if (w == "|") {
      if (q.loop != fmt::noLoop) l.fail("a sequence has one loop mark");
      // The cast may drop high bits on a very long line, but the 250 limit below then rejects that
      // line anyway.
      q.loop = uint8_t(q.values.size());
      continue;
    }
    q.values.push_back(noise ? noiseFrame(l, w) : uint8_t(l.number(w, lo, hi, "value")));
  }
  if (q.values.empty()) l.fail("\"" + l.words()[0] + "\" needs at least one value");
  // Keeps the count within the single byte that putSequence writes for it.
  if (q.values.size() > 250) l.fail("a sequence holds at most 250 values");
  // A mark at the very end would point past the data: "arp 0 4 7 |" gives loop 3 with 3 values.
  if (q.loop != fmt::noLoop && q.loop >= q.values.size()) l.fail("nothing after the loop mark");
  return q;
}

// Applies one body line to an instrument. Instruments refer to no other block, so readBlocks can
// call this at once instead of waiting for resolve. A setting given twice keeps the later line.
void instrumentLine(Instrument& in, const Line& l) {
  const std::string& k = l.words()[0];
  if (k == "volume") {
    in.volume = sequence(l, 0, 15, false);
  } else if (k == "arp") {
    in.arp = sequence(l, -48, 48, false);
  } else if (k == "noise") {
    in.noise = sequence(l, 0, 0, true);
  } else if (k == "vibrato") {
    l.want("vibrato DELAY SPEED DEPTH");
    in.vibDelay = uint8_t(l.number(1, 0, 255, "vibrato delay"));
    in.vibSpeed = uint8_t(l.number(2, 0, 255, "vibrato speed"));
    in.vibDepth = uint8_t(l.number(3, 0, 255, "vibrato depth"));
  } else if (k == "slide") {
    l.want("slide N");
    in.slide = int8_t(l.number(1, -128, 127, "slide"));
  } else if (k == "release") {
    l.want("release N");
    in.release = uint8_t(l.number(1, 0, 15, "release"));
  } else if (k == "envelope") {
    l.want("envelope SHAPE PERIOD");
    // hwOn marks the envelope as given; an instrument without this line keeps hwShape 0.
    in.hwShape = uint8_t(fmt::hwOn | l.number(1, 0, 15, "envelope shape"));
    in.hwPeriod = uint16_t(l.number(2, 0, 65535, "envelope period"));
  } else {
    l.fail("unknown instrument setting \"" + k + "\"");
  }
}

// ---- patterns

struct Pattern {
  std::string name;
  const Line* head = nullptr;
  // The encoded events without the closing patEnd, which assemble appends.
  std::vector<uint8_t> bytes;
  // Sum of the event lengths, which trackRows adds up to measure a track.
  int rows = 0;
};

// Turns a note word into semitones above c0: f#3 is 5 + 1 + 12 * 3 = 42, and cb4 is 0 - 1 + 48 =
// 47, the same as b3. The letter, an optional sharp or flat and one octave digit must use up the
// whole word.
int noteNumber(const Line& l, const std::string& w) {
  static constexpr std::array<int, 7> semis = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  size_t i = 0;
  const char c = char(std::tolower(static_cast<unsigned char>(w[0])));
  if (c < 'a' || c > 'g') l.fail("\"" + w + "\" is not a note, rest, hold or setting");
  int n = semis[size_t(c - 'a')];
  i = 1;
  // A b after the letter is a flat when something follows it: bb3 is 11 - 1 + 36 = 46, while in b3
  // the second character is already the octave.
  if (i < w.size() && w[i] == '#') n++, i++;
  else if (i < w.size() && w[i] == 'b' && i + 1 < w.size()) n--, i++;
  if (i + 1 != w.size() || !std::isdigit(static_cast<unsigned char>(w[i]))) {
    l.fail("note \"" + w + "\" wants a name and an octave 0-7, like c4 or f#3");
  }
  n += 12 * (w[i] - '0');
  // Octave digits 8 and 9 get this far, and a sharp or flat can step over either edge: cb0 gives
  // -1 and b#7 gives 96, one past b7 at 95.
  if (n < 0 || n > fmt::noteLast) l.fail("note \"" + w + "\" is outside c0-b7");
  return n;
}

// Encodes one pattern's words into p.bytes. resolve makes a new builder for each pattern and feeds
// it the body lines in order, so the default length and the chosen instrument carry over from line
// to line but not into the next pattern.
struct PatternBuilder {
  Pattern& p;
  const std::map<std::string, int>& insts;
  int defaultLen = 1;
  int emittedLen = 0;   // length the player will hold: unknown (0) at the start
  bool haveInst = false;

  // Adds one note, rest or hold, with a length byte in front when the length differs from the last
  // one written. With default length 1, "c4 d4:2 e4:2" becomes length 1, 48, length 2, 50, 52, and
  // rows grows by 5.
  void event(uint8_t code, int len) {
    if (len != emittedLen) {
      // Lengths 1-64 are stored as 0-63, so six bits are enough.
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
      if (it == insts.end()) l.fail("unknown instrument \"" + w.substr(1) + "\"");
      // define caps the instruments at patInstLast - patInst + 1, so this sum stays within the
      // instrument codes.
      p.bytes.push_back(uint8_t(fmt::patInst + it->second));
      haveInst = true;
      return;
    }
    if (w[0] == 'l' && w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1]))) {
      // Nothing is written here: the new default reaches the bytes with the next event that has no
      // length of its own.
      defaultLen = l.number(w.substr(1), 1, 64, "length");
      return;
    }
    std::string head = w;
    int len = defaultLen;
    // A :N suffix sets the length of this one event and leaves defaultLen alone.
    if (auto colon = w.find(':'); colon != std::string::npos) {
      head = w.substr(0, colon);
      len = l.number(w.substr(colon + 1), 1, 64, "length");
    }
    // Rests and holds return before the instrument check, so a pattern may open with them.
    if (head == "r") return event(fmt::patRest, len);
    if (head == "~") return event(fmt::patHold, len);
    const int n = noteNumber(l, head);
    if (!haveInst) l.fail("pattern \"" + p.name + "\" plays a note before choosing an instrument");
    event(uint8_t(n), len);
  }
};

// ---- songs and commands

struct TrackItem {
  enum Kind { Pat, Transpose, Loop } kind;
  // Position in Sources::pats for Pat, the signed amount for Transpose, 0 and unused for Loop.
  int value;
};

// A song or an effect. Both share one list and one index, so a command can bind either by name.
struct Song {
  std::string name;
  const Line* head = nullptr;
  bool effect = false;
  // 0 means no speed line yet: songLine accepts 1-255, and checkSong refuses a song still at 0.
  int speed = 0;
  uint8_t flags = 0;
  int priority = 0;
  std::array<std::vector<TrackItem>, 3> tracks;
  std::array<const Line*, 3> trackLine{};  // each track's first line
};

struct Command {
  const Line* line = nullptr;
  // Kept as a name because the song may be defined further on; assemble looks it up.
  std::string song;
  int transpose = 0;
};

// Everything taken from all the files. The indexes map a name to its position in the matching
// vector, and that position is the number written into the image.
struct Sources {
  std::vector<Instrument> insts;
  std::vector<Pattern> pats;
  std::vector<Song> songs;
  std::map<std::string, int> instIndex, patIndex, songIndex;
  Keys names;  // "instrument NAME", "pattern NAME", "song NAME" (effects are songs)
  // Bodies wait here for resolve, each with the position of its pattern or song; a pointer into
  // pats or songs could go stale when the vector grows.
  std::vector<std::pair<size_t, std::vector<const Line*>>> patternBodies, songBodies;
  std::array<std::optional<Command>, fmt::cmdCount> commands;
};

// Applies one body line to a song or effect. It needs patIndex complete, and the pattern positions
// it stores are final.
void songLine(Sources& src, Song& s, const Line& l) {
  const std::string& k = l.words()[0];
  if (k == "speed") {
    l.want("speed N");
    s.speed = l.number(1, 1, 255, "speed");
  } else if (k == "mode") {
    l.want("mode loop|once|resume");
    const std::string& m = l.words()[1];
    // A mode line assigns the flags outright. assemble adds flagEffect later from s.effect, so no
    // mode line can wipe it out.
    if (m == "loop") s.flags = fmt::flagLoop;
    else if (m == "once") s.flags = 0;
    else if (m == "resume" && !s.effect) s.flags = fmt::flagResume;
    else l.fail("mode \"" + m + "\" is not loop, once" + (s.effect ? "" : " or resume"));
  } else if (k == "priority") {
    l.want("priority N");
    s.priority = l.number(1, 0, 255, "priority");
  } else if (k == "a" || k == "b" || k == "c") {
    const size_t ch = size_t(k[0] - 'a');
    // A track may be spread over several lines, which append to it in order; the first is kept for
    // checkSong's messages.
    if (!s.trackLine[ch]) s.trackLine[ch] = &l;
    for (size_t i = 1; i < l.words().size(); i++) {
      const std::string& w = l.words()[i];
      if (w == "loop") {
        s.tracks[ch].push_back({TrackItem::Loop, 0});
      } else if (w[0] == 't' && w.size() > 1 && (w[1] == '+' || w[1] == '-' || std::isdigit(static_cast<unsigned char>(w[1])))) {
        // A t followed by a sign or digit is taken as a transposition before pattern names are
        // tried: t-12 gives -12.
        s.tracks[ch].push_back({TrackItem::Transpose, l.number(w.substr(1), -48, 48, "transposition")});
      } else {
        std::string name = w;
        int times = 1;
        if (auto star = w.find('*'); star != std::string::npos) {
          name = w.substr(0, star);
          times = l.number(w.substr(star + 1), 1, 64, "repeat count");
        }
        auto it = src.patIndex.find(name);
        if (it == src.patIndex.end()) l.fail("unknown pattern \"" + name + "\"");
        // Repeats are written out in full: drum*4 adds four items and takes four track bytes in
        // the image.
        for (int r = 0; r < times; r++) s.tracks[ch].push_back({TrackItem::Pat, it->second});
      }
    }
  } else {
    l.fail("unknown song setting \"" + k + "\"");
  }
}

// Rows of a track before its loop mark and from it to the end.
std::pair<int, int> trackRows(const Sources& src, const std::vector<TrackItem>& t) {
  // With patterns of 64 and 32 rows, "verse loop chorus" gives {64, 32}.
  int intro = 0, body = 0;
  bool looped = false;
  for (const TrackItem& it : t) {
    if (it.kind == TrackItem::Loop) looped = true;
    if (it.kind != TrackItem::Pat) continue;
    (looped ? body : intro) += src.pats[size_t(it.value)].rows;
  }
  // Without a mark putTrack loops from the start of the track, so all its rows count as body: {0,
  // 96} for the same two patterns.
  if (!looped) std::swap(intro, body);
  return {intro, body};
}

// Checks what can be judged once all of a song's lines are in. It relies on the row counts of
// patterns that are already resolved.
void checkSong(const Sources& src, const Song& s) {
  if (s.speed == 0) s.head->fail((s.effect ? "effect \"" : "song \"") + s.name + "\" has no speed");
  bool any = false;
  std::optional<std::pair<int, int>> rows;
  for (size_t ch = 0; ch < 3; ch++) {
    const auto& t = s.tracks[ch];
    // A track line with nothing after its letter leaves the track empty too, and it counts as not
    // used.
    if (t.empty()) continue;
    any = true;
    if (std::count_if(t.begin(), t.end(), [](const TrackItem& i) { return i.kind == TrackItem::Loop; }) > 1) {
      s.trackLine[ch]->fail("a track has one loop mark");
    }
    const auto r = trackRows(src, t);
    // The body is zero when a track has no patterns at all or none after its loop mark; resolve
    // has already refused patterns without rows.
    if (r.second == 0) s.trackLine[ch]->fail("track " + std::string(1, char('a' + ch)) + " plays no rows");
    // Tracks that do not loop may end at different rows, so they skip the comparison.
    if (!(s.flags & fmt::flagLoop)) continue;
    // Looping tracks run side by side for ever: any difference in length
    // would pull them apart a little more on every pass.
    if (rows && *rows != r) {
      // Intro and body must each agree: 16+64 beside 0+80 fails although both add up to 80.
      s.trackLine[ch]->fail("track " + std::string(1, char('a' + ch)) + " of \"" + s.name + "\" lasts " +
                                 std::to_string(r.first) + "+" + std::to_string(r.second) + " rows, the first track " +
                                 std::to_string(rows->first) + "+" + std::to_string(rows->second));
    }
    rows = r;
  }
  if (!any) s.head->fail("\"" + s.name + "\" has no tracks");
}

// Binds one command byte or a range of them to a song. "command 10-12 theme 0 2 4" binds 10, 11
// and 12 to theme with transpositions 0, 2 and 4. Without the list they are all 0, and a partial
// list is refused.
void commandLine(Sources& src, const Line& l) {
  if (l.words().size() < 3) l.fail("expected \"command NAME|CODE[-LAST] SONG [TRANSPOSITIONS...]\"");
  const std::string& codes = l.words()[1];
  int first = 0, last = 0;
  // A name is the sound program's own (src/sound/program/commands.h) and
  // stands for its byte, or all the bytes of its range.
  if (const sound::cmd::Named* n = sound::cmd::byName(codes)) {
    first = n->first;
    last = n->first + n->count - 1;
  } else if (std::isalpha(static_cast<unsigned char>(codes[0]))) {
    l.fail("unknown command \"" + codes + "\" (not named in src/sound/program/commands.h)");
  } else if (auto dash = codes.find('-'); dash != std::string::npos && dash > 0) {
    // A leading dash does not make a range: -5 goes to the single number below and is refused as
    // out of range.
    first = l.number(codes.substr(0, dash), 0, 255, "command");
    last = l.number(codes.substr(dash + 1), 0, 255, "command");
  } else {
    first = last = l.number(codes, 0, 255, "command");
  }
  // This must come before count is taken, which could wrap to a huge size for a reversed range.
  if (first > last) l.fail("command range " + codes + " runs backwards");
  if (first < 3) l.fail("commands 0-2 are the stop commands of the sound program");
  // Together with the two checks above, this keeps each index into src.commands inside the array.
  if (last >= fmt::cmdCount) l.fail("command " + codes + " is outside 3-63");
  const size_t count = size_t(last - first + 1);
  std::vector<int> tr(count, 0);
  if (l.words().size() > 3) {
    if (l.words().size() - 3 != count) {
      l.fail("command " + codes + " wants " + std::to_string(count) + " transpositions, has " +
                        std::to_string(l.words().size() - 3));
    }
    for (size_t i = 0; i < count; i++) tr[i] = l.number(3 + i, -48, 48, "transposition");
  }
  for (size_t i = 0; i < count; i++) {
    auto& slot = src.commands[size_t(first) + i];
    if (slot) l.fail("command " + std::to_string(first + int(i)) + " is already bound at " + slot->line->where());
    slot = Command{&l, l.words()[2], tr[i]};
  }
}

// Adds an item to its list and its name to the index, after checking the header's form, the name's
// first use and the limit. Effects come in as "song" too, so a song and an effect cannot share a
// name.
template <class T>
void define(Sources& src, std::map<std::string, int>& index, std::vector<T>& list, T item, size_t limit,
            const char* what) {
  const Line& l = *item.head;
  // Wants exactly one word after the keyword, which also catches the empty name readBlocks passes
  // on for a bare header.
  l.want(l.words()[0] + " NAME");
  src.names.once(l, std::string(what) + " \"" + item.name + "\"");
  if (list.size() >= limit) l.fail(std::string("too many ") + what + "s (at most " + std::to_string(limit) + ")");
  // The size before the push is the position the new item will get.
  index[item.name] = int(list.size());
  list.push_back(std::move(item));
}

// Takes one file's blocks and commands; a block never runs on into the next file.
void readBlocks(Sources& src, const Source& file) {
  for (const Section& b : sections(file, {"instrument", "pattern", "song", "effect"}, "end", {"command"})) {
    const Line& l = *b.head;
    const std::string& k = l.words()[0];
    const std::string name = l.words().size() > 1 ? l.words()[1] : "";
    if (k == "command") {
      commandLine(src, l);
    } else if (k == "instrument") {
      Instrument in;
      in.name = name;
      in.head = &l;
      define(src, src.instIndex, src.insts, in, size_t(fmt::patInstLast - fmt::patInst + 1), "instrument");
      for (const Line* i : b.body) instrumentLine(src.insts.back(), *i);
    } else if (k == "pattern") {
      // A pattern's position is itself the byte that plays it in a track, hence the limit of
      // trkPatLast + 1.
      define(src, src.patIndex, src.pats, Pattern{name, &l, {}, 0}, size_t(fmt::trkPatLast) + 1, "pattern");
      src.patternBodies.push_back({src.pats.size() - 1, b.body});
    } else {
      Song s;
      s.name = name;
      s.head = &l;
      s.effect = k == "effect";
      // At most 255 songs keep the count within its header byte.
      define(src, src.songIndex, src.songs, s, 255, "song");
      src.songBodies.push_back({src.songs.size() - 1, b.body});
    }
  }
}

// Patterns and songs are resolved once every file is read, so a block may
// use a name defined anywhere.
void resolve(Sources& src) {
  // Patterns go first, because checkSong adds up their rows.
  for (auto& [i, lines] : src.patternBodies) {
    PatternBuilder pb{src.pats[i], src.instIndex};
    for (const Line* l : lines)
      for (const std::string& w : l->words()) pb.word(*l, w);
    if (src.pats[i].rows == 0) src.pats[i].head->fail("pattern \"" + src.pats[i].name + "\" plays no rows");
  }
  for (auto& [i, lines] : src.songBodies) {
    for (const Line* l : lines) songLine(src, src.songs[i], *l);
    checkSong(src, src.songs[i]);
  }
}

// ---- the image

struct Image {
  std::vector<uint8_t> bytes;

  // The offset the next byte will get, counted from the start of the image.
  uint16_t here() const { return uint16_t(bytes.size()); }
  void put(uint8_t b) { bytes.push_back(b); }
  // Low byte first, the same order setWord uses.
  void word(uint16_t w) {
    put(uint8_t(w & 0xFF));
    put(uint8_t(w >> 8));
  }
  // Overwrites two bytes that must already exist; assemble reserves the tables and fills in their
  // offsets as the data lands.
  void setWord(size_t at, uint16_t w) {
    bytes[at] = uint8_t(w & 0xFF);
    bytes[at + 1] = uint8_t(w >> 8);
  }
};

// Appends count, loop position and values, and returns where they start: 15 12 | 8 becomes 3, 2,
// 15, 12, 8. An absent sequence returns 0, which cannot be a real offset because the header lies
// there.
uint16_t putSequence(Image& img, const std::optional<SeqData>& q) {
  if (!q) return 0;
  const uint16_t at = img.here();
  img.put(uint8_t(q->values.size()));
  img.put(q->loop);
  for (uint8_t v : q->values) img.put(v);
  return at;
}

// Appends one track as pattern bytes and two-byte transpositions, then a jump to the loop point or
// an end mark. The jump target is an offset from the start of the image, not of the track.
uint16_t putTrack(Image& img, const std::vector<TrackItem>& t, bool loops) {
  const uint16_t at = img.here();
  const bool transposes =
      std::any_of(t.begin(), t.end(), [](const TrackItem& i) { return i.kind == TrackItem::Transpose; });
  const bool marked =
      std::any_of(t.begin(), t.end(), [](const TrackItem& i) { return i.kind == TrackItem::Loop; });
  uint16_t loopAt = at;
  int transpose = 0;
  auto loopPoint = [&] {
    // Taken before the transposition is written, so the jump lands on it and each pass sets it
    // again.
    loopAt = img.here();
    // Coming round again, the loop must start in the key it had the first time.
    if (transposes && loops) {
      // In "t+5 verse loop chorus t+7 chorus" this writes 5 again at the loop point; without it
      // the second pass would start its first chorus at +7.
      img.put(fmt::trkTranspose);
      img.put(uint8_t(int8_t(transpose)));
    }
  };
  // With no mark the whole track is the loop, and transpose is still 0 here.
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

// Lays out header and command table, then the song, instrument and pattern tables, then the
// sequences, patterns and tracks they point to. All tables are sized before data is appended, so
// an offset from here() stays right. whole is the line blamed when the image is too big.
std::vector<uint8_t> assemble(const Sources& src, const Line& whole) {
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
      if (it == src.songIndex.end()) cmd->line->fail("unknown song \"" + cmd->song + "\"");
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
    // putSequence may make the byte vector reallocate; that is harmless because setWord gets an
    // index, not a pointer, and writes after it returns.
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
      // An unused channel gets offset 0. The jump is written for flagLoop; the other modes close
      // their tracks with an end mark.
      const uint16_t t = s.tracks[ch].empty() ? 0 : putTrack(img, s.tracks[ch], s.flags & fmt::flagLoop);
      img.setWord(a + fmt::songTracks + 2 * ch, t);
    }
  }
  // Offsets are cut to 16 bits during the build, but an image long enough for that to matter fails
  // here, where the full size is tested.
  if (img.bytes.size() > imageSize) {
    whole.fail("the music needs " + std::to_string(img.bytes.size()) + " bytes, the sound ROM holds " +
                    std::to_string(imageSize));
  }
  img.bytes.resize(imageSize, 0);
  return img.bytes;
}

}  // namespace

std::vector<uint8_t> buildSound(const fs::path& romRoot) {
  // Stands for the folder as a whole, so its errors read "music:0: ...".
  const Line folder{"music", 0, {}, {}, {}, {}};
  std::vector<Source> files;
  // sourceFiles sorts the names, which fixes the numbering of songs, instruments and patterns and
  // so the bytes of the image.
  for (const std::string& rel : sourceFiles(romRoot, "music")) files.push_back(readSource(romRoot, rel));
  if (files.empty()) folder.fail("no music sources (*.txt)");
  // The blocks keep pointers to their lines: files is not changed from here on.
  Sources src;
  for (const Source& f : files) readBlocks(src, f);
  resolve(src);
  return assemble(src, folder);
}

}  // namespace rom
