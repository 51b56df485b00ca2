#include "game/program/dipspec.h"

namespace game {

namespace {

// Every field lists its factory value first. Switches read 0 when ON.
const dipui::Spec kestroveDIPs{
    .Title = "KESTROVE DIP SWITCHES",
    .Banks =
        {
            {.Name = "SW1", .Port = "DSW1", .Default = 0x3F, .Switch = {1, 2, 3, 4, 5, 6, 7, 0}},
            {.Name = "SW2", .Port = "DSW2", .Default = 0xEB, .Switch = {1, 2, 3, 4, 5, 6, 7, 8}},
        },
    .Fields =
        {
            {.Bank = 0,
             .Mask = 0x03,
             .Name = "DIFFICULTY",
             .Settings = {{0x03, "NORMAL"}, {0x02, "HARD"}, {0x01, "HARDER"}, {0x00, "EASY"}}},
            {.Bank = 0,
             .Mask = 0x0C,
             .Name = "LIVES",
             .Settings = {{0x0C, "3"}, {0x08, "4"}, {0x04, "5"}, {0x00, "2"}}},
            {.Bank = 0,
             .Mask = 0x30,
             .Name = "BONUS LIFE",
             .Settings = {{0x30, "10000"}, {0x20, "20000"}, {0x10, "30000"}, {0x00, "NONE"}}},
            {.Bank = 0,
             .Mask = 0x40,
             .Name = "CABINET",
             .Settings = {{0x00, "UPRIGHT"}, {0x40, "COCKTAIL"}}},
            {.Bank = 1,
             .Mask = 0x03,
             .Name = "COINAGE",
             .Settings = {{0x03, "1 COIN 1 PLAY"},
                          {0x02, "1 COIN 2 PLAYS"},
                          {0x01, "2 COINS 1 PLAY"},
                          {0x00, "FREE PLAY"}}},
            {.Bank = 1,
             .Mask = 0x04,
             .Name = "DEMO SOUNDS",
             .Settings = {{0x00, "ON"}, {0x04, "OFF"}}},
            {.Bank = 1,
             .Mask = 0x08,
             .Name = "CREATURE SPEED",
             .Settings = {{0x08, "NORMAL"}, {0x00, "FAST"}}},
            // Service mode takes over the board at power-on instead of the game.
            {.Bank = 1,
             .Mask = 0x80,
             .Name = "SERVICE MODE",
             .Settings = {{0x80, "OFF"}, {0x00, "ON", true}}},
        },
    .Notes =
        {
            "THE FACTORY SETTINGS ARE THE BOARD'S OWN AS SHIPPED. CHANGES ARE KEPT WITH YOUR "
            "OTHER SETTINGS.",
            "F4 RESETS THE MACHINE AT ANY TIME.",
        },
};

}  // namespace

const dipui::Spec* const DIPSpec = &kestroveDIPs;

}  // namespace game
