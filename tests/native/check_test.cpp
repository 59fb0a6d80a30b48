// clinko check: the shipped data, a small good fixture, and broken copies of
// it (bad content, bad files, files that could hang a reader).
#include "tools/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Scripts/TranslationKeys.h"
#include "tests/native/run_clinko.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the real check command on folders and calls its rule functions directly, comparing exit
// codes and message texts. For the command tests, goodFixture builds a folder that passes, a Spoil
// breaks one thing in it, and expectEachNamed wants exit code 1 and a piece of the matching
// problem line. The rule tests need no folder: they walk tables of text and expected result. The
// last two tests compare the source tree with itself: keys used in code against the listed ones,
// and the generated scene against its stored copies.
const fs::path kSource = fs::path(CLINKO_DATA_DIR).parent_path();

// Cut off after 20 s so that a reader that blocks fails the test instead of
// hanging it.
int run(const std::string& args, std::string& out) { return clinko_test::runClinko(args, out, 20); }

// The exit code is the verdict the tests rely on: 0 when the folder passes, 1 when a problem was
// printed or the folder does not exist. The text printed comes back in out.
int runCheck(const fs::path& dir, std::string& out) { return run("check " + dir.string(), out); }

// A file that cannot be opened reads as "", with no error, so a caller that compares contents must
// first rule out an empty result. Binary mode keeps every byte as it is on disk.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Throws on invalid JSON, so it suits only files that are still whole.
json readJson(const fs::path& p) { return json::parse(slurp(p)); }
// The stream is a temporary: it is flushed and closed at the end of the statement, so the check
// that runs next sees the complete file.
void writeJson(const fs::path& p, const json& j) { std::ofstream(p, std::ios::binary) << j.dump(1); }

