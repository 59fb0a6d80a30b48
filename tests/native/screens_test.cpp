// Screens that appear under a tapping finger: each takes no tap for its
// first 0.35 s (a double tap would otherwise land on what came up), and the
// next-player panel closes on a tap anywhere once that has passed.
#include "Scripts/Screens.h"

#include <functional>

#include "game_fixture.h"

namespace {

struct App : ShippedApp {
  App() {
    h->tap("AcceptButton");
    h->run(0.4f);
  }
  void startGame() {
    auto rows = roster->objects;
    rows.at(0)->getAllInChildren<eng::Text>().at(1)->text = "Ana";
    rows.at(1)->getAllInChildren<eng::Text>().at(1)->text = "Ben";
    ASSERT_TRUE(h->tap("StartButton"));
    ASSERT_TRUE(h->tap("Category1Button"));
    ASSERT_TRUE(gs->running());
  }
  // One step of play as a player who has read the card: a bottle is spun
  // and stopped, the next-player panel closed, else the card tapped. The
  // last tap is the one that asks for the next card.
  void play() {
    h->run(0.4f);
    if (gs->spinBottle != "no") {
      h->tap("TapArea");
      if (auto* b = gs->bottleBody()) b->angularVelocity = 0;
      h->run(0.4f);
      h->tap("TapArea");
      h->run(0.4f);
    }
    if (h->alpha("NextPlayer") > 0) {
      h->tap("NextPlayerClose");
      h->run(0.4f);
    }
    h->tap("TapArea");
  }
  // Plays until `shows` holds, right after the tap that made it so.
  bool playUntil(const std::function<bool()>& shows) {
    for (int i = 0; i < kTapsPerGame && gs->running() && !shows(); i++) play();
    return shows();
  }
  bool ended() const { return h->alpha("EndGame") > 0; }
  // The game as it was when the tap under test came.
  int count = 0;
  std::string spin;
  void mark() {
    count = gs->numberOfCards;
    spin = gs->spinBottle.name();
  }
};

}  // namespace

TEST(Screens, WhatAppearsUnderAFingerWaitsBeforeItTakesATap) {
  struct Case {
    const char* what;
    std::function<void(App&)> reach;  // ends right after the tap that brought it up
    const char* tapped;               // the object a second tap lands on
    std::function<bool(App&)> taken;  // whether that tap did anything
  };
  const Case cases[] = {
      {"a new card",
       [](App& a) {
         a.startGame();
         ASSERT_TRUE(a.playUntil([&] { return a.gs->spinBottle == "no" && a.h->alpha("NextPlayer") == 0; }));
         a.play();
         a.mark();
       },
       "TapArea", [](App& a) { return a.gs->numberOfCards != a.count || a.gs->spinBottle != a.spin; }},
      {"the next-player panel (a tap anywhere closes it)",
       [](App& a) {
         a.startGame();
         ASSERT_TRUE(a.playUntil([&] { return a.h->alpha("NextPlayer") > 0; }));
       },
       "CardTitle", [](App& a) { return a.h->alpha("NextPlayer") == 0; }},
      {"the end menu",
       [](App& a) {
         a.startGame();
         ASSERT_TRUE(a.playUntil([&] { return a.ended(); }));
       },
       // After a game of the first deck, the middle of the menu.
       "EndCategory3", [](App& a) { return a.gs->running(); }},
      {"the categories after a game",
       [](App& a) {
         a.startGame();
         ASSERT_TRUE(a.playUntil([&] { return a.ended(); }));
         a.h->run(0.4f);
         ASSERT_TRUE(a.h->tap("EndMenuButton"));
         ASSERT_EQ(a.h->alpha("CategoriesPanel"), 1);
       },
       "Category1Button", [](App& a) { return a.gs->running(); }},
      {"the rate-me prompt, which opens on its own",
       [](App& a) {
         a.h->engine->setRendering(false);
         ASSERT_TRUE(framesUntil(
             *a.h, [&] { return a.h->alpha("RateMe") > 0; }, 30 * 310));
       },
       "NeverButton", [](App& a) { return a.h->alpha("RateMe") == 0; }},
  };
  for (const Case& c : cases)
    for (float after : {0.3f, 0.4f}) {
      SCOPED_TRACE(std::string(c.what) + ", a tap " + std::to_string(int(after * 1000 + 0.5f)) + " ms after");
      App a;
      c.reach(a);
      if (testing::Test::HasFatalFailure()) return;
      const double shownAt = eng::time().realTime;
      a.h->run(after - float(eng::time().realTime - shownAt) - a.h->options.step);  // the press frame is the last
      a.h->tap(c.tapped);
      EXPECT_EQ(c.taken(a), after > 0.35f);
    }
}

// The owner is the one place that knows which prompt shows: the rate-me
// prompt waits for the next-player panel and the question before leaving,
// as it does for the notice and alerts.
TEST(Screens, ARateMePromptWaitsForThePromptsOfAGame) {
  struct Case {
    const char* what;
    std::function<void(App&)> open, answer;
  } cases[] = {
      {"the next-player panel", [](App& a) { ASSERT_TRUE(a.playUntil([&] { return a.h->alpha("NextPlayer") > 0; })); },
       [](App& a) {
         a.h->run(0.4f);
         a.h->tap("NextPlayerClose");
       }},
      {"the question before leaving", [](App& a) { ASSERT_TRUE(a.h->tap("LeaveButton")); },
       [](App& a) { ASSERT_TRUE(a.h->tap("KeepPlayingButton")); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    App a;
    a.startGame();
    c.open(a);
    if (testing::Test::HasFatalFailure()) return;
    a.h->engine->setRendering(false);
    eng::time().timeScale = 1;  // the panel's pause would hold the prompt's wait too
    a.h->run(301);
    EXPECT_EQ(a.h->alpha("RateMe"), 0) << "not over another prompt";
    c.answer(a);
    a.h->frames(2);
    EXPECT_EQ(a.h->alpha("RateMe"), 1) << "once it is answered";
  }
}

// The launch alert shows once a tab: a page that comes back in the same tab
// (its session record there) does not show it again; a new tab does.
TEST(Screens, TheLaunchAlertShowsOnceATab) {
  auto disclaimers = [](const ShippedApp& a) {
    int n = 0;
    for (auto& [title, message] : a.h->backend.alerts) n += message == ReturnJSON::getTranslationForKey("disclaimer");
    return n;
  };
  ShippedApp first;
  EXPECT_EQ(disclaimers(first), 1) << "a new tab";
  ASSERT_TRUE(first.h->backend.session);
  ShippedApp reloaded("en-US", 1, first.h->backend.session);
  EXPECT_EQ(disclaimers(reloaded), 0) << "the same tab again";
  ShippedApp another;
  EXPECT_EQ(disclaimers(another), 1) << "another tab";
}

// At the first launch the alert and the privacy notice never show at once:
// the notice waits, unseen, until the alert is answered.
TEST(Screens, ThePrivacyNoticeWaitsBehindAnOpenAlert) {
  ShippedApp a;
  a.h->backend.alertsOpen = true;
  a.h->frames(1);
  EXPECT_EQ(a.h->alpha("PrivacyNotice"), 0);
  a.h->backend.alertsOpen = false;
  a.h->frames(1);
  EXPECT_EQ(a.h->alpha("PrivacyNotice"), 1);
  EXPECT_TRUE(a.h->tap("AcceptButton"));
  a.h->backend.alertsOpen = true;  // an alert after the notice is answered changes nothing
  a.h->frames(1);
  EXPECT_EQ(a.h->alpha("StartPanel"), 1);
}
