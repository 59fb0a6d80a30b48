// Widgets: the text field's length limit, rich text.

#include "engine_fixture.h"

namespace {

using namespace enginetest;

// The limit counts code points, not bytes: with limit 2, "été" (5 bytes) keeps "ét", which is 3
// bytes, and with limit 3 a four-byte emoji still fits after "ab", giving 6 bytes.
TEST(EngineInputField, LengthLimitCountsCharactersAndNeverSplitsOne) {
  struct Case {
    int limit;
    const char* typed;
    const char* kept;
  } cases[] = {
      {3, "abcd", "abc"},
      {2, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t"},            // é t é
      {3, "ab\xF0\x9F\x8D\xBA", "ab\xF0\x9F\x8D\xBA"},  // an emoji as the last character
      {2, "ab\xF0\x9F\x8D\xBA", "ab"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new harness for each case, so text typed in one case can't use up the limit of the next.
    eng::Harness h;
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Field","components":[{"type":"InputField","maxLength":)" +
                     std::to_string(c.limit) + "}]}]}"),
              "");
    h.frames(1);
    ASSERT_TRUE(h.tap("Field"));
    h.type(c.typed);
    h.frames(1);
    EXPECT_EQ(h.find("Field")->get<eng::InputField>()->text, c.kept);
  }
}

TEST(EngineRichText, SpansFollowTheRichTextFlag) {
  struct Case {
    bool rich;
    const char* text;
    // Size 0 marks text outside a size tag. A closing tag returns to the enclosing size, so "d" is
    // 30 again after "c" at 12. Tags that don't parse stay in the text as typed, and empty text
    // still yields one empty span.
    std::vector<std::pair<std::string, float>> spans;
  } cases[] = {
      {false, "<size=10>x</size>", {{"<size=10>x</size>", 0}}},
      {true, "<size=10>x</size>", {{"x", 10}}},
      {true, "a<size=30>b<size=12>c</size>d</size>e", {{"a", 0}, {"b", 30}, {"c", 12}, {"d", 30}, {"e", 0}}},
      {true, "<size=big>x</size>", {{"<size=big>x</size>", 0}}},
      {true, "<b>x</b> <size=10", {{"<b>x</b> <size=10", 0}}},
      {true, "", {{"", 0}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    eng::Text t;
    t.richText = c.rich;
    t.text = c.text;
    std::vector<std::pair<std::string, float>> got;
    // Copied into pairs so that one comparison checks the text, size, order and number of spans.
    for (auto& s : t.spans()) got.push_back({s.text, s.size});
    EXPECT_EQ(got, c.spans);
  }
}

}  // namespace
