// Loading decks and translations.
#include "game_fixture.h"

TEST(Content, LoaderKeepsFileOrderAndAbsentLists) {
  Game g;
  ReturnJSON::ProcessJSON(R"([{"Action":["a"],"comment":"skipped"},{},{},{},{"Rule":["r","e"]}])");
  auto first = ReturnJSON::data;
  ASSERT_EQ(first->size(), 5u);
  EXPECT_EQ((*first)[0].Action->size(), 1u);
  EXPECT_FALSE((*first)[0].Rule.has_value()) << "a missing list stays absent";
  EXPECT_FALSE((*first)[1].Action.has_value());
  EXPECT_EQ((*first)[4].Rule->at(1), "e");
  // A second load is a new list; the first keeps its decks.
  ReturnJSON::ProcessJSON(R"([{"Action":[]}])");
  EXPECT_EQ(first->size(), 5u);
  EXPECT_EQ(ReturnJSON::data->size(), 1u);
  EXPECT_TRUE(ReturnJSON::data->at(0).Action->empty()) << "an empty list is present";
  // Text that is not a list of decks leaves a new empty list.
  for (const char* bad : {"not json", "{}", "[1,2]", ""}) {
    ReturnJSON::ProcessJSON(bad);
    EXPECT_TRUE(ReturnJSON::data->empty()) << bad;
  }
  // A missing resource stops before the list is touched.
  auto before = ReturnJSON::data;
  EXPECT_EQ(ReturnJSON::ReadingJSon("no_such_file"), nullptr);
  EXPECT_EQ(ReturnJSON::data, before);
}

// Reading the file ahead of a game changes nothing a load gives: the decks
// of the text it is handed, a new list each time, the same after a change.
TEST(Content, ReadAheadGivesTheSameDecksInANewListEachLoad) {
  Game g;
  auto fresh = ReturnJSON::ReadingJSon("Json_ENG");
  ASSERT_NE(fresh, nullptr);
  ReturnJSON::Prepare(0);
  auto a = ReturnJSON::ReadingJSon("Json_ENG");
  auto b = ReturnJSON::ReadingJSon("Json_ENG");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b) << "every load makes a new list";
  ASSERT_EQ(a->size(), 4u);
  ASSERT_EQ(a->size(), fresh->size());
  for (std::size_t i = 0; i < a->size(); i++) {
    EXPECT_EQ((*a)[i].Action, (*fresh)[i].Action);
    EXPECT_EQ((*a)[i].Rule, (*fresh)[i].Rule);
  }
  // Another text read after the prepared one gives its own decks.
  ReturnJSON::ProcessJSON(R"([{"Action":["only"]}])");
  ASSERT_EQ(ReturnJSON::data->size(), 1u);
  EXPECT_EQ(ReturnJSON::data->at(0).Action->at(0), "only");
  EXPECT_EQ(a->size(), 4u) << "a list handed out earlier keeps its decks";
}

// A deck comes from its own file where the build wrote one (the web's), else
// from the content file; a deck file that is not one deck's object is none.
TEST(Content, ADeckFromItsOwnFileOrTheContentFile) {
  fs::path dir = dataWithDecks(R"([{"Action":["whole 1"]},{"Action":["whole 2"]}])", "deckfiles");
  std::ofstream(dir / "Json_ENG_2.json") << R"({"Action":["own 2"],"Rule":["r"]})";
  Game g(dir);
  auto action = [](const std::shared_ptr<const GameCategory>& d) { return d && d->Action ? d->Action->at(0) : "none"; };
  EXPECT_EQ(action(ReturnJSON::ReadingDeck(0)), "whole 1");
  auto own = ReturnJSON::ReadingDeck(1);
  EXPECT_EQ(action(own), "own 2");
  EXPECT_EQ(ReturnJSON::ReadingDeck(1), own) << "the same text is read once";
  EXPECT_EQ(ReturnJSON::ReadingDeck(2), nullptr);
  EXPECT_EQ(ReturnJSON::ReadingDeck(-1), nullptr);
  g.gs->StartGameCategoryScript2();
  ASSERT_NE(g.gs->selectedCategory, nullptr);
  EXPECT_EQ(g.gs->selectedCategory->Rule->at(0), "r") << "the game deals from the deck's file";

  std::ofstream(dir / "Json_ENG_2.json") << R"({"Action":["changed"]})";
  EXPECT_EQ(action(ReturnJSON::ReadingDeck(1)), "changed");
  EXPECT_EQ(action(own), "own 2") << "a deck handed out earlier keeps its cards";
  for (const char* bad : {R"([{"Action":["a list"]}])", "not json", ""}) {
    std::ofstream(dir / "Json_ENG_2.json") << bad;
    EXPECT_EQ(ReturnJSON::ReadingDeck(1), nullptr) << bad;
  }

  // Still on its way: the deck's own file, or the whole content file.
  struct Case {
    std::set<std::string> held;
    bool first, second;
  };
  for (const Case& c : {Case{{}, false, false}, Case{{"Json_ENG_2"}, false, true}, Case{{"Json_ENG"}, true, true}}) {
    g.h->backend.heldBack = c.held;
    EXPECT_EQ(ReturnJSON::deckComing(0), c.first);
    EXPECT_EQ(ReturnJSON::deckComing(1), c.second);
  }
  fs::remove_all(dir);
}

