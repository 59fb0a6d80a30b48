// The card draw: type weights and the action cap, stop-card timing, the
// bottle cooldown, spent entries, names, own rules and running out of cards.
#include <map>
#include <set>

#include "game_fixture.h"

namespace {

int kindOf(int code) { return code >= 4 && code <= 10 ? 4 : code; }  // the seven action codes are one kind

// Puts the draw in a given state before a single request.
void prime(GameScript& gs, int bottleTurn, int ownRules, int actions) {
  gs.rounds.clear();
  gs.usedSpinTheBottle.clear();
  gs.usedNeverHaveIEver.clear();
  gs.usedRules.clear();
  gs.usedActions.clear();
  gs.addedRules.assign(std::size_t(ownRules), "own rule");
  gs.BottleTurn = bottleTurn;
  gs.numberofActions = actions;
  gs.spinBottle = Bottle::No;
  gs.numberOfCards = 100;  // away from the next-player counts
  std::fill(gs.stopRuleArray.begin(), gs.stopRuleArray.end(), "");
}

}  // namespace

TEST(Draw, TypeWeightsAndActionCap) {
  struct Case {
    int bottleTurn, ownRules, actions;
    std::map<int, double> share;  // kind -> expected share
    int actionsAfter;             // -1: not checked
  };
  const Case cases[] = {
      {0, 0, 0, {{1, .1}, {2, .1}, {3, .1}, {4, .7}}, -1},
      {0, 1, 0, {{1, 1 / 11.}, {2, 1 / 11.}, {3, 1 / 11.}, {4, 7 / 11.}, {11, 1 / 11.}}, -1},
      {5, 0, 0, {{2, 1 / 9.}, {3, 1 / 9.}, {4, 7 / 9.}}, -1},
      {5, 2, 0, {{2, .1}, {3, .1}, {4, .7}, {11, .1}}, -1},
      // The cap: an action is drawn again until it is not one.
      {0, 0, 8, {{1, 1 / 3.}, {2, 1 / 3.}, {3, 1 / 3.}}, -1},
      {3, 1, 8, {{2, 1 / 3.}, {3, 1 / 3.}, {11, 1 / 3.}}, -1},
  };
  for (const Case& c : cases) {
    Game g;
    g.players({"Ana", "Ben", "Chloé"});
    g.gs->StartTheGame();
    const int n = 6000;
    std::map<int, int> count;
    for (int i = 0; i < n; i++) {
      prime(*g.gs, c.bottleTurn, c.ownRules, c.actions);
      g.tap();
      count[kindOf(g.gs->lastCard.code)]++;
    }
    for (auto& [kind, share] : c.share)
      EXPECT_NEAR(count[kind] / double(n), share, 0.025) << "kind " << kind << " bottleTurn " << c.bottleTurn;
    int total = 0;
    for (auto& [kind, share] : c.share) total += count[kind];
    EXPECT_EQ(total, n) << "a kind outside the range was drawn";
  }
}

TEST(Draw, ActionCapResetsOnlyOnAnAction) {
  // With the cap reached: a never card keeps the count; an action drawn is
  // replaced and the count starts over.
  Game g;
  g.players({"Ana", "Ben"});
  g.gs->StartTheGame();
  bool sawNever = false, sawReset = false;
  for (int i = 0; i < 400 && !(sawNever && sawReset); i++) {
    prime(*g.gs, 5, 0, 8);
    g.tap();
    if (g.gs->lastCard.code == 2 && g.gs->numberofActions == 8) sawNever = true;
    if (g.gs->numberofActions == 0) sawReset = true;
    EXPECT_FALSE(g.gs->lastCard.code >= 4 && g.gs->lastCard.code <= 10);
  }
  EXPECT_TRUE(sawNever);
  EXPECT_TRUE(sawReset);
}

