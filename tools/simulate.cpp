// clinko simulate: plays whole games headless through the real scene and
// components, checks the game's invariants on every card and reports totals.
// The scene objects it taps: TapArea, NextPlayerClose, AddRuleButton,
// RuleField, StoreRuleButton and EndCategory1..4.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/GameScript.h"
#include "Scripts/register.h"
#include "platform/engine/registry.h"
#include "platform/native/harness.h"
#include "tools/commands.h"

namespace {

struct Options {
  int games = 1;
  std::uint32_t seed = 1;
  std::string lang = "en";
  std::vector<std::string> players;
  int rowsMin = -1, rowsMax = -1;
  int category = 0;  // 0: all, each game the next one through the end-of-game menu
  bool json = false, verbose = false;
  std::string data;
};

struct GameStats {
  int category = 0, rows = 0, counted = 0, cards = 0, bottles = 0, stops = 0, redraws = 0, ownRules = 0;
  bool exhausted = false;
  std::map<std::string, int> byType;
};

struct Totals {
  int games = 0;
  long cards = 0, counted = 0, redraws = 0, givenUp = 0;
  int bottlesMaxPerGame = 0, exhaustedGames = 0;
  std::map<std::string, long> byType;
  std::map<int, long> stopDistance;  // cards after the rule -> count
  std::vector<double> drawMicros;
  std::vector<std::string> violations;
  std::vector<GameStats> perGame;
};

const char* kindName(int code) {
  if (code == 0) return "stop";
  if (code == 1) return "bottle";
  if (code == 2) return "never";
  if (code == 3) return "rule";
  if (code == 11) return "own_rule";
  return "action";
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() || !out.empty()) out.push_back(cur);
  return out;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "simulate: %s needs a value\n", a.c_str());
        return "";
      }
      return argv[++i];
    };
    if (a == "--games") o.games = std::atoi(value().c_str());
    else if (a == "--seed") o.seed = std::uint32_t(std::strtoul(value().c_str(), nullptr, 10));
    else if (a == "--lang") o.lang = value();
    else if (a == "--players") o.players = split(value());
    else if (a == "--rows") {
      std::string v = value();
      auto dash = v.find('-');
      o.rowsMin = std::atoi(v.substr(0, dash).c_str());
      o.rowsMax = dash == std::string::npos ? o.rowsMin : std::atoi(v.substr(dash + 1).c_str());
    } else if (a == "--category") {
      std::string v = value();
      o.category = v == "all" ? 0 : std::atoi(v.c_str());
      if (o.category < 0 || o.category > 4) {
        std::fprintf(stderr, "simulate: --category takes 1 to 4 or all\n");
        return false;
      }
    } else if (a == "--json") o.json = true;
    else if (a == "--verbose") o.verbose = true;
    else if (a == "--data") o.data = value();
    else {
      std::fprintf(
          stderr,
          "usage: clinko simulate --games N [--seed S] [--lang en|fr] [--players \"Ana,Ben,Chloé\"]\n"
          "                       [--rows R|MIN-MAX] [--category 1-4|all] [--json] [--verbose] [--data DIR]\n");
      return false;
    }
  }
  if (o.games < 1 || (o.lang != "en" && o.lang != "fr") || o.rowsMin < -1 || o.rowsMax > 10 || o.rowsMin > o.rowsMax) {
    std::fprintf(stderr, "simulate: bad options (games >= 1, lang en|fr, rows 0..10)\n");
    return false;
  }
  return true;
}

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
    // A player who answered the notice and declined the rating prompt.
    h_->engine->prefs().setInt("ShowPersonalizedAds", 1);
    h_->engine->prefs().setInt("neverRateMePopUp", 1);
    std::string err = h_->load();
    if (!err.empty()) {
      std::fprintf(stderr, "simulate: the scene does not load: %s\n", err.c_str());
      return false;
    }
    h_->frames(2);
    gs_ = h_->engine->scene().root().getInChildren<GameScript>();
    if (!gs_) {
      std::fprintf(stderr, "simulate: the scene has no game controller\n");
      return false;
    }
    return true;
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

  void violation(const std::string& what) {
    if (t_.violations.size() < 200) t_.violations.push_back("game " + std::to_string(game_ + 1) + ": " + what);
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
    stats_.rows = rows;
  }

  // Starts a game of category c (1..4): through the end-of-game menu when it
  // is up, else through the category's entry handler.
  void startGame(int c, bool fromMenu) {
    stats_ = {};
    stats_.category = c;
    setPlayers();
    if (fromMenu) {
      if (!h_->tap("EndCategory" + std::to_string(c)))
        violation("the end-of-game button of category " + std::to_string(c) + " is covered");
      h_->frames(1);
    }
    if (!fromMenu || !GameScript::inGame) {
      // As the category page does: start the game, then show its panel.
      const char* handlers[] = {"StartGameCategoryScript", "StartGameCategoryScript2", "StartGameCategoryScript3",
                                "StartGameCategoryScript4"};
      gs_->type().handlers.at(handlers[c - 1])(*gs_);
      callHandler("ButtonActions", "StartGameCategory");
    }
    shadow_.assign(std::size_t(2 * gs_->playersCount), "");
    shadowAt_.assign(shadow_.size(), 0);
    keys_.clear();
    lastBottle_ = -1000;
    nonStop_ = 0;
    record(true);
  }

  // Checks and counts the card the last draw request showed.
  void record(bool firstOfGame) {
    if (!GameScript::inGame) return;
    const auto& card = gs_->lastCard;
    if (gs_->cardsShown == seenCards_ && !firstOfGame) return;
    seenCards_ = gs_->cardsShown;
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
    } else {
      stats_.counted++;
      std::string key = card.code == 11 ? "addedRule" : std::to_string(card.code) + "," + std::to_string(card.index);
      if (card.code != 11 && !keys_.insert(key).second) violation("the key " + key + " twice in rounds");
      if (card.code == 11) stats_.ownRules++;
    }
  }

  void tapCard() {
    // Time the click alone: it runs the draw request.
    eng::GameObject* area = h_->find("TapArea");
    if (!area) {
      violation("no TapArea in the scene");
      gs_->endGame();
      return;
    }
    eng::Vec2 s = area->rectSize();
    eng::Vec2 c = area->worldMatrix().apply({s.x / 2, s.y / 2});
    h_->run(float(GameScript::kReadGuardSeconds));  // a tap sooner is taken for a double tap
    h_->engine->pointerDown(c);
    h_->frames(1);
    bool asksCard = gs_->spinBottle == "no";
    int countedBefore = int(gs_->rounds.size());
    auto t0 = std::chrono::steady_clock::now();
    h_->engine->pointerUp(c);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    if (asksCard) {
      t_.drawMicros.push_back(us);
      if (us > 1e6) violation("a draw request took over a second");
      if (countedBefore >= 60 && GameScript::inGame) violation("the game did not end after its 60th counted card");
    }
    h_->frames(1);
  }

  void maybeAddRule() {
    if (h_->engine->random(0, 20) != 0) return;
    if (auto* b = h_->find("AddRuleButton")) {
      (void)b;
      h_->tap("AddRuleButton");
    } else if (auto* p = gs_->gameObject().findChild("addRulePanel")) {
      auto* g = p->get<eng::PanelGroup>();
      g->alpha = 1;
      g->blocksInput = true;
    }
    h_->tap("RuleField");
    const char* rules[] = {"Whoever laughs takes a sip", "xx1 is the question master", "No pointing",
                           "Speak in rhymes"};
    h_->type(rules[h_->engine->random(0, 4)]);
    h_->frames(2);
    h_->closeKeyboard();
    h_->frames(1);
    h_->tap("StoreRuleButton");
  }

  void playGame() {
    int guard = 0;
    while (GameScript::inGame && guard++ < 2000) {
      if (gs_->nextPlayerToRead && gs_->nextPlayerToRead->alpha == 1) {
        if (!h_->tap("NextPlayerClose")) violation("the next-player panel's close control is covered");
        continue;
      }
      if (gs_->spinBottle == "yes") {
        tapCard();  // spin
        auto* body = gs_->bottleBody();
        int frames = 0;
        while (body && body->angularVelocity != 0 && frames++ < 30 * 60) h_->frames(1);
        if (h_->engine->random(0, 2) == 0) {
          tapCard();  // tap the resting bottle
        } else {
          int wait = 0;
          while (gs_->spinBottle != "no" && wait++ < 30 * 10) h_->frames(1);
        }
        if (gs_->spinBottle != "no") violation("the bottle did not stop");
        continue;
      }
      maybeAddRule();
      int before = int(gs_->rounds.size());
      tapCard();
      if (GameScript::inGame) record(false);
      else if (before < 60 && !gs_->ranOut) violation("the game ended before 60 counted cards");
    }
    if (guard >= 2000) violation("the game did not end");
    stats_.redraws = gs_->redraws;
    stats_.exhausted = gs_->ranOut;
    if (!gs_->ranOut && stats_.counted != 60)
      violation("the game counted " + std::to_string(stats_.counted) + " cards, not 60");
  }

  void run() {
    int category = o_.category ? o_.category : 1;
    bool fromMenu = false;
    for (game_ = 0; game_ < o_.games; game_++) {
      startGame(category, fromMenu);
      playGame();
      t_.games++;
      t_.cards += stats_.cards;
      t_.counted += stats_.counted;
      t_.redraws += stats_.redraws;
      t_.bottlesMaxPerGame = std::max(t_.bottlesMaxPerGame, stats_.bottles);
      if (stats_.exhausted) t_.exhaustedGames++;
      for (auto& [k, v] : stats_.byType) t_.byType[k] += v;
      t_.perGame.push_back(stats_);
      progress();
      // The next game: through the end-of-game menu when it offers the category.
      int next = o_.category ? o_.category : category % 4 + 1;
      fromMenu = next != category && gs_->endGamePanel && gs_->endGamePanel->alpha == 1;
      category = next;
    }
    if (isatty(2) && !o_.json) std::fprintf(stderr, "\n");
  }

  void progress() {
    if (!isatty(2)) return;
    int width = 40, done = int(double(game_ + 1) / o_.games * width);
    std::fprintf(stderr, "\r[%s%s] %d/%d games", std::string(std::size_t(done), '#').c_str(),
                 std::string(std::size_t(width - done), '.').c_str(), game_ + 1, o_.games);
  }

 private:
  const Options& o_;
  Totals& t_;
  std::unique_ptr<eng::Harness> h_;
  GameScript* gs_ = nullptr;
  GameStats stats_;
  int game_ = 0, seenCards_ = -1, lastBottle_ = 0, nonStop_ = 0;
  std::vector<std::string> shadow_;
  std::vector<int> shadowAt_;
  std::set<std::string> keys_;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string jsonEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '"' || c == '\\') o += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    o += c;
  }
  return o;
}

