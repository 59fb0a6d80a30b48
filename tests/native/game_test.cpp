// The running game: start, taps, the bottle, the next-player panel, the end
// of the game and its menu, own rules, leaving, and the orientation rules.
#include "Scripts/ForceLandscape.h"
#include "game_fixture.h"

using eng::Orientation;

namespace {

// Taps until a card of the given kind shows (or gives up).
bool tapUntil(Game& g, int code, int limit = 400) {
  for (int i = 0; i < limit && GameScript::inGame; i++) {
    if (g.gs->lastCard.code == code && (code != 1 || g.gs->spinBottle == "yes")) return true;
    g.stopBottle();
    if (g.gs->nextPlayerToRead->alpha == 1) g.gs->_hideNextPlayerToReadPanel();
    g.h->tap("TapArea");
  }
  return g.gs->lastCard.code == code;
}

}  // namespace

TEST(Game, StartWithFourRows) {
  Game g;
  g.players({"Ana", "Ben", "Chloé", "Dan"});
  g.gs->StartTheGame();
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_EQ(g.h->backend.orientation(), Orientation::LandscapeLeft);
  // The first card has been drawn: one slot moved through the queue of eight.
  EXPECT_EQ(g.gs->stopRuleArray.size(), 8u);
  EXPECT_EQ(g.gs->cardsShown, 1);
  EXPECT_NE(g.gs->lastCard.code, 0) << "the first card is never a stop card";
  EXPECT_NE(g.gs->lastCard.code, 11) << "no own rule before any is typed";
  EXPECT_EQ(g.gs->spinBottle, g.gs->lastCard.code == 1 ? "yes" : "no");
  EXPECT_EQ(g.gs->endGamePanel->alpha, 0);
  EXPECT_EQ(g.gs->titleIcon->alpha, 0);
}

TEST(Game, NextPlayerPanelAtTheTenthRequest) {
  // Seeds whose first ten cards hold no bottle, and one where a bottle stop
  // brings the count to ten.
  bool plain = false, viaBottle = false;
  for (std::uint32_t seed = 1; seed < 200 && !(plain && viaBottle); seed++) {
    Game g(gameFixtureDir(), seed);
    g.players({"Ana", "Ben", "Chloé"});
    g.gs->StartTheGame();
    bool bottleStop = false;  // the count reached 10 by a bottle stop
    for (int taps = 0; g.gs->numberOfCards < 10 && taps < kTapsPerGame; taps++) {
      if (g.gs->spinBottle == "yes") {
        g.stopBottle();
        bottleStop = g.gs->numberOfCards == 10;
        continue;
      }
      g.h->tap("TapArea");
    }
    ASSERT_EQ(g.gs->numberOfCards, 10) << "seed " << seed << ": ten requests within " << kTapsPerGame << " taps";
    if (!bottleStop) {
      // The tenth request drew its card behind the panel and paused the game.
      EXPECT_EQ(g.gs->nextPlayerToRead->alpha, 1);
      EXPECT_TRUE(g.gs->nextPlayerToRead->blocksInput);
      EXPECT_EQ(eng::time().timeScale, 0);
      EXPECT_NE(g.gs->txt_up_nextPlayerToRead->text, "");
      EXPECT_FALSE(g.h->tap("TapArea")) << "the panel lies over the tap area";
      EXPECT_TRUE(g.h->tap("NextPlayerClose"));
      EXPECT_EQ(g.gs->nextPlayerToRead->alpha, 0);
      EXPECT_EQ(eng::time().timeScale, 1);
      plain = true;
    } else {
      EXPECT_EQ(g.gs->nextPlayerToRead->alpha, 0) << "a count reached by a bottle stop is passed over";
      g.h->tap("TapArea");
      EXPECT_EQ(g.gs->numberOfCards, 11);
      EXPECT_EQ(g.gs->nextPlayerToRead->alpha, 0);
      viaBottle = true;
    }
  }
  EXPECT_TRUE(plain);
  EXPECT_TRUE(viaBottle);
}

