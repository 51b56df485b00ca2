// The full-frame DIP switch editor: a picture of each bank with its levers,
// the setting fields with their values, the notes and three buttons, drawn
// into the 384 × 216 landscape image; plus the small launcher button. It keeps
// no copy of the port bytes: every read and write goes through its owner's
// hooks, so it never goes stale when the owner replaces the board.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dipui/draw.h"
#include "dipui/model.h"
#include "rgba/rgba.h"

namespace dipui {

// What a Hit is.
inline constexpr int64_t hitSwitch = 0;    // one fitted switch of a bank
inline constexpr int64_t hitField = 1;     // one setting field row
inline constexpr int64_t hitReset = 2;     // the RESET button
inline constexpr int64_t hitDefaults = 3;  // the DEFAULTS button
inline constexpr int64_t hitClose = 4;     // the CLOSE button

// One clickable and focusable item; fields its kind does not use are 0.
struct Hit {
  Rect R;
  int64_t kind = 0;
  int64_t bank = 0;  // switch: the bank index
  int64_t bit = 0;   // switch: the bit index in the bank's byte
  int64_t fld = 0;   // field row: the index into Spec::Fields
  bool operator==(const Hit&) const = default;
};

inline constexpr rgba::Color bgCol{18, 60, 34, 255};
inline constexpr rgba::Color bankCol{190, 30, 30, 255};
inline constexpr rgba::Color bankEdgeCol{120, 15, 15, 255};
inline constexpr rgba::Color slotCol{70, 10, 10, 255};
inline constexpr rgba::Color knobCol{245, 245, 235, 255};
inline constexpr rgba::Color panelCol{50, 70, 55, 255};
inline constexpr rgba::Color edgeCol{80, 110, 85, 255};
inline constexpr rgba::Color focusCol{255, 220, 60, 255};
inline constexpr rgba::Color resetCol{170, 25, 25, 255};
inline constexpr rgba::Color titleCol{255, 220, 60, 255};
inline constexpr rgba::Color labelCol{120, 220, 90, 255};
inline constexpr rgba::Color textCol{255, 255, 255, 255};
inline constexpr rgba::Color dimCol{120, 130, 120, 255};
inline constexpr rgba::Color warnCol{235, 60, 50, 255};
inline constexpr rgba::Color resetEdgeCol{255, 120, 120, 255};
inline constexpr rgba::Color offFillCol{22, 26, 22, 255};
inline constexpr rgba::Color offEdgeCol{45, 52, 45, 255};
inline constexpr rgba::Color offTextCol{70, 78, 70, 255};

using GetHook = std::function<uint8_t(int64_t bank)>;
using SetHook = std::function<void(int64_t bank, uint8_t v)>;

struct Screen {
  const dipui::Spec* Spec = nullptr;
  GetHook Get;                               // required
  SetHook Set;                               // required
  std::function<void()> OnReset;             // resets the board
  std::function<void()> Changed;             // the user changed the bytes
  std::function<void(const std::string&)> Say;  // a short notice for the user
  bool Open = false;
  int64_t Focus = -1;         // index into Hits(); -1 for none
  std::vector<uint8_t> Boot;  // each bank's byte at the last reset
  int64_t Frames = 0;         // set by the owner before each Draw; drives the blink

  // The items in navigation order: fitted switches bank by bank, the fields,
  // RESET, DEFAULTS, CLOSE. Depends only on the switch description.
  std::vector<Hit> Hits() const;
  // The same list, rebuilt in the screen's own storage: after the first call
  // it allocates nothing. Valid until the next call.
  const std::vector<Hit>& hitList() const;
  // The first item containing (x, y), else -1.
  int64_t At(int64_t x, int64_t y) const;
  void Hover(int64_t x, int64_t y);
  bool ClickAt(int64_t x, int64_t y);
  void Activate();
  void Move(int64_t step);
  void Click(const Hit& h);
  // Writes a bank's byte and tells the owner.
  void set(int64_t bank, uint8_t v);
  void Snapshot();
  // Some bank's byte differs from Boot.
  bool Pending() const;
  // Every bank's byte is its factory value.
  bool AtDefaults() const;
  void Reset();
  void Draw(rgba::Image& img) const;
  // Draw, but only when the picture would differ from the one the last
  // DrawKept put into img. The owner calls Forget whenever anything else may
  // have drawn into img since.
  void DrawKept(rgba::Image& img) const;
  void Forget() const { drawn.valid = false; }
  void DrawButton(rgba::Image& img, Rect r, bool hot, bool disabled) const;

  // The switches a field occupies, as "SW1-5", "SW1-1,2" or "SW2-2..4".
  std::string switchRange(const Field& f) const;
  // The same into out, reusing its storage.
  void switchRangeInto(const Field& f, std::string& out) const;

  // Layout. With more than two banks everything is packed tighter.
  bool compact() const;
  int64_t bankY(int64_t k) const;  // caption at −4, body from +4
  int64_t bankBodyH() const;
  int64_t slotTop(int64_t k) const;
  int64_t resetY() const;
  int64_t rowH() const;  // pitch of the field rows

  // Storage reused from frame to frame, so drawing allocates nothing.
  mutable std::vector<Hit> hitStore;
  mutable std::string textStore;

  // What the last DrawKept drew from, and into which image.
  struct drawnFrom {
    bool valid = false;
    const uint8_t* pix = nullptr;
    int64_t stride = 0;
    rgba::Rectangle rect{};
    const dipui::Spec* spec = nullptr;
    int64_t focus = -1;
    bool prompt = false;
    std::vector<uint8_t> bytes, boot;
  };
  mutable drawnFrom drawn;
};

// A closed screen with no focus and Boot holding the bytes at creation.
std::unique_ptr<Screen> New(const Spec* spec, GetHook get, SetHook set);

}  // namespace dipui
