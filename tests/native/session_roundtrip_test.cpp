// A reload keeps the whole game: real games on the shipped scene are saved at
// many moments (a rule running, a bottle waiting or turning, own rules
// waiting and in play, the next-player panel up, the end of a game with the
// evening's memory), and each record is restored into a fresh app, whose
// game must equal the one saved, field for field, with the same
// rules-in-force drawer.
#include <map>
#include <nlohmann/json.hpp>

#include "Scripts/GameRecord.h"
#include "Scripts/RulesPanel.h"
#include "game_fixture.h"

namespace {

// One field's value as the record writes it, to compare and to print.
std::string fieldJson(const game_record::Field& f, const GameModel& m) {
  eng::JsonBuffer b;
  eng::JsonWriter w(b);
  f.write(w, m);
  return std::string(b.GetString(), b.GetSize());
}

struct SavePoint {
  std::string what, record;
  bool ended = false;
  GameModel game;  // as the reload should bring it back
  std::vector<RulesInForcePanel::Row> drawer;
  std::string label;  // the drawer's button
  std::vector<std::string> screen;
};

RulesInForcePanel* drawerOf(eng::Harness& h) { return h.engine->scene().root().getInChildren<RulesInForcePanel>(); }

std::string toggleLabel(eng::Harness& h) {
  auto* o = h.find("RulesToggle");
  auto* t = o ? o->getInChildren<eng::Text>() : nullptr;
  return t ? t->text : "";
}

std::vector<std::string> screenOf(eng::Harness& h) {
  std::vector<std::string> s;
  for (const char* name : {"CardTitle", "CardText", "CardSubtitle"})
    s.push_back(std::string(name) + "=" + h.text(name)->text);
  if (h.alpha("NextPlayer") > 0)  // (a closed panel keeps its last texts)
    for (const char* name : {"NextUp", "NextDown"}) s.push_back(std::string(name) + "=" + h.text(name)->text);
  for (const char* name : {"NextPlayer", "EndGame", "Bottle", "CardText"})
    s.push_back(std::string(name) + "@" + std::to_string(h.alpha(name)));
  return s;
}

// Plays games of every deck and keeps save points on the way.
class Player : public ShippedApp {
 public:
  Player(const char* lang, std::uint32_t seed) : ShippedApp(lang, seed) {}

  void start(int names) {
    h->tap("AcceptButton");
    while (int(roster->objects.size()) < names) h->tap("AddPlayerButton");
    h->closeKeyboard();  // the row just added is being typed into
    h->frames(1);
    const char* who[] = {"Ana", "Ben", "Chloé", "Dan", "Éva"};
    for (int i = 0; i < names; i++) roster->objects[std::size_t(i)]->getAllInChildren<eng::Text>().at(1)->text = who[i];
    ASSERT_TRUE(h->tap("StartButton"));
  }

  void addRule(const std::string& text) {
    if (!h->tap("AddRuleButton") || !h->tap("RuleField")) return;
    h->type(text);
    h->frames(2);
    h->closeKeyboard();
    h->frames(1);
    h->tap("StoreRuleButton");
    h->frames(1);
  }

  // Keeps the moment as a save point when it shows something not yet kept
  // in this game (at most twice each), and every ninth step anyway.
  void maybeKeep(int step) {
    h->frames(1);  // the record is written at the end of a frame
    std::vector<std::string> whats;
    if (!GameScript::inGame) whats.push_back("end of game");
    else {
      if (!gs->rulesInForce.running(gs->stopRuleArray).empty()) whats.push_back("rule running");
      if (gs->spinBottle == Bottle::Yes) whats.push_back("bottle waiting");
      if (gs->spinBottle == Bottle::Rotate) whats.push_back("bottle turning");
      if (gs->nextPlayerText >= 0) whats.push_back("next-player panel");
      for (auto& o : gs->rulesInForce.own()) whats.push_back(o.drawn ? "own rule in play" : "own rule waiting");
    }
    std::string what;
    for (auto& w : whats)
      if (taken_[w]++ < 2) what = w;
    if (what.empty() && step % 9 == 0) what = "a card";
    if (what.empty()) return;
    SavePoint p{what,
                *h->backend.session,
                !GameScript::inGame,
                gs->model().resting(),
                drawerOf(*h)->rows(),
                toggleLabel(*h),
                screenOf(*h)};
    points.push_back(std::move(p));
  }

  // One game of deck `category` (1..4) to its end, started from the
  // category page or, after a game, from the end-of-game menu.
  void playGame(int category, bool fromMenu) {
    taken_.clear();
    if (fromMenu) {
      h->run(0.4f);  // the end menu takes no tap in its first moments
      ASSERT_TRUE(h->tap("EndCategory" + std::to_string(category)));
    } else ASSERT_TRUE(h->tap("Category" + std::to_string(category) + "Button"));
    ASSERT_TRUE(GameScript::inGame);
    const char* rules[] = {"Nobody may say the word drink", "xx1 is the question master", "Left hand only"};
    int added = 0;
    for (int step = 1; GameScript::inGame && step < kTapsPerGame; step++) {
      if (step == 2 || step == 20 || step == 41) addRule(rules[added++]);
      h->run(0.4f);  // past the read guard
      if (h->alpha("NextPlayer") > 0) {
        h->tap("NextPlayerClose");
      } else if (gs->spinBottle == Bottle::Rotate) {
        if (auto* b = gs->bottleBody()) b->angularVelocity = 0;
        h->tap("TapArea");
      } else {
        h->tap("TapArea");
      }
      maybeKeep(step);
    }
    ASSERT_FALSE(GameScript::inGame) << "the game ends";
  }

