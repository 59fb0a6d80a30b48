// clinko simulate: plays whole games headless through the real scene and
// components, checks the game's invariants on every card and reports totals.
// It taps like a player: only controls that are shown, take input and are on
// top at the point it touches (the engine's hit test says), never while the
// screen is turning, and it records every card the game shows.
// The scene objects it taps: TapArea, NextPlayerClose, AddRuleButton,
// RuleField, StoreRuleButton and EndCategory1..4.
//
// Sections: card kinds; the simulation (set-up and the run); the screen, as
// a player sees and touches it; one game; totals; the command.
#include "tools/simulate.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Scripts/GameScript.h"
#include "Scripts/Screens.h"
#include "Scripts/Sips.h"
#include "Scripts/register.h"
#include "platform/engine/registry.h"
#include "platform/native/harness.h"
#include "tools/commands.h"

namespace sim {

// ---- card kinds ----

const char* kindName(int code) {
  if (code == 0) return "stop";
  if (code == 1) return "bottle";
  if (code == 2) return "never";
  if (code == 3) return "rule";
  if (code == 11) return "own_rule";
  return "action";
}

// ---- the simulation: set-up and the run ----

namespace {

class Simulation {
 public:
  Simulation(const Options& o, Totals& t) : o_(o), t_(t) {
    registerGameTypes();
    eng::HarnessOptions ho;
    if (!o.data.empty()) ho.dataRoot = o.data;
    ho.language = o.lang == "fr" ? "fr-FR" : "en-US";
    ho.seed = o.seed;
    h_ = std::make_unique<eng::Harness>(ho);
    h_->engine->setRendering(false);
  }

  bool load() {
    // A data file the game cannot read would only show as games that never
    // start: name it now.
    for (const char* f : {"scene.json", "translation.json", "Json_ENG.json", "Json_FR.json"}) {
      eng::FileText text = eng::readDataFile(h_->backend.dataRoot / f);
      if (!text.ok()) {
        std::fprintf(stderr, "simulate: %s: %s\n", (h_->backend.dataRoot / f).c_str(), text.error.c_str());
        return false;
      }
    }
    // A player who answered the notice and declined the rating prompt.
    h_->engine->prefs().setInt("ShowPersonalizedAds", 1);
    h_->engine->prefs().setInt("neverRateMePopUp", 1);
    std::string err = h_->load();
    if (!err.empty()) {
      std::fprintf(stderr, "simulate: the scene does not load: %s\n", err.c_str());
      return false;
    }
    step(2);
    gs_ = h_->engine->scene().root().getInChildren<GameScript>();
    screens_ = h_->engine->scene().root().getInChildren<Screens>();  // none in a scene without a shell
    if (!gs_) {
      std::fprintf(stderr, "simulate: the scene has no game controller\n");
      return false;
    }
    return true;
  }

  void run() {
    bool fromMenu = false;
    for (game_ = 0; game_ < o_.games; game_++) {
      int category = o_.category ? o_.category : game_ % 4 + 1;
      // Each game from its own seed, so that one game can be played again alone.
      std::uint32_t seed = o_.seed + std::uint32_t(game_);
      h_->engine->seed(seed);
      startGame(category, fromMenu, seed);
      playGame();
      finishGame();
      progress();
      // The next game: through the end-of-game menu when it offers the category.
      int next = o_.category ? o_.category : (game_ + 1) % 4 + 1;
      fromMenu = next != category && accepts(h_->find("EndCategory" + std::to_string(next)));
    }
    if (isatty(2) && !o_.json) std::fprintf(stderr, "\n");
  }

 private:
  // ---- the screen, as a player sees and touches it ----

  // Frames, looking after each for a card the game showed.
  void step(int n = 1) {
    for (int i = 0; i < n; i++) {
      std::size_t before = h_->backend.orientationRequests.size();
      h_->frames(1);
      turnedLastFrame_ = h_->backend.orientationRequests.size() != before;
      requestsSeen_ = h_->backend.orientationRequests.size();
      observe();
    }
  }

  // A player waits for the screen to stop turning, and for one that has
  // just appeared to take taps, before touching it.
  void settle() {
    for (int i = 0; i < 30 && (turnedLastFrame_ || h_->backend.orientationRequests.size() != requestsSeen_); i++)
      step(1);
    for (int i = 0; i < 30 && screens_ && screens_->guarding(); i++) step(1);
  }

