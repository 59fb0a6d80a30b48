// What the table sees beside the card: French names that read right, the
// rules in force with the cards left until their stop card, own rules that
// can be ended, and row buttons named after their player.
#include <gtest/gtest.h>

#include "Scripts/FrenchNames.h"
#include "Scripts/RosterRows.h"
#include "game_fixture.h"

TEST(FrenchNames, ElidesBeforeAVowelSoundOnly) {
  struct Case {
    const char* name;
    const char* de;   // "de xx1"
    const char* que;  // "Que xx1", at the start of a sentence
  };
  const Case cases[] = {
      {"Amélie", "d’Amélie", "Qu’Amélie"}, {"Isabelle", "d’Isabelle", "Qu’Isabelle"},
      {"Éric", "d’Éric", "Qu’Éric"},       {"Ulysse", "d’Ulysse", "Qu’Ulysse"},
      {"Hélène", "d’Hélène", "Qu’Hélène"}, {"Yves", "d’Yves", "Qu’Yves"},
      {"œdipe", "d’œdipe", "Qu’œdipe"},    {"Hugo", "de Hugo", "Que Hugo"},
      {"HERVÉ", "de HERVÉ", "Que HERVÉ"},  {"Hervé-Marie", "de Hervé-Marie", "Que Hervé-Marie"},
      {"Yann", "de Yann", "Que Yann"},     {"Zoé", "de Zoé", "Que Zoé"},
      {" Anne", "de  Anne", "Que  Anne"},  {"", "de ", "Que "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fillName("de xx1", "xx1", c.name, true), c.de);
    EXPECT_EQ(fillName("Que xx1", "xx1", c.name, true), c.que);
    // English texts are never touched.
    EXPECT_EQ(fillName("de xx1", "xx1", c.name, false), std::string("de ") + c.name);
  }
}

TEST(FrenchNames, OnlyTheElidableWordsRightBeforeTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"lorsque xx1 boit, puisque xx1 rit, jusque xx1", "lorsqu’Ana boit, puisqu’Ana rit, jusqu’Ana"},
      {"Le verre de xx1 et celui de xx1.", "Le verre d’Ana et celui d’Ana."},
      {"De xx1 à xx2", "D’Ana à xx2"},
      {"monde xx1, chaque xx1, quelque xx1", "monde Ana, chaque Ana, quelque Ana"},  // words that only end like them
      {"de  xx1, dexx1, de\u00a0xx1", "de  Ana, deAna, de\u00a0Ana"},
  };
  for (auto& [text, want] : cases) EXPECT_EQ(fillName(text, "xx1", "Ana", true), want) << text;
}

TEST(FrenchNames, CardTextsAreElidedWhenTheyAreFilledIn) {
  // The fixture's translation has no French table, but the language is French.
  std::string decks = "[" + deckJson("", R"(["La règle de xx1 et de xx2"])", "", "") + "]";
  fs::path dir = dataWithDecks(decks, "elide");
  fs::copy_file(dir / "Json_ENG.json", dir / "Json_FR.json", fs::copy_options::overwrite_existing);
  Game g(dir, 1, "fr-FR");
  g.players({"Hugo", "Éloïse"});
  g.gs->StartTheGame();
  std::string t = g.gs->descriptionText->text;
  EXPECT_TRUE(t == "La règle de Hugo et d’Éloïse" || t == "La règle d’Éloïse et de Hugo") << t;
}

