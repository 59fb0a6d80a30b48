#include "random.h"

namespace eng {

namespace {
std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(std::uint32_t seed) {
  // splitmix64 spreads a small seed over the whole state.
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ull;
  for (auto& w : s_) {
    z += 0x9e3779b97f4a7c15ull;
    std::uint64_t x = z;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    w = std::uint32_t(x ^ (x >> 31));
  }
}

std::uint32_t Random::next() {
  std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  std::uint32_t span = std::uint32_t(std::int64_t(max) - min);
  // Draws past the last whole multiple of the span are thrown away, so that
  // every value is equally likely.
  std::uint32_t limit = UINT32_MAX - UINT32_MAX % span;
  for (;;) {
    std::uint32_t r = next();
    if (r < limit) return int(std::int64_t(min) + r % span);
  }
}

}  // namespace eng