// The process id keeps test programs running side by side apart; the tag keeps the folders within
// one process apart. Calling it twice with the same tag wipes the first folder, which also clears
// leftovers of an earlier run that had the same id.
fs::path freshDir(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("clinko-check-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Three made-up words of the card's own, so that no two fixture cards share
// most of their words (clinko check lists near-duplicate cards).
std::string ownWords(int n) {
  // Each word is "qz" plus n + salt + 1 written in base 26, lowest digit first, with a for 0. For
  // n = 0 the values are 1, 7920 and 104730, which give " qzb qzqsl qzcyyf". The + 1 keeps the
  // first word from being a bare "qz". The fixture uses n from 0 to 987, so the three salts yield
  // separate ranges (1 to 988, 7920 to 8907, 104730 to 105717) and no word occurs twice.
  std::string out;
  for (int salt : {0, 7919, 104729}) {
    std::string w = "qz";
    for (int k = n + salt + 1; k > 0; k /= 26) w += char('a' + k % 26);
    out += " " + w;
  }
  return out;
}

// Four decks of made-up cards, each list just long enough for a game, every
// text distinct across decks and every sip with a way out.
json fixtureDecks(bool french) {
  // The sizes matter: a list of 61 sits exactly at the minimum the check accepts, and Rule holds
  // 122 because its entries go in pairs, a rule and then its end text. Shortening a list makes the
  // good fixture fail.
  const std::pair<const char*, int> lists[] = {
      {"Spin_the_Bottle", 3}, {"Never_Have_I_Ever", 61}, {"Rule", 122}, {"Action", 61}};
  json decks = json::array();
  // Runs on through all four decks, 247 cards each, so deck 2 starts at 247. It restarts at 0 on
  // each call, so the English and French decks give the same words to the same position.
  int serial = 0;
  for (int c = 1; c <= 4; c++) {
    json deck = json::object();
    for (auto [name, n] : lists) {
      json texts = json::array();
      for (int i = 0; i < n; i++) {
        std::string id = std::to_string(c) + " " + name + " " + std::to_string(i) + ownWords(serial++);
        // The French text needs U+00A0 before the colon and U+202F before the exclamation mark, or
        // the typography rule would report every card. Both languages use xx1 alone, since
        // placeholders must agree card by card, and both offer an "or" beside the sip.
        texts.push_back(french ? "Carte " + id + "\u00a0: xx1 boit une gorgée ou relève un défi\u202f!"
                               : "Card " + id + ": xx1 takes a sip or does a forfeit!");
      }
      deck[name] = texts;
    }
    decks.push_back(deck);
  }
  return decks;
}

fs::path goodFixture(const std::string& tag) {
  // Notices, scene, translations and pictures are the shipped ones; only the decks are made up.
  // Card tests therefore don't depend on the wording of the real cards, while a fault in the
  // shipped translations would make this fixture fail too.
  fs::path dir = freshDir(tag);
  for (auto& e : fs::directory_iterator(CLINKO_DATA_DIR))
    if (e.path().extension() == ".txt" || e.path().filename() == "scene.json" ||
        e.path().filename() == "translation.json")
      fs::copy_file(e.path(), dir / e.path().filename());
  // Without the recursive option this copies the files directly in pictures, not those in folders
  // below it.
  fs::copy(fs::path(CLINKO_DATA_DIR) / "pictures", dir / "pictures");
  writeJson(dir / "Json_ENG.json", fixtureDecks(false));
  writeJson(dir / "Json_FR.json", fixtureDecks(true));
  return dir;
}

using Spoil = std::function<void(const fs::path&)>;

// Makes a Spoil that parses the file, lets f change it and writes it back. The file name is kept
// as a pointer, so pass a string literal. The round trip goes through a parsed value, which holds
// one entry per key: a doubled key can't be made this way.
Spoil editJson(const char* file, std::function<void(json&)> f) {
  return [file, f](const fs::path& dir) {
    json j = readJson(dir / file);
    f(j);
    writeJson(dir / file, j);
  };
}

// Card texts replaced, each at its deck (from 0), list and index.
struct CardText {
  int deck;
  const char* list;
  int index;
  std::string text;
};
Spoil setCards(const char* file, std::vector<CardText> cards) {
  return editJson(file, [=](json& j) {
    // Deck, list and index must already exist: indexing a json value for writing creates what is
    // absent and fills a gap in an array with nulls, which would add a second fault to the
    // fixture.
    for (const CardText& c : cards) j[c.deck][c.list][c.index] = c.text;
  });
}
Spoil setCard(const char* file, int deck, const char* list, int index, std::string text) {
  return setCards(file, {{deck, list, index, text}});
}

// Adds the key if the language lacks it, and takes any JSON value, so a test can also store a
// number where a text belongs.
Spoil setKey(const char* lang, const char* key, json value) {
  return editJson("translation.json", [=](json& j) { j[lang][key] = value; });
}

// The file replaced by a symbolic link to target.
Spoil linkTo(const char* file, const char* target) {
  return [file, target](const fs::path& dir) {
    // The old file has to go first, because a link can't be created over an existing name. The
    // target is stored as written and resolved from the link's own folder, so a file linked to its
    // own name becomes a loop.
    fs::remove(dir / file);
    fs::create_symlink(target, dir / file);
  };
}

Spoil writeFile(const char* file, std::string text) {
  return [file, text](const fs::path& dir) {
    // remove_all also clears a folder or a link of that name, so the text lands in a new regular
    // file and not in a link's target.
    fs::remove_all(dir / file);
    std::ofstream(dir / file, std::ios::binary) << text;
  };
}

// One broken fixture: what labels a failure, spoil breaks the folder, expected must appear in the
// output.
struct Case {
  const char* what;
  Spoil spoil;
  const char* expected;  // a piece of the problem line
};

void expectEachNamed(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a whole fixture, so faults don't pile up from one case to the next.
    fs::path dir = goodFixture("fault");
    c.spoil(dir);
    std::string out;
    EXPECT_EQ(runCheck(dir, out), 1) << out;
    // Only a piece of the output is looked for, since one fault may raise several lines: a list
    // cut to two entries, for instance, also no longer matches its French counterpart in length.
    EXPECT_NE(out.find(c.expected), std::string::npos) << "expected: " << c.expected << "\n" << out;
    fs::remove_all(dir);
  }
}

}  // namespace

// Needs no copy: the check is run on the shipped folder itself.
TEST(Check, ShippedDataPasses) {
  std::string out;
  EXPECT_EQ(runCheck(CLINKO_DATA_DIR, out), 0) << out;
}

