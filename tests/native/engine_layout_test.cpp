// Placement: the world box, the hit test and the drawn box agree.
#include <nlohmann/json.hpp>

#include "engine_fixture.h"

namespace {

using namespace enginetest;
using nlohmann::json;

// ---------------------------------------------------------------- placement

// Where an object is: its world matrix, the hit test and the page agree.
class EngineLayout : public EngineTest {};

TEST_F(EngineLayout, WorldBoxHitTestAndPageAgree) {
  // The screen is 360 x 640. Insets 10, 20, 30, 40 leave 360 - 10 - 30 = 320 by 640 - 20 - 40 =
  // 580. In the bottom-right case the pivot is the box's own bottom-right corner, at (360 - 5, 640
  // - 6) = (355, 634), and taking off 50 x 60 gives (305, 574).
  struct Case {
    const char* name;
    std::string parentRect;  // "" for a top-level object
    std::string rect;
    eng::Vec2 topLeft, size;
  } cases[] = {
      {"stretched with insets", "", R"({"fill":[10,20,30,40]})", {10, 20}, {320, 580}},
      {"bottom-right corner",
       "",
       R"({"anchorMin":[1,1],"anchorMax":[1,1],"pivot":[1,1],"pos":[-5,-6],"size":[50,60]})",
       {305, 574},
       {50, 60}},
      {"top-left corner of a full-screen parent",
       R"({"fill":[0,0,0,0]})",
       R"({"anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[5,6],"size":[50,60]})",
       {5, 6},
       {50, 60}},
      {"centre", "", R"({"size":[40,30]})", {160, 305}, {40, 30}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string x = R"({"name":"X","rect":)" + c.rect + R"(,"components":[{"type":"Image"}]})";
    std::string objects =
        c.parentRect.empty() ? x : R"({"name":"P","rect":)" + c.parentRect + R"(,"children":[)" + x + "]}";
    ASSERT_EQ(h.load(R"({"objects":[)" + objects + "]}"), "");
    h.frames(1);
    eng::GameObject* o = h.find("X");
    // The local origin is the box's top-left corner whatever the pivot, so the matrix gives that
    // corner directly.
    eng::Vec2 tl = o->worldMatrix().apply({0, 0});
    EXPECT_NEAR(tl.x, c.topLeft.x, 1e-3);
    EXPECT_NEAR(tl.y, c.topLeft.y, 1e-3);
    EXPECT_EQ(o->rectSize(), c.size);
    // Tests one unit inside and outside two opposite corners, which keeps rounding at the edge
    // itself out of the result.
    EXPECT_EQ(h.engine->hitTest(c.topLeft + eng::Vec2{1, 1}), o);
    EXPECT_NE(h.engine->hitTest(c.topLeft - eng::Vec2{1, 1}), o);
    EXPECT_EQ(h.engine->hitTest(c.topLeft + c.size - eng::Vec2{1, 1}), o);
    EXPECT_NE(h.engine->hitTest(c.topLeft + c.size + eng::Vec2{1, 1}), o);
    for (auto& op : json::parse(h.backend.lastOps))
      if (op["op"] == "set" && op["id"] == o->id()) {
        // The full-screen parent starts at (0, 0), so these numbers are the same whether counted
        // from the parent or from the screen.
        EXPECT_EQ(op["x"], c.topLeft.x);
        EXPECT_EQ(op["y"], c.topLeft.y);
        EXPECT_EQ(op["w"], c.size.x);
        EXPECT_EQ(op["h"], c.size.y);
      }
  }
}

}  // namespace
