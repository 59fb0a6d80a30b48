// Inputs that the fuzz targets in fuzz/ found to crash or hang, fed through
// the same calls as there. Each crashing input is also kept in
// fuzz/corpus/fuzz_scene, where every fuzz run starts from it.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Scripts/CellScript.h"
#include "Scripts/register.h"
#include "platform/native/harness.h"

namespace {

eng::HarnessOptions gameData() {
  eng::HarnessOptions o;
  o.dataRoot = std::string(CLINKO_TEST_FIXTURES) + "/game";
  return o;
}

int subtreeSize(const eng::GameObject& o) {
  int n = 1;
  for (std::size_t i = 0; i < o.childCount(); i++) n += subtreeSize(*o.child(i));
  return n;
}

}  // namespace

// A text field whose length limit is below zero: typing resized the text to
// the limit taken as a size (std::length_error). It now takes no text, as a
// limit of 0 does.
TEST(FuzzRegressions, TextFieldWithALengthLimitBelowZeroTakesNoText) {
  struct Case {
    int limit;
    std::string kept;
  } cases[] = {{-2, ""}, {INT_MIN, ""}, {0, ""}, {2, "ab"}, {120, "abc"}};
  for (auto& c : cases) {
    eng::Harness h(gameData());
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Field","components":[{"type":"InputField","maxLength":)" +
                     std::to_string(c.limit) + "}]}]}"),
              "");
    h.frames(1);
    ASSERT_TRUE(h.tap("Field"));
    h.type("abc");
    h.frames(1);
    EXPECT_EQ(h.find("Field")->get<eng::InputField>()->text, c.kept) << "limit " << c.limit;
  }
}

// An object copied into its own subtree: the copy went on copying its own
// copies (stack overflow). It is copied as it was when the copy began.
TEST(FuzzRegressions, ObjectCopiedIntoItsOwnSubtreeIsCopiedAsItWas) {
  for (const char* into : {"A", "B", "C"}) {
    eng::Harness h(gameData());
    ASSERT_EQ(h.load(R"({"objects":[{"name":"A","children":[{"name":"B","children":[{"name":"C"}]}]}]})"), "");
    eng::GameObject* a = h.find("A");
    eng::GameObject* target = h.find(into);
    eng::GameObject* copy = h.engine->scene().instantiate(*a, target);
    EXPECT_EQ(copy->parent(), target) << into;
    EXPECT_EQ(subtreeSize(*copy), 3) << into;
    EXPECT_EQ(subtreeSize(*a), 6) << into;
  }
}

// A player list whose row template holds a player list (the list itself, or
// a row with a list of its own) added rows whose lists added rows, without
// end. Such a template adds no row.
TEST(FuzzRegressions, PlayerListWhoseRowHoldsAPlayerListAddsNoRow) {
  registerGameTypes();
  const char* scenes[] = {
      // The input as the fuzzer cut it down: the list is its own row.
      R"({"objects":[{"components":[{"cell":"","type":"CellScript"}],"id":"","name":""}]})",
      // A row template with a list that names the template.
      R"({"templates":[{"name":"Row","id":"row","components":[{"type":"CellScript","cell":"row"}]}],
          "objects":[{"name":"List","components":[{"type":"CellScript","cell":"row"}]}]})",
  };
  for (const char* scene : scenes) {
    eng::Harness h(gameData());
    ASSERT_EQ(h.load(scene), "");
    h.frames(10);
    EXPECT_LE(subtreeSize(h.engine->scene().root()), 2) << scene;
    EXPECT_TRUE(h.logHas("the row template holds a player list; no row added")) << scene;
  }
}

// A paging scroll view whose content sits far outside its pages: the page
// number of a flick overflowed an int (undefined behaviour). The flick ends
// on the nearest end page.
TEST(FuzzRegressions, FlickOverContentFarOutsideThePagesEndsOnAnEndPage) {
  struct Case {
    const char* pos;
    float flick;  // canvas units of a quick move
    int page;
  } cases[] = {{"-1e30", -120, 2}, {"-1e30", 120, 2}, {"1e30", -120, 0}, {"1e30", 120, 0}, {"-360", -120, 2}};
  for (auto& c : cases) {
    eng::Harness h(gameData());
    std::string scene = std::string(R"({"objects":[{"name":"View","id":"view","rect":{"fill":[0,0,0,0]},
        "components":[{"type":"Image"},{"type":"ScrollView","content":"content","paging":true,"vertical":false}],
        "children":[{"name":"Content","id":"content","rect":{"pos":[)") +
                        c.pos + R"(,0]},"children":[{"name":"P1"},{"name":"P2"},{"name":"P3"}]}]}]})";
    ASSERT_EQ(h.load(scene), "");
    h.frames(1);
    eng::Vec2 mid{180, 320};
    h.engine->pointerDown(mid);
    h.frames(1);
    h.engine->pointerMove({mid.x + c.flick, mid.y});
    h.engine->pointerUp({mid.x + c.flick, mid.y});
    EXPECT_EQ(h.find("View")->get<eng::ScrollView>()->currentPage(), c.page) << c.pos << " " << c.flick;
  }
}