  static eng::Vec2 centre(const eng::GameObject& o) {
    eng::Vec2 s = o.rectSize();
    return o.worldMatrix().apply({s.x / 2, s.y / 2});
  }

  // Shown (no enclosing group is transparent), taking input, and what the
  // engine's hit test finds at its centre (itself or a part of it).
  bool accepts(const eng::GameObject* o) const {
    if (!o || !o->activeInHierarchy()) return false;
    for (const eng::GameObject* g = o; g; g = g->parent())
      if (auto* pg = g->get<eng::PanelGroup>(); pg && (pg->alpha <= 0 || !pg->blocksInput)) return false;
    for (const eng::GameObject* hit = h_->engine->hitTest(centre(*o)); hit; hit = hit->parent())
      if (hit == o) return true;
    return false;
  }

  // Taps the named control if a player could; returns whether it did. The
  // release (the click) of a tap on the card area is the draw request, timed.
  bool tapControl(const std::string& name) {
    settle();
    eng::GameObject* o = h_->find(name);
    if (!accepts(o)) return false;
    eng::Vec2 c = centre(*o);
    // A tap on the card sooner than this after a new card is taken for a double tap.
    if (name == "TapArea") h_->run(float(GameScript::kReadGuardSeconds));
    h_->engine->pointerDown(c);
    step(1);
    bool asksCard = name == "TapArea" && gs_->spinBottle == "no";
    int countedBefore = stats_.counted;
    auto t0 = std::chrono::steady_clock::now();
    h_->engine->pointerUp(c);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    if (asksCard) {
      t_.drawMicros.push_back(us);
      if (us > 1e6) violation("a draw request took over a second");
      if (countedBefore >= 60 && GameScript::inGame) violation("the game did not end after its 60th counted card");
    }
    observe();
    step(1);
    settle();
    return true;
  }

  bool shown(const eng::PanelGroup* g) const { return g && g->alpha > 0 && g->blocksInput; }

  // ---- one game ----

  void violation(const std::string& what) {
    if (t_.violations.size() < 200)
      t_.violations.push_back("game " + std::to_string(game_ + 1) + " (seed " + std::to_string(stats_.seed) +
                              ", category " + std::to_string(stats_.category) + ", " + std::to_string(stats_.rows) +
                              " rows): " + what);
  }

  void setPlayers() {
    int rows = o_.rowsMin >= 0 ? o_.rowsMin + h_->engine->random(0, o_.rowsMax - o_.rowsMin + 1)
                               : int(o_.players.empty() ? 3 : o_.players.size());
    std::vector<std::string> names = o_.players;
    if (names.empty())
      for (int i = 0; i < rows; i++) names.push_back("Player " + std::to_string(i + 1));
    if (int(names.size()) > rows) names.resize(std::size_t(rows));
    gs_->playersName = names;
    gs_->playersCount = rows;
    setSwitches(int(names.size()));
    stats_.rows = rows;
    roster_.clear();
    for (auto& n : names) roster_ += n + ",";
  }

  // Each player's switches: as given, or drawn for this game from its own
  // seed (not from the game's generator, so the draw sees the same numbers).
  void setSwitches(int players) {
    switches_.assign(std::size_t(players), PlayerSwitches{});
    if (o_.randomSwitches) {
      std::mt19937 g(stats_.seed * 2654435761u + 17);
      for (auto& s : switches_) {
        s.alcohol = g() % 4 != 0;
        s.flirty = g() % 4 != 0;
        s.contact = g() % 4 != 0;
      }
      std::vector<int> order(static_cast<std::size_t>(players));
      for (int i = 0; i < players; i++) order[std::size_t(i)] = i;
      std::shuffle(order.begin(), order.end(), g);
      int couples = int(g() % std::uint32_t(players / 2 + 1));
      for (int k = 0; k < couples; k++) {
        int a = order[std::size_t(2 * k)], b = order[std::size_t(2 * k + 1)];
        switches_[std::size_t(a)].partner = b;
        switches_[std::size_t(b)].partner = a;
      }
    } else {
      for (std::size_t i = 0; i < switches_.size() && i < o_.switches.size(); i++) switches_[i] = o_.switches[i];
      // A partner past the names plays as nobody's, on both sides.
      for (auto& s : switches_)
        if (s.partner >= players || (s.partner >= 0 && switches_[std::size_t(s.partner)].partner < 0)) s.partner = -1;
    }
    gs_->playersSwitches = switches_;
    for (auto& s : switches_)
      if (!s.isDefault()) t_.switches = true;
  }

