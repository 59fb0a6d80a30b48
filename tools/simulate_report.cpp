// clinko simulate: the totals as text or JSON.
#include <algorithm>
#include <cstdio>

#include "tools/simulate.h"

namespace sim {

namespace {

// These names are both the printed labels and the keys looked up in byType, so they must match the
// keys used when counting. printJson loops to a fixed 6, which has to follow the length of this
// array.
const char* kKinds[] = {"bottle", "never", "rule", "action", "own_rule", "stop"};
const char* kRepeatKinds[] = {"action", "never", "rule"};

// Takes a copy, so sorting leaves the caller's order alone. For an even count it returns the upper
// of the two middle values: 1, 2, 3, 4 gives 3. No values give 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A kind that never came up has no entry and reads as 0. The const map rules out operator[], which
// would insert one.
long count(const std::map<std::string, long>& m, const char* k) {
  auto it = m.find(k);
  return it == m.end() ? 0 : it->second;
}

// Average per repeat game: 6 cards over 4 games give 1.5. No games give 0 instead of a division by
// zero.
double perGame(const Repeats& r, const char* k) { return r.games ? double(count(r.byType, k)) / r.games : 0; }

std::string jsonEscape(const std::string& s) {
  std::string o;
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += char(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      o += buf;
    } else {
      o += char(c);
    }
  }
  return o;
}

void printRepeatsJson(const Repeats& r) {
  std::printf("{\"games\":%d", r.games);
  for (const char* k : kRepeatKinds) std::printf(",\"%s\":%.2f", k, perGame(r, k));
  std::printf("}");
}

}  // namespace

// Writes one JSON object on one line, piece by piece, so each block has to leave its commas right
// for the next. Only the violations are escaped, being the only free text here.
void printJson(const Totals& t) {
  std::printf("{\"games\":%d,\"cards\":%ld,\"counted\":%ld,\"by_type\":{", t.games, t.cards, t.counted);
  for (int i = 0; i < 6; i++) std::printf("%s\"%s\":%ld", i ? "," : "", kKinds[i], count(t.byType, kKinds[i]));
  std::printf("},\"bottles_max_per_game\":%d,\"redraws\":%ld,\"exhausted_games\":%d,\"stop_distance\":{",
              t.bottlesMaxPerGame, t.redraws, t.exhaustedGames);
  // The map keys need not start at 0, so a flag rather than the key decides on the comma. It is
  // set again before the decks.
  bool first = true;
  for (auto& [d, n] : t.stopDistance) {
    std::printf("%s\"%d\":%ld", first ? "" : ",", d, n);
    first = false;
  }
  std::printf("},\"decks\":{");
  first = true;
  for (auto& [c, d] : t.decks) {
    std::printf("%s\"%d\":{\"games\":%d,\"cards\":%ld,\"exhausted_games\":%d,\"by_type\":{", first ? "" : ",", c,
                d.games, d.cards, d.exhaustedGames);
    for (int i = 0; i < 6; i++) std::printf("%s\"%s\":%ld", i ? "," : "", kKinds[i], count(d.byType, kKinds[i]));
    std::printf("},\"repeats_game_2\":");
    printRepeatsJson(d.second);
    std::printf(",\"repeats_game_3\":");
    printRepeatsJson(d.third);
    std::printf("}");
    first = false;
  }
  std::printf("},\"violations\":[");
  for (std::size_t i = 0; i < t.violations.size(); i++)
    std::printf("%s\"%s\"", i ? "," : "", jsonEscape(t.violations[i]).c_str());
  std::printf("],");
  // This optional block brings its own trailing comma, so the object stays valid with or without
  // it.
  if (t.switches)
    std::printf(
        "\"switches\":{\"names_checked\":%ld,\"couples_together\":%ld,\"not_for_lines\":%ld,"
        "\"no_alcohol_lines\":%ld},",
        t.namesChecked, t.couplesTogether, t.notForLines, t.noAlcoholLines);
  std::printf("\"draw_us_median\":%.2f,\"per_game\":[", median(t.drawMicros));
  for (std::size_t i = 0; i < t.perGame.size(); i++) {
    auto& g = t.perGame[i];
    std::printf(
        "%s{\"seed\":%u,\"category\":%d,\"rows\":%d,\"counted\":%d,\"cards\":%d,\"bottles\":%d,\"stops\":%d,"
        "\"redraws\":%d,\"exhausted\":%s}",
        i ? "," : "", g.seed, g.category, g.rows, g.counted, g.cards, g.bottles, g.stops, g.redraws,
        g.exhausted ? "true" : "false");
  }
  std::printf("]}\n");
}

