// The roster on the start panel: adding, editing and removing rows, and the
// names Start hands to the game.
#include "shell_fixture.h"

using namespace shelltest;

// ---- roster ----

TEST(ShellRoster, AddsUpToTenRowsAndScrollsToTheNewOne) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  auto* view = h.find("Scroll Rect")->get<eng::ScrollView>();
  for (int i = 3; i <= 10; i++) {
    ASSERT_TRUE(h.tap("AddPlayer")) << "row " << i;
    EXPECT_EQ(app.roster().objects.size(), std::size_t(i));
    EXPECT_TRUE(h.logHas(std::to_string(i)));
    h.frames(1);  // 0.05 s after the add the list is at the bottom
    if (i >= 7) {
      EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0) << "row " << i;
    }
  }
  EXPECT_EQ(h.backend.keyboardOpens, 8);
  EXPECT_EQ(h.backend.alerts.size(), 1u) << "only the disclaimer so far";
  auto* list = h.find("List");
  EXPECT_EQ(list->child(list->childCount() - 1)->name(), "AddCell");

  std::vector<std::string> expected;
  for (int k = 1; k <= 10; k++) expected.insert(expected.end(), 2, std::to_string(k));
  EXPECT_EQ(app.buttonNames(), expected);

  // The eleventh is refused and opens no keyboard.
  ASSERT_TRUE(h.tap("AddPlayer"));
  h.frames(2);
  EXPECT_EQ(app.roster().objects.size(), 10u);
  ASSERT_EQ(h.backend.alerts.size(), 2u);
  EXPECT_EQ(h.backend.alerts[1], (std::pair<std::string, std::string>{"Sorry!", "Can be maximum 10 players"}));
  EXPECT_EQ(h.backend.keyboardOpens, 8);
  EXPECT_FALSE(h.logHas("11"));

  h.find("StartPanel")->get<TableScript>()->scrollDown();
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0.5f);
}

TEST(ShellRoster, AddingScrollsToTheBottomAFiftiethOfASecondLater) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  for (int i = 0; i < 6; i++) app.addRowWithName("");
  auto* view = h.find("Scroll Rect")->get<eng::ScrollView>();
  view->setVerticalNormalizedPosition(1);
  app.roster().addPlayerStart();
  h.frames(1);  // 1/30 s
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
  h.frames(1);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);

  // Removing a row does not scroll.
  view->setVerticalNormalizedPosition(1);
  ASSERT_TRUE(app.tap(app.rowButton(1, 0)));
  h.frames(3);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
}

TEST(ShellRoster, EditCopiesTheKeyboardFrameByFrame) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  auto* placeholderPanel = app.row(1)->findChild("Placeholder")->get<eng::PanelGroup>();
  EXPECT_FLOAT_EQ(placeholderPanel->alpha, 1);

  ASSERT_TRUE(app.tap(app.rowButton(1, 1)));
  EXPECT_TRUE(h.logHas("Edit"));
  EXPECT_EQ(h.backend.keyboardOpens, 1);
  EXPECT_TRUE(h.backend.keyboardShown);
  EXPECT_EQ(h.backend.keyboard, "");
  EXPECT_EQ(app.row(1)->findChild("Placeholder")->get<eng::Text>()->text, "");

  h.type("A");
  h.frames(1);
  EXPECT_EQ(app.nameLabel(1)->text, "A");
  h.type("Ana");
  h.frames(1);
  EXPECT_EQ(app.nameLabel(1)->text, "Ana");
  EXPECT_FLOAT_EQ(placeholderPanel->alpha, 0);
  h.closeKeyboard();
  h.type("changed after closing");
  h.frames(2);
  EXPECT_EQ(app.nameLabel(1)->text, "Ana");

  ASSERT_TRUE(app.tap(app.rowButton(2, 1)));
  h.type("Ben");
  h.frames(1);
  h.closeKeyboard();
  EXPECT_EQ(app.names(), (std::vector<std::string>{"Ana", "Ben"}));

  // The keyboard starts with the row's current name.
  ASSERT_TRUE(app.tap(app.rowButton(1, 1)));
  EXPECT_EQ(h.backend.keyboard, "Ana");
  h.type("Anabel");
  h.frames(1);
  h.closeKeyboard();
  EXPECT_EQ(app.names(), (std::vector<std::string>{"Anabel", "Ben"}));

  // A tap on the name itself opens it for typing, as the edit button does.
  int opens = h.backend.keyboardOpens;
  ASSERT_TRUE(app.tap(app.row(2)));
  EXPECT_EQ(h.backend.keyboardOpens, opens + 1);
  EXPECT_EQ(h.backend.keyboard, "Ben");
  h.closeKeyboard();

  // The add control types into the new row.
  app.addRowWithName("Cleo");
  EXPECT_EQ(app.names(), (std::vector<std::string>{"Anabel", "Ben", "Cleo"}));
}