  // The card against the players' switches: whom it names, couples on a
  // romance card, and its lines in the model and on the screen. What is due
  // is worked out here on its own; only the reading of sips is the game's.
  void checkSwitches(const GameScript::Card& card) {
    const GameCategory* deck = gs_->selectedCategory.get();
    CardTags tags = card.code == 11 || !deck
                        ? CardTags{}
                        : deck->tagsOf(card.code, card.code == 3 ? card.index - card.index % 2 : card.index);
    auto name = [this](int p) {
      return p >= 0 && p < int(gs_->playersName.size()) ? gs_->playersName[std::size_t(p)] : "?";
    };
    auto named = [&](int p) { return std::find(card.named.begin(), card.named.end(), p) != card.named.end(); };
    for (int p : card.named) {
      t_.namesChecked++;
      const PlayerSwitches& s = switches_.at(std::size_t(p));
      if (tags.romance && !s.flirty) violation("a romance card names " + name(p) + ", whose flirty cards are off");
      if (tags.contact && !s.contact) violation("a contact card names " + name(p) + ", whose contact cards are off");
      int q = s.partner;
      if (tags.romance && card.named.size() >= 2 && q >= 0) {
        if (card.named.size() == 2 && named(q)) t_.couplesTogether++;
        else violation("a romance card puts " + name(p) + " beside someone other than " + name(q) + ": " + card.text);
      }
    }
    std::vector<int> out, sober;
    for (int p = 0; p < int(switches_.size()); p++) {
      const PlayerSwitches& s = switches_[std::size_t(p)];
      if (card.named.empty() && ((tags.romance && !s.flirty) || (tags.contact && !s.contact))) out.push_back(p);
    }
    bool sips = sipMention(card.text, o_.lang == "fr").sips || (card.code == 2 && gs_->neverSips);
    for (int p = 0; p < int(switches_.size()) && sips; p++) {
      bool plays = card.named.empty() ? std::find(out.begin(), out.end(), p) == out.end() : named(p);
      if (plays && !switches_[std::size_t(p)].alcohol) sober.push_back(p);
    }
    if (gs_->face.notFor != out) violation("the \"not for\" line names the wrong players on: " + card.text);
    if (gs_->face.noAlcohol != sober) violation("the \"no alcohol\" line names the wrong players on: " + card.text);
    t_.notForLines += !out.empty();
    t_.noAlcoholLines += !sober.empty();
    noteDue_.clear();
    for (auto* who : {&out, &sober})
      for (int p : *who) noteDue_.push_back(name(p));
    noteCard_ = card.text;
  }

  // The screen's line for the card before, once a frame has drawn it.
  void checkNoteShown() {
    auto* label = h_->text("CardNote");
    if (!label || noteCard_.empty()) return;
    for (auto& n : noteDue_)
      if (label->text.find(n) == std::string::npos)
        violation("the card's line \"" + label->text + "\" leaves out " + n + " on: " + noteCard_);
    if (noteDue_.empty() && !label->text.empty())
      violation("a line \"" + label->text + "\" on a card that needs none: " + noteCard_);
    noteCard_.clear();
  }

  // Starts a game of category c (1..4): through the end-of-game menu when it
  // offers it, else through the category's entry handler.
  void startGame(int c, bool fromMenu, std::uint32_t seed) {
    stats_ = {};
    stats_.category = c;
    stats_.seed = seed;
    setPlayers();
    shadow_.assign(std::size_t(2 * gs_->playersCount), "");
    shadowAt_.assign(shadow_.size(), 0);
    keys_.clear();
    lastBottle_ = -1000;
    nonStop_ = 0;
    watching_ = newGame_ = true;
    // A group plays a deck three times in a row, then another group comes:
    // each group's games of the deck are one evening of it.
    session_ = &sessions_[std::to_string(c) + ":" + roster_];
    if (session_->played == 3) *session_ = {};
    gs_->evening = o_.memory ? session_->evening : EveningMemory{};
    if (fromMenu && !tapControl("EndCategory" + std::to_string(c)))
      violation("the end-of-game button of category " + std::to_string(c) + " does not take the tap");
    if (!GameScript::inGame) {
      // As the category page does: start the game, then show its panel.
      const char* handlers[] = {"StartGameCategoryScript", "StartGameCategoryScript2", "StartGameCategoryScript3",
                                "StartGameCategoryScript4"};
      gs_->type().handlers.at(handlers[c - 1])(*gs_);
      callHandler("ButtonActions", "StartGameCategory");
      observe();
    }
    step(1);
    settle();
  }

