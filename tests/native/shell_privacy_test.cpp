// The privacy notice and the consent start-up.
#include "_ads/Advertisements.h"
#include "shell_fixture.h"

using namespace shelltest;

// ---- privacy notice ----

TEST(ShellNotice, TextsAndLinkInTheDeviceLanguage) {
  struct Case {
    const char* language;
    const char* notice;
    const char* body;
    const char* yes;
    const char* no;
    const char* link;
  };
  // Without a host's own legal documents (the default build), the app's privacy page.
  ASSERT_STREQ(settings::legalUrl, "");
  // Both the texts and the link follow the language: fr-CA gets the French ones, and es-ES, which
  // has none of its own here, gets the English ones.
  const Case cases[] = {
      {"en-US", "We respect your privacy.", "This app asks a consent service before anything else.", "Accept", "Refuse",
       "privacy.html"},
      {"fr-CA", "Nous respectons ta vie privée.", "Cette appli demande d'abord ton accord.", "Continuer", "Non",
       "privacy-fr.html"},
      {"es-ES", "We respect your privacy.", "This app asks a consent service before anything else.", "Accept", "Refuse",
       "privacy.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    App app(Launch::lang(c.language));
    auto& h = app.harness();
    EXPECT_EQ(app.text("NoticeText"), c.notice);
    EXPECT_EQ(app.text("NoticeBody"), c.body);
    EXPECT_EQ(app.text("AcceptLabel"), c.yes);
    EXPECT_EQ(app.text("RefuseLabel"), c.no);

    // Reachability is changed after launch, so it is read at the tap. The tap itself still
    // succeeds, since its result only tells that the link was hit, not that a page opened.
    h.backend.reach = eng::Reachability::NotReachable;
    ASSERT_TRUE(h.tap("PolicyLink"));
    EXPECT_TRUE(h.backend.urls.empty());
    EXPECT_TRUE(h.find("Notice")) << "the notice stays";

    for (auto reach : {eng::Reachability::ViaCarrierData, eng::Reachability::ViaLocalArea}) {
      h.backend.reach = reach;
      ASSERT_TRUE(h.tap("PolicyLink"));
    }
    // One entry for each kind of connection makes two. The tap made while offline must not be
    // opened later, which would make three.
    EXPECT_EQ(h.backend.urls, std::vector<std::string>(2, c.link));
    EXPECT_TRUE(h.find("Notice"));
  }
}

TEST(ShellNotice, AnAnswerHidesItAtEveryLaterStart) {
  // Refusing is an answer as well: it stores 0, and that hides the notice just as the 1 for
  // accepting does.
  for (auto [button, stored] : {std::pair{"Accept", 1}, {"Refuse", 0}}) {
    SCOPED_TRACE(button);
    // Each button gets a new file, otherwise the answer stored for Accept would already hide the
    // notice in the Refuse round.
    fs::path prefs = freshPrefsFile();
    {
      App app(Launch::prefs(prefs));
      ASSERT_TRUE(app.harness().tap(button));
      EXPECT_FALSE(app.harness().find("Notice"));
      // The default of -1 differs from both answers, so a key that was never written cannot pass
      // for a refusal.
      EXPECT_EQ(app.harness().engine->prefs().getInt("ShowPersonalizedAds", -1), stored);
    }
    // The first app is gone by now, so the preference file alone carries the answer over.
    App again(Launch::prefs(prefs));
    EXPECT_FALSE(again.harness().find("Notice"));
    // The text can be read although the notice is hidden, because this lookup includes inactive
    // objects and the harness's find does not.
    EXPECT_EQ(again.text("NoticeText"), "We respect your privacy.") << "filled in before it hides";
    EXPECT_TRUE(again.harness().tap("AddPlayer")) << "nothing covers the start panel";
  }
}

TEST(ShellNotice, StoredValuesAtStart) {
  struct Case {
    std::optional<int> stored;
    bool shown;
  };
  // An absent key and a stored -1 both mean that no answer was given. The other values tried, even
  // 5, count as an answer and hide the notice.
  const Case cases[] = {{std::nullopt, true}, {-1, true}, {0, false}, {1, false}, {5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    fs::path prefs = freshPrefsFile();
    if (c.stored) writePrefs(prefs, {{"ShowPersonalizedAds", *c.stored}});
    App app(Launch::prefs(prefs));
    EXPECT_EQ(app.harness().find("Notice") != nullptr, c.shown);
  }
}

// ---- consent start-up ----

TEST(ShellConsent, TheFlowsThreeEndings) {
  struct Case {
    const char* what;
    std::optional<std::string> updateError, formError;
    bool canRequestAds;
    eng::InitStatus adapters;
    int forms, inits;
    std::vector<std::string> lines;  // the flow's own lines, in order
  };
  // An error ends the flow where it happens, even with ads allowed: an update error means no form,
  // and a form error means no ads start-up. In the last case, state 0 logs "not ready" and 1 "is
  // initialized", while 2 logs nothing, so four adapters give three lines.
  const Case cases[] = {
      {"update error", "consent update failed", std::nullopt, true, {}, 0, 0, {"consent update failed"}},
      {"form error", std::nullopt, "consent form failed", true, {}, 1, 0, {"consent form failed"}},
      {"ads not allowed", std::nullopt, std::nullopt, false, {}, 1, 0, {}},
      {"adapters",
       std::nullopt,
       std::nullopt,
       true,
       {{{"first", {0}}, {"second", {1}}, {"odd", {2}}, {"fourth", {0}}}},
       1,
       1,
       {"Adapter: first not ready.", "Adapter: second is initialized.", "Adapter: fourth not ready."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answers are set before the scene loads, because the flow begins on its own at start-up.
    App app(Launch::setUp([&](eng::Harness& h) {
      auto& s = h.engine->services();
      s.consent.updateError = c.updateError;
      s.consent.formError = c.formError;
      s.consent.canRequestAdsAnswer = c.canRequestAds;
      s.ads.answer = c.adapters;
    }));
    auto& h = app.harness();
    EXPECT_EQ(Advertisements::instance, h.find("Shell")->get<Advertisements>());
    h.frames(5);
    auto& consent = app.services().consent;
    EXPECT_EQ(consent.updates, 1);
    EXPECT_FALSE(consent.lastUnderAgeFlag);
    EXPECT_EQ(consent.forms, c.forms);
    EXPECT_EQ(app.services().ads.initCalls, c.inits);

    std::vector<std::string> lines = linesStartingWith(h, "Adapter: ");
    // Both error lines are looked for in every case, so an error that a case does not expect makes
    // the comparison fail. It is put in front because the flow reports it before any adapter.
    for (auto* err : {"consent update failed", "consent form failed"})
      if (h.logHas(err)) lines.insert(lines.begin(), err);
    EXPECT_EQ(lines, c.lines);
  }
}
