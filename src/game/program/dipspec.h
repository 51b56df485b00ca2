// The game's operator settings as the DIP switch editor shows them: their
// table is declared in the contract (game::DIPSpec) and defined in dipspec.cpp.
#pragma once

#include "dipui/model.h"
#include "game/contract.h"