TEST(Draw, StopCardComesTwoTurnsOfTheTableLater) {
  // Only rules in the deck, so every card is a rule or a stop card.
  std::string decks = "[" + deckJson("", "", rulePairs(80), "") + "]";
  for (int rows : {0, 1, 2, 3}) {
    Game g(dataWithDecks(decks, "stop" + std::to_string(rows)));
    g.players({}, rows);
    g.gs->StartTheGame();
    std::vector<GameScript::Card> shown{g.gs->lastCard};
    EXPECT_EQ(g.gs->stopRuleArray.size(), std::size_t(std::max(1, 2 * rows)));
    for (int i = 0; i < 12; i++) {
      g.tap();
      shown.push_back(g.gs->lastCard);
    }
    ASSERT_EQ(shown[0].code, 3);
    // The first rule's stop card: the 2*rows-th card after it (right after it with no rows).
    std::size_t expected = rows == 0 ? 1 : std::size_t(2 * rows);
    EXPECT_EQ(shown[expected].code, 0) << rows << " rows";
    EXPECT_EQ(shown[expected].text, shown[0].endText);
    for (std::size_t i = 1; i < expected; i++) EXPECT_NE(shown[i].code, 0) << rows << " rows, card " << i;
    // Two stop cards never follow each other.
    for (std::size_t i = 1; i < shown.size(); i++) EXPECT_FALSE(shown[i].code == 0 && shown[i - 1].code == 0);
    if (rows == 2) {
      // Rules one after the other: the second stop card follows one new card later.
      EXPECT_EQ(shown[1].code, 3);
      EXPECT_EQ(shown[6].code, 0);
      EXPECT_EQ(shown[6].text, shown[1].endText);
    }
  }
}

TEST(Draw, StopCardChangesOnlyTheQueue) {
  std::string decks = "[" + deckJson("", "", rulePairs(80), "") + "]";
  Game g(dataWithDecks(decks, "stoponly"));
  g.players({"Ana"}, 1);
  g.gs->StartTheGame();
  g.tap();  // second rule; the first one's end is now at the front
  auto rounds = g.gs->rounds;
  auto used = g.gs->usedRules;
  int bottle = g.gs->BottleTurn;
  g.tap();
  EXPECT_EQ(g.gs->lastCard.code, 0);
  EXPECT_EQ(g.gs->titleText->text, "");
  EXPECT_EQ(g.gs->subdescriptionText->text, "");
  auto* bg = g.gs->gameObject().get<eng::Image>();
  EXPECT_FLOAT_EQ(bg->color.g, 0.80784315f);
  EXPECT_EQ(g.gs->rounds, rounds);
  EXPECT_EQ(g.gs->usedRules, used);
  EXPECT_EQ(g.gs->BottleTurn, bottle);
  EXPECT_EQ(g.gs->stopRuleArray.size(), 2u);
  EXPECT_EQ(g.gs->stopRuleArray[0], "");
}

TEST(Draw, RuleIndexNamesItsPair) {
  // Whichever index of a pair is drawn, the rule shows and its end is queued,
  // both indices are spent and the key records the drawn index.
  std::string decks = "[" + deckJson("", "", rulePairs(3), "") + "]";
  std::set<std::string> keys;
  for (std::uint32_t seed = 1; seed < 40; seed++) {
    Game g(dataWithDecks(decks, "pair"), seed);
    g.players({"Ana"}, 3);
    g.gs->StartTheGame();
    auto& c = g.gs->lastCard;
    int first = c.index - c.index % 2;
    EXPECT_EQ(c.text, "rule " + std::to_string(first / 2));
    EXPECT_EQ(c.endText, "end " + std::to_string(first / 2));
    EXPECT_EQ(g.gs->usedRules, (std::vector<int>{first, first + 1}));
    EXPECT_EQ(g.gs->rounds.back(), "3," + std::to_string(c.index));
    keys.insert(g.gs->rounds.back());
  }
  EXPECT_GT(keys.size(), 3u) << "both indices of pairs are drawn";
}

TEST(Draw, BottleCooldownAndAtMostTwoPerGame) {
  for (std::uint32_t seed = 1; seed <= 30; seed++) {
    Game g(gameFixtureDir(), seed);
    g.players({"Ana", "Ben", "Chloé"});
    g.gs->StartTheGame();
    int sinceBottle = 1000, bottles = 0;
    for (int taps = 0; GameScript::inGame && taps < kTapsPerGame; taps++) {
      auto& c = g.gs->lastCard;
      if (c.code == 1) {
        EXPECT_GE(sinceBottle, 30) << "seed " << seed;
        EXPECT_EQ(g.gs->spinBottle, "yes");
        EXPECT_EQ(g.gs->BottleTurn, 30);
        bottles++;
        sinceBottle = 0;
        g.stopBottle();
      } else if (c.code != 0) {
        sinceBottle++;
      }
      if (g.gs->nextPlayerToRead->alpha == 1) g.gs->_hideNextPlayerToReadPanel();
      g.tap();
    }
    ASSERT_FALSE(GameScript::inGame) << "seed " << seed << ": the game ends within " << kTapsPerGame << " taps";
    EXPECT_LE(bottles, 2);
    EXPECT_EQ(g.gs->rounds.size(), 60u);
  }
}

