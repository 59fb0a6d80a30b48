// The rate-me prompt: when it shows, how it closes, and what stops it.
#include "shell_fixture.h"

using namespace shelltest;

// ---- rate-me prompt ----

TEST(ShellRateMe, ShownAfter300SecondsOfUnpausedTime) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  app.wait(100);
  // If the pause counted, 100 + 60 + 195 = 355 seconds would have passed at the first check and
  // the prompt would already show. Without it the total is 295, and six more make 301.
  app.time().timeScale = 0;  // one minute of pause, e.g. the page hidden
  app.wait(60);
  app.time().timeScale = 1;
  app.wait(195);
  EXPECT_FLOAT_EQ(h.alpha("RateMe"), 0) << "295 s of game time so far";
  app.wait(6);
  EXPECT_FLOAT_EQ(h.alpha("RateMe"), 1);
  EXPECT_TRUE(h.blocks("RateMe"));
  // The prompt pauses the game itself, so waiting longer adds no game time until it is closed.
  EXPECT_FLOAT_EQ(app.time().timeScale, 0);
  EXPECT_EQ(h.backend.orientation(), Orientation::Portrait);
}

TEST(ShellRateMe, ClosingThePrompt) {
  struct Case {
    const char* button;
    bool inGame;
    bool rightSideBeforeClosing;  // the platform reads landscape right when it closes
    bool opensStore, writesKey;
    Orientation after;
  };
  // Rating and refusing both write the key, while closing does not. After a game the screen
  // returns to landscape, to the side the platform reads at that moment, so the last row expects
  // the right side and not the usual left.
  const Case cases[] = {
      {"RateButton", false, false, true, true, Orientation::Portrait},
      {"RateNever", false, false, false, true, Orientation::Portrait},
      {"RateClose", false, false, false, false, Orientation::Portrait},
      {"RateButton", true, false, true, true, Orientation::LandscapeLeft},
      {"RateNever", true, false, false, true, Orientation::LandscapeLeft},
      {"RateClose", true, false, false, false, Orientation::LandscapeLeft},
      {"RateClose", true, true, false, false, Orientation::LandscapeRight},
  };
  const std::string storeListing =
      std::string(settings::storeUrl) + "/store/apps/details?id=" + settings::appId + "&hl=ro&gl=US";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.inGame ? " in a game" : " in a menu"));
    fs::path prefs = freshPrefsFile();
    {
      App app(Launch::prefs(prefs));
      auto& h = app.harness();
      app.answerNotice();
      if (c.inGame) {
        ASSERT_TRUE(h.tap("StartButton"));
        ASSERT_TRUE(h.tap("Category1"));
      }
      app.wait(301);
      ASSERT_FLOAT_EQ(h.alpha("RateMe"), 1);
      // The prompt turns the screen to portrait even during a game, which is why closing it has to
      // turn the screen back.
      EXPECT_EQ(h.backend.orientation(), Orientation::Portrait);
      if (c.rightSideBeforeClosing) {
        h.backend.requestOrientation(Orientation::LandscapeRight);
        h.frames(1);  // the screen follows
      }
      h.backend.reach = eng::Reachability::NotReachable;  // opening the listing is not checked
      ASSERT_TRUE(h.tap(c.button));
      EXPECT_FLOAT_EQ(h.alpha("RateMe"), 0);
      EXPECT_FALSE(h.blocks("RateMe"));
      EXPECT_FLOAT_EQ(app.time().timeScale, 1);
      EXPECT_EQ(h.backend.orientation(), c.after);
      EXPECT_EQ(h.backend.urls, c.opensStore ? std::vector<std::string>{storeListing} : std::vector<std::string>{});
      EXPECT_EQ(h.engine->prefs().hasKey("neverRateMePopUp"), c.writesKey);
      if (c.writesKey) {
        EXPECT_EQ(h.engine->prefs().getInt("neverRateMePopUp", 0), 1);
      }
      if (c.inGame) {
        // A few more frames show that the side holds and that nothing turns it back to the default
        // left.
        h.frames(3);  // the game holds its side again
        EXPECT_EQ(h.backend.orientation(), c.after);
      }
    }
    // The second run shares only the preference file with the first. The notice was answered
    // there, and a prompt that was merely closed must come back after the same wait.
    App next(Launch::prefs(prefs));
    next.wait(301);
    EXPECT_FLOAT_EQ(next.harness().alpha("RateMe"), c.writesKey ? 0 : 1) << "next run";
  }
}

TEST(ShellRateMe, AnyStoredNonZeroValueMeansNever) {
  // Here -1 is a value like any other and stops the prompt, unlike the key for personalized ads,
  // where -1 means unanswered.
  for (int stored : {1, 7, -1}) {
    SCOPED_TRACE(stored);
    fs::path prefs = freshPrefsFile();
    // The ads key is stored too, so that the notice does not appear in this run.
    writePrefs(prefs, {{"neverRateMePopUp", stored}, {"ShowPersonalizedAds", 1}});
    App app(Launch::prefs(prefs));
    app.wait(400);
    EXPECT_FLOAT_EQ(app.harness().alpha("RateMe"), 0);
    // The running clock shows that the pause which comes with the prompt was skipped as well, not
    // just its display.
    EXPECT_FLOAT_EQ(app.time().timeScale, 1);
  }
}
