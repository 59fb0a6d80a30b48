// Undo on the game screen: each tap on Undo puts the whole game back as it
// was before the last card (or spin), up to ten within a game, with the
// screen and the rules-in-force drawer; the control is dimmed and refuses
// taps when there is nothing to take back.
#include "Scripts/RulesPanel.h"
#include "game_fixture.h"

namespace {

struct Moment {
  GameModel game;
  std::vector<RulesInForcePanel::Row> drawer;
  std::string title, text;
};

struct App : ShippedApp {
  App() : ShippedApp("en-US", 4) {
    h->tap("AcceptButton");
    const char* who[] = {"Ana", "Ben"};
    for (int i = 0; i < 2; i++) roster->objects[std::size_t(i)]->getAllInChildren<eng::Text>().at(1)->text = who[i];
    EXPECT_TRUE(h->tap("StartButton"));
    EXPECT_TRUE(h->tap("Category1Button"));
    h->frames(1);
  }
  RulesInForcePanel* drawer() const { return h->engine->scene().root().getInChildren<RulesInForcePanel>(); }
  Moment now() const { return {gs->model(), drawer()->rows(), h->text("CardTitle")->text, h->text("CardText")->text}; }
  void expectAt(const Moment& m) const {
    EXPECT_TRUE(gs->model() == m.game) << "the whole game";
    EXPECT_EQ(drawer()->rows(), m.drawer);
    EXPECT_EQ(h->text("CardTitle")->text, m.title);
    EXPECT_EQ(h->text("CardText")->text, m.text);
  }
  void closePanel() {
    h->run(0.4f);
    if (h->alpha("NextPlayer") > 0) h->tap("NextPlayerClose");
    h->frames(1);
  }
  // The next tap on the card, once read; a bottle waiting is spun and
  // stopped instead.
  void next() {
    closePanel();
    h->run(0.4f);
    h->tap("TapArea");
    if (gs->spinBottle == Bottle::Rotate) {
      if (auto* b = gs->bottleBody()) b->angularVelocity = 0;
      h->run(0.4f);
      h->tap("TapArea");
    }
  }
  bool undoUsable() const {
    auto* o = h->find("UndoButton");
    return o->get<eng::Button>()->interactable && h->alpha("UndoButton") == 1;
  }
  bool undo() {
    h->run(0.4f);
    bool tapped = h->tap("UndoButton");
    h->frames(1);
    return tapped;
  }
};

}  // namespace

TEST(Undo, TakesBackUpToTenCardsAndNeverPastTheStart) {
  App a;
  EXPECT_FALSE(a.undoUsable()) << "nothing to take back on the first card";
  const Moment first = a.now();
  a.undo();
  a.expectAt(first);

  // Cards, with their bottles spun and stopped, kept before each tap.
  std::vector<Moment> before;
  for (int i = 0; i < 13 && GameScript::inGame; i++) {
    a.closePanel();
    if (a.gs->spinBottle == Bottle::No) before.push_back(a.now());
    a.next();
    a.h->frames(1);
  }
  ASSERT_TRUE(a.undoUsable());
  int undone = 0;
  while (a.undoUsable() && undone < 20) {
    a.undo();
    undone++;
    // A bottle card comes back unspun first, then the card before it.
    if (a.gs->spinBottle == Bottle::Yes) continue;
    ASSERT_FALSE(before.empty());
    a.expectAt(before.back());
    before.pop_back();
  }
  EXPECT_EQ(undone, int(GameScript::kUndoDepth));
  EXPECT_FALSE(a.undoUsable());
  const Moment oldest = a.now();
  a.undo();
  a.expectAt(oldest);

  // A double tap on Undo takes back one card.
  for (int i = 0; i < 3; i++) a.next();
  const Moment twoBack = a.now();
  a.next();
  a.undo();
  a.h->tap("UndoButton");
  a.h->frames(1);
  a.expectAt(twoBack);

  // Played on, the game deals again from where it was taken back to.
  int shown = a.gs->cardsShown;
  a.next();
  EXPECT_GT(a.gs->cardsShown, shown);
}

TEST(Undo, ASpinningBottleGoesBackToItsCardBeforeTheSpin) {
  App a;
  for (int i = 0; i < 200 && a.gs->spinBottle != Bottle::Yes && GameScript::inGame; i++) {
    a.h->run(0.4f);
    if (a.h->alpha("NextPlayer") > 0) a.h->tap("NextPlayerClose");
    a.h->run(0.4f);
    a.h->tap("TapArea");
  }
  ASSERT_EQ(a.gs->spinBottle, Bottle::Yes);
  a.h->frames(1);
  const Moment bottle = a.now();
  a.h->run(0.4f);
  ASSERT_TRUE(a.h->tap("TapArea"));
  ASSERT_EQ(a.gs->spinBottle, Bottle::Rotate);
  ASSERT_TRUE(a.undo());
  a.expectAt(bottle);
  EXPECT_EQ(a.gs->bottleBody()->angularVelocity, 0);
  EXPECT_EQ(a.h->alpha("Bottle"), 1);
  EXPECT_EQ(a.h->alpha("CardText"), 0);

  // A bottle that came to rest and was stopped also comes back unspun; no
  // stop step of the spin taken back acts later.
  a.h->run(0.4f);
  a.h->tap("TapArea");
  a.gs->bottleBody()->angularVelocity = 0;
  a.h->frames(2);
  ASSERT_TRUE(a.undo());
  a.expectAt(bottle);
  a.h->run(4);
  EXPECT_EQ(a.gs->spinBottle, Bottle::Yes) << "the bottle still waits for its spin";
}

TEST(Undo, OwnRulesComeBackWaitingAndATypedRuleStays) {
  App a;
  auto addRule = [&](const std::string& text) {
    ASSERT_TRUE(a.h->tap("AddRuleButton"));
    ASSERT_TRUE(a.h->tap("RuleField"));
    a.h->type(text);
    a.h->frames(2);
    a.h->closeKeyboard();
    a.h->frames(1);
    ASSERT_TRUE(a.h->tap("StoreRuleButton"));
    a.h->frames(1);
  };
  addRule("No phones");
  Moment before = a.now();
  for (int i = 0; i < 300 && GameScript::inGame && a.gs->lastCard.code != card::OwnRule; i++) {
    a.closePanel();
    before = a.now();
    a.next();
  }
  ASSERT_EQ(a.gs->lastCard.code, card::OwnRule);
  ASSERT_TRUE(a.gs->rulesInForce.own().at(0).drawn);
  // A rule typed after the card is not what Undo takes back.
  addRule("Left hand only");
  ASSERT_TRUE(a.undo());
  EXPECT_EQ(a.gs->addedRules, (std::vector<std::string>{"No phones", "Left hand only"}));
  EXPECT_EQ(a.gs->rulesInForce.own(),
            (std::vector<RulesInForce::Own>{{"No phones", false}, {"Left hand only", false}}));
  before.game.addOwnRule("Left hand only");
  before.drawer.push_back({"Left hand only", ReturnJSON::getTranslationForKey("rules_own_waiting"), 1});
  a.expectAt(before);
}