TEST(Draw, GivenUpEntriesStaySpent) {
  // One player: the two-name action is given up, stays taken, and the redraw
  // shows the other one; the abandoned draw still counted as an action.
  std::string decks = "[" + deckJson("", "", "", R"(["xx1 and xx2 dance","solo"])") + "]";
  bool seen = false;
  for (std::uint32_t seed = 1; seed < 30 && !seen; seed++) {
    Game g(dataWithDecks(decks, "spent"), seed);
    g.players({"Ana"});
    g.gs->StartTheGame();
    EXPECT_EQ(g.gs->lastCard.text, "solo");
    if (g.gs->redraws == 1) {
      seen = true;
      EXPECT_EQ(g.gs->usedActions.size(), 2u);
      EXPECT_EQ(g.gs->numberofActions, 2);
      EXPECT_EQ(g.gs->rounds.size(), 1u);
    }
  }
  EXPECT_TRUE(seen);
}

TEST(Draw, RepeatGuardRedraws) {
  std::string decks = "[" + deckJson("", R"(["first","second"])", "", "") + "]";
  for (std::uint32_t seed = 1; seed < 10; seed++) {
    Game g(dataWithDecks(decks, "repeat"), seed);
    g.players({"Ana"});
    g.gs->StartTheGame();
    // Start over with the first statement already counted.
    prime(*g.gs, 0, 0, 0);
    g.gs->rounds = {"2,0"};
    g.tap();
    EXPECT_EQ(g.gs->lastCard.text, "second");
    EXPECT_EQ(g.gs->rounds, (std::vector<std::string>{"2,0", "2,1"}));
  }
}

TEST(Draw, NamesFillPlaceholdersInOrder) {
  struct Case {
    std::string rule, end;
    std::vector<std::string> names;
    std::set<std::string> texts;  // the card texts that may show
    std::set<std::string> ends;   // the end texts that may be queued
  };
  const Case cases[] = {
      {"xx1 and xx2", "end", {"A", "B"}, {"A and B", "B and A"}, {"end"}},
      {"xx2 alone", "end xx2", {"A", "B"}, {"xx2 alone"}, {"end xx2"}},  // xx2 without xx1 stays
      {"xx1 only", "end xx1 xx2", {"A", "B"}, {"A only", "B only"}, {"end A xx2", "end B xx2"}},
      {"xx1 xx3", "", {"A", "B", "C"}, {"A xx3", "B xx3", "C xx3"}, {""}},  // xx3 needs xx2 first
      {"xx1 xx2 xx3",
       "xx3 xx2 xx1",
       {"A", "B", "C"},
       {"A B C", "A C B", "B A C", "B C A", "C A B", "C B A"},
       {"C B A", "B C A", "C A B", "A C B", "B A C", "A B C"}},
      // A name holding a placeholder is filled by the next step.
      {"xx1 drinks", "", {"Bob xx2", "Eve"}, {"Bob Eve drinks", "Eve drinks"}, {""}},
      // A player named like the first placeholder shows as typed, wherever drawn.
      {"xx1 and xx2", "end xx1 xx2", {"xx1", "B"}, {"xx1 and B", "B and xx1"}, {"end xx1 B", "end B xx1"}},
  };
  for (const Case& c : cases) {
    std::string rule = "[\"" + c.rule + "\",\"" + c.end + "\"]";
    std::string decks = "[" + deckJson("", "", rule, "") + "]";
    for (std::uint32_t seed = 1; seed < 12; seed++) {
      Game g(dataWithDecks(decks, "names"), seed);
      g.players(c.names);
      g.gs->StartTheGame();
      EXPECT_TRUE(c.texts.count(g.gs->descriptionText->text)) << c.rule << " -> " << g.gs->descriptionText->text;
      EXPECT_TRUE(c.ends.count(g.gs->stopRuleArray.back())) << c.end << " -> " << g.gs->stopRuleArray.back();
    }
  }
}

TEST(Draw, TooFewNamesGiveTheCardUp) {
  // A name holding "xx2" with a single player: the text now needs two names.
  std::string decks = "[" + deckJson("", R"(["plain"])", "", R"(["xx1 drinks"])") + "]";
  for (std::uint32_t seed = 1; seed < 10; seed++) {
    Game g(dataWithDecks(decks, "fewnames"), seed);
    g.players({"Bob xx2"});
    g.gs->StartTheGame();
    EXPECT_EQ(g.gs->descriptionText->text, "plain");
  }
}

