// clinko simulate: strict options, clean runs where the app is fine, a game
// that replays from its seed, and the repeats it reports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/native/run_clinko.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs `clinko simulate ARGS`, cut off after 120 s; fills what it printed.
int simulate(const std::string& args, std::string& out, bool withStderr = true) {
  return clinko_test::runClinko("simulate " + args, out, 120, withStderr);
}

json simulateJson(const std::string& args) {
  std::string out;
  EXPECT_EQ(simulate(args + " --json", out, false), 0) << args << "\n" << out;
  return json::parse(out, nullptr, false);
}

fs::path copyOfData(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("clinko-sim-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(CLINKO_DATA_DIR, dir, fs::copy_options::recursive);
  return dir;
}

}  // namespace

TEST(Simulate, EveryOptionIsReadWholeAndInRange) {
  const std::pair<const char*, const char*> cases[] = {
      {"--games 10abc", "--games takes a whole number from 1 to 1000000, not \"10abc\""},
      {"--games 0", "--games takes a whole number"},
      {"--seed abc", "--seed takes a whole number from 0 to 4294967295, not \"abc\""},
      {"--seed 4294967296", "--seed takes a whole number"},
      {"--category abc", "--category takes 1, 2, 3, 4 or all, not \"abc\""},
      {"--category 5", "--category takes"},
      {"--rows 2-11", "--rows takes a whole number from 2 to 10, not \"11\""},
      {"--rows -1", "--rows takes a whole number"},
      {"--players A,B,C,D,E,F,G,H,I,J,K", "--players takes at most 10 names"},
      {"--players A,,B", "--players has an empty name"},
      {"--lang de", "--lang takes en or fr"},
      {"--data /nonexistent-clinko", "--data /nonexistent-clinko: no such data folder"},
      {"--games", "--games needs a value"},
      {"--fast", "unknown option \"--fast\""},
  };
  for (auto [args, expected] : cases) {
    std::string out;
    EXPECT_EQ(simulate(args, out), 2) << args;
    EXPECT_NE(out.find(std::string("simulate: ") + expected), std::string::npos) << args << "\n" << out;
  }
}

// Short runs that used to report games the app plays fine (a tap in the frame
// the screen turned, taps on a hidden field), over rosters of 0 to 10 rows and
// every deck in both languages; and any one game plays again alone from the
// seed and options it printed.
TEST(Simulate, CleanRunsAndAGameReplaysFromItsSeed) {
  for (const char* args : {"--games 3 --rows 2-5 --seed 6", "--games 3 --rows 2-5 --seed 7",
                           "--games 3 --rows 2-5 --seed 35", "--games 8 --rows 0-10 --seed 100 --lang fr"}) {
    json run = simulateJson(args);
    ASSERT_TRUE(run.is_object()) << args;
    EXPECT_EQ(run["violations"], json::array()) << args;
  }
  json run = simulateJson("--games 8 --rows 0-10 --seed 200 --category all");
  ASSERT_EQ(run["per_game"].size(), 8u);
  for (int g : {2, 7}) {
    const json& game = run["per_game"][g];
    json alone = simulateJson("--games 1 --seed " + std::to_string(game["seed"].get<unsigned>()) + " --category " +
                              std::to_string(game["category"].get<int>()) + " --rows " +
                              std::to_string(game["rows"].get<int>()));
    ASSERT_EQ(alone["per_game"].size(), 1u);
    EXPECT_EQ(alone["per_game"][0], game) << "game " << g + 1;
  }
}

// With just enough actions for a game (61) and no evening's memory, a group's
// second game of the deck sees most of them again, whichever of its codes an
// action came under.
TEST(Simulate, RepeatsOfTheSameRosterAreCounted) {
  fs::path dir = copyOfData("repeats");
  for (const char* file : {"Json_ENG.json", "Json_FR.json"}) {
    std::ifstream in(dir / file);
    json j = json::parse(in);
    j[0]["Action"].erase(j[0]["Action"].begin() + 61, j[0]["Action"].end());
    std::ofstream(dir / file) << j.dump();
  }
  json run =
      simulateJson("--games 6 --seed 3 --category 1 --players Ana,Ben,Chloe,Dan --no-memory --data " + dir.string());
  const json& deck = run["decks"]["1"];
  EXPECT_EQ(deck["repeats_game_2"]["games"], 2);
  EXPECT_EQ(deck["repeats_game_3"]["games"], 2);
  // About 40 actions a game from 61: about 26 seen before in game 2, more in game 3.
  EXPECT_GT(deck["repeats_game_2"]["action"].get<double>(), 15.0) << run.dump();
  EXPECT_GT(deck["repeats_game_3"]["action"].get<double>(), deck["repeats_game_2"]["action"].get<double>());
  EXPECT_EQ(deck["exhausted_games"], 0);
  fs::remove_all(dir);
}

// A roster's games of a deck are one evening: with the memory its second and
// third game show nothing it saw, and its first plays as without the memory.
TEST(Simulate, TheEveningsMemoryKeepsLaterGamesFresh) {
  const std::string args = "--games 6 --seed 3 --category 2 --players Ana,Ben,Chloe,Dan";
  json on = simulateJson(args), off = simulateJson(args + " --no-memory");
  for (const char* game : {"repeats_game_2", "repeats_game_3"})
    for (const char* kind : {"action", "never", "rule"}) {
      EXPECT_EQ(on["decks"]["2"][game][kind].get<double>(), 0) << game << " " << kind;
      EXPECT_GT(off["decks"]["2"][game]["action"].get<double>(), 0) << game;
    }
  EXPECT_EQ(on["per_game"][0], off["per_game"][0]);
  EXPECT_EQ(on["per_game"][3], off["per_game"][3]) << "the next roster's evening starts afresh";
  EXPECT_EQ(on["exhausted_games"], 0);
}

TEST(Simulate, ADataFileThatCouldHangIsNamed) {
  fs::path dir = copyOfData("fifo");
  fs::remove(dir / "Json_FR.json");
  ASSERT_EQ(::mkfifo((dir / "Json_FR.json").c_str(), 0600), 0);
  std::string out;
  EXPECT_EQ(simulate("--games 1 --data " + dir.string(), out), 2);
  EXPECT_NE(out.find("Json_FR.json: not a regular file"), std::string::npos) << out;
  fs::remove_all(dir);
}