TEST(Game, EndsAfterTheSixtiethCountedCard) {
  Game g;
  g.players({"Ana", "Ben", "Chloé"});
  g.gs->StartTheGame();
  for (int taps = 0; g.gs->rounds.size() < 60 && taps < kTapsPerGame; taps++) {
    g.stopBottle();
    if (g.gs->nextPlayerToRead->alpha == 1) g.h->tap("NextPlayerClose");
    g.h->tap("TapArea");
  }
  ASSERT_EQ(g.gs->rounds.size(), 60u) << "60 counted cards within " << kTapsPerGame << " taps";
  g.stopBottle();
  ASSERT_TRUE(GameScript::inGame);
  int shown = g.gs->cardsShown;
  // A stop card may still be due; it is shown, then the next request ends the game.
  for (int taps = 0; GameScript::inGame && taps < 10; taps++) {
    if (g.gs->nextPlayerToRead->alpha == 1) g.h->tap("NextPlayerClose");
    g.h->tap("TapArea");
    if (GameScript::inGame) {
      EXPECT_EQ(g.gs->lastCard.code, 0);
    }
  }
  ASSERT_FALSE(GameScript::inGame) << "the game ends within a few taps of its sixtieth card";
  EXPECT_LE(g.gs->cardsShown - shown, 1);
  EXPECT_EQ(g.h->backend.orientation(), Orientation::Portrait);
  EXPECT_EQ(g.gs->endGamePanel->alpha, 1);
  EXPECT_TRUE(g.gs->endGamePanel->blocksInput);
  EXPECT_EQ(g.gs->titleIcon->alpha, 1);
  EXPECT_EQ(g.gs->rounds.size(), 60u);
  // The menu offers the three other categories and starts the next game.
  EXPECT_EQ(g.h->alpha("EndCategory1"), 0);
  EXPECT_TRUE(g.h->tap("EndCategory3"));
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_EQ(g.gs->categoryIndex, 2);
  EXPECT_EQ(g.gs->playersName.size(), 3u);
  EXPECT_EQ(g.gs->endGamePanel->alpha, 0);
}

TEST(Game, BottleSpinsAndStops) {
  Game g(gameFixtureDir(), 3);
  g.players({"Ana", "Ben", "Chloé"});
  g.gs->StartTheGame();
  ASSERT_TRUE(tapUntil(g, 1));
  auto* body = g.gs->bottleBody();
  EXPECT_EQ(g.h->alpha("Bottle"), 1);
  EXPECT_EQ(g.h->alpha("Description"), 0);
  g.h->tap("TapArea");
  EXPECT_EQ(g.gs->spinBottle, "rotate");
  EXPECT_LE(body->angularVelocity, -500);
  EXPECT_GT(body->angularVelocity, -2001);
  EXPECT_EQ(g.h->alpha("Title"), 0);
  int cards = g.gs->numberOfCards;
  g.h->tap("TapArea");  // still turning: nothing
  EXPECT_EQ(g.gs->spinBottle, "rotate");
  EXPECT_EQ(g.gs->numberOfCards, cards);
  EXPECT_TRUE(framesUntil(
      *g.h, [&] { return body->angularVelocity == 0; }, 300))
      << "a spin lasts a few seconds";
  g.h->tap("TapArea");  // at rest: stops at once
  EXPECT_EQ(g.gs->spinBottle, "no");
  EXPECT_EQ(g.gs->numberOfCards, cards + 1);
  EXPECT_EQ(g.h->alpha("Description"), 1);
  EXPECT_EQ(g.h->alpha("Bottle"), 0);
  g.h->run(4);  // the pending steps find "no"
  EXPECT_EQ(g.gs->numberOfCards, cards + 1);
}

TEST(Game, BottleStopsThreeSecondsAfterRestAndAPauseStretchesIt) {
  for (bool pause : {false, true}) {
    Game g(gameFixtureDir(), 3);
    g.players({"Ana", "Ben", "Chloé"});
    g.gs->StartTheGame();
    ASSERT_TRUE(tapUntil(g, 1));
    g.h->tap("TapArea");
    auto* body = g.gs->bottleBody();
    ASSERT_TRUE(framesUntil(*g.h, [&] { return body->angularVelocity == 0; }));
    double restAt = g.h->engine->time().realTime;
    if (pause) {
      eng::time().timeScale = 0;
      g.h->run(2);
      eng::time().timeScale = 1;
    }
    ASSERT_TRUE(framesUntil(*g.h, [&] { return g.gs->spinBottle == "no"; }));
    double waited = g.h->engine->time().realTime - restAt;
    EXPECT_NEAR(waited, pause ? 5.0 : 3.0, 0.15) << (pause ? "with" : "without") << " a pause";
  }
}

