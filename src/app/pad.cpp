#include "app/pad.h"

namespace app {

namespace {

// Standard-layout button numbers the tracker reads.
constexpr int padA = 0, padB = 1, padX = 2, padY = 3;
constexpr int padLB = 4, padRB = 5, padBack = 8, padStart = 9, padL3 = 10, padR3 = 11;
constexpr int padUp = 12, padDown = 13, padLeft = 14, padRight = 15, padGuide = 16;

// The stick counts as a direction only beyond half its travel; exactly half is
// still centre, so a worn stick resting near the edge does not drift.
constexpr double stickDead = 0.5;

constexpr int64_t quitPolls = 60;  // Back + Start held this long ends the run (1 s)
constexpr int64_t coinPolls = 40;  // a Back press this long or longer is no coin

// The merged levels that feed chords and edges rather than padState directly.
struct rawLevels {
  bool back = false, start = false, rb = false, lb = false, r3 = false, l3 = false, guide = false;
};

void mergePad(const platform::Gamepad& p, padState& s, rawLevels& raw) {
  const auto& btn = p.button;
  double x = p.axis[0], y = p.axis[1];
  s.left = s.left || btn[padLeft] || x < -stickDead;
  s.right = s.right || btn[padRight] || x > stickDead;
  s.up = s.up || btn[padUp] || y < -stickDead;
  s.down = s.down || btn[padDown] || y > stickDead;
  s.a = s.a || btn[padA];
  s.b = s.b || btn[padB];
  s.fire = s.a || s.b;
  raw.back = raw.back || btn[padBack];
  raw.start = raw.start || btn[padStart];
  raw.rb = raw.rb || btn[padRB];
  raw.lb = raw.lb || btn[padLB];
  raw.r3 = raw.r3 || btn[padR3];
  raw.l3 = raw.l3 || btn[padL3];
  raw.guide = raw.guide || btn[padGuide];
  if (btn[padX] || btn[padY]) s.start2 = true;
}

// True in the poll where the button goes down; prev follows the level.
bool risingEdge(bool held, bool& prev) {
  bool edge = held && !prev;
  prev = held;
  return edge;
}

}  // namespace

padState padTracker::poll(const std::vector<platform::Gamepad>& pads) {
  connected = false;
  padState s;
  rawLevels raw;
  for (const auto& p : pads) {
    if (!p.standard) continue;  // an unmapped pad's numbers mean nothing
    connected = true;
    mergePad(p, s, raw);
  }
  buttons(raw.back, raw.start, s);
  // X or Y during the quit chord must not start a two-player game on the way out.
  if (raw.back && raw.start) s.start2 = false;
  s.view = risingEdge(raw.rb, prevView);
  s.relaxed = risingEdge(raw.lb, prevLB);
  s.plus = risingEdge(raw.r3, prevR3);
  s.dips = risingEdge(raw.l3, prevL3);
  s.pause = risingEdge(raw.guide, prevGuide);
  last = s;
  return s;
}

void padTracker::buttons(bool back, bool start, padState& s) {
  if (back && start) {
    ++bothHeld;
    selUsed = true;  // this Back press is spent on the chord: no coin when it ends
    s.quit = bothHeld >= quitPolls;
  } else {
    bothHeld = 0;
    s.quit = false;
  }
  s.start1 = start && !back && !selUsed;
  if (back) ++selHeld;
  if (!back && prevSel) {
    // A long press is taken as a change of mind, not a coin.
    s.coin = !selUsed && selHeld < coinPolls;
    selHeld = 0;
    selUsed = false;
  } else {
    s.coin = false;
  }
  prevSel = back;
}

}  // namespace app
