// clinko check on the shipped data and on broken copies of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string clinko() {
  // The test binary lives in build/native/tests/native; the program in build/native.
  return (fs::read_symlink("/proc/self/exe").parent_path() / ".." / ".." / "clinko").string();
}

// Runs `clinko check DIR`; returns the exit code and fills the output.
int check(const fs::path& dir, std::string& out) {
  std::string cmd = clinko() + " check " + dir.string() + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  out.clear();
  while (fgets(buf, sizeof buf, p)) out += buf;
  int rc = pclose(p);
  return WEXITSTATUS(rc);
}

nlohmann::json readJson(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return nlohmann::json::parse(s.str());
}

fs::path copyOfData(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("clinko-check-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (auto& e : fs::directory_iterator(CLINKO_DATA_DIR))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
  return dir;
}

}  // namespace

TEST(Check, ShippedDataPasses) {
  std::string out;
  EXPECT_EQ(check(CLINKO_DATA_DIR, out), 0) << out;
}

TEST(Check, EachFaultIsNamed) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    const char* expected;  // a piece of the problem line
  };
  auto editEnglish = [](std::function<void(nlohmann::json&)> f) {
    return [f](const fs::path& dir) {
      auto j = readJson(dir / "Json_ENG.json");
      f(j);
      std::ofstream(dir / "Json_ENG.json") << j.dump();
    };
  };
  const Case cases[] = {
      {"bad JSON", [](const fs::path& d) { std::ofstream(d / "Json_FR.json") << "[{"; },
       "Json_FR.json: not valid JSON"},
      {"three decks", editEnglish([](nlohmann::json& j) { j.erase(3); }), "Json_ENG.json: 3 decks, at least 4 needed"},
      {"missing list", editEnglish([](nlohmann::json& j) { j[1].erase("Action"); }),
       "Json_ENG.json: category 2, Action: missing"},
      {"odd rules", editEnglish([](nlohmann::json& j) { j[0]["Rule"].push_back("lonely rule"); }),
       "category 1, Rule: odd length"},
      {"too few", editEnglish([](nlohmann::json& j) {
         j[2]["Never_Have_I_Ever"] = {"a", "b"};
       }),
       "category 3, Never_Have_I_Ever: 2 entries, a whole game needs at least 61"},
      {"nesting", editEnglish([](nlohmann::json& j) { j[0]["Action"][5] = "xx2 dances"; }),
       "category 1, Action, index 5: placeholders out of order"},
      {"end text name", editEnglish([](nlohmann::json& j) {
         j[0]["Rule"][0] = "plain rule";
         j[0]["Rule"][1] = "end for xx1";
       }),
       "category 1, Rule, index 1: the end text uses xx1"},
      {"duplicate", editEnglish([](nlohmann::json& j) { j[3]["Action"][1] = j[3]["Action"][0]; }),
       "category 4, Action, index 1: duplicate text"},
      {"not parallel", editEnglish([](nlohmann::json& j) { j[0]["Action"].push_back("one more"); }),
       "category 1, Action: 90 entries in English, 89 in French"},
      {"key missing",
       [](const fs::path& d) {
         auto j = readJson(d / "translation.json");
         j["fr"].erase("best");
         std::ofstream(d / "translation.json") << j.dump();
       },
       "translation.json: fr, key \"best\": missing"},
      {"key not a string",
       [](const fs::path& d) {
         auto j = readJson(d / "translation.json");
         j["en"]["card_rule"] = 3;
         std::ofstream(d / "translation.json") << j.dump();
       },
       "translation.json: en, key \"card_rule\": not a string"},
  };
  for (const Case& c : cases) {
    fs::path dir = copyOfData("fault");
    c.spoil(dir);
    std::string out;
    EXPECT_EQ(check(dir, out), 1) << c.what;
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << ":\n" << out;
    fs::remove_all(dir);
  }
}
