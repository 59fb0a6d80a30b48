// Scene tree: the order of hooks, deferred destruction, handles, copies of templates.

#include "engine_fixture.h"

namespace {

using namespace enginetest;

// ---------------------------------------------------------------- hooks

class EngineHooks : public EngineTest {
 protected:
  // A and E are active roots, C starts inactive; B and D are children.
  void SetUp() override {
    load(R"({"objects":[
      {"name":"A","components":[{"type":"EngineTestProbe","tag":"a"}],
       "children":[{"name":"B","components":[{"type":"EngineTestProbe","tag":"b"}]}]},
      {"name":"C","active":false,"components":[{"type":"EngineTestProbe","tag":"c"}],
       "children":[{"name":"D","components":[{"type":"EngineTestProbe","tag":"d"}]}]},
      {"name":"E","components":[{"type":"EngineTestProbe","tag":"e"}]}]})");
  }
  eng::GameObject* C() { return scene().root().findChild("C"); }
};

TEST_F(EngineHooks, AllAwakesThenStartsThenUpdatesAndInactiveObjectsWait) {
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake a", "awake b", "awake e"}));
  h.frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake a", "awake b", "awake e", "start a", "start b", "start e",
                                                "update a", "update b", "update e"}));
  h.frames(2);
  EXPECT_FALSE(hasPrefix("awake c") || hasPrefix("start c") || hasPrefix("update c") || hasPrefix("awake d"));

  g_events.clear();
  C()->setActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake c", "awake d"}));
  h.frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake c", "awake d", "start c", "start d", "update a", "update b",
                                                "update c", "update d", "update e"}));
  // Deactivating and activating again never repeats awake or start.
  C()->setActive(false);
  C()->setActive(true);
  h.frames(1);
  EXPECT_EQ(countOf("awake c") + countOf("start c") + countOf("awake d") + countOf("start d"), 4u);
}

TEST_F(EngineHooks, ComponentAddedToAnInactiveObjectWaitsForActivation) {
  auto& type = *eng::Registry::instance().find("EngineTestProbe");
  auto p = std::make_unique<Probe>();
  p->tag = "late";
  C()->add(std::move(p), type);
  h.frames(2);
  EXPECT_EQ(countOf("awake late"), 0u);
  C()->setActive(true);
  EXPECT_EQ(countOf("awake late"), 1u);
  EXPECT_EQ(countOf("start late"), 0u);
  h.frames(1);
  EXPECT_EQ(countOf("start late"), 1u);
  EXPECT_EQ(countOf("update late"), 1u);
}

TEST_F(EngineHooks, DeactivatedSubtreeStopsUpdatingAndIsNotFound) {
  h.frames(1);
  // A turns itself off in the middle of the frame: its child B, later in the
  // same frame, already gets no update.
  probe("A")->onUpdate = [](Probe& p) { p.gameObject().setActive(false); };
  g_events.clear();
  h.frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"update a", "update e"}));
  EXPECT_EQ(h.find("A"), nullptr);
  EXPECT_EQ(h.find("B"), nullptr);
  EXPECT_NE(h.find("E"), nullptr);
  h.frames(2);
  EXPECT_EQ(countOf("update b"), 0u);
}

TEST_F(EngineHooks, DestroyIsCarriedOutAtTheEndOfTheFrameAndRefsReadEmpty) {
  h.frames(1);
  eng::Ref<Probe> refB = probe("B")->ref<Probe>();
  eng::Ref<Probe> refE = probe("E")->ref<Probe>();
  eng::ObjectRef objA = h.find("A")->ref(), objE = h.find("E")->ref();
  bool sawDuringFrame = false;
  probe("A")->onUpdate = [&](Probe& p) {
    scene().destroy(&p.gameObject());  // A and its child B
    scene().destroy(h.find("E"));
    scene().destroy(h.find("E"));  // twice is harmless
  };
  probe("E")->onUpdate = [&](Probe&) { sawDuringFrame = h.find("A") && h.find("B") && h.find("E"); };
  g_events.clear();
  h.frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"update a", "update b", "update e"}));
  EXPECT_TRUE(sawDuringFrame);
  EXPECT_FALSE(refB);
  EXPECT_EQ(refB.get(), nullptr);
  EXPECT_FALSE(refE);
  EXPECT_FALSE(objA);
  EXPECT_FALSE(objE);
  EXPECT_EQ(h.find("A"), nullptr);
  EXPECT_EQ(h.find("B"), nullptr);
  g_events.clear();
  h.frames(2);
  EXPECT_TRUE(g_events.empty());
}

