// The operator's settings, decoded from the switch banks as read at power-on.
// The masks and values are the board contract's, the same the DIP switch
// editor shows.
#include "game/program/kestrove.h"

namespace game::kes {

int difficulty(const Game& g) {
  switch (g.RAM[RamDsw1] & DipDifficulty) {
    case DifficultyNormal: return 1;
    case DifficultyHard: return 2;
    case DifficultyHarder: return 3;
    default: return 0;
  }
}

int startLives(const Game& g) {
  switch (g.RAM[RamDsw1] & DipLives) {
    case Lives3: return 3;
    case Lives4: return 4;
    case Lives5: return 5;
    default: return 2;
  }
}

int bonusLife(const Game& g) {
  switch (g.RAM[RamDsw1] & DipBonusLife) {
    case Bonus10000: return 10000;
    case Bonus20000: return 20000;
    case Bonus30000: return 30000;
    default: return 0;
  }
}

bool cocktail(const Game& g) { return (g.RAM[RamDsw1] & DipCabinet) == CabinetCocktail; }

int coinage(const Game& g) { return g.RAM[RamDsw2] & DipCoinage; }

bool freePlay(const Game& g) { return coinage(g) == FreePlay; }

bool demoSounds(const Game& g) { return (g.RAM[RamDsw2] & DipDemoSounds) == DemoSoundsOn; }

bool fastCreatures(const Game& g) { return (g.RAM[RamDsw2] & DipCreatureSpeed) == CreaturesFast; }

bool serviceMode(const Game& g) { return (g.RAM[RamDsw2] & DipService) == ServiceOn; }

}  // namespace game::kes
