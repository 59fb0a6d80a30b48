// What keeps a party's game from being lost: the question before leaving,
// Back one screen at a time, the session record across a reload, the read
// guard on the card, pauses that end with their game, and one prompt at a time.
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "Scripts/CellScript.h"
#include "Scripts/LeaveConfirm.h"
#include "Scripts/SessionKeeper.h"
#include "game_fixture.h"

using eng::Orientation;

namespace {

// The shipped scene and data, driven with taps as a player would.
struct App : ShippedApp {
  // Without a session the app starts as on a first visit; with one it starts from that record, as
  // a reload does.
  explicit App(std::optional<std::string> session = std::nullopt, const char* lang = "en-US", std::uint32_t seed = 1)
      : ShippedApp(lang, seed, std::move(session)) {}
  // The name is the second text in a roster row. It is set directly, without the field or its
  // keyboard.
  void name(int row, const std::string& n) {
    auto texts = roster->objects[std::size_t(row)]->getAllInChildren<eng::Text>();
    texts.at(1)->text = n;
  }
  std::string rowName(int row) const {
    return roster->objects[std::size_t(row)]->getAllInChildren<eng::Text>().at(1)->text;
  }
  // Answers the notice, names two players and starts the first deck.
  void startGame() {
    // The order is the player's own: the notice lies over the start screen and must be answered
    // before the buttons under it. An ASSERT that fails here returns from this helper and not from
    // the test that called it.
    h->tap("AcceptButton");
    name(0, "Ana");
    name(1, "Ben");
    ASSERT_TRUE(h->tap("StartButton"));
    ASSERT_TRUE(h->tap("Category1Button"));
    ASSERT_TRUE(GameScript::inGame);
  }
  // A tap on the card once it has been read.
  void nextCard() {
    // 0.4 s outlasts the read guard, which would ignore an earlier tap. When the next-player panel
    // is up the tap closes it and deals nothing, so one call does not always bring a new card.
    h->run(0.4f);
    if (h->alpha("NextPlayer") > 0) h->tap("NextPlayerClose");
    else h->tap("TapArea");
  }
  std::string card() const { return h->text("CardTitle")->text + " / " + h->text("CardText")->text; }
  // Starts a game and plays to its first bottle, within 60 cards, and spins
  // it; false when none came.
  bool spinFirstBottle() {
    startGame();
    // The loop stops while the bottle still waits at "yes"; the tap after it turns that to
    // "rotate".
    for (int i = 0; i < 60 && gs->spinBottle != "yes" && GameScript::inGame; i++) nextCard();
    if (gs->spinBottle != "yes") return false;
    h->run(0.4f);
    h->tap("TapArea");
    return true;
  }
};

}  // namespace

TEST(Trust, LeavingAGameAsksFirst) {
  App a;
  a.startGame();
  ASSERT_TRUE(a.h->tap("LeaveButton"));
  EXPECT_EQ(a.h->alpha("LeaveConfirm"), 1);
  EXPECT_TRUE(GameScript::inGame) << "a stray tap on leave ends nothing";
  // tap returns false when something else lies over the control.
  EXPECT_FALSE(a.h->tap("TapArea")) << "the question lies over the card";

  // A tap outside the box, and "Keep playing", both go back to the game.
  ASSERT_TRUE(a.h->tapAt({8, 8}));
  EXPECT_EQ(a.h->alpha("LeaveConfirm"), 0);
  ASSERT_TRUE(a.h->tap("LeaveButton"));
  ASSERT_TRUE(a.h->tap("KeepPlayingButton"));
  EXPECT_EQ(a.h->alpha("LeaveConfirm"), 0);
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_EQ(a.h->alpha("GamePanel"), 1);

  // Confirming is what ends the game: the categories come back and the device returns to portrait.
  ASSERT_TRUE(a.h->tap("LeaveButton"));
  ASSERT_TRUE(a.h->tap("LeaveGameButton"));
  EXPECT_FALSE(GameScript::inGame);
  EXPECT_EQ(a.h->alpha("GamePanel"), 0);
  EXPECT_EQ(a.h->alpha("CategoriesPanel"), 1);
  EXPECT_EQ(a.h->backend.orientation(), Orientation::Portrait);
}

