// Input: panel groups and the hit test, selection, clicks, scroll drags.

#include "engine_fixture.h"

namespace {

using namespace enginetest;

// ---------------------------------------------------------------- input

class EngineInput : public EngineTest {
 protected:
  // Returns the JSON of one object whose name and id are both `name`, so that its own click
  // listener can target it and call ping on its probe. `extra` is pasted in raw after the id, so
  // it must start with a comma.
  static std::string button(const std::string& name, const std::string& tag, const std::string& extra = "") {
    return R"({"name":")" + name + R"(","id":")" + name + R"(")" + extra +
           R"(,"components":[{"type":"Image"},{"type":"EngineTestProbe","tag":")" + tag +
           R"("},{"type":"Button","onClick":[{"target":")" + name +
           R"(","component":"EngineTestProbe","handler":"ping"}]}]})";
  }
  // Picks the clicks out of the shared event log, in order and with repeats kept, and cuts each
  // down to its probe's tag: in "ping below#1" the # is at 10, so 10 - 5 = 5 characters are taken
  // from position 5, giving "below".
  std::vector<std::string> pings() const {
    std::vector<std::string> out;
    for (auto& e : g_events)
      if (e.rfind("ping ", 0) == 0) out.push_back(e.substr(5, e.find('#') - 5));
    return out;
  }
  eng::Vec2 centre{180, 320};
};

struct OverlayCase {
  const char* name;
  std::string overlay;  // drawn over the button "Below"
  std::vector<std::string> clicked;
};

