// The outline of a scene file: where its parts lie, found without parsing
// it; anything it does not expect gives false (the loader then parses the
// whole text, which names the mistake).
#include <gtest/gtest.h>

#include "platform/engine/scene_outline.h"

namespace {

std::string part(const std::string& text, eng::Span s) { return text.substr(s.begin, s.end - s.begin); }

TEST(EngineSceneOutline, FindsEachTopLevelValueAndEachElementOfTheTwoLists) {
  const std::string text = R"( { "canvas" : [1,2], "templates":[],
    "objects" : [ {"name":"a ]\"}"} , {"children":[{}]} ], "flag": true } )";
  eng::Outline o;
  ASSERT_TRUE(eng::outline(text, o));
  EXPECT_EQ(o.values.size(), 4u);
  EXPECT_EQ(part(text, o.values["canvas"]), "[1,2]");
  EXPECT_EQ(part(text, o.values["flag"]), "true");
  EXPECT_TRUE(o.lists["templates"].empty());
  ASSERT_EQ(o.lists["objects"].size(), 2u);
  EXPECT_EQ(part(text, o.lists["objects"][0]), R"({"name":"a ]\"}"})");
  EXPECT_EQ(part(text, o.lists["objects"][1]), R"({"children":[{}]})");
  EXPECT_EQ(o.lists.count("canvas"), 0u) << "only the two lists are split";

  eng::Outline empty;
  EXPECT_TRUE(eng::outline(" {} ", empty));
  EXPECT_TRUE(empty.values.empty());
}

TEST(EngineSceneOutline, AnythingUnexpectedGivesFalse) {
  for (const char* text : {
           "",
           "[]",
           R"({"objects":[{}]} x)",
           R"({"objects":[{})",
           R"({"objects":[{}}]})",
           R"({"obj\u0065cts":[]})",
           R"({"objects" []})",
           R"({"objects":})",
           R"({"objects":[{} {}]})",
           R"({"name":"unterminated})",
           R"({"a":1,})",
       }) {
    eng::Outline o;
    EXPECT_FALSE(eng::outline(text, o)) << text;
  }
}

}  // namespace