TEST(Trust, BackGoesOneScreenBackAndAsksInAGame) {
  App a;
  a.startGame();
  a.h->frames(1);
  EXPECT_EQ(a.h->backend.screens, (std::vector<std::string>{"start", "categories", "game"}));

  // Back returns true when the game dealt with it and false when it is left to the browser.
  EXPECT_TRUE(LeaveConfirm::Back());
  EXPECT_EQ(a.h->alpha("LeaveConfirm"), 1) << "Back in a game asks";
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_TRUE(LeaveConfirm::Back());
  EXPECT_EQ(a.h->alpha("LeaveConfirm"), 0) << "and Back again keeps playing";
  EXPECT_TRUE(GameScript::inGame);

  // With the rule panel open, one Back closes the panel and does not yet ask about leaving.
  ASSERT_TRUE(a.h->tap("AddRuleButton"));
  EXPECT_TRUE(LeaveConfirm::Back());
  EXPECT_EQ(a.h->alpha("addRulePanel"), 0) << "Back closes the rule panel first";
  EXPECT_TRUE(GameScript::inGame);

  ASSERT_TRUE(a.h->tap("LeaveButton"));
  ASSERT_TRUE(a.h->tap("LeaveGameButton"));
  EXPECT_EQ(a.h->backend.screens.back(), "categories");
  EXPECT_TRUE(LeaveConfirm::Back());
  EXPECT_EQ(a.h->alpha("StartPanel"), 1);
  EXPECT_EQ(a.h->alpha("CategoriesPanel"), 0);
  EXPECT_EQ(a.h->backend.screens.back(), "start");
  EXPECT_FALSE(LeaveConfirm::Back()) << "from the start screen the browser leaves";
}

TEST(Trust, AReloadComesBackToTheSameCard) {
  App a;
  a.startGame();
  // A rule of the players' own, to see that the record carries it along with the cards.
  a.gs->addedRules.push_back("No pointing");
  for (int i = 0; i < 12; i++) {
    // A bottle would hold up the cards: one tap spins it, zeroing its speed brings it to rest
    // without the wait, and after the pause a second tap moves on.
    if (a.gs->spinBottle != "no") {
      a.h->tap("TapArea");
      if (auto* b = a.gs->bottleBody()) b->angularVelocity = 0;
      a.h->run(0.4f);
      a.h->tap("TapArea");
    }
    a.nextCard();
  }
  // A frame after the last tap gives the record time to take in the card now showing.
  a.h->frames(1);
  ASSERT_TRUE(a.h->backend.session);
  const std::string card = a.card();
  const auto rounds = a.gs->rounds;
  const int count = a.gs->numberOfCards;
  // The game may have stopped under the next-player panel; the reload must then bring back the
  // panel and its pause too.
  const bool paused = a.h->alpha("NextPlayer") > 0;

  App b(a.h->backend.session);
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_EQ(b.h->alpha("GamePanel"), 1);
  EXPECT_EQ(b.card(), card);
  EXPECT_EQ(b.gs->rounds, rounds);
  EXPECT_EQ(b.gs->numberOfCards, count);
  EXPECT_EQ(b.gs->addedRules, a.gs->addedRules);
  EXPECT_EQ(b.gs->stopRuleArray, a.gs->stopRuleArray);
  EXPECT_EQ(b.gs->playersName, (std::vector<std::string>{"Ana", "Ben"}));
  EXPECT_EQ(b.rowName(0), "Ana");
  EXPECT_EQ(b.h->alpha("NextPlayer") > 0, paused);
  // The panel holds game time at 0, so a reload that showed it without the pause, or the other way
  // round, fails here.
  EXPECT_EQ(eng::time().timeScale, paused ? 0 : 1);
  EXPECT_EQ(b.h->backend.orientation(), Orientation::LandscapeLeft);
  // And the game goes on from there.
  b.h->tap("AcceptButton");  // the test's preference store is new: the notice shows again
  int before = b.gs->cardsShown;
  b.nextCard();
  // With the panel up, nextCard has closed it and dealt no card, so the count need not have grown.
  EXPECT_TRUE(b.gs->cardsShown > before || paused);
  EXPECT_GE(b.gs->cardsShown, a.gs->cardsShown);
}