// A handle kept from one scene never resolves in the next, even when the new
// scene puts a component of another type where the old one was.
TEST_F(EngineHooks, HandlesKeptAcrossAReloadReadEmpty) {
  load(R"({"objects":[{"name":"X","components":[{"type":"Text"}]}]})");
  eng::Ref<eng::Text> label = h.find("X")->get<eng::Text>()->ref<eng::Text>();
  eng::ObjectRef x = h.find("X")->ref();
  ASSERT_TRUE(label);
  load(R"({"objects":[{"name":"Y","components":[{"type":"Image"}]}]})");
  EXPECT_FALSE(label);
  EXPECT_EQ(label.get(), nullptr);
  EXPECT_FALSE(x);
  // A handle of the wrong type is a programmer's mistake.
  eng::Ref<eng::Text> wrong{h.find("Y")->get<eng::Image>()->id()};
  EXPECT_DEBUG_DEATH({ EXPECT_EQ(wrong.get(), nullptr); }, "wrong type");
}

TEST_F(EngineHooks, TreeChangesFromInsideUpdateAreSafe) {
  h.frames(1);
  g_events.clear();
  eng::ObjectRef originalE = h.find("E")->ref();
  eng::GameObject* copy = nullptr;
  // All in one update of A: copy E under A, move B under the inactive C,
  // activate C, destroy E, and add a component to A itself.
  probe("A")->onUpdate = [&](Probe& p) {
    if (eng::time().frameCount != 2) return;
    eng::GameObject& a = p.gameObject();
    copy = scene().instantiate(*originalE.get(), &a);
    h.find("B")->setParent(C());
    C()->setActive(true);
    scene().destroy(originalE.get());
    auto extra = std::make_unique<Probe>();
    extra->tag = "extra";
    a.add(std::move(extra), *eng::Registry::instance().find("EngineTestProbe"));
  };
  // E's update (later in the same frame) copies its parent-less self again.
  eng::GameObject* copy2 = nullptr;
  probe("E")->onUpdate = [&](Probe& p) {
    if (eng::time().frameCount == 2 && !copy2 && p.gameObject().parent() == &scene().root())
      copy2 = scene().instantiate(p.gameObject(), nullptr);
  };
  h.frames(3);
  ASSERT_TRUE(copy && copy2);
  EXPECT_EQ(copy->parent(), h.find("A"));
  EXPECT_EQ(h.find("B")->parent(), h.find("C"));
  EXPECT_FALSE(originalE) << "the original E is gone";
  EXPECT_EQ(copy2->parent(), &scene().root());
  EXPECT_EQ(h.find("E"), copy) << "depth first: the copy under A comes first";
  // Every component that came to life got each hook exactly once.
  EXPECT_EQ(countOf("awake e"), 2u);  // the two copies
  EXPECT_EQ(countOf("start e"), 2u);
  EXPECT_EQ(countOf("awake extra"), 1u);
  EXPECT_EQ(countOf("start extra"), 1u);
  EXPECT_EQ(countOf("awake c") + countOf("awake d"), 2u);
  EXPECT_EQ(countOf("awake b"), 0u);   // B was awake already
  EXPECT_EQ(countOf("update b"), 3u);  // frame 2 (before the move), 3 and 4 under C
}

// ---------------------------------------------------------------- copies

