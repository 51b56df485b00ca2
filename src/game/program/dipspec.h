// The game's operator settings as the DIP switch editor shows them.
#pragma once

#include "dipui/model.h"

namespace game {

// Complete before main runs; never changed afterwards.
extern const dipui::Spec* const DIPSpec;

}  // namespace game