TEST(Trust, AReloadMidSpinBringsTheBottleBackUnspun) {
  // Whether a bottle comes within 60 cards depends on the seed. The first seed that brings one
  // decides the test, and running out of seeds is a failure, so it cannot pass without having
  // tested a spin.
  for (std::uint32_t seed = 1; seed < 40; seed++) {
    App a(std::nullopt, "en-US", seed);
    if (!a.spinFirstBottle()) continue;
    ASSERT_EQ(a.gs->spinBottle, "rotate");
    a.h->frames(3);

    App b(a.h->backend.session, "en-US", seed);
    b.h->tap("AcceptButton");  // the test's preference store is new: the notice shows again
    // The record was made during "rotate", yet the game returns at "yes": a spin is not resumed,
    // the bottle waits to be spun again.
    EXPECT_EQ(b.gs->spinBottle, "yes");
    EXPECT_EQ(b.h->alpha("Bottle"), 1);
    EXPECT_EQ(b.h->alpha("CardTitle"), 1);
    EXPECT_EQ(b.h->alpha("CardText"), 0) << "the bottle's card waits for its spin";
    b.h->run(0.4f);
    // The restored bottle must also take its tap, or the game would be stuck on this card.
    b.h->tap("TapArea");
    EXPECT_EQ(b.gs->spinBottle, "rotate");
    return;
  }
  FAIL() << "no bottle in the first cards of 40 seeds";
}

// The record is made again only after a change: one made by a delayed step
// (the bottle left to stop on its own), with no tap, is in it too.
TEST(Trust, ABottleThatStopsOnItsOwnIsInTheRecord) {
  for (std::uint32_t seed = 1; seed < 40; seed++) {
    App a(std::nullopt, "en-US", seed);
    if (!a.spinFirstBottle()) continue;
    ASSERT_EQ(a.gs->spinBottle, "rotate");
    // A copy, since the backend's record is replaced as the game goes on.
    const std::string spinning = *a.h->backend.session;
    // Frames pass with no tap, so the change to "no" can come from the bottle's own stopping
    // alone.
    ASSERT_TRUE(framesUntil(*a.h, [&] { return a.gs->spinBottle == "no"; }));
    a.h->frames(1);
    EXPECT_NE(*a.h->backend.session, spinning);
    App b(a.h->backend.session, "en-US", seed);
    EXPECT_EQ(b.gs->spinBottle, "no");
    EXPECT_EQ(b.card(), a.card());
    // The count matches too, so the reload neither repeats nor skips the step the stop made.
    EXPECT_EQ(b.gs->numberOfCards, a.gs->numberOfCards);
    return;
  }
  FAIL() << "no bottle in the first cards of 40 seeds";
}

TEST(Trust, TheRosterAndScreenComeBack) {
  App a;
  a.h->tap("AcceptButton");
  // A third row beside the two the roster starts with. The keyboard is closed before going on, as
  // a player would do.
  a.h->tap("AddPlayerButton");
  a.h->closeKeyboard();
  a.h->frames(1);
  // Row 1 stays without a name: an empty row between two named ones must come back in its place
  // and not be dropped.
  a.name(0, "Ana");
  a.name(2, "Chloé");
  a.h->tap("StartButton");
  a.h->frames(1);
  App b(a.h->backend.session);
  ASSERT_EQ(b.roster->objects.size(), 3u);
  EXPECT_EQ(b.rowName(0), "Ana");
  EXPECT_EQ(b.rowName(1), "");
  EXPECT_EQ(b.rowName(2), "Chloé");
  EXPECT_EQ(b.h->alpha("CategoriesPanel"), 1);
  EXPECT_FALSE(GameScript::inGame);
}