// The ground for the fault tests: if the untouched fixture failed, an exit code of 1 there would
// prove nothing about the fault put in.
TEST(Check, GoodFixturePasses) {
  fs::path dir = goodFixture("good");
  std::string out;
  EXPECT_EQ(runCheck(dir, out), 0) << out;
  fs::remove_all(dir);
}

TEST(Check, EachContentFaultIsNamed) {
  // Messages count categories from 1 but card indexes from 0, while the edits count both from 0:
  // j[1] is category 2. For the end text case, Rule index 0 is the rule and index 1 its end text,
  // which may not name xx1 when the rule doesn't.
  expectEachNamed({
      {"three decks", editJson("Json_ENG.json", [](json& j) { j.erase(3); }),
       "Json_ENG.json: 3 decks, at least 4 needed"},
      {"missing list", editJson("Json_ENG.json", [](json& j) { j[1].erase("Action"); }),
       "Json_ENG.json: category 2, Action: missing"},
      {"a card that is not a text", editJson("Json_ENG.json", [](json& j) { j[0]["Action"][3] = 5; }),
       "Json_ENG.json: category 1, Action, index 3: not a string"},
      {"odd rules", editJson("Json_ENG.json", [](json& j) { j[0]["Rule"].push_back("lonely rule, or not"); }),
       "category 1, Rule: odd length"},
      {"too few",
       editJson("Json_ENG.json",
                [](json& j) {
                  // Two entries are far below the 61 the message asks for; the French list keeps
                  // its own 61.
                  j[2]["Never_Have_I_Ever"] = json::array({"a", "b"});
                }),
       "category 3, Never_Have_I_Ever: 2 entries, a whole game needs at least 61"},
      {"nesting", setCard("Json_ENG.json", 0, "Action", 5, "xx2 dances"),
       "category 1, Action, index 5: placeholders out of order"},
      {"end text name", setCards("Json_ENG.json", {{0, "Rule", 0, "plain rule"}, {0, "Rule", 1, "end for xx1"}}),
       "category 1, Rule, index 1: the end text uses xx1"},
      {"duplicate in a deck", editJson("Json_ENG.json", [](json& j) { j[3]["Action"][1] = j[3]["Action"][0]; }),
       "category 4, Action, index 1: duplicate text"},
      {"not parallel", editJson("Json_ENG.json", [](json& j) { j[0]["Action"].push_back("xx1 claps, or not"); }),
       "category 1, Action: 62 entries in English, 61 in French"},
      {"placeholders differ", setCard("Json_FR.json", 0, "Action", 3, "Tout le monde danse ou chante"),
       "category 1, Action, index 3: placeholders differ (xx1 / )"},
      // The same card in two decks, under other capitals, punctuation and names.
      {"duplicate across decks",
       setCards("Json_ENG.json", {{0, "Action", 3, "xx1 sings a song, or takes a sip."},
                                  {1, "Action", 5, "XX2 sings   a song or takes a SIP!"}}),
       "Json_ENG.json: category 2, Action, index 5: the same text as category 1, Action, index 3"},
      {"sip without a way out", setCard("Json_ENG.json", 2, "Rule", 4, "Whoever laughs takes a sip."),
       "Json_ENG.json: category 3, Rule, index 4: asks for a sip with no other way out"},
      {"gorgée without a way out", setCard("Json_FR.json", 1, "Action", 7, "xx1 boit deux gorgées."),
       "Json_FR.json: category 2, Action, index 7: asks for a gorgée"},
      {"ordinary space before ! in French",
       setCard("Json_FR.json", 0, "Never_Have_I_Ever", 2, "Je n’ai jamais triché xx1 !"),
       "Json_FR.json: category 1, Never_Have_I_Ever, index 2: an ordinary space before \"!\""},
      {"straight apostrophe in French",
       setCard("Json_FR.json", 3, "Spin_the_Bottle", 1, "xx1 chante l'hymne ou boit une gorgée"),
       "Json_FR.json: category 4, Spin_the_Bottle, index 1: a straight apostrophe"},
      {"label prefix", setCard("Json_ENG.json", 0, "Rule", 6, "New rule: xx1 speaks last, or drinks"),
       "Json_ENG.json: category 1, Rule, index 6: starts with the label \"new rule:\""},
      {"French label prefix", setCard("Json_FR.json", 0, "Rule", 7, "Règle\u00a0: fin des rimes pour xx1"),
       "Json_FR.json: category 1, Rule, index 7: starts with the label \"règle:\""},
  });
}