  std::vector<SavePoint> points;

 private:
  std::map<std::string, int> taken_;
};

}  // namespace

TEST(SessionRoundTrip, EverySavePointComesBackWhole) {
  struct Run {
    const char* lang;
    std::uint32_t seed;
    int names;
  };
  const Run runs[] = {{"en-US", 3, 4}, {"fr-FR", 5, 3}};
  int games = 0, fieldsCompared = 0, drawerEntries = 0;
  std::map<std::string, int> byWhat;
  std::size_t total = 0;
  for (const Run& run : runs) {
    std::vector<SavePoint> points;
    {
      Player p(run.lang, run.seed);
      p.start(run.names);
      for (int c = 1; c <= 4; c++, games++) p.playGame(c == 1 ? 2 : c == 2 ? 1 : c, c > 1);
      points = std::move(p.points);
    }
    total += points.size();
    for (const SavePoint& want : points) {
      SCOPED_TRACE(std::string(run.lang) + ", " + want.what + ": " + want.record);
      byWhat[want.what]++;
      ShippedApp b(run.lang, run.seed + 100, want.record);
      b.h->frames(1);
      if (want.ended) {
        EXPECT_FALSE(GameScript::inGame);
        EXPECT_EQ(b.h->alpha("EndGame"), 1);
        EXPECT_EQ(b.gs->categoryIndex, want.game.categoryIndex);
        // The evening's memory, kept without a game.
        const game_record::Field& evening = game_record::fieldOf(game_record::kEvening);
        EXPECT_EQ(fieldJson(evening, b.gs->model()), fieldJson(evening, want.game));
        EXPECT_FALSE(want.game.evening.empty());
        fieldsCompared += 2;
        continue;
      }
      ASSERT_TRUE(GameScript::inGame) << "the game comes back";
      const GameModel& got = b.gs->model();
      for (const game_record::Field& f : game_record::fields()) {
        EXPECT_EQ(fieldJson(f, got), fieldJson(f, want.game)) << f.key;
        fieldsCompared++;
      }
      EXPECT_TRUE(got.selectedCategory == want.game.selectedCategory) << "the same deck";
      EXPECT_EQ(got.french, want.game.french);
      fieldsCompared += 2;
      EXPECT_TRUE(got == want.game) << "the whole game";
      EXPECT_EQ(drawerOf(*b.h)->rows(), want.drawer);
      drawerEntries += int(want.drawer.size());
      EXPECT_EQ(toggleLabel(*b.h), want.label);
      if (want.game.spinBottle != Bottle::Yes) EXPECT_EQ(screenOf(*b.h), want.screen);
    }
  }
  for (auto& [what, n] : byWhat) EXPECT_GT(n, 0) << what;
  for (const char* what : {"rule running", "bottle waiting", "bottle turning", "next-player panel", "own rule waiting",
                           "own rule in play", "end of game"})
    EXPECT_GT(byWhat[what], 0) << "no save point with " << what;
  std::string kinds;
  for (auto& [what, n] : byWhat) kinds += " " + what + " " + std::to_string(n) + ";";
  std::printf("# session round trip: %d games, %zu save points (%s), %d fields compared, %d drawer entries\n", games,
              total, kinds.c_str(), fieldsCompared, drawerEntries);
  RecordProperty("save_points", int(total));
  RecordProperty("fields_compared", fieldsCompared);
}

// Every field of the table is read back: a record with any one of them of
// the wrong shape is refused, by that field's name, and the player is back
// on the categories; so are values that read but do not fit the game.
TEST(SessionRoundTrip, ARecordWithAnyFieldWrongIsRefused) {
  std::string good;
  {
    Player p("en-US", 9);
    p.start(3);
    ASSERT_TRUE(p.h->tap("Category1Button"));
    for (int i = 0; i < 5; i++) {
      p.h->run(0.4f);
      p.h->tap(p.h->alpha("NextPlayer") > 0 ? "NextPlayerClose" : "TapArea");
    }
    p.h->frames(1);
    good = *p.h->backend.session;
  }
  auto refused = [](const std::string& record, const std::string& log) {
    ShippedApp b("en-US", 1, record);
    b.h->frames(1);
    EXPECT_FALSE(GameScript::inGame);
    EXPECT_EQ(b.h->alpha("CategoriesPanel"), 1);
    EXPECT_TRUE(b.h->logHas(log)) << log;
  };
  const nlohmann::json rec = nlohmann::json::parse(good);
  for (const game_record::Field& f : game_record::fields()) {
    SCOPED_TRACE(f.key);
    nlohmann::json r = rec;
    ASSERT_TRUE(r["game"].contains(f.key));
    r["game"][f.key] = r["game"][f.key].is_string() ? nlohmann::json(5) : nlohmann::json("five");
    refused(r.dump(), std::string("session game: no readable \"") + f.key + "\"");
  }
  const std::pair<const char*, nlohmann::json> unfit[] = {
      {"usedNever", {9999}}, {"spin", "rotate"}, {"next", 4}, {"category", 7}, {"rows", 11}, {"stops", {"", ""}},
  };
  for (auto& [key, value] : unfit) {
    SCOPED_TRACE(key);
    nlohmann::json r = rec;
    r["game"][key] = value;
    refused(r.dump(), "session game does not fit these cards; back to the categories");
  }
}
