// The evening's memory: whole games of a model on one deck, one after the
// other as a group plays them, against the same games drawn without it.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "Scripts/GameModel.h"
#include "Scripts/GameRecord.h"

namespace {

struct Host final : DrawHost {
  std::mt19937 gen;
  std::vector<std::pair<int, int>> asked;
  explicit Host(unsigned seed) : gen(seed) {}
  int random(int min, int max) override {
    asked.push_back({min, max});
    return min + int(gen() % unsigned(max - min));
  }
  void log(const std::string&) override {}
};

std::vector<std::string> texts(const char* what, int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) v.push_back(std::string(what) + " " + std::to_string(i));
  return v;
}

// 100 actions: a game shows about 41, so the third game runs out of unseen ones.
std::shared_ptr<const GameCategory> bigDeck() {
  auto d = std::make_shared<GameCategory>();
  d->Spin_the_Bottle = texts("bottle", 20);
  d->Never_Have_I_Ever = texts("never", 30);
  d->Rule = texts("rule", 60);
  d->Action = texts("action", 100);
  return d;
}

using Cards = std::vector<GameModel::Card>;

// A whole game from `m` as it stands (its players, its memory); with
// `forgetful` the memory is emptied before every card, as if there were none.
Cards play(GameModel& m, int category, bool french, unsigned seed, bool forgetful = false,
           std::vector<std::pair<int, int>>* asked = nullptr) {
  Host h(seed);
  m.categoryIndex = category;
  m.french = french;
  m.newGame(bigDeck());
  Cards shown;
  for (int i = 0; i < 500; i++) {
    if (forgetful) m.evening = {};
    m.numberOfCards++;  // as a tap does
    if (m.requestCard(h).ended) break;
    shown.push_back(m.lastCard);
    if (m.spinBottle == Bottle::Yes) {
      m.spin(h);
      m.bottleStopped();
    }
  }
  EXPECT_FALSE(m.ranOut);
  if (asked) *asked = h.asked;
  return shown;
}

GameModel group() {
  GameModel m;
  m.playersName = {"Ana", "Ben", "Chloé", "Dan"};
  m.playersCount = 4;
  return m;
}

// A game's deck cards by kind (1 bottle, 2 never, 3 rule, 4 action), a rule by its pair.
std::map<int, std::vector<int>> byKind(const Cards& cards) {
  std::map<int, std::vector<int>> out;
  for (auto& c : cards)
    if (c.code >= card::Bottle && c.code <= card::LastAction)
      out[std::min(c.code, int(card::FirstAction))].push_back(EveningMemory::item(c.code, c.index));
  return out;
}

int repeats(const std::vector<int>& cards, const std::set<int>& before) {
  int n = 0;
  for (int c : cards) n += int(before.count(c));
  return n;
}

}  // namespace

TEST(EveningMemory, AnEveningsFirstGameDrawsAsWithoutIt) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    GameModel with = group(), without = group();
    std::vector<std::pair<int, int>> askedWith, askedWithout;
    EXPECT_EQ(play(with, 0, false, seed, false, &askedWith), play(without, 0, false, seed, true, &askedWithout));
    EXPECT_EQ(askedWith, askedWithout) << "the same random draws";
    EXPECT_FALSE(with.evening.empty());
  }
}

TEST(EveningMemory, LaterGamesShowUnseenCardsUntilNoneAreLeftThenStartOver) {
  GameModel m = group();
  std::map<int, std::set<int>> seen;  // this cycle's, by kind
  std::map<int, int> size = {{1, 20}, {2, 30}, {3, 30}, {4, 100}};
  bool startedOver = false;
  for (int g = 0; g < 6; g++) {
    SCOPED_TRACE("game " + std::to_string(g + 1));
    auto kinds = byKind(play(m, 0, false, 10u + unsigned(g)));
    for (auto& [kind, cards] : kinds) {
      int unseen = size[kind] - int(seen[kind].size());
      // Every unseen card comes before any seen one, and none twice.
      int fresh = std::min(unseen, int(cards.size()));
      std::vector<int> first(cards.begin(), cards.begin() + fresh);
      EXPECT_EQ(repeats(first, seen[kind]), 0) << "kind " << kind;
      EXPECT_EQ(std::set<int>(cards.begin(), cards.end()).size(), cards.size());
      if (fresh < int(cards.size())) {
        // The list was seen whole: the next game steers clear of this one's.
        startedOver = true;
        seen[kind].clear();
      }
      seen[kind].insert(cards.begin(), cards.end());
    }
  }
  EXPECT_TRUE(startedOver) << "some list ran out of unseen cards";
}

TEST(EveningMemory, EachDeckAndLanguageHasItsOwn) {
  // After an English game of deck 0, another deck or language draws as a
  // first game; deck 0 in English again steers clear of the first game.
  GameModel m = group();
  auto first = byKind(play(m, 0, false, 1));
  struct Case {
    int category;
    bool french;
  };
  for (Case c : {Case{1, false}, Case{0, true}, Case{3, true}}) {
    SCOPED_TRACE(std::to_string(c.category) + (c.french ? " fr" : " en"));
    GameModel fresh = group();
    EXPECT_EQ(play(m, c.category, c.french, 2), play(fresh, c.category, c.french, 2));
  }
  std::set<int> actions(first[4].begin(), first[4].end());
  EXPECT_EQ(repeats(byKind(play(m, 0, false, 2))[4], actions), 0);
  for (Case c : {Case{0, false}, Case{1, false}, Case{0, true}, Case{3, true}})
    EXPECT_TRUE(m.evening.anySeen(c.category, c.french, card::FirstAction));
}

TEST(EveningMemory, TheRecordKeepsItAsMasksAndRefusesBadOnes) {
  EveningMemory e;
  for (int i : {0, 3, 4, 9}) e.saw(2, true, card::FirstAction + 2, i);
  e.saw(2, true, card::Rule, 7);  // pair 3
  e.saw(0, false, card::Bottle, 1);
  // Deck 2 in French is masks 20..23; nothing past the last in use.
  std::vector<std::string> want(24);
  want[0] = "2", want[22] = "8", want[23] = "912";
  EXPECT_EQ(e.masks, want);

  const game_record::Field& f = game_record::fieldOf(game_record::kEvening);
  GameModel m;
  m.evening = e;
  eng::JsonBuffer b;
  eng::JsonWriter w(b);
  f.write(w, m);
  eng::JsonDoc j;
  ASSERT_TRUE(eng::parseJson(j, std::string(b.GetString(), b.GetSize())));
  GameModel back;
  ASSERT_TRUE(f.read(j, back));
  EXPECT_EQ(back.evening, e);

  std::string tooMany = "[\"\"";
  for (int i = 0; i < EveningMemory::kMasks; i++) tooMany += ",\"\"";
  tooMany += "]";
  const std::string tooLong = "[\"" + std::string(EveningMemory::kMaxItems / 4 + 1, '1') + "\"]";
  for (const std::string& bad :
       {std::string(R"(["", "g"])"), std::string(R"([1])"), std::string(R"({"masks":[]})"), tooMany, tooLong}) {
    SCOPED_TRACE(bad);
    ASSERT_TRUE(eng::parseJson(j, bad));
    GameModel kept;
    kept.evening = e;
    EXPECT_FALSE(f.read(j, kept));
    EXPECT_EQ(kept.evening, e) << "left as it was";
  }
}