TEST(Check, EachTranslationAndFileFaultIsNamed) {
  auto dropKey = [](const char* lang, const char* key) {
    return editJson("translation.json", [=](json& j) { j[lang].erase(key); });
  };
  // Some inputs are built with care. The two runs of 100000 brackets are balanced, so only their
  // depth is at fault. The binary notice passes its length, 9, because a plain literal would end
  // at the first zero byte, and its literal is split after \x7f so that the E that follows isn't
  // read as another hex digit.
  expectEachNamed({
      // Keys the code asks for (listed in its header) and keys the scene names.
      {"code key", dropKey("en", "tap_to_spin"), "translation.json: en, key \"tap_to_spin\": missing (the game code"},
      {"scene label", dropKey("fr", "a11y_back"), "translation.json: fr, key \"a11y_back\": missing (scene.json"},
      {"scene text", dropKey("en", "privacy_link"), "translation.json: en, key \"privacy_link\": missing (scene.json"},
      {"key not a string", setKey("en", "card_rule", 3), "translation.json: en, key \"card_rule\": not a string"},
      {"French spacing in the table", setKey("fr", "next_0", "Passe !"),
       "translation.json: fr, key \"next_0\": an ordinary space before \"!\""},
      {"apostrophe in the table", setKey("fr", "best", "C'est mieux"),
       "translation.json: fr, key \"best\": a straight apostrophe"},
      {"duplicate key",
       [](const fs::path& d) {
         std::string t = slurp(d / "translation.json");
         // Done on the raw text because a parsed object can't hold a key twice. The search finds
         // "fr" first and then the next brace, so the extra entry lands at the top of the French
         // table, ahead of the "best" already there.
         t.insert(t.find('{', t.find("\"fr\"")) + 1, "\"best\": \"once\",\n");
         std::ofstream(d / "translation.json", std::ios::binary) << t;
       },
       "translation.json: the key \"best\" is given twice in /fr"},
      {"bad JSON", writeFile("Json_FR.json", "[\n {\n  \"Rule\": tru\n"),
       "Json_FR.json: not valid JSON at line 3, column"},
      {"scene missing", [](const fs::path& d) { fs::remove(d / "scene.json"); }, "scene.json: missing"},
      {"scene garbage", writeFile("scene.json", "hello"), "scene.json: not valid JSON at line 1, column 1"},
      {"scene the loader refuses", writeFile("scene.json", "[1, 2]"), "scene.json: does not load"},
      {"scene nested too deep", writeFile("scene.json", std::string(100000, '[') + std::string(100000, ']')),
       "scene.json: nested deeper than 64 levels"},
      {"pictures missing", [](const fs::path& d) { fs::remove_all(d / "pictures"); }, "pictures: missing"},
      {"a picture missing", [](const fs::path& d) { fs::remove(d / "pictures" / "back.svg"); },
       "pictures/back.svg: missing"},
      {"a picture not a picture", writeFile("pictures/close.svg", "PNG\x01\x02"), "pictures/close.svg: not an SVG"},
      {"notice missing", [](const fs::path& d) { fs::remove(d / "txt_textEn.txt"); }, "txt_textEn.txt: missing"},
      {"French notice typography", writeFile("txt_textFr.txt", "Rien n’est envoyé : promis."),
       "txt_textFr.txt: an ordinary space before \":\""},
      {"notice binary",
       writeFile("txt_noticeFr.txt", std::string("\x7f"
                                                 "ELF\x02\x01\x01\0\0",
                                                 9)),
       "txt_noticeFr.txt: binary content"},
  });
}

