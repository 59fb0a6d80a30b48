// Reading JSON: what the parser refuses and where, and objects read as maps.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/json.h"

namespace {

TEST(EngineJson, RefusesWhatIsNotJsonAndSaysWhere) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t at;
  };
  // The offsets count bytes from 0. The texts with a zero byte give their length, since a plain
  // literal would end there. For bad UTF-8 the place is the lead byte at 2, not the wrong byte
  // after it.
  const Case cases[] = {
      {"text after the end", "{} x", 3},
      {"a zero byte after the end", std::string("{}\0x", 4), 2},
      {"a zero byte in a string", std::string("[\"a\0\"]", 6), 3},
      {"bad UTF-8 in a string", "[\"\xc3\x28\"]", 2},
      {"a trailing comma", "[1,]", 3},
      {"a number too big", "[1e400]", 1},
      {"empty", "", 0},
  };
  for (auto& c : cases) {
    eng::JsonDoc doc;
    // No case expects 99, so a parser that left the offset unset would fail, even for the empty
    // text, which expects 0.
    std::size_t at = 99;
    EXPECT_FALSE(eng::parseJson(doc, c.text, &at)) << c.what;
    EXPECT_EQ(at, c.at) << c.what;
  }
}

TEST(EngineJson, DeepNestingNeitherOverflowsNorFails) {
  // A parser that calls itself per level would need 200000 nested calls here; doc's destructor has
  // to cope with the same depth.
  std::string deep = std::string(200000, '[') + std::string(200000, ']');
  eng::JsonDoc doc;
  EXPECT_TRUE(eng::parseJson(doc, deep));
}

TEST(EngineJson, AnObjectReadsAsAMap) {
  eng::JsonDoc doc;
  ASSERT_TRUE(eng::parseJson(doc, R"({"b":1,"a":2,"c":3,"a":4,"\u00e9":5})"));
  std::string order;
  for (auto* m : eng::members(doc)) order += eng::str(m->name) + "=" + std::to_string(m->value.GetInt()) + " ";
  EXPECT_EQ(order, "a=4 b=1 c=3 \xc3\xa9=5 ");  // key order, a key given twice keeps its last value
  ASSERT_TRUE(eng::member(doc, "a"));
  EXPECT_EQ(eng::member(doc, "a")->GetInt(), 4);
  EXPECT_EQ(eng::member(doc, "z"), nullptr);
  eng::JsonDoc list;
  ASSERT_TRUE(eng::parseJson(list, "[1]"));
  // A value that is not an object may be asked too: nothing is found in it.
  EXPECT_EQ(eng::member(list, "a"), nullptr);
  EXPECT_TRUE(eng::members(list).empty());
}

}  // namespace