TEST_F(EngineInput, PanelGroupsCatchOrLetThroughTaps) {
  // The buttons sit low on the screen, away from the centre, so that an
  // overlay must really fill the screen to lie over them.
  const std::string fill = R"("rect":{"fill":[0,0,0,0]})";
  // Starts with a comma because it is handed to button() as extra; it moves the button's centre
  // from y 320 to 520, the point tapped below.
  const std::string low = R"(,"rect":{"pos":[0,200]})";
  const eng::Vec2 at{180, 520};
  const OverlayCase cases[] = {
      {"nothing over the button", "", {"below"}},
      {"blocking group at alpha 0 catches the tap",
       R"({"name":"Cover",)" + fill + R"(,"components":[{"type":"PanelGroup","alpha":0,"blocksInput":true}]})",
       {}},
      {"non-blocking group: its own button is dead, the tap reaches below",
       R"({"name":"Pass",)" + fill + R"(,"components":[{"type":"PanelGroup","blocksInput":false},{"type":"Image"}],
          "children":[)" +
           button("Inner", "inner", low) + "]}",
       {"below"}},
      {"non-blocking group lets through for its whole subtree, nested blocking groups too",
       R"({"name":"Pass",)" + fill + R"(,"components":[{"type":"PanelGroup","blocksInput":false}],
          "children":[{"name":"Deep",)" +
           fill + R"(,"components":[{"type":"PanelGroup","blocksInput":true}],
          "children":[)" +
           button("Inner", "inner", low) + "]}]}",
       {"below"}},
      {"blocking group with a button: that button gets the tap",
       R"({"name":"Box",)" + fill + R"(,"components":[{"type":"PanelGroup","alpha":0.5}],"children":[)" +
           button("Inner", "inner", low) + "]}",
       {"inner"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the cases, so clicks of the previous one would be counted again.
    g_events.clear();
    std::string objects = button("Below", "below", low);
    if (!c.overlay.empty()) objects += "," + c.overlay;
    ASSERT_EQ(h.load(R"({"objects":[)" + objects + "]}"), "");
    h.frames(1);
    h.engine->pointerDown(at);
    h.frames(1);
    // The expected selection follows from the expected click: no click means nothing selected,
    // which is compared as an empty name, and the tag inner stands for the object Inner.
    EXPECT_EQ(h.engine->selected() ? h.engine->selected()->name() : "",
              c.clicked.empty() ? "" : (c.clicked[0] == "below" ? "Below" : "Inner"));
    h.engine->pointerUp(at);
    h.frames(1);
    // Compares the whole list, so a tap that reached both buttons, or one button twice, fails too.
    EXPECT_EQ(pings(), c.clicked);
  }
}

TEST_F(EngineInput, TopmostControlIsSelectedOnPressAndClickedOnRelease) {
  load(R"({"objects":[)" + button("Low", "low") + "," + button("High", "high", R"(,"rect":{"pos":[30,0]})") + "," +
       button("Parent", "parent", R"(,"rect":{"pos":[0,200]})") + "]}");
  // A button inside a button: the child is on top.
  eng::GameObject* parent = h.find("Parent");
  // Child is 20 x 20 in the middle of Parent, so it covers x 170 to 190 and y 510 to 530: the tap
  // at x 180 hits it, while the one at x 140 is left to Parent.
  auto child = scene().create("Child", parent);
  child->rect().size = {20, 20};
  child->add(std::make_unique<eng::Image>(), *eng::Registry::instance().find("Image"));
  // The components are handed over as unique_ptr, so cp and cb own nothing and are good only while
  // the component lives.
  auto* cp =
      static_cast<Probe*>(child->add(std::make_unique<Probe>(), *eng::Registry::instance().find("EngineTestProbe")));
  cp->tag = "child";
  auto* cb =
      static_cast<eng::Button*>(child->add(std::make_unique<eng::Button>(), *eng::Registry::instance().find("Button")));
  cb->addListener(*cp, "ping");
  h.frames(1);

  struct Case {
    eng::Vec2 at;
    const char* selected;
    const char* clicked;
  } cases[] = {
      {{140, 320}, "Low", "low"},    // only Low
      {{200, 320}, "High", "high"},  // both: High is drawn later
      {{180, 520}, "Child", "child"},
      {{140, 520}, "Parent", "parent"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.selected);
    g_events.clear();
    h.engine->pointerDown(c.at);
    ASSERT_NE(h.engine->selected(), nullptr);
    EXPECT_EQ(h.engine->selected()->name(), c.selected);
    EXPECT_TRUE(pings().empty());
    h.frames(1);
    EXPECT_TRUE(pings().empty()) << "no click while the finger is down";
    h.engine->pointerUp(c.at);
    // No frame is run between the release and this check: as the press has already had its frame,
    // the click must come from within pointerUp.
    EXPECT_EQ(pings(), std::vector<std::string>{c.clicked});
    h.frames(1);
  }
}

// Target is 200 x 40 around (180, 320), so it spans x 80 to 280 and y 300 to 340. A turn by 90
// degrees makes that x 160 to 200 and y 220 to 420; a parent at half size makes it x 130 to 230,
// which takes in 225 but not 240.
TEST_F(EngineInput, HitTestFollowsRotationAndScaleAndACollapsedObjectTakesNoTap) {
  struct Case {
    const char* name;
    float rotation, scale, parentScale;
    eng::Vec2 at;
    bool hit;
  } cases[] = {
      {"plain, along the long side", 0, 1, 1, {265, 320}, true},
      {"plain, beside the short side", 0, 1, 1, {180, 350}, false},
      {"turned 90 degrees, along what is now vertical", 90, 1, 1, {180, 235}, true},
      {"turned 90 degrees, where the long side was", 90, 1, 1, {265, 320}, false},
      {"parent at half size", 0, 1, 0.5f, {225, 320}, true},
      {"parent at half size, beyond its reach", 0, 1, 0.5f, {240, 320}, false},
      {"scale 0 hides it: centre", 0, 0, 1, {180, 320}, false},
      {"scale 0 hides it: far corner", 0, 0, 1, {5, 5}, false},
      {"parent at scale 0", 0, 1, 0, {180, 320}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Back fills the screen behind Target, so a miss gives Back, not null. Holder has no
    // components and must not be the hit.
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Back","rect":{"fill":[0,0,0,0]},"components":[{"type":"Image"}]},
        {"name":"Holder","rect":{"size":[300,300]},"children":[)" +
                     button("Target", "target", R"(,"rect":{"size":[200,40]})") + "]}]}"),
              "");
    h.find("Holder")->rect().scale = {c.parentScale, c.parentScale, 1};
    h.find("Target")->rect().scale = {c.scale, c.scale, 1};
    h.find("Target")->rect().rotation.z = c.rotation;
    // No frame runs after the scale and rotation are set, so the hit test must work from the
    // current values, not from those of an earlier frame.
    eng::GameObject* hit = h.engine->hitTest(c.at);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), c.hit ? "Target" : "Back");
  }
}

TEST_F(EngineInput, ReleaseInThePressFrameRunsOneFrameBeforeTheClick) {
  load(R"({"objects":[)" + button("Btn", "btn") + R"(,{"name":"Watcher","rect":{"pos":[0,300]},
        "components":[{"type":"EngineTestProbe","tag":"watch"}]}]})");
  probe("Watcher")->onUpdate = [](Probe&) {
    eng::GameObject* s = eng::engine().selected();
    g_events.push_back("sel=" + (s ? s->name() : std::string("none")));
  };
  h.frames(2);
  // Both ways must give the same count: without a frame in between, pointerUp has to run one
  // itself before it clicks, and with one it must not add a second.
  for (bool frameBetween : {false, true}) {
    SCOPED_TRACE(frameBetween ? "a frame between press and release" : "release right after the press");
    g_events.clear();
    auto before = h.engine->time().frameCount;
    h.engine->pointerDown(centre);
    if (frameBetween) h.frames(1);
    EXPECT_TRUE(pings().empty());
    h.engine->pointerUp(centre);
    EXPECT_EQ(h.engine->time().frameCount, before + 1) << "exactly one frame between press and click";
    auto sel = std::find(g_events.begin(), g_events.end(), "sel=Btn");
    auto ping = std::find_if(g_events.begin(), g_events.end(), [](auto& e) { return e.rfind("ping btn", 0) == 0; });
    ASSERT_NE(ping, g_events.end());
    // Also fails when no update saw the selection: sel is then end(), which is not before ping.
    EXPECT_LT(sel, ping) << "an update saw the selection before the click handler ran";
    EXPECT_EQ(countOf("update btn"), 1u);
    h.frames(1);
  }
}