// Files that would block a reader or never end, and files too big or in a
// loop: each is named with why, and the check ends (run() cuts it at 20 s).
TEST(Check, FilesThatCouldHangAreRefused) {
  // The device cases go through links, so the kind of file that counts is the target's. The large
  // file is valid JSON, one pair of brackets around 5 << 20 spaces: 5242882 bytes against a limit
  // of 4194304, so its size is the only thing wrong.
  expectEachNamed({
      {"FIFO",
       [](const fs::path& d) {
         // mkfifo fails on a name that exists, so the regular file is removed first.
         fs::remove(d / "Json_FR.json");
         // A failed ASSERT leaves only this lambda; the check still runs afterwards, on a folder
         // where the file is missing.
         ASSERT_EQ(::mkfifo((d / "Json_FR.json").c_str(), 0600), 0);
       },
       "Json_FR.json: not a regular file"},
      {"/dev/zero", linkTo("Json_ENG.json", "/dev/zero"), "Json_ENG.json: not a regular file"},
      {"/dev/urandom", linkTo("translation.json", "/dev/urandom"), "translation.json: not a regular file"},
      {"folder", [](const fs::path& d) { fs::remove(d / "scene.json"), fs::create_directory(d / "scene.json"); },
       "scene.json: a folder, not a file"},
      {"symlink loop, unreadable rather than missing", linkTo("txt_noticeEn.txt", "txt_noticeEn.txt"),
       "txt_noticeEn.txt: unreadable ("},
      {"too large", writeFile("Json_ENG.json", "[" + std::string(5u << 20, ' ') + "]"),
       "Json_ENG.json: larger than 4194304 bytes"},
  });
}

TEST(Check, OutputEscapesControlCharactersAndAMissingRootIsOneLine) {
  fs::path dir = goodFixture("escape");
  // editJson returns a Spoil, which is called on the folder at once. The key holds a raw escape
  // character, which could drive a terminal if it were printed unchanged.
  editJson("translation.json", [](json& j) { j["fr"]["bad\x1b[2Jkey"] = "x"; })(dir);
  std::string out;
  EXPECT_EQ(runCheck(dir, out), 1);
  EXPECT_NE(out.find("key \"bad\\x1b[2Jkey\" is in fr but not in en"), std::string::npos) << out;
  // Finding the escaped form isn't enough: the raw character must not appear anywhere else in the
  // output either.
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  fs::remove_all(dir);

  // The folder was just removed, so this run gets a root that doesn't exist. The whole output is
  // compared, so any further line fails the test.
  EXPECT_EQ(runCheck(dir, out), 1);
  EXPECT_EQ(out, "clinko check: " + dir.string() + ": no such data folder\n");
}

TEST(CheckRules, FrenchTypography) {
  // These mark where the rule must hold back: a second mark directly after the first, a mark after
  // an ellipsis, a colon inside a time or an address, a mark with nothing before it, and empty
  // text.
  const char* good[] = {"Vas-y\u202f!",
                        "Quoi\u202f?!",
                        "Et alors…?",
                        "Rendez-vous à 10:30",
                        "Voir https://clinko.example",
                        "Il dit\u00a0: «\u202fbonjour\u202f»",
                        "Un\u202f; deux",
                        "!",
                        ""};
  for (const char* t : good) EXPECT_TRUE(check::frenchTypography(t).empty()) << t;
  const std::pair<const char*, const char*> bad[] = {
      {"Vas-y !", "an ordinary space before \"!\""},
      {"Vas-y!", "no space before \"!\""},
      {"Vas-y\u00a0?", "a no-break space (U+00A0) before \"?\""},
      {"Il dit : oui", "an ordinary space before \":\""},
      {"Il dit\u202f: oui", "a narrow no-break space (U+202F) before \":\""},
      {"Un ; deux", "an ordinary space before \";\""},
      {"« bonjour\u202f»", "an ordinary space after \"«\""},
      {"«\u202fbonjour»", "no space before \"»\""},
  };
  for (auto [t, expected] : bad) {
    auto p = check::frenchTypography(t);
    // Exactly one problem per text, so one wrong space isn't reported twice. ASSERT is needed
    // because the next line reads p[0].
    ASSERT_EQ(p.size(), 1u) << t;
    // rfind with position 0 can match only at the start, so this tests for a prefix; what follows
    // it in the message is left free.
    EXPECT_EQ(p[0].rfind(expected, 0), 0u) << t << " -> " << p[0];
  }
  // All faults in a text are reported, not just the first: the spaces before !, ? and :, then the
  // missing ones after « and before », make 5.
  EXPECT_EQ(check::frenchTypography("Oui ! Non ? Peut-être : «oui»").size(), 5u);
}