void printJson(const Totals& t) {
  std::printf("{\"games\":%d,\"cards\":%ld,\"counted\":%ld,\"by_type\":{", t.games, t.cards, t.counted);
  const char* kinds[] = {"bottle", "never", "rule", "action", "own_rule", "stop"};
  for (int i = 0; i < 6; i++) {
    auto it = t.byType.find(kinds[i]);
    std::printf("%s\"%s\":%ld", i ? "," : "", kinds[i], it == t.byType.end() ? 0L : it->second);
  }
  std::printf("},\"bottles_max_per_game\":%d,\"redraws\":%ld,\"exhausted_games\":%d,\"stop_distance\":{",
              t.bottlesMaxPerGame, t.redraws, t.exhaustedGames);
  bool first = true;
  for (auto& [d, n] : t.stopDistance) {
    std::printf("%s\"%d\":%ld", first ? "" : ",", d, n);
    first = false;
  }
  std::printf("},\"violations\":[");
  for (std::size_t i = 0; i < t.violations.size(); i++)
    std::printf("%s\"%s\"", i ? "," : "", jsonEscape(t.violations[i]).c_str());
  std::printf("],\"draw_us_median\":%.2f,\"per_game\":[", median(t.drawMicros));
  for (std::size_t i = 0; i < t.perGame.size(); i++) {
    auto& g = t.perGame[i];
    std::printf(
        "%s{\"category\":%d,\"rows\":%d,\"counted\":%d,\"cards\":%d,\"bottles\":%d,\"stops\":%d,\"redraws\":%d,"
        "\"exhausted\":%s}",
        i ? "," : "", g.category, g.rows, g.counted, g.cards, g.bottles, g.stops, g.redraws,
        g.exhausted ? "true" : "false");
  }
  std::printf("]}\n");
}