TEST(Draw, OwnRules) {
  Game g;
  g.players({"Ana", "Ben"});
  g.gs->StartTheGame();
  // An empty rule is refused with an alert; the field stays.
  g.gs->ruleField->text = "";
  g.gs->addRuleButton();
  ASSERT_EQ(g.h->backend.alerts.size(), 1u);
  EXPECT_EQ(g.h->backend.alerts[0], (std::pair<std::string, std::string>{"Sorry!", "The rule cannot be empty."}));
  EXPECT_TRUE(g.gs->addedRules.empty());
  // Spaces are a rule; markup is kept as typed.
  auto* panel = g.gs->gameObject().findChild("addRulePanel")->get<eng::PanelGroup>();
  panel->alpha = 1;
  panel->blocksInput = true;
  for (const char* r : {"  ", "<b>xx9</b>", "<size=40>big</size>"}) {
    g.gs->ruleField->text = r;
    g.gs->addRuleButton();
  }
  EXPECT_EQ(g.gs->addedRules, (std::vector<std::string>{"  ", "<b>xx9</b>", "<size=40>big</size>"}));
  EXPECT_EQ(g.gs->ruleField->text, "");
  EXPECT_EQ(panel->alpha, 0);
  EXPECT_FALSE(panel->blocksInput);
  // Drawn one by one, each records "addedRule"; then codes go back to at most 10.
  std::set<std::string> shown;
  for (int i = 0; i < 300 && !g.gs->addedRules.empty(); i++) {
    g.stopBottle();
    if (g.gs->nextPlayerToRead->alpha == 1) g.gs->_hideNextPlayerToReadPanel();
    if (!GameScript::inGame) break;
    g.tap();
    if (g.gs->lastCard.code == 11) {
      shown.insert(g.gs->descriptionText->text);
      EXPECT_EQ(g.gs->rounds.back(), "addedRule");
    }
  }
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown.count("<size=40>big</size>"));
  EXPECT_FALSE(g.gs->descriptionText->richText) << "card text is never read as markup";
  g.gs->ruleField->text = "left over";
  g.gs->addRuleButton();
  g.gs->StartTheGame();
  EXPECT_TRUE(g.gs->addedRules.empty());
}

TEST(Draw, RunningOutEndsTheGameWithoutHanging) {
  struct Case {
    const char* what;
    std::string decks;
    std::vector<std::string> names;
    int ownRules;
  };
  const Case cases[] = {
      {"tiny lists", "[" + deckJson(R"(["b"])", R"(["n"])", R"(["r","e"])", R"(["a1","a2"])") + "]", {"Ana"}, 0},
      {"odd rule list", "[" + deckJson("", "", R"(["r0","e0","lonely"])", "") + "]", {"Ana"}, 0},
      {"every text needs more names",
       "[" + deckJson(R"(["xx1 b"])", R"(["xx1 n"])", R"(["xx1 xx2 r","e"])", numbered("xx1 xx2 a", 50)) + "]",
       {"Ana"},
       0},
      {"no names, own rules need one", "[" + deckJson("", "", "", R"(["xx1 a"])") + "]", {}, 3},
      // A deck without any card is refused at the start; three lists absent
      // still run out.
      {"lists missing", "[" + deckJson("", R"(["n"])", "", "") + "]", {"Ana"}, 0},
  };
  for (const Case& c : cases) {
    Game g(dataWithDecks(c.decks, "out"));
    g.players(c.names);
    g.gs->StartTheGame();
    for (int i = 0; i < c.ownRules; i++) g.gs->addedRules.push_back("xx1 own " + std::to_string(i));
    for (int i = 0; i < 100 && GameScript::inGame; i++) {
      g.stopBottle();
      g.tap();
    }
    EXPECT_FALSE(GameScript::inGame) << c.what;
    EXPECT_TRUE(g.gs->ranOut) << c.what;
    EXPECT_EQ(g.gs->endGamePanel->alpha, 1) << c.what;
    EXPECT_TRUE(g.gs->endGamePanel->blocksInput) << c.what;
    EXPECT_EQ(g.h->backend.orientation(), eng::Orientation::Portrait) << c.what;
    for (auto& t : g.gs->stopRuleArray) EXPECT_NE(t, "lonely");
  }
}

TEST(Draw, LongRunOfGivenUpCardsDoesNotGrowTheStack) {
  // Thousands of two-name actions with one player: each is given up in turn
  // within one request, by a loop.
  std::string decks = "[" + deckJson("", R"(["last one"])", "", numbered("xx1 xx2 a", 5000)) + "]";
  Game g(dataWithDecks(decks, "longrun"));
  g.players({"Ana"});
  g.gs->StartTheGame();
  if (g.gs->lastCard.code == 2) g.tap();  // a game that opened on the statement: ask again
  EXPECT_GT(g.gs->redraws, 1000);
}