TEST(CheckRules, ApostrophesSipsAndPrefixes) {
  // The rule functions in this test return the problem as text, with "" for none.
  EXPECT_NE(check::straightApostrophe("l'ami"), "");
  EXPECT_EQ(check::straightApostrophe("l’ami"), "");

  const std::tuple<const char*, bool, bool> sips[] = {
      // text, French, flagged
      {"Take a sip.", false, true},
      {"Sips all round", false, true},
      {"Take a sip or a forfeit.", false, false},
      {"Take two sips, OR sing", false, false},
      {"Gossip about the weather", false, false},  // a word that contains "sip"
      {"Sipping slowly", false, false},
      {"Bois une gorgée.", true, true},
      {"Où est ma gorgée", true, true},  // "où" is not "ou"
      {"Bois deux gorgées ou chante.", true, false},
      {"Take a sip", true, false},  // the French rule looks for French words
  };
  // The rule works on whole words and ignores case: "Gossip" is no sip, "OR" counts as a way out,
  // and "Où" doesn't pass for "ou".
  for (auto [t, french, flagged] : sips) EXPECT_EQ(!check::sipWithoutAlternative(t, french).empty(), flagged) << t;

  const std::pair<const char*, bool> prefixes[] = {
      {"New rule: no names", true}, {"  rule : no names", true},        {"Nouvelle règle\u00a0: pas de noms", true},
      {"RÈGLE: pas de noms", true}, {"Ruler of the night: xx1", false}, {"Rules are rules: none", false},
      {"No names", false},
  };
  // A label counts with leading spaces, a space before its colon or in capitals, but "Ruler" and
  // "Rules" are different words and go unflagged.
  for (auto [t, flagged] : prefixes) EXPECT_EQ(!check::labelPrefix(t).empty(), flagged) << t;
}

TEST(CheckRules, TextsThatReadTheSameNormaliseTheSame) {
  // Case, punctuation, repeated spaces and the kind of apostrophe don't count, and neither do
  // placeholder numbers: xx1 with xx2 equals xx3 with xx1. That is how a card copied into another
  // deck under other names is found.
  const std::pair<const char*, const char*> same[] = {
      {"Never have I ever LIED!", "never have i ever lied"},
      {"xx1 dances,  xx2 sings.", "xx3 dances xx1 sings"},
      {"Je n’ai jamais", "je n'ai jamais"},
      {"ÉTÉ", "été"},
  };
  for (auto [a, b] : same) EXPECT_EQ(check::normalised(a), check::normalised(b)) << a;
  // The guard on the other side: one extra word must still make a different text.
  EXPECT_NE(check::normalised("xx1 dances"), check::normalised("xx1 dances twice"));
}

TEST(CheckJson, ErrorsHaveAPositionAndDuplicatesAPath) {
  // Columns count from 1. In the first case the second line starts with a space, its bracket is at
  // column 7, and the second of the two commas, the first character that can't be right, is at 13.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"a\": 1,\n \"b\": [1, 2,, 3]}", "x.json: not valid JSON at line 2, column 13"},
      {"{\"a\": {\"b\": 1, \"b\": 2}}", "x.json: the key \"b\" is given twice in /a"},
      {"[{\"k\": 1, \"k\": 1}]", "x.json: the key \"k\" is given twice"},  // an object in a list
  };
  for (auto [text, expected] : cases) {
    check::Report r;
    json j;
    check::parseJson(text, "x.json", j, r);
    ASSERT_EQ(r.problems.size(), 1u) << text;
    EXPECT_EQ(r.problems[0].rfind(expected, 0), 0u) << r.problems[0];
  }
  check::Report r;
  json j;
  // Nesting this deep must come back as a plain false; a parser that went one call deeper per
  // bracket could run out of stack here.
  EXPECT_FALSE(check::parseJson(std::string(200000, '[') + std::string(200000, ']'), "x.json", j, r));
  // A letter such as é stays readable. The pair \xc2\x9b is valid UTF-8 but encodes a control
  // character, so both bytes are escaped, as is \xff, which can't occur in UTF-8.
  EXPECT_EQ(check::printable("a\nb\x1b é \xc2\x9b \xff"), "a\\nb\\x1b é \\xc2\\x9b \\xff");
}

