// The game's rules without a scene: GameModel driven by a host that answers
// the random draws the test scripts (and a seeded generator after them).
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "Scripts/GameModel.h"

namespace {

struct Host final : DrawHost {
  std::deque<int> script;  // the next answers, each checked against its range
  std::mt19937 gen{7};
  std::vector<std::pair<int, int>> asked;
  int random(int min, int max) override {
    asked.push_back({min, max});
    if (script.empty()) return min + int(gen() % unsigned(max - min));
    int v = script.front();
    script.pop_front();
    EXPECT_TRUE(v >= min && v < max) << v << " outside " << min << ".." << max - 1;
    return v;
  }
  void log(const std::string&) override {}
};

std::shared_ptr<const GameCategory> deck(std::vector<std::string> bottle, std::vector<std::string> never,
                                         std::vector<std::string> rule, std::vector<std::string> action) {
  auto d = std::make_shared<GameCategory>();
  d->Spin_the_Bottle = std::move(bottle);
  d->Never_Have_I_Ever = std::move(never);
  d->Rule = std::move(rule);
  d->Action = std::move(action);
  return d;
}

GameModel game(std::shared_ptr<const GameCategory> d, std::vector<std::string> players, int rows) {
  GameModel m;
  m.playersName = std::move(players);
  m.playersCount = rows;
  m.newGame(std::move(d));
  return m;
}

const auto kDeck = deck({"spin"}, {"never 0", "never 1"}, {"r0", "e0", "r1", "e1", "r2", "e2"},
                        {"act 0", "act 1", "xx1 and xx2", "act 3"});

}  // namespace

TEST(Model, ActionCapDrawsTheTypeAgainAndResetsTheCount) {
  GameModel m = game(kDeck, {"Ana"}, 1);
  m.numberofActions = 8;
  Host h;
  h.script = {5, 9, 2, 1};  // two actions given back, then never-have-I-ever entry 1
  m.requestCard(h);
  EXPECT_EQ(m.lastCard.code, card::Never);
  EXPECT_EQ(m.lastCard.text, "never 1");
  EXPECT_EQ(m.numberofActions, 0);
  EXPECT_EQ(m.face, (CardFace{card::Never, "card_never_have_i_ever_name", "card_never_have_i_ever_rule", "never 1"}));

  // A count over the cap with a non-action drawn stays as it is.
  m.numberofActions = 8;
  h.script = {3, 0};  // rule pair 0
  m.requestCard(h);
  EXPECT_EQ(m.numberofActions, 8);
}

TEST(Model, RuleByItsOddIndexQueuesItsEndAndTheStopCardComesOnTime) {
  GameModel m = game(kDeck, {"Ana", "Ben"}, 2);
  Host h;
  h.script = {3, 3};  // rule, index 3: the pair r1/e1
  m.requestCard(h);
  EXPECT_EQ(m.lastCard.text, "r1");
  EXPECT_EQ(m.usedRules, (std::vector<int>{2, 3}));
  EXPECT_EQ(m.rounds, (std::vector<std::string>{"3,3"}));
  EXPECT_EQ(m.stopRuleArray, (std::vector<std::string>{"", "", "", "e1"}));
  // With two rows the stop card is the fourth card after the rule.
  for (int i = 1; i <= 3; i++) {
    h.script = {2, i == 1 ? 0 : 1};
    if (i == 3) h.script = {4, 0};
    m.requestCard(h);
    EXPECT_NE(m.lastCard.code, card::Stop) << i;
  }
  const auto before = m;
  m.requestCard(h);
  EXPECT_EQ(m.lastCard.code, card::Stop);
  EXPECT_EQ(m.face.text, "e1");
  EXPECT_EQ(m.face.title, "");
  EXPECT_EQ(m.rounds, before.rounds) << "a stop card is not counted";
  EXPECT_EQ(m.BottleTurn, before.BottleTurn);
  EXPECT_EQ(m.stopRuleArray[0], "");
}

TEST(Model, BottleHoldsBackTheNextThirty) {
  GameModel m = game(kDeck, {"Ana"}, 1);
  Host h;
  h.script = {1, 0};
  m.requestCard(h);
  EXPECT_EQ(m.spinBottle, Bottle::Yes);
  EXPECT_EQ(m.BottleTurn, 30);
  EXPECT_TRUE(m.rounds.empty());
  EXPECT_TRUE(m.face.bottleShown);
  EXPECT_FALSE(m.face.textShown);
  int w = m.spin(h);
  EXPECT_TRUE(w >= -2000 && w < -500);
  EXPECT_EQ(m.spinBottle, Bottle::Rotate);
  EXPECT_EQ(m.resting().spinBottle, Bottle::Yes) << "a reload finds the bottle waiting for its spin";
  m.bottleStopped();
  EXPECT_EQ(m.numberOfCards, 1);
  EXPECT_TRUE(m.face.textShown);
}

