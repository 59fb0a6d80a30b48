// The render diff: what the page gets, frame by frame.
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine_fixture.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"

namespace {

using namespace enginetest;
using nlohmann::json;

// ---------------------------------------------------------------- render diff

class EngineRender : public EngineTest {
 protected:
  void SetUp() override {
    load(R"({"objects":[
      {"name":"A","components":[{"type":"Image"}],"children":[{"name":"A1","components":[{"type":"Text","text":"one"}]}]},
      {"name":"B","active":false,"children":[{"name":"B1"}]},
      {"name":"C","components":[{"type":"Text","text":"<size=10>x</size>"}]},
      {"name":"D","components":[{"type":"Text","text":"<size=10>x</size>","richText":true}]},
      {"name":"L","rect":{"anchorMin":[0,0],"anchorMax":[1,0],"pivot":[0.5,0]},
       "components":[{"type":"VerticalLayout","spacing":4}],
       "children":[{"name":"L1","rect":{"size":[0,30]}},{"name":"L2","rect":{"size":[0,30]}}]},
      {"name":"S","rect":{"size":[100,100]},"components":[{"type":"ScrollView","content":"sc"}],
       "children":[{"name":"SC","id":"sc","rect":{"size":[100,300]}}]},
      {"name":"F","components":[{"type":"InputField","textComponent":"ft","placeholder":"fp"}],
       "children":[{"name":"FT","id":"ft","components":[{"type":"Text"}]},
                   {"name":"FP","id":"fp","components":[{"type":"Text","text":"type here"}]}]},
      {"name":"R","components":[{"type":"Image"},{"type":"Rigidbody2D"}]}]})");
  }
  json ops() const { return json::parse(h.backend.lastOps); }
  int id(const char* name) {  // a top-level object, active or not
    return int(scene().root().findChild(name)->id());
  }
  // (op, id) of each op of the last frame.
  std::multiset<std::pair<std::string, int>> summary() const {
    std::multiset<std::pair<std::string, int>> s;
    for (auto& o : ops()) s.insert({o["op"].get<std::string>(), o["id"].get<int>()});
    return s;
  }
  json findOp(const std::string& op, int id) const {
    for (auto& o : ops())
      if (o["op"] == op && o["id"] == id) return o;
    return nullptr;
  }
};

TEST_F(EngineRender, FirstFrameAddsEveryActiveObjectAndIdleFramesSendNothing) {
  h.frames(1);
  EXPECT_EQ(h.backend.presents, 1);
  std::set<int> active;
  std::function<void(const eng::GameObject&)> walk = [&](const eng::GameObject& o) {
    for (std::size_t i = 0; i < o.childCount(); i++)
      if (o.child(i)->activeSelf()) {
        active.insert(int(o.child(i)->id()));
        walk(*o.child(i));
      }
  };
  walk(scene().root());
  std::set<int> added;
  for (auto& o : ops())
    if (o["op"] == "add") {
      int parent = o["parent"].get<int>();
      EXPECT_TRUE(parent == 0 || added.count(parent)) << "a child comes before its parent: " << o;
      added.insert(o["id"].get<int>());
    }
  int a1 = int(h.find("A1")->id());
  EXPECT_EQ(added, active);
  EXPECT_EQ(added.count(id("B")), 0u);
  EXPECT_EQ(added.size(), 13u);
  EXPECT_EQ(findOp("add", a1)["parent"], id("A"));
  EXPECT_EQ(findOp("set", a1)["spans"], json::parse(R"([["one",0]])"));
  // Rich text only when asked for.
  EXPECT_EQ(findOp("set", id("C"))["spans"], json::parse(R"([["<size=10>x</size>",0]])"));
  EXPECT_EQ(findOp("set", id("D"))["spans"], json::parse(R"([["x",10]])"));

  h.frames(5);
  EXPECT_EQ(h.backend.presents, 1) << "idle frames present nothing, last: " << h.backend.lastOps;
}

