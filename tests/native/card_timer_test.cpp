// A timed card's countdown on the shipped scene with a deck of timed cards
// (tests/fixtures/timer): the ring waits for its tap, counts a second a
// step, stands still while the game is paused or the question before
// leaving shows, marks the last seconds, vibrates once at the end, and a
// reload brings a running count back where it was.
#include "Scripts/CardTimer.h"
#include "game_fixture.h"

namespace {

fs::path timerData() {
  fs::path dir = fs::temp_directory_path() / ("clinko-timer-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(CLINKO_DATA_DIR, dir, fs::copy_options::recursive);
  fs::copy_file(fs::path(CLINKO_TEST_FIXTURES) / "timer" / "Json_ENG.json", dir / "Json_ENG.json",
                fs::copy_options::overwrite_existing);
  return dir;
}

struct App {
  explicit App(std::optional<std::string> session = std::nullopt) {
    registerGameTypes();
    GameScript::inGame = false;
    eng::HarnessOptions o;
    o.dataRoot = timerData();
    o.seed = 4;
    h = std::make_unique<eng::Harness>(o);
    h->backend.session = session;
    EXPECT_EQ(h->load(), "");
    h->frames(3);
    gs = h->engine->scene().root().getInChildren<GameScript>();
    if (session) return;
    h->tap("AcceptButton");
    EXPECT_TRUE(h->tap("StartButton"));
    EXPECT_TRUE(h->tap("Category1Button"));
    h->frames(2);
  }
  std::string shown() const { return h->text("TimerLabel")->text; }
  std::unique_ptr<eng::Harness> h;
  GameScript* gs = nullptr;
};

}  // namespace

TEST(CardTimer, WaitsForItsTapCountsPausesEndsAndComesBackAfterAReload) {
  App app;
  EXPECT_EQ(app.h->alpha("TimerRing"), 1);
  EXPECT_EQ(app.shown(), "Tap to start · 7 s");
  app.h->run(3);
  EXPECT_EQ(app.shown(), "Tap to start · 7 s") << "nothing counts before the tap";

  ASSERT_TRUE(app.h->tap("TimerRing"));
  EXPECT_EQ(app.gs->cardsShown, 1) << "a tap on the ring draws no card";
  app.h->run(2.05f);
  EXPECT_EQ(app.shown(), "5");
  EXPECT_EQ(app.h->text("TimerLabel")->color.g < 0.5f, true) << "the last five seconds are marked";

  // Paused (the next-player panel, a hidden tab): the count stands still.
  eng::time().timeScale = 0;
  app.h->run(3);
  EXPECT_EQ(app.shown(), "5");
  eng::time().timeScale = 1;
  // The question before leaving holds it too.
  app.h->tap("LeaveButton");
  app.h->run(3);
  EXPECT_EQ(app.shown(), "5");
  ASSERT_TRUE(app.h->tap("KeepPlayingButton"));
  app.h->frames(2);

  // A reload brings the running count back.
  std::string record = *app.h->backend.session;
  EXPECT_NE(record.find("\"timer\":[7,"), std::string::npos) << record;
  {
    App again(record);
    EXPECT_EQ(again.h->alpha("TimerRing"), 1);
    int left = again.gs->timer.left;
    EXPECT_TRUE(again.gs->timer.running);
    again.h->run(1.05f);
    EXPECT_EQ(again.gs->timer.left, left - 1);
  }

  EXPECT_TRUE(app.h->backend.vibrations.empty());
  app.h->run(6);
  EXPECT_EQ(app.shown(), "Time!");
  EXPECT_EQ(app.h->backend.vibrations, std::vector<int>{CardTimer::kEndVibration});
  app.h->run(3);
  EXPECT_EQ(app.h->backend.vibrations.size(), 1u);

  // The next card has its own count, not started.
  app.h->run(0.4f);
  ASSERT_TRUE(app.h->tap("TapArea"));
  app.h->frames(2);
  EXPECT_EQ(app.shown(), "Tap to start · 7 s");
}
