// Keys held by the page's own controls (the on-screen pad and buttons of a
// touch screen): the page calls kestrovePageKey with a key's name (KeyName)
// as a finger goes down and comes up, and every update reads them as if they
// were on the keyboard. Several fingers may hold one key; it is up when the
// last one leaves. The page's shape needs no word: the program's layout
// follows the canvas's (a tall one shows the tall view).
#pragma once

#include "platform/input.h"

namespace platform {

// Adds the page's keys to an update's input: held while any finger holds
// them, pressed when one went down since the previous update.
void addPageKeys(Input& in);

// Tells the page what the program shows, with the layout of every draw: the
// logical size as Module.kestroveLogical ("384x216"), and whether the
// picture is the switch editor's, which takes touches all over
// (Module.kestroveEditing, and Kestrove.editorShown(on) on a change), so
// that the page's controls leave it free.
void tellPage(int64_t logicalW, int64_t logicalH, bool editing);

}  // namespace platform