  // Runs a handler of the first component of a type, as a control would.
  void callHandler(const std::string& type, const std::string& handler) {
    std::vector<std::uint32_t> ids;
    h_->engine->scene().collectActive(ids);
    for (auto id : ids) {
      eng::Component* c = h_->engine->scene().component(id);
      if (c && c->type().name == type) {
        auto it = c->type().handlers.find(handler);
        if (it != c->type().handlers.end()) it->second(*c);
        return;
      }
    }
  }

  // Records the card the game showed since the last look, read from the
  // game's record of its draw and checked against the card's face.
  void observe() {
    if (!watching_) return;
    if (newGame_ && GameScript::inGame) {  // the count restarts with the game
      newGame_ = false;
      seenCards_ = 0;
    }
    if (newGame_ || gs_->cardsShown == seenCards_) return;
    if (gs_->cardsShown < seenCards_) {
      violation("the count of cards shown went back");
      seenCards_ = gs_->cardsShown;
      return;
    }
    if (gs_->cardsShown > seenCards_ + 1)
      violation(std::to_string(gs_->cardsShown - seenCards_ - 1) + " card(s) shown that no look caught");
    seenCards_ = gs_->cardsShown;
    const auto& card = gs_->lastCard;
    if (auto* face = gs_->descriptionText.get(); face && face->text != card.text)
      violation("the card face reads \"" + face->text + "\", the draw gave \"" + card.text + "\"");
    record(card);
  }

  void record(const GameScript::Card& card) {
    checkNoteShown();
    if (card.code != 0) checkSwitches(card);
    stats_.cards++;
    stats_.byType[kindName(card.code)]++;
    int position = stats_.cards;
    std::string front = shadow_.empty() ? "" : shadow_[0];
    if (card.code == 0) {
      stats_.stops++;
      if (front.empty() || front != card.text) violation("a stop card the queue did not predict: " + card.text);
      else t_.stopDistance[position - shadowAt_[0]]++;
      if (!shadow_.empty()) shadow_[0] = "";
      return;
    }
    if (!front.empty()) violation("the stop card \"" + front + "\" was due but a new card came");
    if (!shadow_.empty()) {
      shadow_.erase(shadow_.begin());
      shadowAt_.erase(shadowAt_.begin());
    }
    shadow_.push_back(card.endText);
    shadowAt_.push_back(position);
    nonStop_++;
    if (card.code == 1) {
      stats_.bottles++;
      if (nonStop_ - lastBottle_ < 31)
        violation("two bottles " + std::to_string(nonStop_ - lastBottle_) + " cards apart");
      lastBottle_ = nonStop_;
      if (stats_.bottles > 2) violation("more than two bottles");
      return;
    }
    stats_.counted++;
    if (card.code == 11) {
      stats_.ownRules++;
      return;
    }
    std::string key = std::to_string(card.code) + "," + std::to_string(card.index);
    if (!keys_.insert(key).second) violation("the key " + key + " twice in rounds");
    // The same card under any of its codes (actions share one list) and
    // either index of a rule's pair.
    stats_.keys.push_back(std::string(kindName(card.code)) + "," +
                          std::to_string(card.code == 3 ? card.index - card.index % 2 : card.index));
  }

  void maybeAddRule() {
    if (h_->engine->random(0, 20) != 0) return;
    if (!tapControl("AddRuleButton")) return;  // not offered at this moment
    if (!tapControl("RuleField")) {
      violation("the add-rule button did not open a rule field that takes a tap");
      return;
    }
    const char* rules[] = {"Whoever laughs takes a sip", "xx1 is the question master", "No pointing",
                           "Speak in rhymes"};
    h_->type(rules[h_->engine->random(0, 4)]);
    step(2);
    h_->closeKeyboard();
    step(1);
    if (!tapControl("StoreRuleButton")) violation("the store-rule button does not take the tap");
  }