void printText(const Totals& t, const Options& o) {
  if (o.verbose || t.games <= 20)
    for (std::size_t i = 0; i < t.perGame.size(); i++) {
      auto& g = t.perGame[i];
      std::printf(
          "game %zu (seed %u): category %d, %d rows, %d counted, %d cards, %d bottles, %d stop cards, %d "
          "redraws%s\n",
          i + 1, g.seed, g.category, g.rows, g.counted, g.cards, g.bottles, g.stops, g.redraws,
          g.exhausted ? ", ran out" : "");
    }
  std::printf("games %d, cards %ld, counted %ld, redraws %ld, games that ran out %d\n", t.games, t.cards, t.counted,
              t.redraws, t.exhaustedGames);
  std::printf("by type:");
  // Walks the map itself, so kinds without an entry are left out here, while the deck lines below
  // print every kind. The max keeps a run without cards from dividing by zero.
  for (auto& [k, v] : t.byType)
    std::printf(" %s %ld (%.1f%%)", k.c_str(), v, 100.0 * double(v) / double(std::max(1L, t.cards)));
  std::printf("\nbottles per game at most %d; draw request median %.1f us\n", t.bottlesMaxPerGame,
              median(t.drawMicros));
  std::printf("stop card distances:");
  for (auto& [d, n] : t.stopDistance) std::printf(" %d:%ld", d, n);
  std::printf("\n");
  for (auto& [c, d] : t.decks) {
    std::printf("category %d: %d games, %d ran out; per game:", c, d.games, d.exhaustedGames);
    for (const char* k : kKinds) std::printf(" %s %.1f", k, double(count(d.byType, k)) / std::max(1, d.games));
    std::printf("\n");
    // Loops over pointers because the address tells below whether this is game 2 or game 3; a copy
    // would lose that.
    for (const Repeats* r : {&d.second, &d.third})
      if (r->games)
        std::printf(
            "  repeats in the same roster's game %d of it (%d games, memory %s): action %.1f, never %.1f, rule %.1f\n",
            r == &d.second ? 2 : 3, r->games, o.memory ? "on" : "off", perGame(*r, "action"), perGame(*r, "never"),
            perGame(*r, "rule"));
  }
  if (t.switches)
    std::printf(
        "switches: %ld names checked, %ld romance cards naming a couple together, %ld \"not for\" lines, %ld "
        "\"no alcohol\" lines\n",
        t.namesChecked, t.couplesTogether, t.notForLines, t.noAlcoholLines);
  // The early return keeps the replay hint for runs with violations.
  if (t.violations.empty()) {
    std::printf("all invariants hold\n");
    return;
  }
  for (auto& v : t.violations) std::printf("VIOLATION %s\n", v.c_str());
  // The capitals are for the reader to fill in. Game i used seed + i, so its own seed with --games
  // 1 starts the same game. Random switches take precedence over listed ones, and the last two
  // arguments, the data option and its path, are both empty when no folder was given.
  std::printf(
      "to play one game again: clinko simulate --games 1 --seed SEED --category CATEGORY --rows ROWS%s%s%s%s%s\n",
      o.lang == "fr" ? " --lang fr" : "", o.players.empty() ? "" : " --players \"...\"",
      o.randomSwitches     ? " --random-switches"
      : o.switches.empty() ? ""
                           : " --switches \"...\"",
      o.data.empty() ? "" : " --data ", o.data.c_str());
}

}  // namespace sim
