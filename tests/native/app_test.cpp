// The shipped app, driven as a player would: the real scene, data and taps.
#include "game_fixture.h"

namespace {

struct App : ShippedApp {
  using ShippedApp::ShippedApp;
  // The edit button of a row: the second control named with its number.
  bool editRow(int row, const std::string& name) {
    auto* r = roster->objects[std::size_t(row - 1)].get();
    auto buttons = r->getAllInChildren<eng::Button>();
    eng::GameObject* edit = &buttons.at(1)->gameObject();
    eng::Vec2 s = edit->rectSize();
    h->tapAt(edit->worldMatrix().apply({s.x / 2, s.y / 2}));
    h->type(name);
    h->frames(2);
    h->closeKeyboard();
    h->frames(1);
    return true;
  }
  std::string rowName(int row) {
    auto texts = roster->objects[std::size_t(row - 1)]->getAllInChildren<eng::Text>();
    return texts.at(1)->text;
  }
};

}  // namespace

TEST(App, ANewPlayerReachesAGame) {
  App a;
  EXPECT_TRUE(a.h->find("PrivacyNotice"));
  ASSERT_TRUE(a.h->tap("AcceptButton"));
  EXPECT_FALSE(a.h->find("PrivacyNotice")) << "answered: the notice is gone";
  a.editRow(1, "Ana");
  a.editRow(2, "Ben");
  EXPECT_EQ(a.rowName(1), "Ana");
  ASSERT_TRUE(a.h->tap("StartButton"));
  EXPECT_EQ(a.h->alpha("CategoriesPanel"), 1);
  ASSERT_TRUE(a.h->tap("Category1Button"));
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_EQ(a.gs->playersName, (std::vector<std::string>{"Ana", "Ben"}));
  EXPECT_EQ(a.h->alpha("GamePanel"), 1);
  EXPECT_EQ(a.h->alpha("CategoriesPanel"), 0);
}

TEST(App, TypingARuleKeepsTheRosterNames) {
  App a;
  a.h->tap("AcceptButton");
  a.editRow(1, "Ana");
  a.editRow(2, "Ben");
  a.h->tap("StartButton");
  a.h->tap("Category2Button");
  ASSERT_TRUE(GameScript::inGame);
  ASSERT_TRUE(a.h->tap("AddRuleButton"));
  ASSERT_TRUE(a.h->tap("RuleField"));
  a.h->type("Whoever laughs takes a sip");
  a.h->frames(3);
  EXPECT_EQ(a.gs->ruleField->text, "Whoever laughs takes a sip");
  a.h->closeKeyboard();
  a.h->frames(1);
  ASSERT_TRUE(a.h->tap("StoreRuleButton"));
  EXPECT_EQ(a.gs->addedRules.size(), 1u);
  EXPECT_EQ(a.rowName(1), "Ana");
  EXPECT_EQ(a.rowName(2), "Ben");
  // Leaving and starting again keeps both players.
  ASSERT_TRUE(a.h->tap("LeaveButton"));
  ASSERT_TRUE(a.h->tap("LeaveGameButton"));
  EXPECT_FALSE(GameScript::inGame);
  a.h->tap("BackButton");
  a.h->tap("StartButton");
  EXPECT_EQ(a.gs->playersName, (std::vector<std::string>{"Ana", "Ben"}));
}

// The line under the bottle follows the bottle: what to do while it waits,
// while it turns, and nothing once its card shows or the game is left.
TEST(App, BottleHintTellsTheTableWhatToDo) {
  for (const char* lang : {"en-US", "fr-FR"}) {
    SCOPED_TRACE(lang);
    App a(lang);
    a.h->tap("AcceptButton");
    a.h->tap("StartButton");
    ASSERT_TRUE(a.h->tap("Category1Button"));
    const std::string spin = lang[0] == 'e' ? "Tap to spin" : "Touche pour faire tourner";
    const std::string stop =
        lang[0] == 'e' ? "Tap the bottle when it stops" : "Touche la bouteille quand elle s’arrête";
    EXPECT_EQ(a.h->text("BottleHint")->text, "");
    // Cards until a bottle waits for its spin.
    for (int i = 0; i < 200 && a.gs->spinBottle != "yes" && GameScript::inGame; i++) {
      if (a.h->alpha("NextPlayer") > 0) a.h->tap("NextPlayerClose");
      else a.h->tap("TapArea");
      a.h->run(0.36f);  // past the card's read guard
    }
    ASSERT_EQ(a.gs->spinBottle, "yes");
    EXPECT_EQ(a.h->text("BottleHint")->text, spin);
    a.h->tap("TapArea");
    a.h->frames(1);
    EXPECT_EQ(a.h->text("BottleHint")->text, stop);
    for (int i = 0; i < 600 && a.gs->spinBottle == "rotate"; i++) a.h->frames(5);
    ASSERT_EQ(a.gs->spinBottle, "no");
    a.h->frames(1);
    EXPECT_EQ(a.h->text("BottleHint")->text, "");
  }
}
