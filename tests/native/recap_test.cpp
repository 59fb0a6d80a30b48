// The end menu's recap: the counters the model keeps as a game goes, and the
// lines made of them.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Scripts/GameModel.h"
#include "Scripts/GameRecap.h"

namespace {

struct Host final : DrawHost {
  std::mt19937 gen{11};
  int random(int min, int max) override { return min + int(gen() % unsigned(max - min)); }
  void log(const std::string&) override {}
};

std::shared_ptr<const GameCategory> deck() {
  auto d = std::make_shared<GameCategory>();
  d->Never_Have_I_Ever = {"xx1 never", "never 1", "xx1 and xx2 never"};
  d->Rule = {"rule A for xx1", "end A", "rule B", "end B"};
  d->Action = {"xx1 acts", "act 1", "xx2 then xx1", "act 3", "act 4"};
  return d;
}

std::string tr(const char* key) {
  static const std::map<std::string, std::string> texts = {{"recap_cards", "{n} cards"},
                                                           {"recap_typed", "{n} typed"},
                                                           {"recap_longest", "Longest: {rule} ({n})"},
                                                           {"recap_named", "Most: {name} ({n})"},
                                                           {"recap_next", "Next: {deck}"}};
  return texts.at(key);
}

}  // namespace

// A whole game with an own rule typed before the first card: the recap's
// counts agree with what each draw showed, and the own rule, never ended,
// runs until the last card (the longest ran at least that long).
TEST(Recap, AGameCountsItsCardsNamesAndRules) {
  GameModel m;
  m.playersName = {"Ana", "Bo", "Cy"};
  m.playersCount = 3;
  m.newGame(deck());
  m.addOwnRule("no pointing");
  Host h;
  std::vector<int> named(3, 0);
  int ownFrom = -1;
  for (int i = 0; i < 200; i++) {
    const int before = m.cardsShown;
    if (m.requestCard(h).ended) break;
    if (m.cardsShown == before) continue;
    for (int p : m.lastCard.named) named[std::size_t(p)]++;
    if (m.lastCard.code == card::OwnRule) ownFrom = m.cardsShown;
  }
  ASSERT_GE(ownFrom, 1) << "the own rule was never drawn";
  const GameRecap::Summary s = m.recap.summary(m.cardsShown);
  EXPECT_EQ(s.cards, m.cardsShown);
  EXPECT_EQ(s.rulesTyped, 1);
  const auto most = std::max_element(named.begin(), named.end());
  ASSERT_GT(*most, 0);
  EXPECT_EQ(s.mostNamed, int(most - named.begin()));
  EXPECT_EQ(s.mostNamedCount, *most);
  EXPECT_FALSE(s.longestRule.empty());
  EXPECT_GE(s.longestCards, m.cardsShown - ownFrom);

  // A new game starts a new recap.
  m.newGame(deck());
  EXPECT_EQ(m.recap.summary(m.cardsShown).rulesTyped, 0);
  EXPECT_EQ(m.recap.summary(m.cardsShown).mostNamed, -1);
}

// A rule ended from the drawer stops counting; a two-part rule ends at its
// stop card; a tie goes to the rule that started first.
TEST(Recap, RulesRunUntilTheyEnd) {
  GameRecap r;
  r.ruleStarted("own", 1);
  r.ruleStarted("pair", 2);
  r.ruleStarted("late", 9);
  r.ruleEnded("own", 4);   // ran 3
  r.ruleEnded("pair", 8);  // ran 6
  r.ruleEnded("unknown", 9);
  EXPECT_EQ(r.summary(12).longestRule, "pair");
  EXPECT_EQ(r.summary(12).longestCards, 6);
  EXPECT_EQ(r.summary(16).longestRule, "late");  // still running: 7
  r.ruleStarted("again", 10);
  r.ruleEnded("pair", 11);  // the pair already ended: nothing changes
  EXPECT_EQ(r.summary(15).longestRule, "pair");
  EXPECT_EQ(r.summary(15).longestCards, 6);
}

TEST(Recap, TextLeavesOutWhatDidNotHappen) {
  struct Case {
    GameRecap::Summary s;
    std::string expected;
  } cases[] = {
      {{0, 0, "", 0, -1, 0}, "0 cards\nNext: Deck"},
      {{12, 2, "hands up", 5, 1, 4}, "12 cards · 2 typed\nLongest: hands up (5)\nMost: Bo (4) · Next: Deck"},
      {{3, 0, "", 0, 7, 1}, "3 cards\nNext: Deck"},  // a player index past the roster is not shown
      {{9, 0, std::string(30, 'a') + " " + std::string(30, 'b'), 2, 0, 1},
       "9 cards\nLongest: " + std::string(30, 'a') + " " + std::string(17, 'b') + "… (2)\nMost: Ana (1) · Next: Deck"},
      // a cut never splits a character
      {{9, 0, std::string(47, 'a') + "\xC3\xA9bbb", 2, -1, 0},
       "9 cards\nLongest: " + std::string(47, 'a') + "… (2)\nNext: Deck"},
  };
  for (const Case& c : cases) EXPECT_EQ(recapText(c.s, {"Ana", "Bo"}, "Deck", tr), c.expected) << c.expected;
}