class EngineCopy : public EngineTest {
 protected:
  void SetUp() override {
    load(R"({"templates":[
      {"name":"Row","id":"row","rect":{"pos":[5,7],"size":[50,20],"pivot":[0,0]},
       "components":[{"type":"EngineTestProbe","tag":"row","target":"rowLabel","label":"rowLabel"}],
       "children":[
         {"name":"Label","id":"rowLabel","components":[{"type":"Text","text":"hi"}]},
         {"name":"Btn","rect":{"size":[40,40]},"components":[{"type":"Image"},{"type":"Button","onClick":[
            {"target":"row","component":"EngineTestProbe","handler":"ping"},
            {"target":"out","component":"EngineTestProbe","handler":"ping"}]}]},
         {"name":"OutRef","components":[{"type":"EngineTestProbe","tag":"outref","target":"out","label":"out"}]},
         {"name":"Hidden","active":false,"components":[{"type":"EngineTestProbe","tag":"hidden"}]}]}],
      "objects":[
        {"name":"List","rect":{"fill":[0,0,0,0]}},
        {"name":"Out","id":"out","rect":{"pos":[0,250]},
         "components":[{"type":"EngineTestProbe","tag":"out"},{"type":"Text","text":"o"}]}]})");
  }
  eng::GameObject* row() { return scene().prefabRoot()->findChild("Row"); }
};

TEST_F(EngineCopy, CopyKeepsPlacementComponentsAndPointsInsideReferencesAtTheCopies) {
  h.frames(2);
  EXPECT_EQ(countOf("awake row"), 0u) << "templates never run";
  eng::GameObject* list = h.find("List");
  eng::GameObject* out = h.find("Out");
  eng::GameObject* a = scene().instantiate(*row(), list);
  eng::GameObject* b = scene().instantiate(*row(), list);

  for (eng::GameObject* c : {a, b}) {
    SCOPED_TRACE(c->id());
    EXPECT_EQ(c->parent(), list);
    EXPECT_EQ(c->rect().pos, (eng::Vec2{5, 7}));
    EXPECT_EQ(c->rect().size, (eng::Vec2{50, 20}));
    EXPECT_EQ(c->rect().pivot, (eng::Vec2{0, 0}));
    ASSERT_EQ(c->childCount(), row()->childCount());
    for (std::size_t i = 0; i < c->childCount(); i++) {
      EXPECT_EQ(c->child(i)->name(), row()->child(i)->name());
      EXPECT_EQ(c->child(i)->activeSelf(), row()->child(i)->activeSelf());
      ASSERT_EQ(c->child(i)->components().size(), row()->child(i)->components().size());
      for (std::size_t k = 0; k < c->child(i)->components().size(); k++)
        EXPECT_EQ(&c->child(i)->components()[k]->type(), &row()->child(i)->components()[k]->type());
    }
    eng::GameObject* label = c->findChild("Label");
    Probe* p = c->get<Probe>();
    EXPECT_EQ(p->target.get(), label);
    EXPECT_EQ(p->label.get(), label->get<eng::Text>());
    Probe* outRef = c->findChild("OutRef")->get<Probe>();
    EXPECT_EQ(outRef->target.get(), out);
    EXPECT_EQ(outRef->label.get(), out->get<eng::Text>());
    auto& binds = c->findChild("Btn")->get<eng::Button>()->onClick;
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].component, p->id());
    EXPECT_EQ(binds[1].component, out->get<Probe>()->id());
  }
  EXPECT_EQ(a->getAllInChildren<Probe>().size(), 2u) << "the hidden child stays inactive";
  // The template itself is untouched.
  EXPECT_EQ(row()->get<Probe>()->target.get(), row()->findChild("Label"));

  // Copies get their hooks (the inactive child none); the template never.
  EXPECT_EQ(countOf("awake row"), 2u);
  EXPECT_EQ(countOf("awake outref"), 2u);
  EXPECT_EQ(countOf("start row"), 0u);
  h.frames(1);
  EXPECT_EQ(countOf("start row"), 2u);
  EXPECT_EQ(countOf("update row"), 2u);
  EXPECT_EQ(countOf("awake hidden"), 0u);

  // The first copy's button is under the pointer: a tap calls the copy's
  // own handler and the one outside.
  g_events.clear();
  eng::GameObject* btnA = a->findChild("Btn");
  h.tapAt(btnA->worldMatrix().apply({20, 20}));
  std::vector<std::string> pings;
  for (auto& e : g_events)
    if (e.rfind("ping", 0) == 0) pings.push_back(e);
  EXPECT_EQ(pings,
            (std::vector<std::string>{"ping row#" + std::to_string(b->id()), "ping out#" + std::to_string(out->id())}))
      << "b lies on top of a";
}

}  // namespace