// Every own rule opens a keyboard of its own; however many open after a
// roster row was edited, the row keeps the name typed into it.
TEST(ShellRoster, ARowKeepsItsNameAfterManyLaterKeyboards) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  ASSERT_TRUE(app.tap(app.rowButton(1, 1)));
  h.type("Ana");
  h.frames(1);
  for (int i = 0; i < 20; i++) {
    h.engine->device().keyboardOpen("");
    h.type("rule " + std::to_string(i));
    h.frames(1);
  }
  EXPECT_EQ(app.nameLabel(1)->text, "Ana");
  h.closeKeyboard();
  h.frames(1);
  EXPECT_EQ(app.nameLabel(1)->text, "Ana");
}

TEST(ShellRoster, RemoveRenumbersTheRowsBelow) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  app.addRowWithName("C");
  app.addRowWithName("D");
  app.setNames({"A", "B"});

  ASSERT_TRUE(app.tap(app.rowButton(2, 0)));
  h.frames(1);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(app.buttonNames(), (std::vector<std::string>{"1", "1", "2", "2", "3", "3"}));
  EXPECT_EQ(h.find("List")->childCount(), 4u) << "three rows and the add cell";

  // The renumbered buttons reach their rows.
  ASSERT_TRUE(app.tap(app.rowButton(3, 1)));
  EXPECT_EQ(h.backend.keyboard, "D");

  // Removing the row being edited: typing reaches no row any more.
  ASSERT_TRUE(app.tap(app.rowButton(3, 0)));
  h.type("lost");
  h.frames(2);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"A", "C"}));

  // A selection that names no row changes nothing.
  ASSERT_TRUE(app.tap(app.row(1)));  // selects the field, named "Row"
  app.roster().removePlayer();
  app.roster().editPlayerName();
  h.frames(1);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(h.logCount("Edit"), 2u) << "the handler still logs";

  for (int rows = 2; rows > 0; rows--) {
    ASSERT_TRUE(app.tap(app.rowButton(1, 0)));
    h.frames(1);
  }
  ASSERT_TRUE(app.roster().objects.empty());
  ASSERT_TRUE(h.tap("StartButton"));
  EXPECT_TRUE(app.game().playersName.empty());
  EXPECT_EQ(app.game().playersCount, 0);
  EXPECT_TRUE(h.logHas("objects count = 0"));
}

TEST(ShellRoster, ANameSpelledLikeAPlaceholderStaysAsTyped) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  ASSERT_TRUE(app.addRowWithName("xx1"));
  h.frames(2);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"", "", "xx1"}));
  ASSERT_TRUE(h.tap("StartButton"));
  EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"xx1"}));
}

TEST(ShellRoster, StartHandsTheNonEmptyNamesToTheGame) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  app.nameLabel(1)->text = "Ana";
  app.addRowWithName("  ");  // spaces count as a name
  ASSERT_EQ(app.names(), (std::vector<std::string>{"Ana", "", "  "}));
  ASSERT_TRUE(h.tap("StartButton"));
  EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"Ana", "  "}));
  EXPECT_EQ(app.game().playersCount, 3);
  EXPECT_TRUE(h.logHas("objects count = 3"));
  EXPECT_TRUE(h.logHas("3"));

  // Back on the start panel, a second press builds a fresh list.
  ASSERT_TRUE(h.tap("BackButton"));
  app.nameLabel(2)->text = "Ben";
  ASSERT_TRUE(h.tap("StartButton"));
  EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"Ana", "Ben", "  "}));
}