  void spinAndStop() {
    if (!tapControl("TapArea")) {
      violation("the bottle does not take the tap");
      gs_->endGame();
      return;
    }
    auto* body = gs_->bottleBody();
    for (int frames = 0; body && body->angularVelocity != 0 && frames < 30 * 60; frames++) step(1);
    if (h_->engine->random(0, 2) == 0) {
      tapControl("TapArea");  // tap the resting bottle
    } else {
      for (int wait = 0; gs_->spinBottle != "no" && wait < 30 * 10; wait++) step(1);
    }
    if (gs_->spinBottle != "no") violation("the bottle did not stop");
  }

  void playGame() {
    int guard = 0;
    while (GameScript::inGame && guard++ < 2000) {
      settle();
      if (shown(gs_->nextPlayerToRead.get())) {
        if (!tapControl("NextPlayerClose")) {
          violation("the next-player panel's close control does not take the tap");
          gs_->endGame();
        }
        continue;
      }
      if (gs_->spinBottle == "yes") {
        spinAndStop();
        continue;
      }
      maybeAddRule();
      if (!GameScript::inGame) break;
      if (!tapControl("TapArea")) {
        violation("the card area does not take the tap");
        gs_->endGame();
      }
    }
    if (guard >= 2000) violation("the game did not end");
    watching_ = false;
    checkNoteShown();
    stats_.redraws = gs_->redraws;
    stats_.exhausted = gs_->ranOut;
    if (!gs_->ranOut && stats_.counted != 60)
      violation("the game counted " + std::to_string(stats_.counted) + " cards, not 60");
  }

  // ---- totals ----

  // Adds the game to the totals, and its repeats to its deck's when the same
  // roster played the deck before.
  void finishGame() {
    t_.games++;
    t_.cards += stats_.cards;
    t_.counted += stats_.counted;
    t_.redraws += stats_.redraws;
    t_.bottlesMaxPerGame = std::max(t_.bottlesMaxPerGame, stats_.bottles);
    if (stats_.exhausted) t_.exhaustedGames++;
    for (auto& [k, v] : stats_.byType) t_.byType[k] += v;
    DeckTotals& deck = t_.decks[stats_.category];
    deck.games++;
    deck.cards += stats_.cards;
    if (stats_.exhausted) deck.exhaustedGames++;
    for (auto& [k, v] : stats_.byType) deck.byType[k] += v;

    Session& s = *session_;
    s.evening = gs_->evening;
    s.played++;
    Repeats* r = s.played == 2 ? &deck.second : s.played == 3 ? &deck.third : nullptr;
    if (r) r->games++;
    for (auto& key : stats_.keys)
      if (!s.seen.insert(key).second && r) r->byType[key.substr(0, key.find(','))]++;
    stats_.keys.clear();  // the per-game list is only needed for this
    t_.perGame.push_back(stats_);
  }

  void progress() {
    if (!isatty(2)) return;
    int width = 40, done = int(double(game_ + 1) / o_.games * width);
    std::fprintf(stderr, "\r[%s%s] %d/%d games", std::string(std::size_t(done), '#').c_str(),
                 std::string(std::size_t(width - done), '.').c_str(), game_ + 1, o_.games);
  }

  struct Session {
    int played = 0;
    std::set<std::string> seen;
    EveningMemory evening;  // the game's memory after the group's last game
  };

  const Options& o_;
  Totals& t_;
  std::unique_ptr<eng::Harness> h_;
  GameScript* gs_ = nullptr;
  Screens* screens_ = nullptr;
  GameStats stats_;
  std::string roster_;
  std::map<std::string, Session> sessions_;  // by category and roster
  Session* session_ = nullptr;               // the game's
  int game_ = 0, seenCards_ = 0, lastBottle_ = 0, nonStop_ = 0;
  bool watching_ = false, newGame_ = false, turnedLastFrame_ = false;
  std::size_t requestsSeen_ = 0;
  std::vector<std::string> shadow_;
  std::vector<int> shadowAt_;
  std::set<std::string> keys_;
  std::vector<PlayerSwitches> switches_;  // this game's, one per name
  std::vector<std::string> noteDue_;      // names the line of the card last seen must show
  std::string noteCard_;                  // that card's text, while its line is still to look at
};

}  // namespace

}  // namespace sim

// ---- the command ----

int cmdSimulate(int argc, char** argv) {
  sim::Options o;
  if (!sim::parseOptions(argc, argv, o)) return 2;
  if (o.help) return 0;
  sim::Totals t;
  sim::Simulation s(o, t);
  if (!s.load()) return 2;
  s.run();
  if (o.json) sim::printJson(t);
  else sim::printText(t, o);
  return t.violations.empty() ? 0 : 1;
}
