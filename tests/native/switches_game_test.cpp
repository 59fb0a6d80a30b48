// Whole games on a tagged deck, played through the model: with every switch
// at its default they are today's games card for card and name for name;
// with switches set, no card names a player against them, no romance card
// splits a couple, and the lines come when they should and only then.
#include <gtest/gtest.h>

#include <random>

#include "Scripts/GameModel.h"
#include "Scripts/Sips.h"

namespace {

struct Host final : DrawHost {
  explicit Host(std::uint32_t seed) : gen(seed) {}
  std::mt19937 gen;
  int random(int min, int max) override { return min + int(gen() % unsigned(max - min)); }
  void log(const std::string&) override {}
};

// Each list long enough for a game, with every kind of tag on some cards,
// names on many, and sips on some; `tagged` false gives the same cards bare.
std::shared_ptr<const GameCategory> deck(bool tagged) {
  const char* groups[] = {"", " {romance}", " {contact}", " {romance,contact}", " {confession}", " {timer=30}"};
  const char* texts[] = {"Everyone toasts, or claps", "xx1 takes a sip or sings", "xx1 dances with xx2",
                         "xx1, xx2 and xx3 pose, or take two sips", "Whoever laughs takes a sip, or pays a forfeit"};
  auto list = [&](const char* kind, int n, bool rules) {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
      bool endText = rules && i % 2 == 1;
      std::string t = std::string(kind) + " " + std::to_string(i) + ": " + texts[(i / (rules ? 2 : 1)) % 5];
      if (endText) t = std::string(kind) + " " + std::to_string(i) + " is over";
      if (tagged && !endText) t += groups[(i / (rules ? 2 : 1)) % 6];
      out.push_back(t);
    }
    return out;
  };
  std::string json;
  auto d = std::make_shared<GameCategory>();
  // The deck goes through the loader's own reading of each text.
  for (auto* l : {&d->Spin_the_Bottle, &d->Never_Have_I_Ever, &d->Rule, &d->Action}) *l = std::vector<std::string>{};
  auto take = [](const std::vector<std::string>& raw, GameCategory::List& texts, std::vector<CardTags>& tags) {
    for (auto& r : raw) {
      TaggedText t = splitTags(r);
      EXPECT_EQ(t.error, "") << r;
      texts->push_back(t.text);
      tags.push_back(t.tags);
    }
  };
  take(list("bottle", 3, false), d->Spin_the_Bottle, d->tags.Spin_the_Bottle);
  take(list("never", 61, false), d->Never_Have_I_Ever, d->tags.Never_Have_I_Ever);
  take(list("rule", 122, true), d->Rule, d->tags.Rule);
  take(list("action", 61, false), d->Action, d->tags.Action);
  return d;
}

// One game to its end: every card the draw completed, with the lines it set.
struct Shown {
  GameModel::Card card;
  std::vector<int> notFor, noAlcohol;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> play(GameModel m, std::uint32_t seed) {
  Host h(seed);
  std::vector<Shown> out;
  for (int taps = 0; taps < 1000; taps++) {
    if (m.spinBottle == Bottle::Yes) {
      m.spin(h);
      m.bottleStopped();
      continue;
    }
    int before = m.cardsShown;
    GameModel::Answer a = m.requestCard(h);
    if (m.cardsShown != before) out.push_back({m.lastCard, m.face.notFor, m.face.noAlcohol});
    if (a.ended) break;
    m.numberOfCards++;
  }
  return out;
}

GameModel game(std::shared_ptr<const GameCategory> d, int players, std::vector<PlayerSwitches> switches = {}) {
  GameModel m;
  for (int i = 0; i < players; i++) m.playersName.push_back("P" + std::to_string(i));
  m.playersSwitches = std::move(switches);
  m.playersCount = players;
  m.newGame(std::move(d));
  return m;
}

}  // namespace

TEST(SwitchesGame, AtTheDefaultsTheTagsChangeNothing) {
  auto bare = deck(false), tagged = deck(true);
  int cards = 0;
  for (int players = 0; players <= 6; players++)
    for (std::uint32_t seed = 1; seed <= 40; seed++) {
      auto today = play(game(bare, players), seed);
      auto withTags = play(game(tagged, players, std::vector<PlayerSwitches>(std::size_t(players))), seed);
      ASSERT_EQ(today.size(), withTags.size()) << players << " players, seed " << seed;
      for (std::size_t i = 0; i < today.size(); i++) {
        EXPECT_EQ(today[i].card.text, withTags[i].card.text) << players << " players, seed " << seed << ", card " << i;
        EXPECT_EQ(today[i].card.named, withTags[i].card.named);
        EXPECT_TRUE(withTags[i].notFor.empty() && withTags[i].noAlcohol.empty());
      }
      cards += int(today.size());
    }
  EXPECT_GT(cards, 10000);
}

TEST(SwitchesGame, EveryCardRespectsTheSwitches) {
  auto d = deck(true);
  // Ana drinks no alcohol; Ben wants no flirty cards; Cleo no contact; Dan
  // and Eve are together; Fay has everything on.
  std::vector<PlayerSwitches> sw(6);
  sw[0].alcohol = false;
  sw[1].flirty = false;
  sw[2].contact = false;
  sw[3].partner = 4;
  sw[4].partner = 3;
  int romancePairs = 0, notForLines = 0, alcoholLines = 0;
  for (std::uint32_t seed = 1; seed <= 200; seed++)
    for (const Shown& s : play(game(d, 6, sw), seed)) {
      const auto& c = s.card;
      if (c.code == 0) continue;
      CardTags t = c.code == 11 ? CardTags{} : d->tagsOf(c.code, c.code == 3 ? c.index - c.index % 2 : c.index);
      std::string at = "seed " + std::to_string(seed) + ": " + c.text;
      for (int p : c.named) {
        EXPECT_FALSE(t.romance && p == 1) << at;
        EXPECT_FALSE(t.contact && p == 2) << at;
      }
      bool dan = std::count(c.named.begin(), c.named.end(), 3), eve = std::count(c.named.begin(), c.named.end(), 4);
      if (t.romance && c.named.size() >= 2 && (dan || eve)) {
        EXPECT_TRUE(dan && eve && c.named.size() == 2) << at;
        romancePairs++;
      }
      std::vector<int> out;
      if (c.named.empty() && t.romance) out.push_back(1);
      if (c.named.empty() && t.contact) out.push_back(2);
      EXPECT_EQ(s.notFor, out) << at;
      notForLines += !out.empty();
      bool sips = c.code == 2 || sipMention(c.text, false).sips;
      bool anaPlays = c.named.empty() || std::count(c.named.begin(), c.named.end(), 0);
      EXPECT_EQ(s.noAlcohol, sips && anaPlays ? std::vector<int>{0} : std::vector<int>{}) << at;
      alcoholLines += !s.noAlcohol.empty();
    }
  EXPECT_GT(romancePairs, 0) << "the couple came up together";
  EXPECT_GT(notForLines, 0);
  EXPECT_GT(alcoholLines, 0);
}
