// Reading JSON: what the parser refuses and where, and objects read as maps;
// writing numbers; whole numbers in text.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/engine/json.h"

namespace {

TEST(EngineJson, RefusesWhatIsNotJsonAndSaysWhere) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t at;
  };
  const Case cases[] = {
      {"text after the end", "{} x", 3},
      {"a zero byte after the end", std::string("{}\0x", 4), 2},
      {"a zero byte in a string", std::string("[\"a\0\"]", 6), 3},
      {"bad UTF-8 in a string", "[\"\xc3\x28\"]", 2},
      {"a surrogate written out as UTF-8", "[\"\xed\xb0\x80\"]", 2},
      {"an escaped lone low surrogate", R"(["a\udc00"])", 10},
      {"an escaped lone low surrogate in a key", R"({"\udfff":1})", 9},
      {"a byte of the byte order mark alone", "\xbb{}", 0},
      {"an escaped high surrogate alone", R"(["\ud800x"])", 2},
      {"a trailing comma", "[1,]", 3},
      {"a number too big", "[1e400]", 1},
      {"empty", "", 0},
  };
  for (auto& c : cases) {
    eng::JsonDoc doc;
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

// The parser's, the document's and the writer's stacks grow many times over
// a large text (each growth a new block and a copy): what is written back is
// the text read, long strings and nesting included.
TEST(EngineJson, ALargeTextReadsAndWritesBackWhole) {
  std::string text = "[";
  for (int i = 0; i < 3000; i++) {
    if (i) text += ",";
    text += "{\"k" + std::to_string(i) + "\":[" + std::to_string(i * 7919) + ",\"" + std::string(i % 97, 'a' + i % 26) +
            "\",[[true,null]]]}";
  }
  text += "]";
  eng::JsonDoc doc;
  ASSERT_TRUE(eng::parseJson(doc, text));
  eng::JsonBuffer out;
  eng::JsonWriter w(out);
  ASSERT_TRUE(doc.Accept(w));
  EXPECT_EQ(std::string(out.GetString(), out.GetSize()), text);
}

TEST(EngineJson, AnEscapedSurrogatePairIsOneCharacterAndAByteOrderMarkIsSkipped) {
  eng::JsonDoc doc;
  EXPECT_TRUE(eng::parseJson(doc, "\xef\xbb\xbf{}"));
  ASSERT_TRUE(eng::parseJson(doc, R"(["\ud83d\ude00\u00e9"])"));
  EXPECT_EQ(eng::str(doc[0]), "\xf0\x9f\x98\x80\xc3\xa9");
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

// The engine's writer spells whole numbers itself: the same text as
// RapidJSON's own writer, extremes included, directly and through a
// parsed document's Accept.
TEST(EngineJson, WholeNumbersAreWrittenAsRapidJsonWrites) {
  auto both = [](auto write) {
    eng::JsonBuffer a;
    rapidjson::StringBuffer b;
    eng::JsonWriter ours(a);
    rapidjson::Writer<rapidjson::StringBuffer> theirs(b);
    write(ours);
    write(theirs);
    EXPECT_STREQ(a.GetString(), b.GetString());
    return std::string(a.GetString());
  };
  std::string text = both([](auto& w) {
    w.StartArray();
    for (int i : {0, 7, -7, 10, 1234567890, INT_MAX, INT_MIN}) w.Int(i);
    for (unsigned u : {0u, 4294967295u}) w.Uint(u);
    for (std::int64_t i : {std::int64_t(0), std::int64_t(-1), INT64_MAX, INT64_MIN}) w.Int64(i);
    w.Uint64(UINT64_MAX);
    w.EndArray();
  });
  EXPECT_EQ(text,
            "[0,7,-7,10,1234567890,2147483647,-2147483648,0,4294967295,0,-1,9223372036854775807,"
            "-9223372036854775808,18446744073709551615]");
  eng::JsonDoc doc;
  ASSERT_TRUE(eng::parseJson(doc, R"({"a":[-3,4000000000,-5000000000,18446744073709551615,0.5],"b":{"c":-0}})"));
  both([&](auto& w) { doc.Accept(w); });
}

// Other numbers are written as floats, in nine significant digits: what is
// read back is the same float, over the whole range, and common values keep
// RapidJSON's text.
TEST(EngineJson, FloatsReadBackTheSame) {
  auto text = [](double d) {
    eng::JsonBuffer b;
    eng::JsonWriter w(b);
    EXPECT_TRUE(w.Double(d));
    return std::string(b.GetString());
  };
  auto same = [&](float f) {
    std::string t = text(double(f));
    eng::JsonDoc doc;
    if (!eng::parseJson(doc, t) || !doc.IsNumber()) return false;
    float back = doc.GetFloat();
    return std::memcmp(&back, &f, sizeof f) == 0;
  };
  for (auto [d, want] : std::initializer_list<std::pair<double, const char*>>{{0.0, "0.0"},
                                                                              {-0.0, "-0.0"},
                                                                              {1, "1.0"},
                                                                              {0.5, "0.5"},
                                                                              {-12.25, "-12.25"},
                                                                              {1e20, "100000002000000000000.0"},
                                                                              {1.0 / 255, "0.00392156886"}})
    EXPECT_EQ(text(d), want);
  for (float f : {1 / 255.f, 0.1f, 123456789.f, 1e-7f, FLT_MIN, FLT_MAX, -FLT_MAX, std::nextafter(0.f, 1.f),
                  std::nextafter(1.f, 0.f), std::nextafter(1e8f, 0.f), 999999999.f})
    EXPECT_TRUE(same(f)) << f;
  std::uint32_t bits = 1, bad = 0;
  for (int i = 0; i < 50000; i++) {
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f) && !same(f)) bad++;
  }
  EXPECT_EQ(bad, 0u);
  eng::JsonBuffer b;
  eng::JsonWriter w(b);
  EXPECT_FALSE(w.Double(INFINITY));
}

// Whole numbers in text read as std::from_chars reads an int, the whole
// text, and written as std::to_string writes them.
TEST(EngineJson, WholeNumbersInText) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  for (auto c : std::initializer_list<Case>{{"0", true, 0},
                                            {"007", true, 7},
                                            {"-0", true, 0},
                                            {"-12", true, -12},
                                            {"2147483647", true, INT_MAX},
                                            {"-2147483648", true, INT_MIN},
                                            {"2147483648", false, 0},
                                            {"-2147483649", false, 0},
                                            {"99999999999999999999", false, 0},
                                            {"", false, 0},
                                            {"-", false, 0},
                                            {"+1", false, 0},
                                            {"1a", false, 0},
                                            {" 1", false, 0}}) {
    int v = 0;
    EXPECT_EQ(eng::wholeNumber(c.text, v), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(EngineJson, DecimalIsToString) {
  for (long long v : {0LL, 7LL, -7LL, 10LL, 4294967295LL, LLONG_MAX, LLONG_MIN})
    EXPECT_EQ(eng::decimal(v), std::to_string(v));
}
