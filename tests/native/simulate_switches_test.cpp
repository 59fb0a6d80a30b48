// clinko simulate with the players' switches: its options, and whole games on
// a tagged copy of the shipped decks with random switches and couples, where
// every invariant about names and lines holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/native/run_clinko.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int simulate(const std::string& args, std::string& out) {
  return clinko_test::runClinko("simulate " + args, out, 120, false);
}

// The shipped data with tags on its cards (the same in both languages):
// romance, contact, both, or confession, in turn, some cards bare.
fs::path taggedData() {
  fs::path dir = fs::temp_directory_path() / ("clinko-sim-tagged-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(CLINKO_DATA_DIR, dir, fs::copy_options::recursive);
  const char* groups[] = {" {romance}", " {contact}", " {romance,contact}", "", "", " {confession}"};
  for (const char* f : {"Json_ENG.json", "Json_FR.json"}) {
    std::stringstream s;
    s << std::ifstream(dir / f).rdbuf();
    json decks = json::parse(s.str());
    for (auto& deck : decks)
      for (auto& [name, list] : deck.items())
        for (std::size_t i = 0; i < list.size(); i++) {
          bool rule = name == "Rule";
          if (rule && i % 2) continue;  // an end text carries none
          list[i] = list[i].get<std::string>() + groups[(rule ? i / 2 : i) % 6];
        }
    std::ofstream(dir / f) << decks.dump(1);
  }
  return dir;
}

}  // namespace

TEST(SimulateSwitches, RandomSwitchesOnTaggedDecksKeepEveryInvariant) {
  fs::path dir = taggedData();
  for (const char* lang : {"en", "fr"}) {
    std::string out;
    ASSERT_EQ(simulate(std::string("--games 24 --seed 1 --rows 1-10 --random-switches --json --lang ") + lang +
                           " --data " + dir.string(),
                       out),
              0)
        << out;
    json j = json::parse(out);
    EXPECT_TRUE(j["violations"].empty());
    EXPECT_GT(j["switches"]["names_checked"].get<long>(), 100) << lang;
    EXPECT_GT(j["switches"]["couples_together"].get<long>(), 0) << lang;
    EXPECT_GT(j["switches"]["not_for_lines"].get<long>(), 0) << lang;
    EXPECT_GT(j["switches"]["no_alcohol_lines"].get<long>(), 0) << lang;
  }
  fs::remove_all(dir);
}

TEST(SimulateSwitches, SwitchesFromTheCommandLine) {
  std::string out;
  EXPECT_EQ(simulate("--games 4 --seed 3 --players \"Ana,Ben,Cleo\" --switches \"d,f=3,=2\"", out), 0) << out;
  EXPECT_NE(out.find("all invariants hold"), std::string::npos) << out;
  // Without switches the report is as it always was.
  EXPECT_EQ(simulate("--games 2 --seed 3 --json", out), 0);
  EXPECT_EQ(json::parse(out).count("switches"), 0u);
  struct Bad {
    const char* args;
    const char* message;
  };
  const Bad bad[] = {
      {"--switches \"x\"", "\"x\" is not d, f, c, =N or -"},
      {"--switches \"=2,-\"", "player 1 is together with 2, who is not with them"},
      {"--switches \"=1\"", "player 1 is together with 1"},
      {"--switches \"=11\"", "\"=11\" is not"},
      {"--switches", "--switches needs a value"},
  };
  for (const Bad& b : bad) {
    std::string err;
    EXPECT_EQ(clinko_test::runClinko(std::string("simulate --games 1 ") + b.args, err, 20), 2) << b.args;
    EXPECT_NE(err.find(b.message), std::string::npos) << b.args << "\n" << err;
  }
  EXPECT_EQ(clinko_test::runClinko("simulate --help", out, 20), 0);
  EXPECT_NE(out.find("--random-switches"), std::string::npos);
}
