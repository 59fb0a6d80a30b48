// The panels and the moves between them, with their input flags, the icons
// on an iPad, the social SDK's start-up and the hide callback.
#include "shell_fixture.h"

using namespace shelltest;

// ---- panels and navigation ----

TEST(ShellNavigation, ForwardAndBackWithTheirInputFlags) {
  // The steps run on one app and build on each other, so a tap added in the middle changes what
  // the later checks start from.
  App app;
  auto& h = app.harness();
  ASSERT_TRUE(app.toDecks({"Ana", "Ben"}));
  EXPECT_FLOAT_EQ(app.panel("StartPanel").alpha, 0);
  EXPECT_TRUE(app.panel("StartPanel").blocksInput) << "the start panel's input flag is never changed";
  EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 1);
  EXPECT_TRUE(app.panel("CategoriesPanel").blocksInput);

  ASSERT_TRUE(h.tap("BackButton"));
  EXPECT_FLOAT_EQ(app.panel("StartPanel").alpha, 1);
  // Going back clears both the alpha and the input flag of the category page. Starting a game,
  // further down, clears only its alpha, so the two ways out leave different flags.
  EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 0);
  EXPECT_FALSE(app.panel("CategoriesPanel").blocksInput);

  ASSERT_TRUE(h.tap("StartButton"));
  ASSERT_TRUE(h.tap("Category1"));
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_EQ(app.game().categoryIndex, 0);
  EXPECT_EQ(h.backend.orientation(), Orientation::LandscapeLeft);
  EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 1);
  EXPECT_TRUE(app.panel("GamePanel").blocksInput);
  EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 0);
  EXPECT_TRUE(app.panel("CategoriesPanel").blocksInput) << "only its alpha changes";
  EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 0);
  EXPECT_GE(app.game().cardsShown, 1);

  // The game panel lies in front and takes the taps: a bottle card's tap
  // spins the bottle, any other's draws the next card.
  int cards = app.game().cardsShown;
  // This must be read before the tap, which turns "yes" into "rotate". The test does not fix which
  // card comes first, so either kind is accepted and checked by its own rule.
  bool bottle = app.game().spinBottle == "yes";
  ASSERT_TRUE(h.tap("TapArea"));
  EXPECT_TRUE(h.logHas("clicked detected"));
  if (bottle) {
    EXPECT_EQ(app.game().spinBottle, "rotate");
  } else {
    // With one card shown before the tap, the count must be two after it: one tap draws exactly
    // one card.
    EXPECT_EQ(app.game().cardsShown, cards + 1);
  }

  ASSERT_TRUE(h.tap("AddRuleButton"));
  EXPECT_FLOAT_EQ(app.panel("addRulePanel").alpha, 1);
  EXPECT_TRUE(app.panel("addRulePanel").blocksInput);
  EXPECT_FLOAT_EQ(app.time().timeScale, 1) << "adding a rule does not pause";
  ASSERT_TRUE(h.tap("CloseRule"));
  EXPECT_FLOAT_EQ(app.panel("addRulePanel").alpha, 0);
  EXPECT_FALSE(app.panel("addRulePanel").blocksInput);

  // Leaving a game goes back to the category page, not to the start panel. The game panel lies in
  // front, so its input flag is checked along with its alpha.
  ASSERT_TRUE(h.tap("LeaveButton"));
  EXPECT_FALSE(GameScript::inGame);
  EXPECT_EQ(h.backend.orientation(), Orientation::Portrait);
  EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 1);
  EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 1);
  EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 0);
  EXPECT_FALSE(app.panel("GamePanel").blocksInput);

  // The two calls go to the shell's script directly, with no button involved, and touch the icon
  // outside any panel change.
  app.shell().hideTitleIcon();
  EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 0);
  app.shell().showTitleIcon();
  EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 1);
}