// Plays a deck of rules only (every card a rule or a stop card) and checks
// that what the list says of each rule comes true, card for card.
TEST(RulesInForce, EachRuleEndsWhenTheListSaidItWould) {
  std::string decks = "[" + deckJson("", "", rulePairs(40), "") + "]";
  for (int rows : {1, 2, 3, 5}) {
    SCOPED_TRACE(rows);
    Game g(dataWithDecks(decks, "inforce"), std::uint32_t(rows));
    g.players({"Ana", "Ben", "Chloé"}, rows);
    g.gs->StartTheGame();
    std::map<std::string, int> due;  // rule text -> card number of its stop card
    int rulesEnded = 0;
    for (int card = 1; card <= 70 && GameScript::inGame; card++) {
      const auto& shown = g.gs->lastCard;
      if (shown.code == 0) {
        // The stop card's rule is the one the list said ends now.
        std::string rule = "rule " + shown.text.substr(4);
        ASSERT_TRUE(due.count(rule)) << shown.text;
        EXPECT_EQ(due[rule], card) << rule;
        due.erase(rule);
        rulesEnded++;
      }
      auto running = g.gs->rulesInForce.running(g.gs->stopRuleArray);
      EXPECT_EQ(running.size(), due.size() + (shown.code == 3 ? 1 : 0));
      for (auto& r : running) {
        if (due.count(r.text)) EXPECT_EQ(due[r.text], card + r.cardsLeft) << r.text;
        else due[r.text] = card + r.cardsLeft;
      }
      g.tap();
    }
    EXPECT_GT(rulesEnded, 10);
  }
}

TEST(RulesInForce, OwnRulesAreListedUntilDoneAndDoneOnesAreNotDrawn) {
  Game g;
  g.players({"Ana", "Ben"});
  g.gs->StartTheGame();
  for (const char* r : {"No phones", "Left hand only", "No phones"}) {
    g.gs->ruleField->text = r;
    g.gs->addRuleButton();
  }
  const auto& own = g.gs->rulesInForce.own();
  ASSERT_EQ(own.size(), 3u);
  // Ending a rule not drawn yet takes one copy of it out of the draw.
  EXPECT_EQ(g.gs->rulesInForce.endOwnRule(0), "No phones");
  g.gs->addedRules.erase(std::find(g.gs->addedRules.begin(), g.gs->addedRules.end(), "No phones"));
  EXPECT_EQ(own.size(), 2u);
  // Playing on, a drawn own rule stays listed, marked as drawn.
  for (int i = 0; i < 300 && !g.gs->addedRules.empty() && GameScript::inGame; i++) {
    g.tap();
    g.stopBottle();
    if (g.gs->lastCard.code == 11) {
      bool marked = false;
      for (auto& o : own) marked = marked || (o.text == g.gs->lastCard.text && o.drawn);
      EXPECT_TRUE(marked) << g.gs->lastCard.text;
    }
  }
  EXPECT_TRUE(g.gs->addedRules.empty());
  EXPECT_EQ(own.size(), 2u);
  // A new game starts with none.
  g.gs->StartTheGame();
  EXPECT_TRUE(g.gs->rulesInForce.own().empty());
}

TEST(RosterRows, LabelsNameThePlayerOrTheRowNumber) {
  EXPECT_EQ(rowLabel("Edit {name}’s name", "Ana", 1, false), "Edit Ana’s name");
  EXPECT_EQ(rowLabel("Edit the name of player {n}", "", 3, false), "Edit the name of player 3");
  EXPECT_EQ(rowLabel("Modifier le nom de {name}", "Ana", 1, true), "Modifier le nom d’Ana");
  EXPECT_EQ(rowLabel("Modifier le nom de {name}", "Hugo", 1, true), "Modifier le nom de Hugo");
  // A name that looks like a placeholder is written as typed.
  EXPECT_EQ(rowLabel("Retirer {name}", "{n}", 4, true), "Retirer {n}");
}

TEST(RulesInForce, AStoredRuleLeavesTheFieldEmptyWhileTheKeyboardIsStillUp) {
  // The page counts a keyboard as open for a frame after it closed; the
  // stored rule must not come back into the field in that frame.
  Game g;
  g.players({"Ana", "Ben"});
  g.gs->StartTheGame();
  g.gs->ruleField->onPress();
  g.h->type("No phones");
  g.h->frames(1);
  ASSERT_EQ(g.gs->ruleField->text, "No phones");
  g.gs->addRuleButton();
  g.h->frames(2);
  EXPECT_EQ(g.gs->ruleField->text, "");
  EXPECT_EQ(g.gs->addedRules, (std::vector<std::string>{"No phones"}));
  // Opened again, the field starts empty and follows the keyboard as before.
  g.gs->ruleField->onPress();
  g.h->type("Left hand only");
  g.h->frames(1);
  EXPECT_EQ(g.gs->ruleField->text, "Left hand only");
}
