// Card tags: the check refuses bad groups and English and French cards
// tagged apart; the game shows every text without its group and keeps the
// tags beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game_fixture.h"
#include "tests/native/run_clinko.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Three made-up words of the card's own, so that no two fixture cards share
// most of their words (clinko check lists near-duplicate cards).
std::string ownWords(int n) {
  // Each word spells n + salt + 1 in base 26, lowest digit first, after "qz". For n = 0 the three
  // words are "qzb" (1), "qzqsl" (7920) and "qzcyyf" (104730). The + 1 gives n = 0 and salt 0 a
  // letter too. Two numbers less than 7919 apart share no word, and a language's cards here number
  // 4 × 247 = 988.
  std::string out;
  for (int salt : {0, 7919, 104729}) {
    std::string w = "qz";
    for (int k = n + salt + 1; k > 0; k /= 26) w += char('a' + k % 26);
    out += " " + w;
  }
  return out;
}

// A data folder that passes the check: the shipped scene, translations and
// notices with four decks of made-up cards, each list long enough for a game.
fs::path fixture(const std::string& tag) {
  // The process id keeps test programs running side by side out of each other's folder. Within one
  // process the same tag gives the same path, so what an earlier call left there is removed first.
  fs::path dir = fs::temp_directory_path() / ("clinko-tags-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The shipped decks are not copied: both deck files are written below.
  for (auto& e : fs::directory_iterator(CLINKO_DATA_DIR))
    if (e.path().extension() == ".txt" || e.path().filename() == "scene.json" ||
        e.path().filename() == "translation.json")
      fs::copy_file(e.path(), dir / e.path().filename());
  fs::copy(fs::path(CLINKO_DATA_DIR) / "pictures", dir / "pictures");
  // Rule holds pairs, a rule and then its end text, so 122 entries make 61 rules, as many as the
  // other long lists have cards.
  const std::pair<const char*, int> lists[] = {
      {"Spin_the_Bottle", 3}, {"Never_Have_I_Ever", 61}, {"Rule", 122}, {"Action", 61}};
  for (bool french : {false, true}) {
    json decks = json::array();
    // The count restarts for each language, so a card and its translation carry the same made-up
    // words, and runs on across the four decks, so that no two cards of one language do.
    int serial = 0;
    for (int c = 1; c <= 4; c++) {
      json deck = json::object();
      for (auto [name, n] : lists)
        for (int i = 0; i < n; i++) {
          std::string id = std::to_string(c) + " " + name + " " + std::to_string(i) + ownWords(serial++);
          deck[name].push_back(french ? "Carte " + id + "\u00a0: xx1 chante ou relève un défi\u202f!"
                                      : "Card " + id + ": xx1 sings or does a forfeit!");
        }
      decks.push_back(deck);
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, before
    // anything reads the file.
    std::ofstream(dir / (french ? "Json_FR.json" : "Json_ENG.json")) << decks.dump(1);
  }
  return dir;
}

// The card at deck (from 0), list and index, in English or French, with a
// tag group (or anything) written after its text.
struct Tagged {
  bool french;
  int deck;
  const char* list;
  int index;
  std::string after;
};

// The file is read and written again for each card, so several entries for one file add up.
void tag(const fs::path& dir, const std::vector<Tagged>& cards) {
  for (const Tagged& c : cards) {
    fs::path p = dir / (c.french ? "Json_FR.json" : "Json_ENG.json");
    std::stringstream s;
    // This input stream is closed by the end of the statement, before the same path is opened for
    // writing and emptied.
    s << std::ifstream(p).rdbuf();
    json j = json::parse(s.str());
    // An index past the list's end would make a null here, and get<std::string>() throws on a
    // null, so a mistyped entry stops the test.
    j[c.deck][c.list][c.index] = j[c.deck][c.list][c.index].get<std::string>() + c.after;
    std::ofstream(p) << j.dump(1);
  }
}

// Both languages' card tagged alike.
std::vector<Tagged> both(int deck, const char* list, int index, const std::string& after) {
  // With the same group on both sides, a case shows what is wrong with the group itself and not a
  // difference between the languages.
  return {{false, deck, list, index, after}, {true, deck, list, index, after}};
}

// Returns what the program printed and puts its exit code in code: the tests expect 0 for a good
// folder and 1 for a bad one.
std::string check(const fs::path& dir, int& code) {
  std::string out;
  code = clinko_test::runClinko("check " + dir.string(), out, 20);
  return out;
}

}  // namespace

TEST(Tags, CheckTakesGoodGroupsAndNamesEachBadOne) {
  {
    fs::path dir = fixture("good");
    auto cards = both(0, "Action", 3, " Ask first, demande d’abord. {contact,romance}");
    // Spaces before the group, inside the braces and around the comma are all accepted. Index 4 is
    // even, so this is a rule and not an end text.
    for (auto& c : both(1, "Rule", 4, " Or pass, ou passe.   { confession , timer=30 }")) cards.push_back(c);
    // A group may also follow the text with no space, and 600 is the longest timer allowed.
    for (auto& c : both(2, "Spin_the_Bottle", 0, " 10 minutes.{timer=600}")) cards.push_back(c);
    tag(dir, cards);
    int code = 0;
    std::string out = check(dir, code);
    EXPECT_EQ(code, 0) << out;
    fs::remove_all(dir);
  }
  struct Case {
    const char* what;
    std::vector<Tagged> cards;
    const char* expected;
  };
  const std::string en = "Json_ENG.json: category 1, Action, index 3: tag group: ";
  // The timers 4 and 601 lie just outside the range of 5 to 600, and "3O" ends in a capital letter
  // O. Deck 0 is named category 1 in the messages, while list indexes are printed from 0.
  const Case cases[] = {
      {"unknown tag", both(0, "Action", 3, " {contact,kissing}"), "unknown tag \"kissing\""},
      {"no closing brace", both(0, "Action", 3, " {contact"), "a tag group without its closing \"}\""},
      {"no opening brace", both(0, "Action", 3, " contact}"), "a \"}\" at the end without its \"{\""},
      {"empty group", both(0, "Action", 3, " {}"), "an empty tag group"},
      {"empty tag", both(0, "Action", 3, " {contact,,romance}"), "an empty tag in"},
      {"twice", both(0, "Action", 3, " {romance,romance}"), "the tag \"romance\" is given twice"},
      {"timer without seconds", both(0, "Action", 3, " {timer}"),
       "\"timer\": a timer is timer=N, N seconds from 5 to 600"},
      {"timer too short", both(0, "Action", 3, " {timer=4}"),
       "\"timer=4\": a timer is timer=N, N seconds from 5 to 600"},
      {"timer too long", both(0, "Action", 3, " {timer=601}"),
       "\"timer=601\": a timer is timer=N, N seconds from 5 to 600"},
      {"timer not a number", both(0, "Action", 3, " {timer=3O}"),
       "\"timer=3O\": a timer is timer=N, N seconds from 5 to 600"},
      {"group then more text", both(0, "Action", 3, " {contact} and more"), "a brace before the end"},
      {"two groups", both(0, "Action", 3, " {contact} {romance}"), "a brace before the end"},
      {"tags on an end text", both(0, "Rule", 1, " {romance}"),
       "Json_ENG.json: category 1, Rule, index 1: tags on an end text"},
      {"tagged in English only",
       {{false, 2, "Never_Have_I_Ever", 7, " {confession}"}},
       "Json_ENG/Json_FR: category 3, Never_Have_I_Ever, index 7: tags differ ({confession} in English, none in "
       "French)"},
      {"tagged apart",
       {{false, 3, "Action", 0, " {contact}"}, {true, 3, "Action", 0, " {romance}"}},
       "category 4, Action, index 0: tags differ ({contact} in English, {romance} in French)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that the bad card of one is not there for the next.
    fs::path dir = fixture("bad");
    tag(dir, c.cards);
    int code = 0;
    std::string out = check(dir, code);
    EXPECT_EQ(code, 1) << out;
    // An expected text that names its category stands as it is; the others get the common prefix
    // for category 1, Action, index 3.
    std::string expected = std::string(c.expected).find("category") != std::string::npos ? c.expected : en + c.expected;
    EXPECT_NE(out.find(expected), std::string::npos) << "expected: " << expected << "\n" << out;
    fs::remove_all(dir);
  }
}

// The deck keeps what the table sees, and the tags beside it; a text
// without a group is as written.
TEST(Tags, TheLoadShowsTextsWithoutTheirGroup) {
  Game g;
  ReturnJSON::ProcessJSON(
      R"([{"Action":["xx1 hugs xx2. {contact}", "xx1 sings \u00a0{romance, timer=30}", "Plain {}", "Plain"],)"
      R"("Rule":["Rule {confession}", "End"]}])");
  const GameCategory& d = ReturnJSON::data->at(0);
  EXPECT_EQ(*d.Action, (std::vector<std::string>{"xx1 hugs xx2.", "xx1 sings", "Plain", "Plain"}));
  EXPECT_EQ(*d.Rule, (std::vector<std::string>{"Rule", "End"}));
  // Lists go by number here: 4 and 7 both reach the Action texts, 3 the Rule texts.
  EXPECT_TRUE(d.tagsOf(4, 0).contact);
  // The whole value is compared, so a tag set beside these two fails as well.
  EXPECT_EQ(d.tagsOf(7, 1), (CardTags{.romance = true, .timer = 30}));
  EXPECT_EQ(d.tagsOf(4, 2), CardTags{}) << "a bad group is cut and tags nothing";
  EXPECT_EQ(d.tagsOf(4, 3), CardTags{});
  EXPECT_TRUE(d.tagsOf(3, 0).confession);
  EXPECT_EQ(d.tagsOf(4, 9), CardTags{}) << "past the end";
}
