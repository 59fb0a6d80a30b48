// The JSON text of the render ops: numbers and strings as the page reads them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/engine/render_text.h"

namespace {

using nlohmann::json;

// ---------------------------------------------------------------- numbers and strings of the ops

// The ops' numbers are written without the C library's formatter: two
// decimals as short as they go, and beyond a billion what "%g" wrote.
TEST(RenderText, NumbersAsThePageReadsThem) {
  const std::pair<float, const char*> small[] = {
      {0.f, "0"},         {-0.f, "0"},       {0.004f, "0"},     {0.005f, "0.01"},
      {-0.005f, "-0.01"}, {1.5f, "1.5"},     {-3.25f, "-3.25"}, {12.f, "12"},
      {0.1f, "0.1"},      {359.999f, "360"}, {-0.75f, "-0.75"}, {123456.78f, "123456.78"},
      {NAN, "0"},         {INFINITY, "0"},   {-INFINITY, "0"},
  };
  for (auto [v, want] : small) EXPECT_EQ(eng::json_text::num(v), want) << v;
  for (float v : {1e9f, -1e9f, 1.5e9f, 999999999.f * 1.01f, -2.5e10f, 123456789012.f, 9.9999996e9f, 9.999995e9f, 1e20f,
                  3.4e38f, FLT_MAX, -FLT_MAX}) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    EXPECT_EQ(eng::json_text::num(v), buf) << v;
  }
}

TEST(RenderText, ControlCharactersAreEscaped) {
  std::string out;
  eng::json_text::jsonString(out, std::string("a\"\\\n\r\t\x01\x1f\x7f\0z", 11));
  EXPECT_EQ(out, "\"a\\\"\\\\\\n\\r\\t\\u0001\\u001f\x7f\\u0000z\"");
  EXPECT_NO_THROW(json::parse(out));
}

}  // namespace
