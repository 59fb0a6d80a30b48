// The category page: each category starts a game, the end of a game starts
// the next, and a failed start keeps the player on the page.
#include "shell_fixture.h"

using namespace shelltest;

// ---- category page ----

TEST(ShellCategories, EachCategoryStartsAGame) {
  // Holds one tap and its outcome. The index is not the page number: Category1 and Category2 share
  // page 0 but start decks 0 and 1, while Category3 sits on page 1 and starts deck 2.
  struct Case {
    const char* button;
    int page;
    int categoryIndex;
    const char* indicator;
  };
  const Case cases[] = {
      {"Category1", 0, 0, "page1"},
      {"Category2", 0, 1, "page1"},
      {"Category3", 1, 2, "page2"},
      {"Category4", 2, 3, "page3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    App app;
    auto& h = app.harness();
    ASSERT_TRUE(app.toDecks({"Ana"}));
    // The page is set on the scroll view directly, without a swipe, and the frame after it comes
    // before the indicator is read.
    h.find("Pages")->get<eng::ScrollView>()->setPage(c.page);
    h.frames(1);
    EXPECT_EQ(h.find("PageIndex")->get<eng::Image>()->sprite, c.indicator);
    ASSERT_TRUE(h.tap(c.button));
    EXPECT_EQ(app.game().categoryIndex, c.categoryIndex);
    EXPECT_TRUE(GameScript::inGame);
    EXPECT_EQ(h.backend.orientation(), Orientation::LandscapeLeft);
    EXPECT_NE(app.game().lastCard.text, "") << "the first card is drawn";
    // rfind with position 0 only matches at the start of the text. For index 2 the card must begin
    // with "c3 ", which shows that the right deck was loaded, and the space keeps "c1" from
    // matching "c10".
    EXPECT_EQ(app.game().lastCard.text.rfind("c" + std::to_string(c.categoryIndex + 1) + " ", 0), 0u)
        << app.game().lastCard.text;
    EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 1);
    EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 0);
    EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"Ana"}));
  }
}

TEST(ShellCategories, EndOfGameButtonStartsTheNextGameWithTheSamePlayers) {
  App app;
  auto& h = app.harness();
  ASSERT_TRUE(app.toDecks({"Ana", "Ben"}));
  ASSERT_TRUE(h.tap("Category1"));
  // Both steps are called on the scripts directly, without playing the deck out or tapping the end
  // button.
  app.game().endGame();
  h.find("CategoriesPanel")->get<CategoriesPanelScript>()->endGameCat2Press();
  // The first game used index 0, so a value left over from it cannot satisfy this check.
  EXPECT_EQ(app.game().categoryIndex, 1);
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 1);
  EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"Ana", "Ben"}));
}

TEST(ShellCategories, AFailedStartKeepsThePlayerOnThePage) {
  // The fixture data has no French deck file: a French device cannot start a game.
  for (const char* button : {"Category1", "Category2"}) {
    SCOPED_TRACE(button);
    App app(Launch::lang("fr-FR"));
    auto& h = app.harness();
    app.answerNotice();
    ASSERT_TRUE(h.tap("StartButton"));
    ASSERT_TRUE(h.tap(button));
    EXPECT_FALSE(GameScript::inGame);
    // The first alert is the disclaimer from launch and the second is the failure. The count is
    // asserted because the next lines index into the list.
    ASSERT_EQ(h.backend.alerts.size(), 2u);
    EXPECT_EQ(h.backend.alerts[1].first, "D\u00e9sol\u00e9\u202f!");
    EXPECT_EQ(h.backend.alerts[1].second, "Impossible de charger les cartes.");
    EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 1);
    EXPECT_TRUE(app.panel("CategoriesPanel").blocksInput);
    EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 0);
    EXPECT_FALSE(app.panel("GamePanel").blocksInput);
    EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 1);
    EXPECT_EQ(h.backend.orientation(), Orientation::Portrait);
    // The page still answers.
    EXPECT_TRUE(h.tap("BackButton"));
    EXPECT_FLOAT_EQ(app.panel("StartPanel").alpha, 1);
  }
}
