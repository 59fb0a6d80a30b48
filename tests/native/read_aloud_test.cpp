// The card read aloud: the speaker control reads the card on screen in the
// cards' language; the every-card setting, kept on the device, reads each
// new card once, and not a card drawn behind the next-player panel until
// the panel closes; without a voice both controls are gone.
#include "Scripts/ReadAloud.h"
#include "game_fixture.h"

namespace {

// A game already under way for two named players, with the device's voices chosen by the test. The
// voices go in before the first tap, so play starts with them. The checks here are EXPECT because
// ASSERT returns from the function, which a constructor does not allow.
struct App : ShippedApp {
  explicit App(const char* lang, std::set<std::string> voices) : ShippedApp(lang, 3) {
    h->backend.voices = std::move(voices);
    h->tap("AcceptButton");
    const char* who[] = {"Zoé", "Ben"};
    for (int i = 0; i < 2; i++) roster->objects[std::size_t(i)]->getAllInChildren<eng::Text>().at(1)->text = who[i];
    EXPECT_TRUE(h->tap("StartButton"));
    EXPECT_TRUE(h->tap("Category1Button"));
    h->frames(2);
  }
  ReadAloud* reader() const { return h->engine->scene().root().getInChildren<ReadAloud>(); }
  const auto& spoken() const { return h->backend.spoken; }
  // Moves on by one card. The 0.4 s waits outlast the 0.35 s in which a new screen takes no tap.
  // It can return with the next-player panel up over the new card, so a caller that needs the card
  // uncovered closes the panel itself.
  void next() {
    h->run(0.4f);
    if (h->alpha("NextPlayer") > 0) {
      h->tap("NextPlayerClose");
      h->frames(2);
      h->run(0.4f);
    }
    h->tap("TapArea");
    if (gs->spinBottle == Bottle::Rotate) {
      // Zeroing the speed stops the bottle at once; the second tap then goes on from the stopped
      // bottle.
      if (auto* b = gs->bottleBody()) b->angularVelocity = 0;
      h->run(0.4f);
      h->tap("TapArea");
    }
    h->frames(2);
  }
};

}  // namespace

TEST(ReadAloud, TheSpeakerReadsTheCardOnScreenInItsLanguage) {
  // Voices are listed by bare language code, so the locale "fr-FR" has to match the voice "fr".
  for (auto [lang, code] : {std::pair{"en-US", "en"}, std::pair{"fr-FR", "fr"}}) {
    App app(lang, {code});
    ASSERT_TRUE(app.h->find("SpeakerButton")->activeSelf()) << lang;
    EXPECT_TRUE(app.spoken().empty()) << "nothing read unasked";
    for (int i = 0; i < 12; i++) {
      app.next();
      app.h->run(0.4f);
      if (app.h->alpha("NextPlayer") > 0) app.h->tap("NextPlayerClose");
      app.h->frames(2);
      std::string words = app.reader()->cardWords();
      ASSERT_FALSE(words.empty());
      EXPECT_TRUE(app.h->tap("SpeakerButton"));
      ASSERT_FALSE(app.spoken().empty());
      EXPECT_EQ(app.spoken().back().first, words);
      EXPECT_EQ(app.spoken().back().second, code);
      // What it reads is what shows: the title, then the text when shown.
      std::string title = app.h->text("CardTitle")->text;
      // rfind from position 0 can only match at the very start, so 0 means the words begin with
      // the title and npos that they don't. A title holding '<' is not compared.
      if (app.h->alpha("CardTitle") > 0 && title.find('<') == std::string::npos)
        EXPECT_EQ(words.rfind(title, 0), 0u) << words;
      if (app.h->alpha("CardText") > 0)
        EXPECT_NE(words.find(app.h->text("CardText")->text), std::string::npos) << words;
      if (app.gs->lastCard.code == 0)
        EXPECT_NE(words.find(ReturnJSON::getTranslationForKey("rule_over")), std::string::npos);
    }
  }
}

TEST(ReadAloud, WithoutAVoiceForTheLanguageTheControlsAreGone) {
  App app("fr-FR", {"en"});
  EXPECT_FALSE(app.reader()->speaker->activeSelf());
  EXPECT_FALSE(app.reader()->everyCard->activeSelf());
  // Voices the page lists later bring them back.
  app.h->backend.voices.insert("fr");
  // One frame is enough, so the voices have to be looked at again during play, not just at the
  // start.
  app.h->frames(1);
  EXPECT_TRUE(app.reader()->speaker->activeSelf());
  EXPECT_TRUE(app.reader()->everyCard->activeSelf());
}

TEST(ReadAloud, EveryCardIsReadOnceAndTheSettingIsKeptOnTheDevice) {
  App app("en-US", {"en"});
  auto* button = app.h->find("EveryCardButton")->get<eng::Button>();
  EXPECT_EQ(button->label, "Read every card aloud: off");
  app.next();
  EXPECT_TRUE(app.spoken().empty());
  ASSERT_TRUE(app.h->tap("EveryCardButton"));
  app.h->frames(3);
  EXPECT_EQ(button->label, "Read every card aloud: on");
  EXPECT_EQ(eng::prefs().getInt(ReadAloud::kPrefKey, 0), 1);
  ASSERT_EQ(app.spoken().size(), 1u) << "the card on screen, once";
  // Without this flag the loop could pass without meeting the panel, leaving that case untested.
  bool panelSeen = false;
  for (int i = 0; i < 40; i++) {
    // Counted before the draw, since the card may already be read during the frames next() runs.
    std::size_t before = app.spoken().size();
    app.next();
    app.h->run(0.4f);
    if (app.h->alpha("NextPlayer") > 0) {
      panelSeen = true;
      EXPECT_EQ(app.spoken().size(), before) << "not read behind the next-player panel";
      app.h->tap("NextPlayerClose");
      app.h->frames(3);
    }
    // Exactly one more each round: 1 before the loop, 2 after the first card, 41 after the
    // fortieth.
    ASSERT_EQ(app.spoken().size(), before + 1) << "card " << i;
    EXPECT_EQ(app.spoken().back().first, app.reader()->cardWords());
  }
  EXPECT_TRUE(panelSeen);
  ASSERT_TRUE(app.h->tap("EveryCardButton"));
  // Counted after switching off, so only a reading caused by the next card would change it.
  std::size_t off = app.spoken().size();
  app.next();
  EXPECT_EQ(app.spoken().size(), off);
}