TEST(Model, PanelCountsAndTheEnd) {
  GameModel m = game(kDeck, {"Ana"}, 1);
  Host h;
  m.numberOfCards = 10;
  GameModel::Answer a = m.requestCard(h);
  EXPECT_TRUE(a.panelOpened);
  EXPECT_EQ(h.asked.front(), (std::pair{0, 4})) << "the panel's texts are drawn first";
  EXPECT_GE(m.nextPlayerText, 0);
  EXPECT_FALSE(a.ended);

  m.rounds.assign(60, "x");
  m.numberOfCards = 11;
  const int shown = m.cardsShown;
  a = m.requestCard(h);
  EXPECT_TRUE(a.ended);
  EXPECT_FALSE(m.ranOut);
  EXPECT_EQ(m.cardsShown, shown) << "no card after the 60th";
  EXPECT_EQ(m.nextPlayerText, -1);
}

TEST(Model, ChoosesDifferentPlayersForEachPlaceholderInTurn) {
  struct Case {
    const char* text;
    std::vector<std::string> players;
    std::deque<int> script;
    std::optional<std::vector<int>> chosen;
  };
  const Case cases[] = {
      {"no names", {"Ana"}, {}, std::vector<int>{}},
      {"xx1 drinks", {}, {}, std::nullopt},
      {"xx1 and xx2", {"Ana"}, {0}, std::nullopt},
      {"xx2 alone", {"Ana", "Ben"}, {}, std::vector<int>{}},  // xx2 is looked for only after xx1
      {"xx1, xx2, xx3", {"Ana", "Ben", "Cy"}, {1, 1, 0, 0, 1, 2}, std::vector<int>{1, 0, 2}},
      // A name with "xx2" in it brings the second name in.
      {"xx1 sings", {"xx2 fan", "Ben"}, {0, 0, 1}, std::vector<int>{0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Host h;
    h.script = c.script;
    EXPECT_EQ(GameModel::choosePlayers(c.text, c.players, {}, {}, false, h), c.chosen);
    EXPECT_TRUE(h.script.empty()) << "every scripted draw was used";
  }
}

TEST(Model, GivenUpCardStaysSpentAndTheRequestDrawsAgain) {
  GameModel m = game(kDeck, {"Ana"}, 1);
  Host h;
  h.script = {6, 2, 0, 4, 0};  // "xx1 and xx2" needs two names: given up, then action 0
  m.requestCard(h);
  EXPECT_EQ(m.redraws, 1);
  EXPECT_EQ(m.lastCard.text, "act 0");
  EXPECT_EQ(m.usedActions, (std::vector<int>{2, 0}));
  EXPECT_EQ(m.numberofActions, 2) << "the given-up action still counts";
  EXPECT_EQ(m.rounds, (std::vector<std::string>{"4,0"}));
}

TEST(Model, OwnRulesComeOnceAndTheDrawerFollows) {
  GameModel m = game(kDeck, {"Ana"}, 1);
  m.addOwnRule("No phones");
  m.addOwnRule("Left hand only");
  Host h;
  h.script = {11, 1};
  m.requestCard(h);
  EXPECT_EQ(m.lastCard.text, "Left hand only");
  EXPECT_EQ(m.rounds, (std::vector<std::string>{"addedRule"}));
  EXPECT_EQ(m.addedRules, (std::vector<std::string>{"No phones"}));
  EXPECT_EQ(m.rulesInForce.own(), (std::vector<RulesInForce::Own>{{"No phones", false}, {"Left hand only", true}}));
  // Ending a waiting rule takes it out of the draw too.
  EXPECT_TRUE(m.endOwnRule(0));
  EXPECT_TRUE(m.addedRules.empty());
  EXPECT_FALSE(m.endOwnRule(5));
}

TEST(Model, ACopyIsTheWholeGame) {
  // Two copies fed the same numbers play the same game; a copy kept aside
  // is the game as it was.
  GameModel a = game(kDeck, {"Ana", "Ben"}, 2);
  Host h1, h2;
  for (int i = 0; i < 5; i++) a.requestCard(h1);
  GameModel kept = a;
  GameModel b = a;
  h2.gen = h1.gen;
  for (int i = 0; i < 5; i++) {
    a.numberOfCards++;
    b.numberOfCards++;
    a.requestCard(h1);
    b.requestCard(h2);
    if (a.spinBottle == Bottle::Yes) {
      a.spin(h1), b.spin(h2);
      a.bottleStopped(), b.bottleStopped();
    }
  }
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == kept);
  EXPECT_EQ(kept.cardsShown, 5);
}
