/*
 * Describes the board's two banks of DIP switches as constant data, with no logic of its own. Each
 * field picks its bank by position in the bank list, so 0 means SW1 and 1 means SW2, and
 * reordering the banks would move every field to the wrong switches. Within a bank a mask marks
 * the field's bits, and each setting pairs a value with the label for it. The table is private to
 * this source and is reached through the one pointer defined at the end.
 */
#include "game/program/dipspec.h"

#include "game/contract.h"

namespace game {

namespace {

// Every field lists its factory value first. Switches read 0 when ON.
const dipui::Spec kestroveDIPs{
    .Title = "KESTROVE DIP SWITCHES",
    .Banks =
        {
            {.Name = "SW1", .Port = "DSW1", .Default = Dsw1Default, .Switch = {1, 2, 3, 4, 5, 6, 7, 0}},
            {.Name = "SW2", .Port = "DSW2", .Default = Dsw2Default, .Switch = {1, 2, 3, 4, 5, 6, 7, 8}},
        },
    .Fields =
        {
            {.Bank = 0,
             .Mask = DipDifficulty,
             .Name = "DIFFICULTY",
             .Settings = {{DifficultyNormal, "NORMAL"},
                          {DifficultyHard, "HARD"},
                          {DifficultyHarder, "HARDER"},
                          {DifficultyEasy, "EASY"}}},
            {.Bank = 0,
             .Mask = DipLives,
             .Name = "LIVES",
             .Settings = {{Lives3, "3"}, {Lives4, "4"}, {Lives5, "5"}, {Lives2, "2"}}},
            {.Bank = 0,
             .Mask = DipBonusLife,
             .Name = "BONUS LIFE",
             .Settings = {{Bonus10000, "10000"}, {Bonus20000, "20000"}, {Bonus30000, "30000"}, {BonusNone, "NONE"}}},
            {.Bank = 0,
             .Mask = DipCabinet,
             .Name = "CABINET",
             .Settings = {{CabinetUpright, "UPRIGHT"}, {CabinetCocktail, "COCKTAIL"}}},
            {.Bank = 1,
             .Mask = DipCoinage,
             .Name = "COINAGE",
             .Settings = {{Coin1Play1, "1 COIN 1 PLAY"},
                          {Coin1Play2, "1 COIN 2 PLAYS"},
                          {Coin2Play1, "2 COINS 1 PLAY"},
                          {FreePlay, "FREE PLAY"}}},
            {.Bank = 1,
             .Mask = DipDemoSounds,
             .Name = "DEMO SOUNDS",
             .Settings = {{DemoSoundsOn, "ON"}, {DemoSoundsOff, "OFF"}}},
            {.Bank = 1,
             .Mask = DipCreatureSpeed,
             .Name = "CREATURE SPEED",
             .Settings = {{CreaturesNormal, "NORMAL"}, {CreaturesFast, "FAST"}}},
            // Service mode takes over the board at power-on instead of the game.
            {.Bank = 1,
             .Mask = DipService,
             .Name = "SERVICE MODE",
             .Settings = {{ServiceOff, "OFF"}, {ServiceOn, "ON", true}}},
        },
    .Notes =
        {
            "THE FACTORY SETTINGS ARE THE BOARD'S OWN AS SHIPPED. CHANGES ARE KEPT WITH YOUR "
            "OTHER SETTINGS.",
            "F4 RESETS THE MACHINE AT ANY TIME.",
        },
};

}  // namespace

// Points at a table with static storage, so it is never null and nobody has to free it. Both the
// pointer and what it points to are const. A const at namespace scope is private to its source
// unless an extern declaration comes first, so other sources can link to this name only with such
// a declaration in view here.
const dipui::Spec* const DIPSpec = &kestroveDIPs;

}  // namespace game
