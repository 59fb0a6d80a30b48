// The app shell at launch: the first rows, the disclaimer and the notice, the
// real start-up, and the labels in the device language.
#include "shell_fixture.h"

using namespace shelltest;

// ---- launch ----

TEST(ShellLaunch, TwoRowsDisclaimerAndNotice) {
  App app;
  auto& h = app.harness();
  auto& log = h.engine->logLines();
  auto one = std::find(log.begin(), log.end(), "1");
  ASSERT_NE(one, log.end());
  EXPECT_NE(std::find(one, log.end(), "2"), log.end()) << "rows are logged as 1, then 2";

  ASSERT_EQ(h.backend.alerts.size(), 1u);
  EXPECT_EQ(h.backend.alerts[0].first, "");
  EXPECT_EQ(h.backend.alerts[0].second, "Play responsibly!");

  EXPECT_EQ(app.roster().objects.size(), 2u);
  EXPECT_EQ(app.buttonNames(), (std::vector<std::string>{"1", "1", "2", "2"}));
  EXPECT_EQ(app.text("Best"), "Best with 3 to 10 players");
  EXPECT_EQ(h.backend.keyboardOpens, 0);

  EXPECT_TRUE(h.find("Notice"));
  EXPECT_FLOAT_EQ(h.alpha("Notice"), 1);
  EXPECT_EQ(app.text("NoticeText"), "We respect your privacy.");
  EXPECT_FLOAT_EQ(h.alpha("StartPanel"), 1);
  EXPECT_FLOAT_EQ(h.alpha("CategoriesPanel"), 0);
  EXPECT_FLOAT_EQ(h.alpha("GamePanel"), 0);
  EXPECT_FLOAT_EQ(h.alpha("RateMe"), 0);

  // The notice lies over the start panel until it is answered.
  EXPECT_FALSE(h.tap("AddPlayer"));
  app.answerNotice();
  EXPECT_FALSE(h.find("Notice"));
  EXPECT_TRUE(h.tap("AddPlayer"));
  EXPECT_EQ(app.roster().objects.size(), 3u);
}

// ---- labels ----

// The harness starts the app as the page does: the scene, then a start frame
// that draws nothing, then the canvas fitted to the screen. The menus are
// portrait: the start asks for it even when the screen shows it already, so
// that the page knows which side the game wants.
TEST(ShellLaunch, TheRealStartUpAsksForPortraitAndDrawsNothing) {
  for (Orientation held : {Orientation::Portrait, Orientation::LandscapeLeft}) {
    SCOPED_TRACE(int(held));
    registerGameTypes();
    GameScript::inGame = false;
    eng::HarnessOptions o;
    o.dataRoot = CLINKO_TEST_FIXTURES "/data";
    eng::Harness h(o);
    if (held != Orientation::Portrait) h.backend.requestOrientation(held);
    h.backend.orientationRequests.clear();
    ASSERT_EQ(h.load(readFile(CLINKO_TEST_FIXTURES "/shell_scene.json")), "");
    EXPECT_EQ(h.backend.orientationRequests, std::vector<Orientation>{Orientation::Portrait});
    EXPECT_EQ(h.engine->scene().canvasSize, (eng::Vec2{360, 640}));
    EXPECT_FALSE(h.backend.alerts.empty()) << "the start hooks ran (the disclaimer)";
    EXPECT_EQ(h.backend.presents, 0) << "the start frame draws nothing";
    h.frames(1);
    EXPECT_EQ(h.backend.presents, 1);
  }
}

TEST(ShellLabels, FollowTheDeviceLanguage) {
  struct Case {
    const char* language;
    std::map<std::string, std::string> labels;
  };
  const Case cases[] = {
      {"en-US",
       {{"CloseRuleLabel", "Close"},
        {"RateCloseLabel", "Close"},
        {"AddLabel", "Add a player"},
        {"StartLine1", "Let's play"},
        {"StartLine2", "Choose a deck"},
        {"MakeRuleLabel", "Make a rule"},
        {"EndTitle", "Game over!"},
        {"EndUnlock", "Try another deck:"},
        {"EndButtonText", "Back"},
        {"RateMe", "Having fun?"},
        {"RateDesc", "Rate us, please."},
        {"RateButtonText", "Rate"},
        {"RateNeverText", "Don't ask again"},
        {"Placeholder", "Player name"},
        {"Cat1Title", "Warm-Up"},
        {"Cat1Desc", "Warm-up deck"},
        {"Cat2Title", "Party Time"},
        {"Cat2Desc", "Party deck"},
        {"Cat3Title", "Hot"},
        {"Cat3Desc", "Hot deck"},
        {"Cat4Title", "Third Half"},
        {"Cat4Desc", "After-match deck"},
        {"E1Title", "Warm-Up"},
        {"E1Desc", "Warm-up deck"},
        {"E2Title", "Party Time"},
        {"E2Desc", "Party deck"},
        {"E3Title", "Hot"},
        {"E3Desc", "Hot deck"},
        {"E4Title", "Third Half"},
        {"E4Desc", "After-match deck"}}},
      {"fr-FR",
       {{"CloseRuleLabel", "Fermer"},
        {"RateCloseLabel", "Fermer"},
        {"AddLabel", "Ajouter un joueur"},
        {"StartLine1", "On joue"},
        {"StartLine2", "Choisis un paquet"},
        {"MakeRuleLabel", "Crée une règle"},
        {"EndTitle", "Fin de partie !"},
        {"EndUnlock", "Essaie un autre paquet :"},
        {"EndButtonText", "Retour"},
        {"RateMe", "Tu t'amuses ?"},
        {"RateDesc", "Note-nous, stp."},
        {"RateButtonText", "Noter"},
        {"RateNeverText", "Ne plus demander"},
        {"Placeholder", "Nom du joueur"},
        {"Cat1Title", "Échauffement"},
        {"Cat2Desc", "Paquet soirée"},
        // The French title of category 4 is fixed, whatever the table holds.
        {"Cat4Title", "3<size=10>EME</size> MI-TEMPS"},
        {"Cat4Desc", "Paquet d'après-match"},
        {"E4Title", "3<size=10>EME</size> MI-TEMPS"},
        {"E4Desc", "Paquet d'après-match"},
        {"E1Title", "Échauffement"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    App app(Launch::lang(c.language));
    for (auto& [name, text] : c.labels) EXPECT_EQ(app.text(name), text) << name;
    // The first text below skips an inactive child.
    EXPECT_EQ(app.text("AddHidden"), "hidden");
  }
  App fr(Launch::lang("fr-FR"));
  auto& h = fr.harness();
  for (auto* name : {"Cat4Title", "E4Title"}) {
    auto spans = h.text(name)->spans();
    ASSERT_EQ(spans.size(), 3u) << name;
    EXPECT_EQ(spans[1].text, "EME");
    EXPECT_FLOAT_EQ(spans[1].size, 10);
    EXPECT_EQ(spans[2].text, " MI-TEMPS");
  }
}