TEST(Trust, ABadSessionRecordStartsClean) {
  App good;
  good.startGame();
  good.h->frames(1);
  // The cases start from a real record and change one field of a copy, so a refusal can be put
  // down to that field.
  nlohmann::json rec = nlohmann::json::parse(*good.h->backend.session);
  auto with = [&](const char* key, nlohmann::json v) {
    nlohmann::json r = rec;
    r[key] = v;
    return r.dump();
  };
  // The same for a field inside the record's "game" part.
  auto gameWith = [&](const char* key, nlohmann::json v) {
    nlohmann::json r = rec;
    r["game"][key] = v;
    return r.dump();
  };
  // A record that cannot be read, or is of another format or language, is dropped whole and leads
  // to the start screen. One whose game part alone does not fit loses that game and still opens on
  // the categories.
  struct Case {
    const char* what;
    std::string text;
    const char* log;
    const char* screen;  // the screen after it
  } cases[] = {
      {"not JSON", "{\"format\":", "session record unreadable; starting afresh", "StartPanel"},
      {"a list", "[1,2]", "session record unreadable; starting afresh", "StartPanel"},
      {"another build", with("format", "clinko-session-0"), "session record from another build; starting afresh",
       "StartPanel"},
      {"another language", with("language", "fr"), "session record from another build; starting afresh", "StartPanel"},
      {"other cards", gameWith("deck", "0000000000000000"),
       "session game does not fit these cards; back to the categories", "CategoriesPanel"},
      {"an index past the deck", gameWith("usedNever", {999}),
       "session game does not fit these cards; back to the categories", "CategoriesPanel"},
      {"a wrong type", gameWith("cards", "ten"), "session game does not fit these cards; back to the categories",
       "CategoriesPanel"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    App a(c.text);
    EXPECT_TRUE(a.h->logHas(c.log));
    EXPECT_FALSE(GameScript::inGame);
    EXPECT_EQ(a.h->alpha(c.screen), 1);
    EXPECT_EQ(a.h->alpha("GamePanel"), 0);
    // Two rows is both the number a new roster has and the number in the good record.
    EXPECT_EQ(a.roster->objects.size(), 2u);
    // The record is written over with what shows now.
    EXPECT_NE(a.h->backend.session, c.text);
  }
}

TEST(Trust, TheSessionRecordStaysSmallOverAWholeGame) {
  App a;
  a.startGame();
  std::size_t largest = 0;
  // The limit of 300 steps keeps a game that fails to end from hanging the test; the check after
  // the loop then reports it.
  for (int i = 0; i < 300 && GameScript::inGame; i++) {
    if (a.gs->spinBottle == "yes") {
      a.h->run(0.4f);
      a.h->tap("TapArea");
      // Stopping the bottle by hand saves waiting out its spin. bottleBody may give null, so it is
      // tested first.
      if (auto* b = a.gs->bottleBody()) b->angularVelocity = 0;
      a.h->run(0.4f);
      a.h->tap("TapArea");
    }
    a.nextCard();
    // Measured after each step, because the largest record need not be the last one.
    largest = std::max(largest, a.h->backend.session->size());
  }
  EXPECT_FALSE(GameScript::inGame);
  EXPECT_EQ(a.h->alpha("EndGame"), 1);
  RecordProperty("largest_session_record", int(largest));
  std::printf("largest session record over a game: %zu bytes\n", largest);
  EXPECT_LT(largest, 16000u);
  // The end-of-game menu comes back as it was.
  App b(a.h->backend.session);
  // The end menu lies over the game panel while inGame is already false, so the record has to keep
  // this state apart from a game in play.
  EXPECT_EQ(b.h->alpha("EndGame"), 1);
  EXPECT_EQ(b.h->alpha("GamePanel"), 1);
  EXPECT_FALSE(GameScript::inGame);
}

TEST(Trust, ATapRightAfterANewCardIsIgnored) {
  App a;
  a.startGame();
  while (a.gs->spinBottle != "no") a.nextCard();
  // The loop above leaves no bottle waiting, so the next accepted tap deals a card.
  int shown = a.gs->cardsShown;
  // Gets past the guard of the card now showing, so that the first tap counts and the second falls
  // within the new card's guard.
  a.h->run(0.4f);
  a.h->tap("TapArea");  // the tap that asks for a card
  a.h->tap("TapArea");  // its double, about 70 ms later
  EXPECT_EQ(a.gs->cardsShown, shown + 1);
  EXPECT_TRUE(a.h->logHas("tap ignored: the card has just shown"));
  // The time since the new card is now about 0.43 s with the double tap's 70 ms, enough for the
  // guard to have ended.
  a.h->run(0.36f);
  // A bottle or the next-player panel would take the tap for itself, so the count is checked on a
  // plain card alone.
  if (a.gs->spinBottle == "no" && a.h->alpha("NextPlayer") == 0) {
    a.h->tap("TapArea");
    EXPECT_EQ(a.gs->cardsShown, shown + 2) << "a tap once the card has been read counts";
  }
}

TEST(Trust, WhateverEndsAGameLiftsThePanelsPause) {
  // Ten plain entries and actions that all need a player: with no names the
  // deck runs out on the request at count 10, under the next-player panel.
  std::string deck = deckJson("", numbered("never", 10), "", "[\"xx1 drinks\",\"xx1 sings\"]");
  // Twenty entries outlast the count of 10, so here the panel shows with the game still running.
  std::string longer = deckJson("", numbered("never", 20), "", "");
  struct Case {
    const char* what;
    bool leave;  // endGame while the panel shows, rather than running out
  } cases[] = {{"the deck runs out at count 10", false}, {"endGame under the panel", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The two decks go under different names, "leave" and "out", so neither case reads the other's
    // data.
    Game g(dataWithDecks("[" + (c.leave ? longer : deck) + "]", c.leave ? "leave" : "out"));
    // With no names, no card that needs a player can be dealt.
    g.players({}, 0);
    g.gs->StartTheGame();
    // Stops at whichever comes first, the panel or the end of the game; the short deck has to
    // reach the end without a panel left standing.
    for (int i = 0; i < 30 && GameScript::inGame && g.gs->nextPlayerToRead->alpha == 0; i++) g.tap();
    if (c.leave) {
      ASSERT_EQ(g.gs->nextPlayerToRead->alpha, 1);
      // The pause is checked before endGame, or the time scale of 1 further down would prove
      // nothing.
      EXPECT_EQ(eng::time().timeScale, 0);
      g.gs->endGame();
    }
    EXPECT_FALSE(GameScript::inGame);
    EXPECT_EQ(g.gs->nextPlayerToRead->alpha, 0);
    EXPECT_EQ(eng::time().timeScale, 1);
    // The next game's bottle turns again.
    g.gs->playersName = {"Ana"};
    g.gs->StartTheGame();
    // Time is shared by all games in the process, so a pause left over would freeze the next
    // game's bottle.
    EXPECT_EQ(eng::time().timeScale, 1);
  }
}

TEST(Trust, AFailedStartTurnsBackToTheSideItFound) {
  // LandscapeRight shows that the old side itself is put back, not one fixed choice for every
  // failed start.
  for (Orientation o : {Orientation::LandscapeRight, Orientation::Portrait}) {
    // inGame is static and keeps its value from one test to the next, so it is cleared before the
    // game is made.
    GameScript::inGame = false;
    Game g;
    g.h->backend.requestOrientation(o);
    // No deck answers to this index, which is what makes the start fail.
    g.gs->categoryIndex = 9;
    g.gs->StartTheGame();
    EXPECT_FALSE(GameScript::inGame);
    EXPECT_EQ(g.h->backend.orientation(), o);
  }
}

TEST(Trust, TheRateMePromptWaitsForOtherPrompts) {
  struct Case {
    const char* what;
    bool notice, alert;
  } cases[] = {{"the privacy notice", true, false}, {"an alert", false, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    App a;
    // In the notice case the notice is left open on purpose; in the alert case it is answered, so
    // that the alert alone holds the prompt back.
    if (!c.notice) a.h->tap("AcceptButton");
    a.h->backend.alertsOpen = c.alert;
    a.h->engine->setRendering(false);
    // Long enough for the prompt to come due, with drawing switched off for the many frames this
    // takes.
    a.h->run(301);
    EXPECT_EQ(a.h->alpha("RateMe"), 0) << "not under another prompt";
    EXPECT_EQ(eng::time().timeScale, 1);
    if (c.notice) a.h->tap("AcceptButton");
    a.h->backend.alertsOpen = false;
    // Two frames are enough: the prompt has been due all along and does not start its wait again.
    a.h->frames(2);
    EXPECT_EQ(a.h->alpha("RateMe"), 1) << "once it is answered";
    // The prompt pauses game time, which is why time had to be still running while it was held
    // back.
    EXPECT_EQ(eng::time().timeScale, 0);
  }
}

TEST(Trust, UnderReducedMotionTheBottleMakesAShortTurn) {
  std::set<int> ends;
  for (std::uint32_t seed = 1; seed <= 6; seed++) {
    Game g(gameFixtureDir(), seed);
    g.h->backend.reduceMotion = true;
    g.players({"Ana", "Ben"});
    g.gs->StartTheGame();
    // The bottle is set waiting directly, without playing on to a bottle card.
    g.gs->spinBottle = Bottle::Yes;
    g.tap();
    float t = 0;
    // The 10 s limit keeps a bottle that does not stop from hanging the test; the check below then
    // fails.
    while (g.gs->bottleBody()->angularVelocity != 0 && t < 10) {
      g.h->frames(1);
      t += g.h->options.step;
    }
    EXPECT_LT(t, 2.5f) << "a short turn";
    // Puts the resting angle in one of twelve sectors of 30 degrees. Adding 720 keeps fmod's
    // result from being negative for up to two turns backwards: -95 gives 625, then 265, then
    // sector 8.
    ends.insert(int(std::fmod(g.gs->bottleImage->rect().rotation.z + 720, 360)) / 30);
  }
  // Six seeds must reach at least three sectors, so a short turn that kept ending near the same
  // place would fail.
  EXPECT_GE(ends.size(), 3u) << "it still stops anywhere";
}
