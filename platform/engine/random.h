// The engine's random source (xoshiro128**): the same seed gives the same
// games on every build, which the simulator and the tests rely on.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(std::uint32_t seed = 0) { reseed(seed); }
  void reseed(std::uint32_t seed);
  int range(int min, int max);  // uniform over min .. max-1

 private:
  std::uint32_t next();
  std::uint32_t s_[4];
};

}  // namespace eng