TEST(Game, StaleStopStepDoesNotStopANewBottle) {
  // A bottle comes to rest and is tapped at once; a new game starts within
  // 3 s and opens on a bottle card: its bottle must wait to be spun.
  bool checked = false;
  for (std::uint32_t seed = 1; seed < 400 && !checked; seed++) {
    Game g(gameFixtureDir(), seed);
    g.players({"Ana", "Ben", "Chloé"});
    g.gs->StartTheGame();
    if (!tapUntil(g, 1, 60)) continue;
    g.h->tap("TapArea");
    auto* body = g.gs->bottleBody();
    ASSERT_TRUE(framesUntil(*g.h, [&] { return body->angularVelocity == 0; }));
    g.h->frames(5);  // steps pending from this rest
    g.h->tap("TapArea");
    ASSERT_EQ(g.gs->spinBottle, "no");
    // New games until one opens on a bottle card, all within the 3 s.
    for (int i = 0; i < 20 && g.gs->spinBottle != "yes"; i++) g.gs->StartGameCategoryScript2();
    if (g.gs->spinBottle != "yes") continue;
    g.h->run(3.5);
    EXPECT_EQ(g.gs->spinBottle, "yes") << "the new bottle still waits for its spin";
    EXPECT_EQ(g.h->alpha("Bottle"), 1);
    checked = true;
  }
  EXPECT_TRUE(checked);
}

TEST(Game, LeavingAndOrientation) {
  Game g;
  g.players({"Ana", "Ben"});
  g.gs->StartTheGame();
  auto* fl = g.h->find("Game")->get<GameScript>();
  (void)fl;
  ForceLandscape turn;
  // The game keeps the side the screen shows, every unpaused frame.
  turn.ForceLandscapeRight();
  g.h->frames(3);
  EXPECT_EQ(g.h->backend.orientation(), Orientation::LandscapeRight);
  turn.ForceLandscapeLeft();
  g.h->frames(3);
  EXPECT_EQ(g.h->backend.orientation(), Orientation::LandscapeLeft);
  turn.ForceLandscapeOtherSide();
  EXPECT_EQ(g.h->backend.orientation(), Orientation::LandscapeRight);
  // The next-player panel keeps the side.
  g.gs->numberOfCards = 9;
  g.h->tap("TapArea");
  EXPECT_EQ(g.h->backend.orientation(), Orientation::LandscapeRight);
  g.h->tap("NextPlayerClose");
  // Leaving: portrait, and no more per-frame fix.
  EXPECT_TRUE(g.h->tap("LeaveButton"));
  EXPECT_FALSE(GameScript::inGame);
  EXPECT_EQ(g.h->backend.orientation(), Orientation::Portrait);
  turn.ForceLandscapeRight();
  g.h->frames(3);
  EXPECT_EQ(g.h->backend.orientation(), Orientation::LandscapeRight) << "nothing turns a menu back";
  g.gs->StartTheGame();
  EXPECT_EQ(g.h->backend.orientation(), Orientation::LandscapeLeft);
}

