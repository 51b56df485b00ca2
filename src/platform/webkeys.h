// Keys held by the page's own controls (the on-screen pad and buttons of a
// touch screen): the page calls kestrovePageKey with a key's name (KeyName)
// as a finger goes down and comes up, and every update reads them as if they
// were on the keyboard. Several fingers may hold one key; it is up when the
// last one leaves.
#pragma once

#include "platform/input.h"

namespace platform {

// Adds the page's keys to an update's input: held while any finger holds
// them, pressed when one went down since the previous update.
void addPageKeys(Input& in);

// The page's wish for the shape of the picture (tall in portrait, wide in
// landscape), and a view key pressed now and then until the program's layout
// has that shape (or a few presses did not bring it), so that turning a
// phone shows the view that fills it. Called with the layout of every draw;
// the page sees the layout as Module.kestroveLogical ("384x216").
void followPageShape(int64_t logicalW, int64_t logicalH);

}  // namespace platform
