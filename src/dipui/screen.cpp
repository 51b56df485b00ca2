/*
 * Lays out and draws the DIP switch editor and acts on its input. Everything hangs on the hit
 * list, built from Spec in a fixed order: fitted switches bank by bank, then fields, then the
 * three buttons. Focus is an index into that list, so pointer, key movement and drawing must agree
 * on the order. Clicks read bytes through Get and write them through Set; Boot keeps the bytes as
 * they were at creation or the last reset, and the difference drives the change marks. DrawKept
 * skips painting when nothing the picture depends on has changed.
 */
#include "dipui/screen.h"

#include <algorithm>
#include <cstdio>

namespace dipui {

namespace {

constexpr std::string_view subtitle =
    "CLICK A SWITCH OR A SETTING. THE GAME READS THEM AT START UP, SO PRESS RESET.";
constexpr std::string_view keysNote = "TAB OR ESC CLOSES. ARROWS / D-PAD MOVE, ENTER / A CHANGES.";
constexpr std::string_view prompt = "RESET TO APPLY CHANGES";

// Notes start at x 136, so a full line ends at 380, inside the 384-pixel picture.
constexpr int64_t notesWidth = 244;
constexpr int64_t notesLastY = 208;  // no note line starts below this
constexpr int64_t lineGap = 8;

// Left edge and width of switch m's item; the items of a bank tile its body
// (x 14 … 119), the outer two taking up the body's margins.
int64_t switchHitX(int64_t m) { return m == 1 ? 14 : 12 * m + 7; }
// Switch 1 covers x 14 to 30, switch 2 starts at 31, and switch 8 runs from 103 to 119.
int64_t switchHitW(int64_t m) { return m == 1 || m == 8 ? 17 : 12; }

void captionInto(const Bank& b, uint8_t v, std::string& out) {
  // Two digits and the terminator; a byte never needs more.
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", v);
  out.assign(b.Name);
  out += "  (";
  out += b.Port;
  out += ' ';
  out += hex;
  out += ')';
}

// Appends n in decimal without making a string of it.
void appendNumber(std::string& out, int64_t n) {
  // The longest 64-bit value takes 20 characters with its sign, plus the terminator.
  char digits[24];
  const int len = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
  out.append(digits, static_cast<size_t>(len));
}

}  // namespace

bool Screen::compact() const { return Spec->Banks.size() > 2; }
// Two banks start at 34 and 112; three start at 34, 79 and 124, and the third one's numbers end at
// 160, just above the reset prompt at 164.
int64_t Screen::bankY(int64_t k) const { return 34 + (compact() ? 45 : 78) * k; }
int64_t Screen::bankBodyH() const { return compact() ? 26 : 30; }
int64_t Screen::slotTop(int64_t k) const { return bankY(k) + (compact() ? 6 : 8); }
int64_t Screen::resetY() const { return compact() ? 172 : 164; }

// Picks the tallest row with which the fields fit in 150 pixels: 10 fields get 15, 11 get 13
// because 11 × 14 is 154. From 13 fields on the height stays at 11.
int64_t Screen::rowH() const {
  const auto n = static_cast<int64_t>(Spec->Fields.size());
  for (int64_t h : {15, 14, 13, 12}) {
    if (n * h <= 150) return h;
  }
  return 11;
}

std::vector<Hit> Screen::Hits() const { return hitList(); }

// Refills the shared hitStore on each call and returns a reference to it, so a later call rewrites
// what an earlier caller still holds.
const std::vector<Hit>& Screen::hitList() const {
  std::vector<Hit>& hits = hitStore;
  hits.clear();
  for (size_t k = 0; k < Spec->Banks.size(); k++) {
    const auto bank = static_cast<int64_t>(k);
    for (int64_t m = 1; m <= 8; m++) {
      const int64_t i = Spec->Banks[k].bitFor(m);
      // A switch that drives no bit gets no entry; drawBank has to skip the same ones to keep its
      // index in step.
      if (i < 0) continue;
      hits.push_back({.R = {switchHitX(m), bankY(bank) + 4, switchHitW(m), bankBodyH() + 10},
                      .kind = hitSwitch,
                      .bank = bank,
                      .bit = i});
    }
  }
  for (size_t j = 0; j < Spec->Fields.size(); j++) {
    const auto fld = static_cast<int64_t>(j);
    // The two pixels left out of the height form a gap between rows that belongs to no item.
    hits.push_back({.R = {136, 34 + fld * rowH(), 236, rowH() - 2}, .kind = hitField, .fld = fld});
  }
  // These three stay last and in this order, because Draw finds them as n - 3, n - 2 and n - 1.
  hits.push_back({.R = {14, resetY(), 112, 18}, .kind = hitReset});
  hits.push_back({.R = {14, resetY() + 24, 54, 14}, .kind = hitDefaults});
  hits.push_back({.R = {72, resetY() + 24, 54, 14}, .kind = hitClose});
  return hits;
}

int64_t Screen::At(int64_t x, int64_t y) const {
  const std::vector<Hit>& hits = hitList();
  for (size_t i = 0; i < hits.size(); i++) {
    const Rect& r = hits[i].R;
    if (r.X <= x && x < r.X + r.W && r.Y <= y && y < r.Y + r.H) return static_cast<int64_t>(i);
  }
  return -1;
}

void Screen::Hover(int64_t x, int64_t y) {
  const int64_t i = At(x, y);
  // Over empty space the focus stays put, so key movement goes on from the last item.
  if (i >= 0) Focus = i;
}

bool Screen::ClickAt(int64_t x, int64_t y) {
  const int64_t i = At(x, y);
  if (i < 0) return false;
  Focus = i;
  // Copied because Click runs the owner's hooks, and one that asks for the hit list would rewrite
  // the storage under a reference.
  const Hit h = hitList()[static_cast<size_t>(i)];
  Click(h);
  return true;
}

void Screen::Activate() {
  const std::vector<Hit>& hits = hitList();
  if (Focus >= 0 && Focus < static_cast<int64_t>(hits.size())) {
    const Hit h = hits[static_cast<size_t>(Focus)];
    Click(h);
  }
}

void Screen::Move(int64_t step) {
  // With nothing focused, the first move lands on item 0 whatever its direction.
  if (Focus < 0) {
    Focus = 0;
    return;
  }
  const auto n = static_cast<int64_t>(hitList().size());
  // Adding n brings a negative remainder back into range: with 20 items, a step of -1 from 0 gives
  // 19. The buttons keep n at 3 or more, so the division is never by zero.
  Focus = (n + (Focus + step) % n) % n;
}

void Screen::Click(const Hit& h) {
  switch (h.kind) {
    case hitSwitch: {
      // Flips just the one bit: 0xFF with bit 2 becomes 0xFB, which reads as that switch being ON.
      const uint8_t v = Get(h.bank);
      set(h.bank, static_cast<uint8_t>(v ^ (1u << h.bit)));
      return;
    }
    case hitField: {
      const Field& f = Spec->Fields[static_cast<size_t>(h.fld)];
      const auto n = static_cast<int64_t>(f.Settings.size());
      // Guards both the remainder by n and the fallback to setting 0 below.
      if (n == 0) return;
      const uint8_t v = Get(f.Bank);
      const int64_t i = f.match(v);
      // The last setting wraps to the first, and bits that match none also go to the first. With
      // mask 0x0C, byte 0xF7 and next 0x08, the other bits are kept and the result is 0xFB.
      const uint8_t next = f.Settings[static_cast<size_t>(i < 0 ? 0 : (i + 1) % n)].Value;
      set(f.Bank, static_cast<uint8_t>((v & ~f.Mask) | next));
      return;
    }
    case hitReset:
      Reset();
      return;
    case hitDefaults:
      // One Changed for the whole batch, so the owner saves once.
      for (size_t i = 0; i < Spec->Banks.size(); i++) {
        Set(static_cast<int64_t>(i), Spec->Banks[i].Default);
      }
      if (Changed) Changed();
      if (Say) Say("FACTORY SETTINGS");
      return;
    case hitClose:
      Open = false;
      return;
  }
}

// Changed runs after Set, so an owner that reads the ports from it sees the new byte.
void Screen::set(int64_t bank, uint8_t v) {
  Set(bank, v);
  if (Changed) Changed();
}

void Screen::Snapshot() {
  Boot.clear();
  for (size_t i = 0; i < Spec->Banks.size(); i++) Boot.push_back(Get(static_cast<int64_t>(i)));
}

bool Screen::Pending() const {
  for (size_t i = 0; i < Spec->Banks.size(); i++) {
    // A bank without a Boot entry counts as changed. Since values are compared, switching
    // something back clears the pending state.
    if (i >= Boot.size() || Get(static_cast<int64_t>(i)) != Boot[i]) return true;
  }
  return false;
}

bool Screen::AtDefaults() const {
  for (size_t i = 0; i < Spec->Banks.size(); i++) {
    if (Get(static_cast<int64_t>(i)) != Spec->Banks[i].Default) return false;
  }
  return true;
}

void Screen::Reset() {
  if (OnReset) OnReset();
  // Taken after the hook, so Boot holds what the ports read once the reset has run.
  Snapshot();
  if (Say) Say("MACHINE RESET");
}

std::string Screen::switchRange(const Field& f) const {
  std::string out;
  switchRangeInto(f, out);
  return out;
}

void Screen::switchRangeInto(const Field& f, std::string& out) const {
  const Bank& b = Spec->Banks[static_cast<size_t>(f.Bank)];
  // Both start outside 1 to 8, so the first masked bit replaces them.
  int64_t lo = 9, hi = 0;
  for (size_t i = 0; i < 8; i++) {
    if ((f.Mask >> i & 1) == 0) continue;
    lo = std::min(lo, b.Switch[i]);
    hi = std::max(hi, b.Switch[i]);
  }
  out.assign(b.Name);
  out += '-';
  appendNumber(out, lo);
  if (lo == hi) return;
  // With bank name "SW1", switch 3 gives "SW1-3", 3 and 4 give "SW1-3,4", and 3 to 6 give
  // "SW1-3..6".
  out += hi - lo == 1 ? "," : "..";
  appendNumber(out, hi);
}

namespace {

// Bank k with its levers; `index` counts the fitted switches drawn so far,
// which is each switch's index in the hit list.
void drawBank(const Screen& s, rgba::Image& img, int64_t k, int64_t focused, int64_t& index) {
  const Bank& b = s.Spec->Banks[static_cast<size_t>(k)];
  const int64_t y = s.bankY(k), h = s.bankBodyH(), top = s.slotTop(k);
  const uint8_t v = s.Get(k);

  Box(img, {14, y + 4, 106, h}, bankCol, bankEdgeCol);
  DrawText(img, 124, y + 6, "ON", knobCol, 1);
  DrawText(img, 124, y + h - 3, "OFF", dimCol, 1);
  // One scratch string serves captions and switch ranges alike, so the caption must be drawn and
  // measured before anything else fills it.
  std::string& cap = s.textStore;
  captionInto(b, v, cap);
  DrawText(img, 14, y - 4, cap, textCol, 1);
  const auto boot = static_cast<size_t>(k);
  if (boot >= s.Boot.size() || v != s.Boot[boot]) {
    DrawText(img, 14 + TextWidth(cap, 1) + 8, y - 4, "CHANGED", warnCol, 1);
  }

  for (int64_t m = 1; m <= 8; m++) {
    const int64_t x = 12 * m;
    Fill(img, {x + 8, top, 10, 22}, slotCol);
    const int64_t i = b.bitFor(m);
    if (i < 0) {
      // The position is marked with a dash, and index is left alone because the hit list has no
      // entry for it.
      DrawText(img, x + 12, y + h + 6, "-", dimCol, 1);
      continue;
    }
    const bool off = (v >> i & 1) != 0;
    // A set bit means OFF, so the knob goes to the lower half of the slot; a clear bit puts it at
    // the top.
    Fill(img, {x + 10, top + (off ? 11 : 2), 6, 9}, knobCol);
    const char number[1] = {static_cast<char>('0' + m)};
    DrawText(img, x + 12, y + h + 6, std::string_view(number, 1), textCol, 1);
    if (focused == index) Outline(img, {x + 7, top - 1, 12, 24}, focusCol);
    index++;
  }
}

void drawField(const Screen& s, rgba::Image& img, const Hit& h, bool focused, int64_t labelW) {
  const Field& f = s.Spec->Fields[static_cast<size_t>(h.fld)];
  const Rect& r = h.R;
  const uint8_t v = s.Get(f.Bank);
  const int64_t ty = r.Y + (r.H - 5) / 2;

  Box(img, r, panelCol, focused ? focusCol : edgeCol);
  DrawText(img, r.X + 4, ty, f.Name, labelCol, 1);
  s.switchRangeInto(f, s.textStore);
  DrawText(img, r.X + labelW, ty, s.textStore, dimCol, 1);
  const std::string_view t = f.describe(v);
  const int64_t i = f.match(v);
  // Bits that match no setting are never shown as a warning.
  const bool warn = i >= 0 && f.Settings[static_cast<size_t>(i)].Warn;
  DrawText(img, r.X + r.W - TextWidth(t, 1) - 4, ty, t, warn ? warnCol : textCol, 1);
}

// Draws one note's lines from y on; false once y has passed the last line.
bool drawNote(rgba::Image& img, std::string_view note, int64_t& y) {
  lineWrap w{note, notesWidth};
  for (std::string_view piece; w.next(piece);) {
    // Tested before each line, so a long note can stop partway; false also ends the notes after
    // it.
    if (y > notesLastY) return false;
    DrawText(img, 136, y, piece, dimCol, 1);
    y += lineGap;
  }
  return true;
}

void drawNotes(const Screen& s, rgba::Image& img) {
  int64_t y = static_cast<int64_t>(s.Spec->Fields.size()) * s.rowH() + 38;
  for (const std::string& note : s.Spec->Notes) {
    if (!drawNote(img, note, y)) return;
  }
  // Drawn last, so the key help is the first thing to go when the notes fill the space.
  drawNote(img, keysNote, y);
}

void drawPanelButton(rgba::Image& img, const Hit& h, bool focused, std::string_view label) {
  Box(img, h.R, panelCol, focused ? focusCol : edgeCol);
  Centred(img, h.R, label, 1, textCol);
}

}  // namespace

void Screen::Draw(rgba::Image& img) const {
  Fill(img, {0, 0, 384, 216}, bgCol);
  DrawText(img, 14, 8, Spec->Title, titleCol, 2);
  DrawText(img, 14, 22, subtitle, dimCol, 1);

  const std::vector<Hit>& hits = hitList();
  const auto n = static_cast<int64_t>(hits.size());
  // A focus outside the list is drawn as no focus; the stored value is left alone.
  const int64_t f = Focus >= 0 && Focus < n ? Focus : -1;

  int64_t index = 0;
  for (size_t k = 0; k < Spec->Banks.size(); k++) {
    drawBank(*this, img, static_cast<int64_t>(k), f, index);
  }

  int64_t labelW = 76;
  // Names start 4 pixels in, so adding 14 leaves 10 clear before the switch range. A 16-character
  // name is 63 wide and moves the column from 76 to 77.
  for (const Field& fld : Spec->Fields) labelW = std::max(labelW, TextWidth(fld.Name, 1) + 14);
  for (int64_t i = 0; i < n; i++) {
    const Hit& h = hits[static_cast<size_t>(i)];
    if (h.kind == hitField) drawField(*this, img, h, f == i, labelW);
  }

  drawNotes(*this, img);

  const Hit& reset = hits[static_cast<size_t>(n - 3)];
  Box(img, reset.R, resetCol, f == n - 3 ? focusCol : resetEdgeCol);
  Centred(img, reset.R, "RESET", 2, knobCol);
  // Shown for 20 frames, hidden for 20: a third of a second each at 60 updates a second.
  if (Pending() && (Frames / 20) % 2 == 0) {
    DrawText(img, reset.R.X, reset.R.Y - 8, prompt, warnCol, 1);
  }
  drawPanelButton(img, hits[static_cast<size_t>(n - 2)], f == n - 2, "DEFAULTS");
  drawPanelButton(img, hits[static_cast<size_t>(n - 1)], f == n - 1, "CLOSE");
}

void Screen::DrawKept(rgba::Image& img) const {
  // The picture follows from the focus, each bank's byte, Boot and the
  // prompt's blink phase alone; the layout from Spec.
  const size_t banks = Spec->Banks.size();
  // Must stay the same test as in Draw, or the prompt would blink without a repaint.
  const bool prompt = Pending() && (Frames / 20) % 2 == 0;
  // The pixels are assumed to still hold the last drawing, and Spec is compared by address, so
  // painting over the image or editing the Spec in place goes unnoticed here.
  bool same = drawn.valid && drawn.pix == img.Pix.data() && drawn.stride == img.Stride && drawn.rect == img.Rect &&
              drawn.spec == Spec && drawn.focus == Focus && drawn.prompt == prompt && drawn.boot == Boot &&
              drawn.bytes.size() == banks;
  for (size_t k = 0; same && k < banks; k++) same = drawn.bytes[k] == Get(static_cast<int64_t>(k));
  if (same) return;
  Draw(img);
  drawn.valid = true;
  drawn.pix = img.Pix.data();
  drawn.stride = img.Stride;
  drawn.rect = img.Rect;
  drawn.spec = Spec;
  drawn.focus = Focus;
  drawn.prompt = prompt;
  drawn.boot = Boot;
  drawn.bytes.resize(banks);
  for (size_t k = 0; k < banks; k++) drawn.bytes[k] = Get(static_cast<int64_t>(k));
}

void Screen::DrawButton(rgba::Image& img, Rect r, bool hot, bool disabled) const {
  // The star compares with the factory bytes, not with Boot: it says the
  // settings are the user's own, whether applied yet or not.
  const std::string_view label = AtDefaults() ? "DIP SWITCHES" : "DIP SWITCHES *";
  if (disabled) {
    Box(img, r, offFillCol, offEdgeCol);
    Centred(img, r, label, 1, offTextCol);
    return;
  }
  Box(img, r, panelCol, hot ? focusCol : edgeCol);
  Centred(img, r, label, 1, textCol);
}

std::unique_ptr<Screen> New(const Spec* spec, GetHook get, SetHook set) {
  auto s = std::make_unique<Screen>();
  // The Spec is not copied and must outlive the screen.
  s->Spec = spec;
  s->Get = std::move(get);
  s->Set = std::move(set);
  // Needs Spec and Get in place, as it reads each bank's byte.
  s->Snapshot();
  // The storage drawing reuses, made now so that opening the editor in the
  // middle of a game allocates nothing: a hit for each switch and field and
  // the three buttons, the longest caption or switch range, each bank's byte.
  s->hitStore.reserve(8 * spec->Banks.size() + spec->Fields.size() + 3);
  // A starting capacity, not a limit: longer text still works but allocates.
  s->textStore.reserve(64);
  s->drawn.bytes.reserve(spec->Banks.size());
  s->drawn.boot.reserve(spec->Banks.size());
  return s;
}

}  // namespace dipui