TEST(Game, EndGameMenuArrangement) {
  struct Case {
    int index;
    const char* hidden;
    const char* onSlot[3];
  };
  const Case cases[] = {{0, "EndCategory1", {"EndCategory2", "EndCategory3", "EndCategory4"}},
                        {1, "EndCategory2", {"EndCategory1", "EndCategory3", "EndCategory4"}},
                        {2, "EndCategory3", {"EndCategory1", "EndCategory2", "EndCategory4"}},
                        {3, "EndCategory4", {"EndCategory1", "EndCategory2", "EndCategory3"}}};
  Game g;
  auto* panel = g.gs->endGamePanel.get();
  panel->alpha = 1;
  panel->blocksInput = true;
  for (const Case& c : cases) {
    for (int twice = 0; twice < 2; twice++) {
      g.gs->categoryIndex = c.index;
      g.gs->setCategoriesPositions();
      EXPECT_EQ(g.h->alpha(c.hidden), 0);
      EXPECT_FALSE(g.h->find(c.hidden)->get<eng::PanelGroup>()->blocksInput);
      for (int s = 0; s < 3; s++) {
        auto* marker = g.h->find("Pos" + std::to_string(s + 1));
        auto* button = g.h->find(c.onSlot[s]);
        EXPECT_EQ(g.h->alpha(c.onSlot[s]), 1);
        EXPECT_NEAR(button->worldPosition().x, marker->worldPosition().x, 0.01);
        EXPECT_NEAR(button->worldPosition().y, marker->worldPosition().y, 0.01);
      }
    }
  }
  // After index 1 the first slot holds category 1; category 2 still lies
  // there hidden, and taps on the slot reach category 1 only.
  g.gs->categoryIndex = 0;
  g.gs->setCategoriesPositions();
  g.gs->categoryIndex = 1;
  g.gs->setCategoriesPositions();
  g.players({"Ana"});
  EXPECT_TRUE(g.h->tap("EndCategory1"));
  EXPECT_EQ(g.gs->categoryIndex, 0);
  // Out of range: nothing changes.
  for (int bad : {4, -1}) {
    auto before = g.h->find("EndCategory2")->worldPosition();
    float alpha = g.h->alpha("EndCategory2");
    g.gs->categoryIndex = bad;
    g.gs->setCategoriesPositions();
    EXPECT_EQ(g.h->find("EndCategory2")->worldPosition(), before);
    EXPECT_EQ(g.h->alpha("EndCategory2"), alpha);
  }
}

TEST(Game, IpadScalesAtStart) {
  for (const char* model : {"iPad13,4", "Pixel 7", "ipad"}) {
    eng::HarnessOptions o;
    o.dataRoot = gameFixtureDir();
    o.model = model;
    registerGameTypes();
    eng::Harness h(o);
    ASSERT_EQ(h.load(), "");
    h.frames(1);
    bool ipad = std::string(model).find("iPad") != std::string::npos;
    EXPECT_FLOAT_EQ(h.find("TitleIcon")->rect().scale.x, ipad ? 0.6f : 1.0f) << model;
    EXPECT_FLOAT_EQ(h.find("EndCategory1")->rect().scale.x, ipad ? 0.8f : 1.0f) << model;
    EXPECT_FLOAT_EQ(h.find("EndCategory3")->rect().scale.x, 1.0f) << model;
    EXPECT_EQ(eng::time().targetFrameRate, 30);
  }
}

TEST(Game, FailedStartPutsBackWhatItChanged) {
  struct Case {
    const char* what;
    std::string decks;
    int index;
  };
  const Case cases[] = {{"no deck at the index", "[" + deckJson("", R"(["n"])", "", "") + "]", 2},
                        {"a card that is not a text", "[" + deckJson("", R"(["n", 5, "m"])", "", "") + "]", 0},
                        {"a deck without a card", "[" + deckJson("[]", "[]", "[]", "[]") + "]", 0},
                        {"not JSON", "oops", 0},
                        {"no file", "", 0}};
  for (const Case& c : cases) {
    fs::path dir = dataWithDecks(c.decks, "fail");
    if (c.decks.empty()) fs::remove(dir / "Json_ENG.json");
    Game g(dir);
    g.players({"Ana"});
    g.gs->categoryIndex = c.index;
    g.gs->StartTheGame();
    EXPECT_FALSE(GameScript::inGame) << c.what;
    EXPECT_EQ(g.h->backend.orientation(), Orientation::Portrait) << c.what;
    EXPECT_EQ(g.gs->titleIcon->alpha, 1) << c.what;
    ASSERT_EQ(g.h->backend.alerts.size(), 1u) << c.what;
    EXPECT_EQ(g.h->backend.alerts[0].first, "Sorry!");
    EXPECT_EQ(g.h->backend.alerts[0].second, "The cards could not be loaded.");
    g.h->frames(2);
    EXPECT_FALSE(GameScript::inGame);
  }
}