void printText(const Totals& t, bool verbose) {
  if (verbose || t.games <= 20)
    for (std::size_t i = 0; i < t.perGame.size(); i++) {
      auto& g = t.perGame[i];
      std::printf("game %zu: category %d, %d rows, %d counted, %d cards, %d bottles, %d stop cards, %d redraws%s\n",
                  i + 1, g.category, g.rows, g.counted, g.cards, g.bottles, g.stops, g.redraws,
                  g.exhausted ? ", ran out" : "");
    }
  std::printf("games %d, cards %ld, counted %ld, redraws %ld, games that ran out %d\n", t.games, t.cards, t.counted,
              t.redraws, t.exhaustedGames);
  std::printf("by type:");
  for (auto& [k, v] : t.byType)
    std::printf(" %s %ld (%.1f%%)", k.c_str(), v, 100.0 * double(v) / double(std::max(1L, t.cards)));
  std::printf("\nbottles per game at most %d; draw request median %.1f us\n", t.bottlesMaxPerGame,
              median(t.drawMicros));
  std::printf("stop card distances:");
  for (auto& [d, n] : t.stopDistance) std::printf(" %d:%ld", d, n);
  std::printf("\n");
  if (t.violations.empty()) std::printf("all invariants hold\n");
  for (auto& v : t.violations) std::printf("VIOLATION %s\n", v.c_str());
}

}  // namespace

int cmdSimulate(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return 2;
  Totals t;
  Simulation sim(o, t);
  if (!sim.load()) return 2;
  sim.run();
  if (o.json) printJson(t);
  else printText(t, o.verbose);
  return t.violations.empty() ? 0 : 1;
}
