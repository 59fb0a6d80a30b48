// Names chosen by the players' switches: who a card may name, couples kept
// together on romance cards, too few players, and the sit-out and no-alcohol
// lines.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "Scripts/PlayerChoice.h"

namespace {

// One player a token: "." all on; 'd' drinks no alcohol, 'f' no flirty
// cards, 'c' no contact; a digit the partner's index.
std::vector<PlayerSwitches> roster(const std::vector<std::string>& tokens) {
  std::vector<PlayerSwitches> out;
  for (auto& t : tokens) {
    PlayerSwitches p;
    for (char c : t) {
      if (c == 'd') p.alcohol = false;
      if (c == 'f') p.flirty = false;
      if (c == 'c') p.contact = false;
      if (c >= '0' && c <= '9') p.partner = c - '0';
    }
    out.push_back(p);
  }
  return out;
}

CardTags tags(const std::string& s) { return splitTags("x " + s).tags; }

RandomDraw drawFrom(std::mt19937& g) {
  return [&g](int min, int max) { return min + int(g() % std::uint32_t(max - min)); };
}

// The draw's name step before switches, letter for letter.
std::optional<std::vector<int>> before(int m, int count, const RandomDraw& random) {
  std::vector<int> out;
  if (count >= 1) {
    if (m < 1) return std::nullopt;
    out.push_back(random(0, m));
  }
  if (count >= 2) {
    if (m < 2) return std::nullopt;
    int p2 = out[0];
    while (p2 == out[0]) p2 = random(0, m);
    out.push_back(p2);
  }
  if (count >= 3) {
    if (m < 3) return std::nullopt;
    int p3 = out[0];
    while (p3 == out[0] || p3 == out[1]) p3 = random(0, m);
    out.push_back(p3);
  }
  return out;
}

}  // namespace

TEST(PlayerChoice, DefaultSwitchesDrawTheSameNamesAsBefore) {
  for (int m = 0; m <= 10; m++)
    for (int count = 1; count <= 3; count++)
      for (const char* t : {"", "{romance}", "{contact}", "{romance,contact}"}) {
        std::vector<PlayerSwitches> players(static_cast<std::size_t>(m));
        for (std::uint32_t seed = 1; seed <= 50; seed++) {
          std::mt19937 a(seed), b(seed);
          EXPECT_EQ(choosePlayers(players, tags(t), count, drawFrom(a)), before(m, count, drawFrom(b)))
              << m << " players, " << count << " names, " << t << ", seed " << seed;
          EXPECT_EQ(a(), b()) << "as many numbers drawn";
        }
      }
}

TEST(PlayerChoice, NamesOnlyWhoMayBeNamedAndKeepsCouplesTogether) {
  struct Case {
    std::vector<std::string> players;
    const char* tags;
    int count;
    std::set<std::set<int>> expected;  // every set of names it may choose; none: the card is set aside
  };
  const Case cases[] = {
      // Switches off keep a player off the cards they concern, and only those.
      {{".", "f", "."}, "{romance}", 1, {{0}, {2}}},
      {{".", "f", "."}, "{contact}", 1, {{0}, {1}, {2}}},
      {{"c", "f", "."}, "{romance,contact}", 1, {{2}}},
      {{"c", "f", "."}, "{romance,contact}", 2, {}},
      {{"f", "f", "."}, "{romance}", 2, {}},
      {{"d", "d"}, "{romance}", 2, {{0, 1}}},
      {{"fc", "fc", "fc"}, "", 3, {{0, 1, 2}}},
      {{"f", "f", "f"}, "{confession}", 2, {{0, 1}, {0, 2}, {1, 2}}},
      // A couple on a romance card naming two: both or neither.
      {{"1", "0", ".", "."}, "{romance}", 2, {{0, 1}, {2, 3}}},
      {{"1", "0", "."}, "{romance}", 2, {{0, 1}}},
      {{"1", "0f", ".", "."}, "{romance}", 2, {{2, 3}}},
      {{"1", "0", "3", "2"}, "{romance}", 2, {{0, 1}, {2, 3}}},
      {{"1", "0", "3", "2"}, "{romance}", 3, {}},
      {{"1", "0", ".", ".", "."}, "{romance}", 3, {{2, 3, 4}}},
      // One name, or a card that is not romance: a couple is two players.
      {{"1", "0", "."}, "{romance}", 1, {{0}, {1}, {2}}},
      {{"1", "0", "."}, "{contact}", 2, {{0, 1}, {0, 2}, {1, 2}}},
      // A link the other side does not share is no couple.
      {{"1", ".", "."}, "{romance}", 2, {{0, 1}, {0, 2}, {1, 2}}},
      // Too few players.
      {{}, "", 1, {}},
      {{"."}, "", 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<PlayerSwitches> players = roster(c.players);
    std::set<std::set<int>> seen;
    for (std::uint32_t seed = 1; seed <= 300; seed++) {
      std::mt19937 g(seed);
      auto names = choosePlayers(players, tags(c.tags), c.count, drawFrom(g));
      if (!names) continue;
      EXPECT_EQ(int(names->size()), c.count);
      seen.insert(std::set<int>(names->begin(), names->end()));
    }
    std::string what = std::to_string(c.players.size()) + " players, " + c.tags + ", " + std::to_string(c.count);
    EXPECT_EQ(seen, c.expected) << what;
  }
}

TEST(PlayerChoice, LinesNameWhoSitsOutAndWhoDoesNotDrink) {
  const CardNoteTexts en{"Not for {names}", " and ", "{names}: no alcohol, the other way out", " and "};
  const CardNoteTexts fr{"Sans {names}", " ni ", "{names}\u00a0: sans alcool, l’autre option", " et "};
  const std::vector<std::string> names = {"Ana", "Léo", "Max", "Zoé"};
  auto players = roster({"f", "fd", "c", "d"});
  struct Case {
    const char* tags;
    std::vector<int> named;
    bool sips;
    std::string english, french;
  };
  const Case cases[] = {
      {"{romance}", {}, false, "Not for Ana and Léo", "Sans Ana ni Léo"},
      {"{romance,contact}", {}, false, "Not for Ana, Léo and Max", "Sans Ana, Léo ni Max"},
      {"{confession}", {}, false, "", ""},
      // Addressed to all: every non-drinker who plays it.
      {"", {}, true, "Léo and Zoé: no alcohol, the other way out", "Léo et Zoé\u00a0: sans alcool, l’autre option"},
      {"{romance}",
       {},
       true,
       "Not for Ana and Léo\nZoé: no alcohol, the other way out",
       "Sans Ana ni Léo\nZoé\u00a0: sans alcool, l’autre option"},
      // Naming players: only the non-drinkers it names.
      {"", {0, 2}, true, "", ""},
      {"", {3, 0}, true, "Zoé: no alcohol, the other way out", "Zoé\u00a0: sans alcool, l’autre option"},
      {"{contact}", {0}, false, "", ""},
  };
  for (const Case& c : cases) {
    CardTags t = tags(c.tags);
    std::vector<int> out = c.named.empty() ? sittingOut(players, t) : std::vector<int>{};
    std::vector<int> sober = c.sips ? notDrinking(players, t, c.named) : std::vector<int>{};
    EXPECT_EQ(cardNoteLine(en, names, out, sober), c.english) << c.tags;
    EXPECT_EQ(cardNoteLine(fr, names, out, sober), c.french) << c.tags;
  }
}