// The match is case sensitive and accepts a longer model name: "iPad Pro (12.9-inch)" counts,
// while "ipad" and "IPAD" do not.
TEST(ShellNavigation, IconsAreReLaidOnlyOnAnIpad) {
  struct Case {
    const char* model;
    bool relaid;
  };
  const Case cases[] = {
      {"iPad", true}, {"iPad Pro (12.9-inch)", true}, {"ipad", false}, {"IPAD", false}, {"Phone", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    App app(Launch::onModel(c.model));
    for (auto* name : {"TitleIcon", "ShareButton"}) {
      auto& r = app.harness().find(name)->rect();
      if (c.relaid) {
        EXPECT_FLOAT_EQ(r.pos.x, 0);
        EXPECT_FLOAT_EQ(r.pos.y, 0);
        EXPECT_FLOAT_EQ(r.scale.x, 0.6f);
        EXPECT_FLOAT_EQ(r.scale.y, 0.6f);
        EXPECT_FLOAT_EQ(r.scale.z, 1);
      } else {
        // The fixture scene places both icons at a non-zero height, so y tells an untouched icon
        // from a re-laid one, whose position is 0, 0. The scale of 1 against 0.6 is the second
        // sign.
        EXPECT_NE(r.pos.y, 0) << name;
        EXPECT_FLOAT_EQ(r.scale.x, 1);
      }
    }
  }
}

TEST(ShellNavigation, SocialSdkStartUp) {
  // The counts at awake are used only by the second loop, and the activations and the failure log
  // only by the first, because the two loops stop at different moments of the start.
  struct Case {
    const char* what;
    bool initialisedBefore, fails;
    int initCallsAtAwake, activations;
    bool failureLogged;
  };
  const Case cases[] = {
      {"initialised by the shell", false, false, 1, 1, false},
      {"already initialised", true, false, 0, 1, false},
      {"initialisation fails", false, true, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The services are prepared before the scene loads, because the shell asks for the SDK while
    // it loads. The case is captured by reference, which works because the App constructor runs
    // the function at once.
    App app(Launch::setUp([&](eng::Harness& h) {
      h.engine->services().social.setInitializedForTest(c.initialisedBefore);
      h.engine->services().social.failInit = c.fails;
    }));
    app.harness().frames(3);
    EXPECT_EQ(app.services().social.activations, c.activations);
    EXPECT_EQ(app.harness().logHas("Failed to initialize the social SDK"), c.failureLogged);
  }
  // What the early hook itself asks of the SDK, before any start hook runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registerGameTypes();
    eng::HarnessOptions o;
    o.dataRoot = CLINKO_TEST_FIXTURES "/data";
    eng::Harness h(o);
    h.engine->services().social.setInitializedForTest(c.initialisedBefore);
    // loadScene stops after the early hooks, whereas load also runs the start hooks, so the counts
    // below belong to the early hook alone.
    ASSERT_EQ(h.loadScene(readFile(CLINKO_TEST_FIXTURES "/shell_scene.json")), "");  // no start hook yet
    EXPECT_EQ(h.engine->services().social.initCalls, c.initCallsAtAwake);
    // An SDK that is already initialised is activated at once. Otherwise the early hook only asks
    // for the initialisation, and the activation seen in the first loop follows later, or not at
    // all when it fails.
    EXPECT_EQ(h.engine->services().social.activations, c.initialisedBefore ? 1 : 0);
  }
}

TEST(ShellNavigation, HideCallbackPausesAndResumes) {
  App app;
  auto& social = app.services().social;
  social.notifyShown(false);
  EXPECT_FLOAT_EQ(app.time().timeScale, 0);
  social.notifyShown(true);
  EXPECT_FLOAT_EQ(app.time().timeScale, 1);
  // Showing the page again sets the time scale to 1 whatever it was, and no earlier value is
  // remembered. A pause set by something else therefore ends here too.
  app.time().timeScale = 0;  // paused for another reason, e.g. the next-player panel
  social.notifyShown(true);
  EXPECT_FLOAT_EQ(app.time().timeScale, 1);
}
