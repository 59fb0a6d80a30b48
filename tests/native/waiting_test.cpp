// A deck tapped before the cards have come in (the page still downloading
// them): the card screen waits, says it is shuffling, and deals the first
// card once they arrive; a download that fails gives the usual message.
#include "Scripts/SessionKeeper.h"
#include "game_fixture.h"

namespace {

// Passed as the held set by the tests that need the cards there at once, since an App built with
// no argument holds back Json_ENG.
const std::set<std::string> kAllIn;  // nothing held back

struct App : ShippedApp {
  // The session is the saved record the app starts from; nullopt starts it with none. Both
  // arguments are moved into the fixture.
  explicit App(std::set<std::string> held = {"Json_ENG"}, std::optional<std::string> session = std::nullopt)
      : ShippedApp("en-US", 1, std::move(session), std::move(held)) {}
  // ASSERT_TRUE returns from this helper alone, so it must stay void, and a failed tap here does
  // not stop the calling test by itself. The AcceptButton tap is not asserted.
  void toDeck() {
    h->tap("AcceptButton");
    ASSERT_TRUE(h->tap("StartButton"));
    ASSERT_TRUE(h->tap("Category1Button"));
    // Taken after the last tap, so newAlerts() subtracts what came before; a count of 0 there
    // means that waiting and dealing raised nothing.
    alertsBefore = h->backend.alerts.size();
  }
  // Alerts since the deck was tapped (the launch has its own).
  std::size_t newAlerts() const { return h->backend.alerts.size() - alertsBefore; }
  std::size_t alertsBefore = 0;
  // Emptying the set only lets the download end. The tests run at least one frame afterwards
  // before they look for its effect.
  void arrive() { h->backend.heldBack.clear(); }
  std::string card() const { return h->text("CardTitle")->text + " / " + h->text("CardText")->text; }
};

}  // namespace

TEST(Waiting, ADeckTappedEarlyShufflesThenDealsTheSameFirstCard) {
  // The reference run, with nothing held back: its first card is what the delayed deal must match
  // further down.
  App plain(kAllIn);
  plain.toDeck();
  ASSERT_EQ(plain.gs->cardsShown, 1);

  App a;
  a.toDeck();
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_TRUE(a.gs->waitingForCards());
  EXPECT_EQ(a.h->alpha("GamePanel"), 1);
  EXPECT_EQ(a.h->alpha("CategoriesPanel"), 0);
  EXPECT_EQ(a.card(), " / ") << "no text of an earlier card while waiting";
  // Long enough for the shuffling text to show; the next test stays below this by letting the
  // cards in after a single frame.
  a.h->run(0.2f);
  EXPECT_EQ(a.h->text("CardText")->text, "Shuffling…");
  a.h->tap("TapArea");
  EXPECT_EQ(a.gs->cardsShown, 0) << "a tap before the deal deals nothing";

  a.arrive();
  a.h->frames(1);
  EXPECT_FALSE(a.gs->waitingForCards());
  EXPECT_EQ(a.gs->cardsShown, 1);
  EXPECT_EQ(a.card(), plain.card());
  EXPECT_EQ(a.newAlerts(), 0u);
}

TEST(Waiting, AQuickArrivalNeverSaysShuffling) {
  App a;
  a.toDeck();
  a.h->frames(1);
  a.arrive();
  a.h->frames(1);
  EXPECT_EQ(a.gs->cardsShown, 1);
  // Runs past the 0.2 s at which a waiting screen already says it is shuffling, so a late message
  // over the dealt card would be caught.
  a.h->run(0.3f);
  EXPECT_NE(a.h->text("CardText")->text, "Shuffling…");
}

TEST(Waiting, ADownloadThatFailsLeavesThePlayerOnTheCategories) {
  App a;
  a.toDeck();
  a.h->run(0.2f);
  // The download ends without the file.
  a.h->backend.dataRoot = fs::temp_directory_path() / "clinko-no-data";
  a.arrive();
  a.h->frames(1);
  EXPECT_FALSE(GameScript::inGame);
  EXPECT_EQ(a.h->alpha("CategoriesPanel"), 1);
  EXPECT_EQ(a.h->alpha("GamePanel"), 0);
  EXPECT_EQ(a.h->backend.orientation(), eng::Orientation::Portrait);
  ASSERT_EQ(a.newAlerts(), 1u);
  EXPECT_EQ(a.h->backend.alerts.back().second, "The cards could not be loaded.");
  // The alert took the finger's next tap: the categories take the one after
  // at once, as they were before the deck was tapped.
  a.h->backend.dataRoot = CLINKO_DATA_DIR;
  ASSERT_TRUE(a.h->tap("Category2Button"));
  EXPECT_TRUE(GameScript::inGame);
}

TEST(Waiting, LeavingBeforeTheDealEndsTheWait) {
  App a;
  a.toDeck();
  // Leaving takes two taps, and both come before arrive(), so the cards land when no deck is
  // waiting. A deal started then would show in cardsShown.
  ASSERT_TRUE(a.h->tap("LeaveButton"));
  ASSERT_TRUE(a.h->tap("LeaveGameButton"));
  a.arrive();
  a.h->frames(2);
  EXPECT_FALSE(GameScript::inGame);
  EXPECT_EQ(a.gs->cardsShown, 0);
  EXPECT_EQ(a.h->alpha("CategoriesPanel"), 1);
  EXPECT_EQ(a.newAlerts(), 0u);
}

TEST(Waiting, AReloadedGameComesBackOnceItsCardsAreIn) {
  App a(kAllIn);
  a.toDeck();
  // The taps come before the record is taken, so the restored card is compared with a game already
  // under way.
  for (int i = 0; i < 3; i++) {
    a.h->run(0.4f);
    a.h->tap("TapArea");
  }
  a.h->frames(1);
  ASSERT_TRUE(a.h->backend.session);
  const std::string record = *a.h->backend.session;
  const std::string card = a.card();

  // A second app starts from the first one's record while its cards are held back, as a reloaded
  // page would.
  App b({"Json_ENG"}, record);
  b.h->frames(5);
  EXPECT_EQ(b.h->alpha("CategoriesPanel"), 1) << "the categories while the cards come";
  EXPECT_FALSE(GameScript::inGame);
  // The record must stay the same byte for byte during the wait, or the game to restore would be
  // lost before its cards came in.
  EXPECT_EQ(*b.h->backend.session, record) << "nothing saved over the kept game meanwhile";
  b.arrive();
  b.h->frames(1);
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_EQ(b.h->alpha("GamePanel"), 1);
  EXPECT_EQ(b.card(), card);
}
