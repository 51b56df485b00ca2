// The game's side of the rankings through the headless program: the offer
// after a game over that entered the high score table (sent only with F2 and
// only to the server rankings.txt names), and --submit.
#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "rankings/limits.h"
#include "rankings/recordings.h"
#include "rankings/server.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

fs::path workDir() { return recordings::WorkDir("submit"); }
// Made before the tests run, so the folder's removal is registered in time.
const fs::path madeAtStart = workDir();

// A coin, a start, and Wren digging about and throwing sparks: a game that
// scores a little, over well before update 4000.
std::string scoringScript() {
  std::string s = "30 key 5 down\n36 key 5 up\n90 key 1 down\n96 key 1 up\n";
  const char* dirs[] = {"Down", "Left", "Up", "Right"};
  std::vector<std::pair<int, std::string>> ev;
  for (int i = 0, t = 200; i < 120; i++, t += 45) {
    ev.push_back({t, std::string("key ") + dirs[i % 4] + " down"});
    ev.push_back({t + 20, "key Z down"});
    ev.push_back({t + 24, "key Z up"});
    ev.push_back({t + 40, std::string("key ") + dirs[i % 4] + " up"});
  }
  std::stable_sort(ev.begin(), ev.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [t, e] : ev) s += std::to_string(t) + " " + e + "\n";
  return s;
}

// F2 pressed now and then long after the initials' time has run out.
std::string withF2(std::string s) {
  for (int t = 7000; t < 9000; t += 100) {
    s += std::to_string(t) + " key F2 down\n" + std::to_string(t + 4) + " key F2 up\n";
  }
  return s;
}

// A battery whose high score table holds five zero scores: any score enters it.
void weakTable(const fs::path& config) {
  std::string nv(64, '\0');
  nv[0] = 'K', nv[1] = 'H', nv[2] = 1;
  for (int k = 0; k < 5; k++) nv[size_t(4 + 6 * k)] = nv[size_t(5 + 6 * k)] = nv[size_t(6 + 6 * k)] = 'A';
  uint16_t sum = 0x4B53;
  for (int k = 0; k < 34; k++) sum = uint16_t(sum + uint8_t(nv[size_t(k)]) * (k + 1));
  nv[34] = char(sum & 0xFF);
  nv[35] = char(sum >> 8);
  fs::create_directories(config / "kestrove");
  std::ofstream(config / "kestrove" / "hiscores.bin", std::ios::binary) << nv;
}

struct Submit : ::testing::Test {
  result::Of<rankings::ROMSetPtr> set = rankings::LoadROMSet(KESTROVE_ROMSET);
  rankings::ServerPtr server;
  int port = 0;

  void SetUp() override {
    ASSERT_TRUE(set) << set.message();
    static int n = 0;
    auto open = rankings::OpenSQLite((workDir() / ("db" + std::to_string(n++))).string());
    ASSERT_TRUE(open) << open.message();
    auto s = rankings::Start({}, **set, *open);
    ASSERT_TRUE(s) << s.message();
    server = std::move(*s);
    port = rankings::Port(*server);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
  json scores() {
    httplib::Client cl("127.0.0.1", port);
    auto r = cl.Get("/api/scores");
    return r ? json::parse(r->body)["scores"] : json();
  }
  fs::path config(const std::string& name) {
    const fs::path c = workDir() / name;
    fs::remove_all(c);
    fs::create_directories(c / "kestrove");
    return c;
  }
  void nameServer(const fs::path& c, const std::string& line) {
    std::ofstream(c / "kestrove" / "rankings.txt") << line << "\n";
  }
};

TEST_F(Submit, AHighScoreIsOfferedAndSentWithF2ToTheNamedServer) {
  const fs::path c = config("offer");
  weakTable(c);
  nameServer(c, url());
  auto r = headless::run(c, withF2(scoringScript()), 9200, {});
  ASSERT_EQ(r.status, 0) << r.err;
  json list = scores();
  ASSERT_EQ(list.size(), 1u) << list;
  // The initials entered (the script's moves went on into the entry).
  EXPECT_TRUE(rankings::ValidName(list[0]["name"].get<std::string>())) << list[0];
  EXPECT_GT(list[0]["score"].get<int64_t>(), 0);
}

TEST_F(Submit, NothingIsSentWithoutTheOfferOrWithoutAServer) {
  // No server named: F2 sends nothing anywhere.
  fs::path c = config("noserver");
  weakTable(c);
  ASSERT_EQ(headless::run(c, withF2(scoringScript()), 9200, {}).status, 0);
  // A server named, but the score did not enter the table: no offer.
  c = config("notable");
  nameServer(c, url());
  ASSERT_EQ(headless::run(c, withF2("30 key 5 down\n36 key 5 up\n90 key 1 down\n96 key 1 up\n"), 9200, {}).status, 0);
  // A high score and a server, but no F2.
  c = config("nokey");
  weakTable(c);
  nameServer(c, url());
  ASSERT_EQ(headless::run(c, scoringScript(), 9200, {}).status, 0);
  EXPECT_EQ(scores().size(), 0u);
}

TEST_F(Submit, TheHeadlessRunnerSubmitsAFileOrTheGameItPlayed) {
  const std::string game = recordings::Played(workDir() / "played");
  const fs::path file = workDir() / "game.krec";
  std::ofstream(file, std::ios::binary) << game;
  auto cmd = [&](const std::string& args) {
    const std::string line = "XDG_CONFIG_HOME='" + (workDir() / "cli").string() + "' '" KESTROVE_HEADLESS "' '" +
                             std::string(KESTROVE_ROMSET) + "' " + args + " >'" + (workDir() / "out.txt").string() +
                             "' 2>&1";
    const int rc = std::system(line.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  EXPECT_EQ(cmd("--replay '" + file.string() + "' --submit " + url() + " --name KES"), 0);
  EXPECT_EQ(cmd("--replay '" + file.string() + "' --submit " + url() + " --name KES"), 0);  // listed already: 200
  std::ofstream(workDir() / "bad.krec") << "not a recording";
  EXPECT_EQ(cmd("--replay '" + (workDir() / "bad.krec").string() + "' --submit " + url()), 1);
  const std::string script = (workDir() / "play.txt").string();
  std::ofstream(script) << scoringScript();
  EXPECT_EQ(cmd("--updates 9000 --script '" + script + "' --submit " + url() + " --name ROV"), 0);
  EXPECT_EQ(cmd("--replay '" + file.string() + "' --submit https://example.org"), 1);
  json list = scores();
  ASSERT_EQ(list.size(), 2u) << list;
  EXPECT_EQ(list[0]["name"], "ROV");  // the scoring game, above the one left standing
  EXPECT_EQ(list[1]["name"], "KES");
}

}  // namespace