// A card list holds texts only: an entry of another kind refuses the deck
// rather than drop it and shift the indices after it; in the content file it
// makes the whole text no list of decks, as a parse failure does. A deck
// without a card is refused too, so that a game start says so instead of
// showing nothing. Each deck is tried as its own file (the web's) and as the
// first deck of the content file.
TEST(Content, ADeckOfTextListsWithACardOrNone) {
  struct Case {
    const char* what;
    const char* deck;
    bool loads, othersLoad;  // the deck; the content file's other decks
  };
  const Case cases[] = {
      {"a number among the texts", R"({"Action":["a",5,"b"]})", false, false},
      {"a null among the texts", R"({"Never_Have_I_Ever":["n",null]})", false, false},
      {"an object for a rule", R"({"Rule":[{"text":"r"},"e"]})", false, false},
      {"a text for a list", R"({"Action":"a"})", false, false},
      {"every list empty", R"({"Spin_the_Bottle":[],"Never_Have_I_Ever":[],"Rule":[],"Action":[]})", false, true},
      {"no list at all", R"({"comment":"c"})", false, true},
      {"one card, the rest empty", R"({"Action":[],"Never_Have_I_Ever":["n"]})", true, true},
      {"a null list is absent", R"({"Action":null,"Rule":["r","e"]})", true, true},
  };
  const std::string good = R"({"Action":["good"]})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dir = dataWithDecks("[" + std::string(c.deck) + "," + good + "," + good + "," + good + "]", "lists");
    {
      Game g(dir);
      auto deck = ReturnJSON::ReadingDeck(0);
      EXPECT_EQ(deck != nullptr, c.loads) << "from the content file";
      EXPECT_EQ(ReturnJSON::ReadingDeck(1) != nullptr, c.othersLoad);
      ReturnJSON::ReadingJSon("Json_ENG");
      EXPECT_EQ(ReturnJSON::data->size(), c.othersLoad ? 4u : 0u) << "the whole file";
    }
    std::ofstream(dir / "Json_ENG_1.json") << c.deck;
    {
      Game g(dir);
      EXPECT_EQ(ReturnJSON::ReadingDeck(0) != nullptr, c.loads) << "from its own file";
    }
    fs::remove_all(dir);
  }
}

TEST(Content, TranslationLanguageAndFallbacks) {
  struct Case {
    const char* tag;
    const char* code;
    const char* name;
  };
  const Case cases[] = {{"fr-FR", "fr", "French"},
                        {"fr", "fr", "French"},
                        {"en-US", "en", "English"},
                        {"de-DE", "en", "German"},
                        {"xx", "en", "Unknown"}};
  for (const Case& c : cases) {
    Game g(gameFixtureDir(), 1, c.tag);
    auto& log = g.h->engine->logLines();
    auto it = std::find(log.begin(), log.end(), c.name);
    ASSERT_NE(it, log.end()) << c.tag;
    EXPECT_EQ(*(it + 1), std::string("language = ") + c.code);
    EXPECT_EQ(ReturnJSON::currentLanguage(), c.code);
  }
  Game fr(gameFixtureDir(), 1, "fr-FR");
  EXPECT_EQ(ReturnJSON::getTranslationForKey("card_rule"), "Règle");
  EXPECT_EQ(ReturnJSON::getTranslationForKey("only_en"), "English only") << "missing in French: English";
  EXPECT_EQ(ReturnJSON::getTranslationForKey("nowhere"), "nowhere") << "missing in both: the key";
  EXPECT_EQ(ReturnJSON::getTranslationForKey("empty"), "");
  EXPECT_EQ(ReturnJSON::getTranslationForKey("card_"), "card_") << "never a prefix";
  EXPECT_EQ(ReturnJSON::getTranslationForKey("CARD_RULE"), "CARD_RULE") << "never another case";
  ReturnJSON::getTranslationForKey("card_rule");
  EXPECT_EQ(fr.h->logCount("translation for fr card_rule is: Règle"), 2u);
}
