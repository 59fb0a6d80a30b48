// RapidJSON's powers of ten for the web build, put before its own headers
// (cmake/web.cmake includes this file first in every file it compiles):
// its table holds all 309 of them, 2.5 KB that brotli cannot shrink. Up to
// 10^22 every power is exact, so a product of two (up to 10^44) is rounded
// once, to the same double as the table's. Only a number that needs 10^45
// or more, far past what a float holds or the game writes, may read
// differently, in the last bit of a double.
#pragma once

#define RAPIDJSON_POW10_  // RapidJSON's internal/pow10.h is then skipped

namespace rapidjson {
namespace internal {

inline double Pow10(int n) {
  static const double e[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double r = 1;
  for (; n > 22; n -= 22) r *= 1e22;
  return r * e[n];
}

}  // namespace internal
}  // namespace rapidjson