// Every key the game code writes out is in the header that clinko check reads;
// the message says which key to add where.
TEST(CheckKeys, EveryKeyInTheCodeIsInTheKeyHeader) {
  // A set, so that each key found in the sources can be looked up directly. The pattern below
  // spans line breaks but stops at a semicolon, and its raw string needs the "re" delimiter
  // because the pattern itself contains a parenthesis followed by a quote.
  std::set<std::string> listed(std::begin(clinko::kCodeTranslationKeys), std::end(clinko::kCodeTranslationKeys));
  // getTranslationForKey("key"), put(label, "key") and key = "key".
  const std::regex uses(R"re((?:getTranslationForKey\(\s*|\bput\([^;]*?,\s*|\bkey\s*=\s*[^;]*?)"([A-Za-z0-9_\-]+)")re");
  int found = 0;
  for (const char* folder : {"Scripts", "_privacyPolicy/Scripts", "_ads"}) {
    // A folder that isn't there is skipped without failing; the count at the end catches the case
    // where too little was searched.
    if (!fs::is_directory(kSource / folder)) continue;
    for (auto& e : fs::recursive_directory_iterator(kSource / folder)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      std::string src = slurp(e.path());
      for (std::sregex_iterator m(src.begin(), src.end(), uses), end; m != end; ++m) {
        std::string key = (*m)[1];
        // A piece of a key made at run time ("next_" + n): the header lists the whole keys.
        std::size_t open = std::size_t(m->position(1)) - 1, close = open + key.size() + 2;
        // open is the opening quote and close is one past the closing one. In key = "next_" + n,
        // open is 6 and close is 6 + 5 + 2 = 13, and the next character that isn't a space is the
        // + at 14, so the piece is skipped. before always finds something, since a match has text
        // ahead of its quote; after may reach the end of the file and is tested for that.
        std::size_t before = src.find_last_not_of(" \t\n", open - 1), after = src.find_first_not_of(" \t\n", close);
        if (src[before] == '+' || (after != std::string::npos && src[after] == '+')) continue;
        found++;
        EXPECT_TRUE(listed.count(key)) << fs::relative(e.path(), kSource).string() << " looks up the key \"" << key
                                       << "\": add it to clinko::kCodeTranslationKeys in Scripts/TranslationKeys.h"
                                       << " (and to both languages of data/translation.json)";
      }
    }
  }
  // Without this the test would pass when the pattern or the folder names no longer fit the code
  // and nothing was compared.
  EXPECT_GT(found, 20) << "the pattern no longer finds the code's keys";
}

// data/scene.json is what tools/scene/build_scene.py makes, and the scene
// fuzzer starts from the same file.
TEST(CheckScene, GeneratedSceneIsTheShippedOneAndTheFuzzSeed) {
  // The generator writes ../../data/scene.json beside itself: run a copy.
  fs::path dir = freshDir("scene");
  fs::create_directories(dir / "tools" / "scene");
  // Made in advance, as the target folder for the scene the script writes.
  fs::create_directories(dir / "data");
  fs::copy_file(kSource / "tools" / "scene" / "build_scene.py", dir / "tools" / "scene" / "build_scene.py");
  // timeout ends a script that hangs and then returns a non-zero status, which fails the next
  // line.
  std::string cmd = "timeout 60 python3 " + (dir / "tools" / "scene" / "build_scene.py").string() + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string made = slurp(dir / "data" / "scene.json");
  // A scene that was never written also reads as "", so this tells a missing result from a
  // different one.
  ASSERT_FALSE(made.empty());
  // Compared byte for byte, so a change in spacing counts too. Comparing inside EXPECT_TRUE keeps
  // a failure to the hint below, where EXPECT_EQ would print both scenes in full.
  EXPECT_TRUE(made == slurp(kSource / "data" / "scene.json"))
      << "data/scene.json differs from what tools/scene/build_scene.py makes: run python3 tools/scene/build_scene.py";
  EXPECT_TRUE(made == slurp(kSource / "fuzz" / "corpus" / "fuzz_scene" / "app.json"))
      << "the scene fuzzer's seed differs: cp data/scene.json fuzz/corpus/fuzz_scene/app.json";
  fs::remove_all(dir);
}