TEST_F(EngineInput, PressMovedBeyondTheThresholdInAScrollViewScrollsInsteadOfClicking) {
  // The view is 200 x 200 around the centre (top at y 220); the content is
  // 1000 high, pinned to the view's top; Item's centre is at y 295.
  load(R"({"objects":[{"name":"View","rect":{"size":[200,200]},
      "components":[{"type":"Image"},{"type":"ScrollView","content":"content"}],
      "children":[{"name":"Content","id":"content",
        "rect":{"anchorMin":[0,0],"anchorMax":[1,0],"pivot":[0.5,0],"size":[0,1000]},
        "children":[)" +
       button("Item", "item",
              R"(,"rect":{"anchorMin":[0.5,0],"anchorMax":[0.5,0],"pivot":[0.5,0],"pos":[0,50],"size":[100,50]})") +
       "]}]}]}");
  // scrolled is the content's expected y. At -30 it follows the finger the full way, with nothing
  // taken off for the threshold; at 40 the content cannot move, yet the press still counts as a
  // drag and gives no click.
  struct Case {
    float dy;
    bool click;
    float scrolled;
  } cases[] = {{0, true, 0}, {-6, true, 0}, {-30, false, -30}, {40, false, 0} /* already at the top */};
  for (auto& c : cases) {
    SCOPED_TRACE(c.dy);
    g_events.clear();
    // The scene is loaded once for all the cases, so the offset left by -30 has to be undone by
    // hand.
    h.find("Content")->rect().pos.y = 0;
    h.frames(1);
    eng::Vec2 from{180, 295}, to{180, 295 + c.dy};
    h.engine->pointerDown(from);
    h.frames(1);
    h.engine->pointerMove({180, 295 + c.dy / 2});
    h.frames(1);
    h.engine->pointerMove(to);
    h.frames(1);
    h.engine->pointerUp(to);
    h.frames(1);
    EXPECT_EQ(pings().size(), c.click ? 1u : 0u);
    EXPECT_FLOAT_EQ(h.find("Content")->rect().pos.y, c.scrolled);
  }
}

}  // namespace
