// The engine's random source: the same seed gives the same draws on every
// build (seeded games and simulations replay), each within its range.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/engine/random.h"

namespace {

TEST(EngineRandom, ASeedGivesTheSameDrawsAndEveryValueOfTheRange) {
  auto draws = [](std::uint32_t seed) {
    eng::Random r(seed);
    std::vector<int> out;
    for (int i = 0; i < 8; i++) out.push_back(r.range(0, 100));
    return out;
  };
  // Pinned: another generator, or the same one seeded otherwise, would
  // change every seeded game.
  EXPECT_EQ(draws(1), (std::vector<int>{39, 82, 64, 18, 92, 83, 70, 56}));
  EXPECT_EQ(draws(1), draws(1));
  EXPECT_NE(draws(1), draws(2));
  eng::Random r(7);
  r.reseed(1);
  EXPECT_EQ(r.range(0, 100), draws(1)[0]) << "reseeding starts the sequence again";

  std::set<int> seen;
  for (int i = 0; i < 300; i++) {
    int v = r.range(-1, 2);
    ASSERT_GE(v, -1);
    ASSERT_LT(v, 2);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-1, 0, 1}));
}

TEST(EngineRandom, EmptyAndWidestRanges) {
  eng::Random r(3);
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(7, 3), 7);
  EXPECT_EQ(r.range(0, 1), 0);
  for (int i = 0; i < 100; i++) {
    int v = r.range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
}

}  // namespace
