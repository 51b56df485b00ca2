// The game's reading of its switches agrees with what the DIP switch editor
// shows: for every field of DIPSpec and every byte of its bank, the setting the
// game acts on is the one the editor names.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/contract.h"
#include "game/program/dipspec.h"
#include "game/program/kestrove.h"
#include "game/program/fixture.h"

namespace {

using kestest::Board;
namespace kes = game::kes;

// Credits after one coin and after a second one, through the coin routine.
std::pair<int, int> creditsPerCoin(game::Game& g) {
  const game::Program& p = game::kestrove();
  g.RAM[kes::RamCredits] = 0;
  g.RAM[kes::RamCoinHalf] = 0;
  p.coin(g);
  const int one = g.RAM[kes::RamCredits];
  p.coin(g);
  return {one, g.RAM[kes::RamCredits]};
}

// Each setting as the game acts on it, in the editor's words.
struct Decoder {
  const char* field;
  std::string (*text)(game::Game& g);
};

const std::array<Decoder, 8> decoders = {{
    {"DIFFICULTY",
     [](game::Game& g) -> std::string {
       // The speed table's rows run EASY, NORMAL, HARD, HARDER.
       static const char* const names[] = {"EASY", "NORMAL", "HARD", "HARDER"};
       const int d = kes::difficulty(g);
       return d >= 0 && d < 4 ? names[d] : "bad " + std::to_string(d);
     }},
    {"LIVES", [](game::Game& g) { return std::to_string(kes::startLives(g)); }},
    {"BONUS LIFE",
     [](game::Game& g) {
       const int points = kes::bonusLife(g);
       return points == 0 ? std::string("NONE") : std::to_string(points);
     }},
    {"CABINET", [](game::Game& g) { return std::string(kes::cocktail(g) ? "COCKTAIL" : "UPRIGHT"); }},
    {"COINAGE",
     [](game::Game& g) -> std::string {
       if (kes::freePlay(g)) return "FREE PLAY";
       const auto [one, two] = creditsPerCoin(g);
       if (one == 1 && two == 2) return "1 COIN 1 PLAY";
       if (one == 2 && two == 4) return "1 COIN 2 PLAYS";
       if (one == 0 && two == 1) return "2 COINS 1 PLAY";
       return "credits " + std::to_string(one) + ", " + std::to_string(two);
     }},
    {"DEMO SOUNDS", [](game::Game& g) { return std::string(kes::demoSounds(g) ? "ON" : "OFF"); }},
    {"CREATURE SPEED", [](game::Game& g) { return std::string(kes::fastCreatures(g) ? "FAST" : "NORMAL"); }},
    {"SERVICE MODE", [](game::Game& g) { return std::string(kes::serviceMode(g) ? "ON" : "OFF"); }},
}};

const Decoder* decoderFor(const std::string& field) {
  for (const Decoder& d : decoders)
    if (field == d.field) return &d;
  return nullptr;
}

uint16_t cellOf(int64_t bank) { return bank == 0 ? kes::RamDsw1 : kes::RamDsw2; }

TEST(Switches, EveryFieldHasADecoderAndEveryDecoderAField) {
  for (const dipui::Field& f : game::DIPSpec->Fields) EXPECT_NE(decoderFor(f.Name), nullptr) << f.Name;
  for (const Decoder& d : decoders) {
    bool found = false;
    for (const dipui::Field& f : game::DIPSpec->Fields) found = found || f.Name == d.field;
    EXPECT_TRUE(found) << d.field;
  }
}

// Every byte of the field's bank, the other bank at its factory value.
TEST(Switches, EveryBankByteDecodesToWhatTheEditorShows) {
  Board b;
  game::Game& g = *b.g;
  for (const dipui::Field& f : game::DIPSpec->Fields) {
    const Decoder* d = decoderFor(f.Name);
    ASSERT_NE(d, nullptr) << f.Name;
    for (int v = 0; v < 256; ++v) {
      g.RAM[kes::RamDsw1] = game::Dsw1Default;
      g.RAM[kes::RamDsw2] = game::Dsw2Default;
      g.RAM[cellOf(f.Bank)] = static_cast<uint8_t>(v);
      ASSERT_EQ(d->text(g), f.Describe(static_cast<uint8_t>(v))) << f.Name << " with bank byte " << v;
    }
  }
}

// The same through the board: the bank set on the port, read by the game at power-on.
TEST(Switches, EachSettingOnThePortIsWhatTheGameReadsAtPowerOn) {
  for (const dipui::Field& f : game::DIPSpec->Fields) {
    const Decoder* d = decoderFor(f.Name);
    ASSERT_NE(d, nullptr) << f.Name;
    const uint8_t factory = game::DIPSpec->Banks[static_cast<size_t>(f.Bank)].Default;
    for (const dipui::Setting& s : f.Settings) {
      const uint8_t bank = static_cast<uint8_t>((factory & ~f.Mask) | s.Value);
      Board b(f.Bank == 0 ? bank : game::Dsw1Default, f.Bank == 0 ? game::Dsw2Default : bank);
      b.frame();
      EXPECT_EQ(d->text(*b.g), s.Name) << f.Name;
    }
  }
}

}  // namespace