// What a transparent group holds reaches the page after the first frame, a
// few elements per frame, and all of it at once when the group shows. The
// figures per frame are tuning; what holds whatever the tuning is below.
TEST_F(EngineTest, HiddenGroupsReachThePageOverLaterFramesAndAllAtOnceWhenShown) {
  constexpr int kKids = 60;
  constexpr int kWithin = 15;  // frames: half a second, before a player can open the panel
  std::string kids;
  for (int i = 0; i < kKids; i++) kids += std::string(i ? "," : "") + R"({"name":"K)" + std::to_string(i) + R"("})";
  auto scene2 = [&](float alpha) {
    return R"({"objects":[{"name":"Shown","components":[{"type":"Text","text":"hi"}]},
      {"name":"Panel","components":[{"type":"PanelGroup","alpha":)" +
           std::to_string(alpha) + R"(}],"children":[)" + kids + "]}]}";
  };
  auto added = [&] {
    int n = 0;
    for (auto& o : json::parse(h.backend.lastOps.empty() ? "[]" : h.backend.lastOps)) n += o["op"] == "add";
    return n;
  };
  h.engine->setRendering(true);
  load(scene2(0));
  auto sent = [&] { return int(h.engine->renderer().elementCount()) - 1; };  // less the root
  const int all = kKids + 2;
  h.frames(1);
  EXPECT_EQ(added(), 2) << "the first frame has the shown object and the group only";
  int frames = 1, largest = 0, last = sent();
  for (; sent() < all && frames < kWithin; frames++) {
    h.frames(1);
    EXPECT_GE(sent(), last);
    largest = std::max(largest, sent() - last);
    last = sent();
  }
  EXPECT_EQ(sent(), all) << "everything within " << kWithin << " frames";
  EXPECT_LT(largest, kKids) << "the hidden elements come over more than one frame";
  int presents = h.backend.presents;
  h.frames(3);
  EXPECT_EQ(h.backend.presents, presents) << "then idle frames send nothing";

  // A group that shows before its elements were all sent sends the rest at once.
  load(scene2(0));
  h.frames(3);
  ASSERT_LT(sent(), all) << "a scene whose hidden group is still on its way";
  h.find("Panel")->get<eng::PanelGroup>()->alpha = 1;
  h.frames(1);
  EXPECT_EQ(sent(), all);
  auto ops = json::parse(h.backend.lastOps);
  auto order = std::find_if(ops.begin(), ops.end(),
                            [&](auto& o) { return o["op"] == "order" && o["id"] == int(h.find("Panel")->id()); });
  ASSERT_NE(order, ops.end());
  EXPECT_EQ((*order)["kids"].size(), std::size_t(kKids));

  // A large first screen comes over two frames, the second with all the rest.
  load(R"({"objects":[{"name":"Big","children":[)" + kids + "]}]}");
  h.frames(1);
  int first = added();
  EXPECT_GT(first, 0);
  EXPECT_LT(first, kKids + 1);
  h.frames(1);
  EXPECT_EQ(first + added(), kKids + 1);
}

TEST_F(EngineRender, ChangesSendOnlyWhatChanged) {
  h.frames(2);
  int a = id("A"), a1 = int(h.find("A1")->id()), b = id("B"), c = id("C"), d = id("D");
  int b1 = int(scene().root().findChild("B")->findChild("B1")->id());

  // A text change: one set with that property alone.
  h.text("A1")->text = "two";
  h.frames(1);
  EXPECT_EQ(ops(), json::parse(R"([{"op":"set","id":)" + std::to_string(a1) + R"(,"spans":[["two",0]]}])"));

  // Deactivating: a del, and the parent's new child order.
  int before = h.backend.presents;
  h.find("C")->setActive(false);
  h.frames(1);
  EXPECT_EQ(h.backend.presents, before + 1);
  EXPECT_EQ(summary(), (std::multiset<std::pair<std::string, int>>{{"del", c}, {"order", 0}}));
  h.frames(2);
  EXPECT_EQ(h.backend.presents, before + 1);

  // Activating a subtree adds all of it.
  scene().root().findChild("B")->setActive(true);
  h.frames(1);
  EXPECT_EQ(findOp("add", b)["parent"], 0);
  EXPECT_EQ(findOp("add", b1)["parent"], b);
  EXPECT_TRUE(findOp("set", b1).contains("w"));

  // Moving A under D: the page drops A with its subtree and gets both again.
  h.find("A")->setParent(h.find("D"));
  h.frames(1);
  EXPECT_FALSE(findOp("del", a).is_null());
  EXPECT_EQ(findOp("add", a)["parent"], d);
  EXPECT_EQ(findOp("add", a1)["parent"], a);
  EXPECT_EQ(findOp("set", a1)["spans"], json::parse(R"([["two",0]])"));

  // Destroying: a del.
  scene().destroy(h.find("D"));
  h.frames(1);
  EXPECT_FALSE(findOp("del", d).is_null());
  EXPECT_TRUE(findOp("add", a).is_null());
  before = h.backend.presents;
  h.frames(3);
  EXPECT_EQ(h.backend.presents, before);
}

// The page turns a spinning picture between frames by its angular velocity
// at the engine's time scale: not at all while the game is paused.
TEST_F(EngineRender, ATurningBodysSpeedIsSentAtTheTimeScale) {
  h.frames(1);
  int r = id("R");
  auto* body = h.find("R")->get<eng::Rigidbody2D>();
  struct Case {
    float velocity, timeScale, sent;
  } cases[] = {{90, 1, 90}, {90, 0.5f, 45}, {90, 0, 0}, {-30, 2, -60}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.timeScale);
    body->angularVelocity = c.velocity;
    h.engine->time().timeScale = c.timeScale;
    h.engine->frame(0);  // no physics step: the velocity stays as set
    ASSERT_FALSE(findOp("set", r).is_null());
    EXPECT_FLOAT_EQ(findOp("set", r)["av"].get<float>(), c.sent);
  }
}

}  // namespace
