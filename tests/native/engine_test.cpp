// Engine layer: hook order, copies of templates, input, delayed steps,
// physics, the preference store, the scene loader and the render diff.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/physics.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/native/harness.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The log shared by all probes in the process. EngineTest's constructor empties it for each test,
// and tests clear it again midway so that a comparison covers only what comes after that point.
std::vector<std::string> g_events;

// Records its hooks and handler calls in g_events; `onUpdate` lets a test act
// from inside the frame.
struct Probe : eng::Component {
  std::string tag;
  eng::ObjectRef target;
  eng::Ref<eng::Text> label;
  // Not registered as a field below, so no scene text can set it; a test assigns it on the live
  // component after loading.
  std::function<void(Probe&)> onUpdate;

  void awake() override { g_events.push_back("awake " + tag); }
  void start() override { g_events.push_back("start " + tag); }
  void update() override {
    // Logged before the callback runs, so "update a" stands in the log even when the callback
    // switches off or destroys its own object, and anything the callback logs comes after it.
    g_events.push_back("update " + tag);
    if (onUpdate) onUpdate(*this);
  }
  // The object's id is part of the entry because copies of one template share a tag: "ping row#12"
  // and "ping row#15" tell two copies apart.
  void ping() { g_events.push_back("ping " + tag + "#" + std::to_string(gameObject().id())); }
};

// The registry outlives a single test while the fixture's constructor calls this for each one, so
// a second call must find the type and leave it alone. The names given here are the ones scene
// texts use for fields and handlers.
void registerProbe() {
  if (eng::Registry::instance().find("EngineTestProbe")) return;
  eng::TypeBuilder<Probe>("EngineTestProbe")
      .handler<&Probe::ping>("ping")
      .field<&Probe::tag>("tag")
      .field<&Probe::target>("target")
      .field<&Probe::label>("label");
}

// Matches whole entries: "awake a" does not count "awake a2". Pings carry an id, so they need the
// full text or a search by prefix.
std::size_t countOf(const std::string& e) { return std::size_t(std::count(g_events.begin(), g_events.end(), e)); }

bool hasPrefix(const std::string& prefix) {
  // rfind with position 0 can match only at the very start of the entry, so this is a prefix test
  // and not a search.
  return std::any_of(g_events.begin(), g_events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

// A file that can't be opened reads as an empty string, without an error. Binary mode keeps the
// bytes as they are on disk.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Overwrites in place, with no temporary file and no rename, which is what the damage cases need
// to leave a broken store behind.
void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh folder per test.
fs::path tempDir() {
  // The folder is named after the process id, the suite and the test, so tests running at the same
  // time in several processes don't share files. It must be called while a test is running, as the
  // name comes from the current test.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  fs::path d = fs::temp_directory_path() / ("clinko_engine_" + std::to_string(::getpid())) / name;
  // A process id can come round again, so whatever an earlier run left under the same name is
  // removed first.
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Base of the tests that need a running engine. The harness is a member and thus built anew for
// every test, and its constructor body runs before the SetUp of a derived class, so the probe type
// is registered by the time a scene text names it.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    registerProbe();
    g_events.clear();
  }
  eng::Harness h;
  eng::Scene& scene() { return h.engine->scene(); }
  // Goes through the harness's search, which skips inactive objects: the result is null for an
  // object that is switched off, is missing or has no probe.
  Probe* probe(const std::string& name) {
    eng::GameObject* o = h.find(name);
    return o ? o->get<Probe>() : nullptr;
  }
  // The assertion leaves only this function. When SetUp calls it, a failure keeps the test body
  // from running; when a test body calls it, the lines after the call still run.
  void load(const std::string& text) { ASSERT_EQ(h.load(text), ""); }
};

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
  // Searched from the root's own children because h.find does not return inactive objects, and C
  // starts out inactive.
  eng::GameObject* C() { return scene().root().findChild("C"); }
};

TEST_F(EngineHooks, AllAwakesThenStartsThenUpdatesAndInactiveObjectsWait) {
  // Loading alone has run the awakes, parent before child, before any frame. C is off, and D waits
  // with it although its own flag is on.
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake a", "awake b", "awake e"}));
  h.frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake a", "awake b", "awake e", "start a", "start b", "start e",
                                                "update a", "update b", "update e"}));
  h.frames(2);
  EXPECT_FALSE(hasPrefix("awake c") || hasPrefix("start c") || hasPrefix("update c") || hasPrefix("awake d"));

  g_events.clear();
  C()->setActive(true);
  // Activation wakes the subtree at once, inside setActive; start is left to the next frame.
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake c", "awake d"}));
  h.frames(1);
  // The new starts all come before the first update, and the updates follow the tree: c and d run
  // between b and e although they woke last.
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake c", "awake d", "start c", "start d", "update a", "update b",
                                                "update c", "update d", "update e"}));
  // Deactivating and activating again never repeats awake or start.
  C()->setActive(false);
  C()->setActive(true);
  h.frames(1);
  // The log was cleared before the first activation, so one awake and one start for each of C and
  // D make 4; a repeat of any of them would show as 5 or more.
  EXPECT_EQ(countOf("awake c") + countOf("start c") + countOf("awake d") + countOf("start d"), 4u);
}

TEST_F(EngineHooks, ComponentAddedToAnInactiveObjectWaitsForActivation) {
  auto& type = *eng::Registry::instance().find("EngineTestProbe");
  auto p = std::make_unique<Probe>();
  p->tag = "late";
  // Ownership passes to the object, so p is empty from here on. The type is handed over
  // separately, since the component is made with make_unique and not through the registry.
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
  // A's own entry was logged before it switched itself off. B is skipped although it was active
  // when the frame began, so activity is checked when an object's turn comes and not once per
  // frame.
  EXPECT_EQ(g_events, (std::vector<std::string>{"update a", "update e"}));
  EXPECT_EQ(h.find("A"), nullptr);
  EXPECT_EQ(h.find("B"), nullptr);
  EXPECT_NE(h.find("E"), nullptr);
  h.frames(2);
  EXPECT_EQ(countOf("update b"), 0u);
}

TEST_F(EngineHooks, DestroyIsCarriedOutAtTheEndOfTheFrameAndRefsReadEmpty) {
  h.frames(1);
  // Handles are taken while everything is alive. Raw pointers would dangle after the frame, while
  // these must read as empty.
  eng::Ref<Probe> refB = probe("B")->ref<Probe>();
  eng::Ref<Probe> refE = probe("E")->ref<Probe>();
  eng::ObjectRef objA = h.find("A")->ref(), objE = h.find("E")->ref();
  bool sawDuringFrame = false;
  probe("A")->onUpdate = [&](Probe& p) {
    scene().destroy(&p.gameObject());  // A and its child B
    scene().destroy(h.find("E"));
    scene().destroy(h.find("E"));  // twice is harmless
  };
  // E comes after A in the tree, so this runs when all destroy calls have been made. It still
  // finds A, B and E, because destruction waits for the end of the frame.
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
  // Only C and D are left and C is inactive, so a single entry here would come from a destroyed
  // component.
  EXPECT_TRUE(g_events.empty());
}

TEST_F(EngineHooks, TreeChangesFromInsideUpdateAreSafe) {
  // Gets the first frame and the starts out of the way. The callbacks below act when frameCount is
  // 2, which is the first of the three frames that follow.
  h.frames(1);
  g_events.clear();
  eng::ObjectRef originalE = h.find("E")->ref();
  eng::GameObject* copy = nullptr;
  // All in one update of A: copy E under A, move B under the inactive C,
  // activate C, destroy E, and add a component to A itself.
  probe("A")->onUpdate = [&](Probe& p) {
    // A is updated in all three frames, so without this check the copying, moving and adding would
    // happen again in frames 3 and 4.
    if (eng::time().frameCount != 2) return;
    eng::GameObject& a = p.gameObject();
    copy = scene().instantiate(*originalE.get(), &a);
    // B goes under C while C is still off, so B is briefly inactive and comes back on with the
    // next line. That must not wake it a second time, as the count of "awake b" shows.
    h.find("B")->setParent(C());
    C()->setActive(true);
    scene().destroy(originalE.get());
    auto extra = std::make_unique<Probe>();
    extra->tag = "extra";
    a.add(std::move(extra), *eng::Registry::instance().find("EngineTestProbe"));
  };
  // E's update (later in the same frame) copies its parent-less self again.
  eng::GameObject* copy2 = nullptr;
  // A has already asked for this E to be destroyed when this runs, and an object waiting for its
  // end can still be copied. The parent check picks out the E at the top level, not the copy under
  // A, and copy2 keeps it to one copy.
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
  // Row has both kinds of reference. Its own target and label and the first click binding point
  // inside the template; OutRef's fields and the second binding point at Out, an ordinary object
  // of the scene. Copies must redirect the first kind and keep the second. Hidden checks that an
  // inactive child is copied as inactive.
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
  // Templates hang under a root of their own, apart from the scene's tree, so h.find is not the
  // way to them.
  eng::GameObject* row() { return scene().prefabRoot()->findChild("Row"); }
};

TEST_F(EngineCopy, CopyKeepsPlacementComponentsAndPointsInsideReferencesAtTheCopies) {
  h.frames(2);
  EXPECT_EQ(countOf("awake row"), 0u) << "templates never run";
  eng::GameObject* list = h.find("List");
  eng::GameObject* out = h.find("Out");
  // Both copies get the same placement under the same parent, so they cover each other exactly and
  // b, made last, lies on top. The tap at the end relies on that.
  eng::GameObject* a = scene().instantiate(*row(), list);
  eng::GameObject* b = scene().instantiate(*row(), list);

  for (eng::GameObject* c : {a, b}) {
    SCOPED_TRACE(c->id());
    EXPECT_EQ(c->parent(), list);
    EXPECT_EQ(c->rect().pos, (eng::Vec2{5, 7}));
    EXPECT_EQ(c->rect().size, (eng::Vec2{50, 20}));
    EXPECT_EQ(c->rect().pivot, (eng::Vec2{0, 0}));
    // Asserted rather than expected, because the loop below uses the same index on the copy and on
    // the template; the component count inside the loop is asserted for the same reason.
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
    // The label inside this very copy. A copy that kept the template's reference would point at an
    // object that never runs, and the second copy could end up sharing the first one's label.
    EXPECT_EQ(p->target.get(), label);
    EXPECT_EQ(p->label.get(), label->get<eng::Text>());
    Probe* outRef = c->findChild("OutRef")->get<Probe>();
    EXPECT_EQ(outRef->target.get(), out);
    EXPECT_EQ(outRef->label.get(), out->get<eng::Text>());
    auto& binds = c->findChild("Btn")->get<eng::Button>()->onClick;
    ASSERT_EQ(binds.size(), 2u);
    // A binding names its component by id, so the redirect has to reach into the list of bindings
    // as well as into plain fields. The order of the template's list is kept.
    EXPECT_EQ(binds[0].component, p->id());
    EXPECT_EQ(binds[1].component, out->get<Probe>()->id());
  }
  // The two are the probe on the row itself and the one on OutRef; Hidden's probe is left out
  // because its object is off.
  EXPECT_EQ(a->getAllInChildren<Probe>().size(), 2u) << "the hidden child stays inactive";
  // The template itself is untouched.
  EXPECT_EQ(row()->get<Probe>()->target.get(), row()->findChild("Label"));

  // Copies get their hooks (the inactive child none); the template never.
  EXPECT_EQ(countOf("awake row"), 2u);
  EXPECT_EQ(countOf("awake outref"), 2u);
  // The copies were made between frames, so they have been woken but not started; the next frame
  // brings start and the first update together.
  EXPECT_EQ(countOf("start row"), 0u);
  h.frames(1);
  EXPECT_EQ(countOf("start row"), 2u);
  EXPECT_EQ(countOf("update row"), 2u);
  EXPECT_EQ(countOf("awake hidden"), 0u);

  // The first copy's button is under the pointer: a tap calls the copy's
  // own handler and the one outside.
  g_events.clear();
  eng::GameObject* btnA = a->findChild("Btn");
  // {20, 20} is the middle of the 40 by 40 button, counted from its top-left corner, and the world
  // matrix turns it into a point on the screen.
  h.tapAt(btnA->worldMatrix().apply({20, 20}));
  std::vector<std::string> pings;
  for (auto& e : g_events)
    if (e.rfind("ping", 0) == 0) pings.push_back(e);
  // The entries come in the order of the bindings, the row's own handler first. The tap is aimed
  // at a's button but b answers, as it covers the same place.
  EXPECT_EQ(pings,
            (std::vector<std::string>{"ping row#" + std::to_string(b->id()), "ping out#" + std::to_string(out->id())}))
      << "b lies on top of a";
}

// ---------------------------------------------------------------- placement

// Where an object is: its world matrix, the hit test and the page agree.
class EngineLayout : public EngineTest {};

TEST_F(EngineLayout, WorldBoxHitTestAndPageAgree) {
  // The expected boxes follow from a screen of 360 by 640. Insets of 10, 20, 30, 40 (left, top,
  // right, bottom) leave 360 - 10 - 30 = 320 by 640 - 20 - 40 = 580. The bottom-right corner
  // starts at 360 - 5 - 50 = 305 and 640 - 6 - 60 = 574. The centred one starts at (360 - 40) / 2
  // = 160 and (640 - 30) / 2 = 305.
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
    eng::Vec2 tl = o->worldMatrix().apply({0, 0});
    // The corner comes out of a matrix of floats, hence the tolerance; the size and the values
    // sent to the page are compared exactly.
    EXPECT_NEAR(tl.x, c.topLeft.x, 1e-3);
    EXPECT_NEAR(tl.y, c.topLeft.y, 1e-3);
    EXPECT_EQ(o->rectSize(), c.size);
    // Probes one unit inside and one unit outside two opposite corners. Outside, the result may be
    // null or some other object, as long as it isn't X.
    EXPECT_EQ(h.engine->hitTest(c.topLeft + eng::Vec2{1, 1}), o);
    EXPECT_NE(h.engine->hitTest(c.topLeft - eng::Vec2{1, 1}), o);
    EXPECT_EQ(h.engine->hitTest(c.topLeft + c.size - eng::Vec2{1, 1}), o);
    EXPECT_NE(h.engine->hitTest(c.topLeft + c.size + eng::Vec2{1, 1}), o);
    for (auto& op : json::parse(h.backend.lastOps))
      if (op["op"] == "set" && op["id"] == o->id()) {
        // The one parent among the cases fills the whole screen, so a position relative to the
        // parent and a position on the screen are the same numbers here.
        EXPECT_EQ(op["x"], c.topLeft.x);
        EXPECT_EQ(op["y"], c.topLeft.y);
        EXPECT_EQ(op["w"], c.size.x);
        EXPECT_EQ(op["h"], c.size.y);
      }
  }
}

// ---------------------------------------------------------------- input

class EngineInput : public EngineTest {
 protected:
  // JSON of a button whose click calls ping on the probe of the same object. The name doubles as
  // the id, so names must differ within one scene. extra is pasted in after the id as it is, so it
  // has to begin with a comma, as in ,"rect":{...}.
  static std::string button(const std::string& name, const std::string& tag, const std::string& extra = "") {
    return R"({"name":")" + name + R"(","id":")" + name + R"(")" + extra +
           R"(,"components":[{"type":"Image"},{"type":"EngineTestProbe","tag":")" + tag +
           R"("},{"type":"Button","onClick":[{"target":")" + name +
           R"(","component":"EngineTestProbe","handler":"ping"}]}]})";
  }
  // Reduces the log to the tags of the clicked probes, in order: "ping below#7" starts at position
  // 5 and stops before the #, which gives "below". Tags must not contain a # themselves.
  std::vector<std::string> pings() const {
    std::vector<std::string> out;
    for (auto& e : g_events)
      if (e.rfind("ping ", 0) == 0) out.push_back(e.substr(5, e.find('#') - 5));
    return out;
  }
  // Middle of the 360 by 640 screen, where a button without a rect ends up.
  eng::Vec2 centre{180, 320};
};

struct OverlayCase {
  const char* name;
  std::string overlay;  // drawn over the button "Below"
  // Tags expected from pings(); an empty list means the tap reached no button at all.
  std::vector<std::string> clicked;
};

TEST_F(EngineInput, PanelGroupsCatchOrLetThroughTaps) {
  // The buttons sit low on the screen, away from the centre, so that an
  // overlay must really fill the screen to lie over them.
  const std::string fill = R"("rect":{"fill":[0,0,0,0]})";
  const std::string low = R"(,"rect":{"pos":[0,200]})";
  // The buttons are moved 200 down from the middle of the screen, 320 + 200 = 520, so this is the
  // centre of both Below and Inner.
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
    g_events.clear();
    // Below goes first in the list, so the overlay is drawn later and lies over it.
    std::string objects = button("Below", "below", low);
    if (!c.overlay.empty()) objects += "," + c.overlay;
    ASSERT_EQ(h.load(R"({"objects":[)" + objects + "]}"), "");
    h.frames(1);
    h.engine->pointerDown(at);
    h.frames(1);
    // The press alone already decides who is selected, and it must be the button that gets the
    // click later. With nothing selected the name compares as empty, which matches the case where
    // the group swallows the tap.
    EXPECT_EQ(h.engine->selected() ? h.engine->selected()->name() : "",
              c.clicked.empty() ? "" : (c.clicked[0] == "below" ? "Below" : "Inner"));
    h.engine->pointerUp(at);
    h.frames(1);
    EXPECT_EQ(pings(), c.clicked);
  }
}

TEST_F(EngineInput, TopmostControlIsSelectedOnPressAndClickedOnRelease) {
  load(R"({"objects":[)" + button("Low", "low") + "," + button("High", "high", R"(,"rect":{"pos":[30,0]})") + "," +
       button("Parent", "parent", R"(,"rect":{"pos":[0,200]})") + "]}");
  // A button inside a button: the child is on top.
  eng::GameObject* parent = h.find("Parent");
  // Child sits in the middle of Parent and is 20 wide, so it covers x from 170 to 190. The press
  // at 180 lands on it, while the one at 140 misses it and still lies on Parent.
  auto child = scene().create("Child", parent);
  child->rect().size = {20, 20};
  child->add(std::make_unique<eng::Image>(), *eng::Registry::instance().find("Image"));
  auto* cp =
      static_cast<Probe*>(child->add(std::make_unique<Probe>(), *eng::Registry::instance().find("EngineTestProbe")));
  cp->tag = "child";
  auto* cb =
      static_cast<eng::Button*>(child->add(std::make_unique<eng::Button>(), *eng::Registry::instance().find("Button")));
  // Binds by the name the handler was registered under, which is the code's way to what onClick
  // does in a scene text.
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
    // Selected by the press itself, with no frame run in between.
    EXPECT_EQ(h.engine->selected()->name(), c.selected);
    EXPECT_TRUE(pings().empty());
    h.frames(1);
    EXPECT_TRUE(pings().empty()) << "no click while the finger is down";
    h.engine->pointerUp(c.at);
    // A frame has passed since the press, so the release clicks at once, inside pointerUp. The
    // release without such a frame is covered by ReleaseInThePressFrameRunsOneFrameBeforeTheClick.
    EXPECT_EQ(pings(), std::vector<std::string>{c.clicked});
    h.frames(1);
  }
}

TEST_F(EngineInput, HitTestFollowsRotationAndScaleAndACollapsedObjectTakesNoTap) {
  // Target is 200 by 40 around (180, 320) and so covers x 80 to 280 and y 300 to 340. Turned by 90
  // degrees it covers x 160 to 200 and y 220 to 420, which takes in (180, 235) and leaves out
  // (265, 320). Under a parent at half size it covers x 130 to 230, so 225 hits and 240 misses.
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
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Back","rect":{"fill":[0,0,0,0]},"components":[{"type":"Image"}]},
        {"name":"Holder","rect":{"size":[300,300]},"children":[)" +
                     button("Target", "target", R"(,"rect":{"size":[200,40]})") + "]}]}"),
              "");
    // Written straight into the rects with no frame before the hit test, so the test has to work
    // from the current values and not from those of the last drawn frame.
    h.find("Holder")->rect().scale = {c.parentScale, c.parentScale, 1};
    h.find("Target")->rect().scale = {c.scale, c.scale, 1};
    h.find("Target")->rect().rotation.z = c.rotation;
    eng::GameObject* hit = h.engine->hitTest(c.at);
    // Back fills the screen behind Target, so a miss shows up as Back and not as null. A collapsed
    // Target must let the tap through to it.
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), c.hit ? "Target" : "Back");
  }
}

TEST_F(EngineInput, ReleaseInThePressFrameRunsOneFrameBeforeTheClick) {
  load(R"({"objects":[)" + button("Btn", "btn") + R"(,{"name":"Watcher","rect":{"pos":[0,300]},
        "components":[{"type":"EngineTestProbe","tag":"watch"}]}]})");
  // Logs the selection as an update sees it, once per frame, so that it can be ordered against the
  // click in the same log.
  probe("Watcher")->onUpdate = [](Probe&) {
    eng::GameObject* s = eng::engine().selected();
    g_events.push_back("sel=" + (s ? s->name() : std::string("none")));
  };
  h.frames(2);
  for (bool frameBetween : {false, true}) {
    SCOPED_TRACE(frameBetween ? "a frame between press and release" : "release right after the press");
    g_events.clear();
    auto before = h.engine->time().frameCount;
    h.engine->pointerDown(centre);
    if (frameBetween) h.frames(1);
    EXPECT_TRUE(pings().empty());
    h.engine->pointerUp(centre);
    // With no frame between, pointerUp has to run one itself before it clicks; with a frame
    // already run, it must not add another. Both rounds therefore end exactly one frame after the
    // press.
    EXPECT_EQ(h.engine->time().frameCount, before + 1) << "exactly one frame between press and click";
    auto sel = std::find(g_events.begin(), g_events.end(), "sel=Btn");
    auto ping = std::find_if(g_events.begin(), g_events.end(), [](auto& e) { return e.rfind("ping btn", 0) == 0; });
    ASSERT_NE(ping, g_events.end());
    // If no update saw the selection, sel is the end of the log and lies behind ping, so this
    // fails for a missing entry as well as for a wrong order.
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
  struct Case {
    // dy is how far the finger moves and scrolled where the content ends up. 6 units still count
    // as a tap. 30 units up cancel the click and move the content by the full 30, the first
    // stretch included. 40 down cancels the click too, but the content is at its top and stays at
    // 0.
    float dy;
    bool click;
    float scrolled;
  } cases[] = {{0, true, 0}, {-6, true, 0}, {-30, false, -30}, {40, false, 0} /* already at the top */};
  for (auto& c : cases) {
    SCOPED_TRACE(c.dy);
    g_events.clear();
    // An earlier case may have left the content scrolled, which would also move Item away from the
    // point that is pressed.
    h.find("Content")->rect().pos.y = 0;
    h.frames(1);
    eng::Vec2 from{180, 295}, to{180, 295 + c.dy};
    h.engine->pointerDown(from);
    h.frames(1);
    // The way is covered in two halves with a frame after each, so the scroll has to add up over
    // several moves.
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

// ---------------------------------------------------------------- scheduler

class EngineScheduler : public EngineTest {
 protected:
  void SetUp() override {
    load(R"({"objects":[{"name":"A","components":[{"type":"EngineTestProbe","tag":"a"}]},
                        {"name":"B","components":[{"type":"EngineTestProbe","tag":"b"}]}]})");
  }
  // 0.25 has an exact binary form, so four frames add up to exactly 1 s and the expected frame
  // numbers don't hang on rounding.
  void frame(float s = 0.25f) { h.engine->frame(s); }
};

TEST_F(EngineScheduler, WaitsCountScaledTime) {
  struct Case {
    // The scale applies from the third frame on, for pauseFrames frames. In the second case frames
    // 1 and 2 give 0.5 s, frames 3 to 8 nothing, and 9 and 10 the rest: due at frame 10. In the
    // third, frames 3 to 6 give 0.125 s each, which makes up the missing 0.5 s at frame 6.
    float scale;
    int pauseFrames;
    int expectedFrame;
  } cases[] = {
      {1, 0, 4},     // 1 s at 0.25 s a frame
      {0, 6, 10},    // 6 frames of pause push it back by 6 frames
      {0.5f, 4, 6},  // 4 frames at half speed count as 2
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.pauseFrames);
    // The step can come due while the scale is still lowered, as in the half speed case, so each
    // round sets it back before it starts.
    h.engine->time().timeScale = 1;
    frame();
    int start = int(h.engine->time().frameCount);
    int ranAt = -1;
    eng::after(*probe("A"), 1.0f, [&] { ranAt = int(eng::time().frameCount) - start; });
    // Ends as soon as the step has run. After 30 frames without it, ranAt stays -1 and the check
    // below fails.
    for (int i = 1; i <= 30 && ranAt < 0; i++) {
      h.engine->time().timeScale = (i > 2 && i <= 2 + c.pauseFrames) ? c.scale : 1.0f;
      frame();
    }
    EXPECT_EQ(ranAt, c.expectedFrame);
  }
  h.engine->time().timeScale = 1;
}

TEST_F(EngineScheduler, StepOfADestroyedComponentNeverRuns) {
  frame();
  // One waiting step of each kind, one on time and one on a condition. ready stays false until B
  // is gone, so that afterwards only the dead owner can hold the second one back.
  bool ran = false, ready = false;
  eng::after(*probe("B"), 0.5f, [&] { ran = true; });
  eng::when(
      *probe("B"), [&] { return ready; }, [&] { ran = true; });
  scene().destroy(h.find("B"));
  frame();  // B goes at the end of this frame, before its steps are due
  ready = true;
  // 8 frames are 2 s, well past the 0.5 s wait.
  for (int i = 0; i < 8; i++) frame();
  EXPECT_FALSE(ran);
  EXPECT_EQ(h.engine->scheduler().count(), 0u) << "dead steps are dropped, not kept";
}

TEST_F(EngineScheduler, StepOfAComponentOfAReplacedSceneNeverRuns) {
  frame();
  bool ran = false;
  // The owner goes with its whole scene here and not through destroy. The new component in the
  // same slot must not be taken for it, or the step would run on a stranger's behalf.
  eng::after(*probe("B"), 0.5f, [&] { ran = true; });
  // A new scene of the same shape: its components take the same slots.
  load(R"({"objects":[{"name":"A2","components":[{"type":"EngineTestProbe","tag":"a2"}]},
                      {"name":"B2","components":[{"type":"EngineTestProbe","tag":"b2"}]}]})");
  for (int i = 0; i < 8; i++) frame();
  EXPECT_FALSE(ran);
}

TEST_F(EngineScheduler, CancelledStepNeverRunsEvenWhenDueInTheSameFrame) {
  frame();
  int ranFirst = 0, ranSecond = 0;
  // Declared ahead of the first step because that step's callback captures it by reference; it
  // gets its value only afterwards, but before any frame runs.
  eng::StepRef second;
  // Both steps wait 0.5 s and so come due in the same frame, this one first as it was added first.
  // The second must be looked at again right before it runs, or the cancel would come too late.
  eng::after(*probe("A"), 0.5f, [&] {
    ranFirst++;
    h.engine->scheduler().cancel(second);
  });
  second = eng::after(*probe("A"), 0.5f, [&] { ranSecond++; });
  eng::StepRef third = eng::after(*probe("A"), 0.5f, [] {});
  h.engine->scheduler().cancel(third);
  EXPECT_FALSE(h.engine->scheduler().pending(third));
  for (int i = 0; i < 4; i++) frame();
  EXPECT_EQ(ranFirst, 1);
  EXPECT_EQ(ranSecond, 0);
  // A cancelled step leaves the scheduler just as one that has run does: none of the three
  // remains.
  EXPECT_EQ(h.engine->scheduler().count(), 0u);
}

// ---------------------------------------------------------------- physics

// The bottle's drag: from data/scene.json when there is one.
float bottleDrag() {
  // 1.3 stands in when the file can't be opened, when it isn't valid JSON and when no body in it
  // has a numeric drag. Parsing is told not to throw and then gives a value that is neither object
  // nor array, so the walk finds nothing. With several such bodies the last one visited wins.
  std::ifstream in(fs::path(CLINKO_DATA_DIR) / "scene.json");
  if (!in) return 1.3f;
  json doc = json::parse(in, nullptr, false);
  float drag = 1.3f;
  std::function<void(const json&)> walk = [&](const json& j) {
    if (j.is_object()) {
      if (j.value("type", "") == "Rigidbody2D" && j.contains("angularDrag") && j["angularDrag"].is_number())
        drag = j["angularDrag"].get<float>();
      for (auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  };
  walk(doc);
  return drag;
}

class EnginePhysics : public EngineTest {};

TEST_F(EnginePhysics, SpunBottleComesToRestAtExactlyZeroInAFewSeconds) {
  const float drag = bottleDrag();
  double restTimes[3];
  // Three frame lengths for the same spin; the rest times are compared with each other after the
  // loop.
  const float steps[] = {1.0f / 60, 1.0f / 30, 0.1f};
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(steps[k]);
    h.options.step = steps[k];
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Bottle","rect":{"size":[40,120]},
        "components":[{"type":"Image"},{"type":"Rigidbody2D","angularDrag":)" +
                     std::to_string(drag) + "}]}]}"),
              "");
    h.frames(1);
    // Looked up anew in each round, since the load has replaced the scene and the component of the
    // round before.
    auto* rb = h.find("Bottle")->get<eng::Rigidbody2D>();
    rb->setAngularVelocity(-1500);
    double t0 = h.engine->time().time;
    int frames = 0;
    // Compared with exactly 0, because a spin that only gets smaller and smaller would keep
    // changing the picture. The limit of 3600 frames ends the loop for a body that never stops,
    // and the assertion after it reports that.
    while (rb->angularVelocity != 0.0f && frames < 60 * 60) {
      h.frames(1);
      frames++;
    }
    ASSERT_EQ(rb->angularVelocity, 0.0f);
    restTimes[k] = h.engine->time().time - t0;
    // At rest it stays put and the page gets nothing more.
    float rot = h.find("Bottle")->rect().rotation.z;
    // Gives the last change of angle time to reach the page, so that the count taken next holds
    // still if the body does.
    h.frames(2);
    int presents = h.backend.presents;
    h.frames(10);
    EXPECT_EQ(rb->angularVelocity, 0.0f);
    EXPECT_EQ(h.find("Bottle")->rect().rotation.z, rot);
    EXPECT_EQ(h.backend.presents, presents);
  }
  std::cout << "[ bottle  ] drag " << drag << ": at rest after " << restTimes[0] << " s (1/60 s frames), "
            << restTimes[1] << " s (1/30), " << restTimes[2] << " s (0.1)\n";
  RecordProperty("bottle_rest_seconds", std::to_string(restTimes[0]));
  EXPECT_GT(restTimes[0], 1.0);
  EXPECT_LT(restTimes[0], 10.0);
  // The fixed step makes the frame rate irrelevant, to within a frame.
  EXPECT_NEAR(restTimes[1], restTimes[0], steps[1] + eng::kPhysicsStep);
  // The same tolerance with the coarsest frames: 0.1 s and one physics step.
  EXPECT_NEAR(restTimes[2], restTimes[0], steps[2] + eng::kPhysicsStep);
}

// ---------------------------------------------------------------- preference store

struct RecordingBackend : eng::NativeBackend {
  using NativeBackend::NativeBackend;
  // What the engine logged through this backend. An empty list means that the start had no
  // complaint about the store.
  std::vector<std::string> lines;
  void log(const std::string& line) override { lines.push_back(line); }
};

class EnginePrefs : public ::testing::Test {
 protected:
  // Declared ahead of file, which is built from it; members are initialised in the order of their
  // declaration.
  fs::path dir = tempDir();
  fs::path file = dir / "prefs.txt";
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Not recursive, so it fails while another test's folder is still in there. The error code
    // takes that failure, where the other overload would throw.
    fs::remove(dir.parent_path(), ec);  // when it is empty
  }
};

TEST_F(EnginePrefs, ValuesSurviveARestart) {
  {
    // The block ends the first engine before the second one reads the file. The backend is
    // declared ahead of the engine in both places, so it also outlives it.
    RecordingBackend b({}, file);
    eng::Engine e(b);
    e.prefs().setInt("volume", 7);
    e.prefs().setInt("min", INT_MIN);
    e.prefs().setInt("max", INT_MAX);
    e.prefs().setInt("volume", -3);  // overwritten
    e.prefs().setInt("with space", 1);
    EXPECT_TRUE(e.prefs().persistent());
  }
  RecordingBackend b({}, file);
  eng::Engine e(b);
  EXPECT_EQ(e.prefs().getInt("volume", 0), -3);
  EXPECT_EQ(e.prefs().getInt("min", 0), INT_MIN);
  EXPECT_EQ(e.prefs().getInt("max", 0), INT_MAX);
  EXPECT_EQ(e.prefs().getInt("with space", 0), 1);
  // A key that isn't there gives the caller's default, and asking for it does not create it, as
  // hasKey shows next.
  EXPECT_EQ(e.prefs().getInt("absent", 42), 42);
  EXPECT_FALSE(e.prefs().hasKey("absent"));
  EXPECT_TRUE(b.lines.empty());
}

TEST_F(EnginePrefs, InterruptedWriteLeavesOldOrNewAndBrokenFilesAreNotTrusted) {
  // The stores differ in every value, so the number read for "a" tells which one was loaded: 1 is
  // the old one, 10 the new one and 0 none.
  const std::string oldText = eng::Prefs::serialise({{"a", 1}, {"b", 2}});
  const std::string newText = eng::Prefs::serialise({{"a", 10}, {"b", 20}});
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;  // after the old store was saved
    int expectA;                                  // 0: empty store
    // Whether the start should report a damaged store, with exactly one line, and leave a .broken
    // file. Leftover temporary files belong to normal interruptions, so they go unreported and the
    // old store counts.
    bool logged;
  } cases[] = {
      {"half-written temporary file", [&](const fs::path& f) { spit(f.string() + ".tmp", newText.substr(0, 20)); }, 1,
       false},
      {"complete temporary file never renamed", [&](const fs::path& f) { spit(f.string() + ".tmp", newText); }, 1,
       false},
      {"store cut off mid-line", [&](const fs::path& f) { spit(f, oldText.substr(0, oldText.size() - 6)); }, 0, true},
      {"store without the end line", [&](const fs::path& f) { spit(f, oldText.substr(0, oldText.size() - 4)); }, 0,
       true},
      {"store cut off after a full line", [&](const fs::path& f) { spit(f, "clinko-prefs 1\na=1\n"); }, 0, true},
      {"empty file", [&](const fs::path& f) { spit(f, ""); }, 0, true},
      {"garbage", [&](const fs::path& f) { spit(f, "\x01\x02zz=\nend\n"); }, 0, true},
      {"bad number", [&](const fs::path& f) { spit(f, "clinko-prefs 1\na=1x\nend\n"); }, 0, true},
      {"number out of range", [&](const fs::path& f) { spit(f, "clinko-prefs 1\na=99999999999\nend\n"); }, 0, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    fs::remove(file.string() + ".tmp");
    // Each case starts from a whole store on disk, which damage then spoils or puts a temporary
    // file beside.
    ASSERT_TRUE(eng::NativeBackend::writeAtomically(file, oldText));
    c.damage(file);
    RecordingBackend b({}, file);
    eng::Engine e(b);
    EXPECT_EQ(e.prefs().getInt("a", 0), c.expectA);
    // The key b is found exactly when a has its old value. A store that lacks its end must not
    // come through with the entries that happened to be readable.
    EXPECT_EQ(e.prefs().hasKey("b"), c.expectA != 0) << "all or nothing";
    EXPECT_EQ(b.lines.size(), c.logged ? 1u : 0u);
    // An unreadable store is kept beside the new one, as it was.
    const fs::path aside = file.string() + ".broken";
    EXPECT_EQ(fs::exists(aside), c.logged);
    if (c.logged) {
      // A store with a damaged line is rewritten with its good lines; any other is moved aside.
      std::map<std::string, int> kept;
      if (fs::exists(file)) {
        EXPECT_TRUE(eng::Prefs::parse(slurp(file), kept));
      }
      // Removed so that the next round's check for this file sees only what that round leaves.
      fs::remove(aside);
    }
    // The store keeps working and the next start reads what was written.
    e.prefs().setInt("a", 5);
    EXPECT_TRUE(e.prefs().persistent());
    std::map<std::string, int> parsed;
    // Read while the engine is still alive, so the set above must have reached the disk by itself
    // and not on shutdown.
    EXPECT_TRUE(eng::Prefs::parse(slurp(file), parsed));
    EXPECT_EQ(parsed["a"], 5);
  }
}

TEST_F(EnginePrefs, ParseAcceptsOnlyWhatSerialiseWrites) {
  const std::map<std::string, int> values{{"a", 0}, {"b", -1}, {"long key", INT_MAX}, {"z", INT_MIN}};
  std::map<std::string, int> out;
  ASSERT_TRUE(eng::Prefs::parse(eng::Prefs::serialise(values), out));
  EXPECT_EQ(out, values);
  // out still holds the four values from before, so this also checks that parsing replaces the
  // contents of the map and does not add to them.
  ASSERT_TRUE(eng::Prefs::parse(eng::Prefs::serialise({}), out));
  EXPECT_TRUE(out.empty());
  // Every cut of a store but the whole is refused.
  std::string text = eng::Prefs::serialise(values);
  // Includes the cut that loses only the last newline. This is what lets a reader tell a whole
  // store from any shortened one.
  for (std::size_t n = 0; n < text.size(); n++) EXPECT_FALSE(eng::Prefs::parse(text.substr(0, n), out)) << n;
}

TEST_F(EnginePrefs, KilledWriterLeavesACompleteOldOrNewStore) {
  // Each store holds 200 keys, all with the value of one generation; the
  // writer of round r writes the generations r*1000000 + 1, + 2 ...
  auto store = [](int gen) {
    // One value in all 200 keys makes a mixture visible: a file put together from two writes would
    // hold two different numbers.
    std::map<std::string, int> m;
    for (int k = 0; k < 200; k++) m["key" + std::to_string(k)] = gen;
    return eng::Prefs::serialise(m);
  };
  ASSERT_TRUE(eng::NativeBackend::writeAtomically(file, store(0)));
  // A fixed seed gives the same row of delays in every run; where in a write the kill lands still
  // depends on the machine.
  std::mt19937 rng(12345);
  const auto t0 = std::chrono::steady_clock::now();
  int rounds = 0, interrupted = 0, newer = 0;
  int last = 0;
  for (int r = 1; r <= 400; r++) {
    // Whichever comes first ends the test, 400 rounds or 4 seconds, so a slow machine does fewer
    // rounds. The check for at least 100 rounds sets the lower bound.
    if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(4000)) break;
    auto leftovers = [&] {  // temporary files of writes cut short
      int n = 0;
      // Everything in the folder other than the store itself counts, whatever its name.
      for (auto& e : fs::directory_iterator(dir)) n += e.path() != file;
      return n;
    };
    const int before = leftovers();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never leaves this loop. Only the kill ends it, so it can't return into the test
      // framework and run the remaining tests a second time.
      for (int n = 1;; n++) eng::NativeBackend::writeAtomically(file, store(r * 1000000 + n));
    }
    ::usleep(useconds_t(rng() % 4000));
    ::kill(pid, SIGKILL);
    int status = 0;
    // The writer has to be gone before the file is read, or the store could still change under the
    // checks; waiting also clears up the dead child process.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    rounds++;
    // One more leftover than before the round means that the kill hit between creating the
    // temporary file and renaming it. A kill that leaves the number as it was isn't counted, so
    // the figure is a lower bound.
    if (leftovers() > before) interrupted++;

    std::map<std::string, int> values;
    ASSERT_TRUE(eng::Prefs::parse(slurp(file), values)) << "round " << r;
    ASSERT_EQ(values.size(), 200u);
    int gen = values.begin()->second;
    for (auto& [k, v] : values) ASSERT_EQ(v, gen) << "a store mixes two writes, round " << r;
    // Either the store of the round before is untouched or it comes from this round's writer:
    // 3000017 / 1000000 = 3 belongs to round 3. Anything else would be a value that nobody had
    // just written.
    ASSERT_TRUE(gen == last || gen / 1000000 == r) << "round " << r << " read " << gen << " after " << last;
    if (gen != last) newer++;
    last = gen;
  }
  RecordProperty("kills", rounds);
  RecordProperty("kills_mid_write", interrupted);
  EXPECT_GE(rounds, 100);
  // This check and the next guard the test itself. Without a kill inside a write, or without a
  // finished write, the rounds above would have passed without proving anything.
  EXPECT_GT(interrupted, 0) << "no kill landed in the middle of a write";
  EXPECT_GT(newer, 0) << "the writer never completed a write";
  // And the engine starts from what is left.
  RecordingBackend b({}, file);
  eng::Engine e(b);
  // The whole way once more through the engine: it reads the last generation seen and logs
  // nothing, so leftovers beside the store don't disturb a start.
  EXPECT_EQ(e.prefs().getInt("key7", -1), last);
  EXPECT_TRUE(b.lines.empty());
}

// ---------------------------------------------------------------- scene loader

class EngineLoader : public EngineTest {};

TEST_F(EngineLoader, EachMistakeFailsWithOneMessageAndLeavesAnEmptyScene) {
  // Every file starts with a good object whose hooks must not run.
  auto withGood = [](const std::string& rest) {
    // The good object stands ahead of the mistake and is tagged, so a hook that ran too early
    // would show in the log as "awake good".
    return R"({"objects":[{"name":"Good","id":"good","components":[{"type":"EngineTestProbe","tag":"good"}]},)" + rest +
           "]}";
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> mentions;
  } cases[] = {
      {"unknown type", withGood(R"({"name":"Panel","components":[{"type":"NoSuchType"}]})"), {"Panel", "NoSuchType"}},
      {"unknown field", withGood(R"({"name":"Panel","components":[{"type":"Text","txet":"x"}]})"), {"Panel", "txet"}},
      {"unknown object field", withGood(R"({"name":"Panel","colour":1})"), {"Panel", "colour"}},
      {"wrong value",
       withGood(R"({"name":"Panel","components":[{"type":"Text","fontSize":"big"}]})"),
       {"Panel", "fontSize"}},
      {"reference to a missing id",
       withGood(
           R"({"name":"Panel","children":[{"name":"Deep","components":[{"type":"EngineTestProbe","target":"ghost"}]}]})"),
       {"Deep", "target", "ghost"}},
      {"binding to an unknown handler",
       withGood(
           R"({"name":"Panel","components":[{"type":"Button","onClick":[{"target":"good","component":"EngineTestProbe","handler":"nope"}]}]})"),
       {"Panel", "onClick", "nope"}},
      {"binding to a missing object",
       withGood(
           R"({"name":"Panel","components":[{"type":"Button","onClick":[{"target":"gone","component":"EngineTestProbe","handler":"ping"}]}]})"),
       {"Panel", "onClick", "gone"}},
      {"duplicate id", withGood(R"({"name":"Twin","id":"good"})"), {"Twin", "good"}},
      {"invalid JSON", R"({"objects":[{"name":"Good","components":[{"type":"EngineTestProbe"}]},])", {"JSON"}},
      {"mistake in a template",
       R"({"templates":[{"name":"Row","components":[{"type":"Text","bold":1}]}],
          "objects":[{"name":"Good","components":[{"type":"EngineTestProbe","tag":"good"}]}]})",
       {"Row", "bold"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_events.clear();
    // Start from a working scene, so that "empty" means something.
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Old"}]})"), "");
    std::string err = h.load(c.text);
    ASSERT_FALSE(err.empty());
    // The message has to fit on one line, so a parser's text that spans several can't be passed on
    // as it is.
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    for (auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
    EXPECT_EQ(scene().root().childCount(), 0u);
    EXPECT_EQ(scene().prefabRoot()->childCount(), 0u);
    h.frames(2);
    // front() is evaluated only when the check fails, and then the log has at least one entry.
    EXPECT_TRUE(g_events.empty()) << "a hook ran: " << g_events.front();
  }
}

TEST_F(EngineLoader, BuildsInStepsOneTopLevelObjectEachAndWakesEverythingAtTheEnd) {
  // Cross references between top-level objects, a template and strings with
  // brackets and escaped quotes, which the step split must read past.
  const std::string text = R"( {"canvas":[200,100],
    "templates":[{"name":"T","components":[{"type":"EngineTestProbe","tag":"t"}]}],
    "objects":[
      {"name":"A","id":"a","components":[{"type":"EngineTestProbe","tag":"a ]}\" [","target":"c"}]},
      {"name":"B","children":[{"name":"B1","components":[{"type":"EngineTestProbe","tag":"b1"}]}]},
      {"name":"C","id":"c","components":[{"type":"EngineTestProbe","tag":"c","target":"a"}]}
    ]} )";
  eng::Engine& e = *h.engine;
  e.beginScene(text);
  int steps = 0;
  // The call that returns false is the one that wakes the objects, so the loop body never sees it
  // and its check holds after each of the counted steps.
  while (e.loadStep()) {
    steps++;
    EXPECT_TRUE(g_events.empty()) << "a hook ran before the last step";
  }
  // The outline, the template, three objects, the references; the awake hooks last.
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(e.loadError(), "");
  // The JSON text has an escaped quote, and the loaded tag holds the plain one: a ]}" [. A split
  // that counted the brackets inside this string would have cut the object in the wrong place.
  EXPECT_EQ(countOf("awake a ]}\" ["), 1u);
  EXPECT_EQ(countOf("awake b1"), 1u);
  EXPECT_EQ(probe("A")->target.get(), h.find("C"));
  EXPECT_EQ(probe("C")->target.get(), h.find("A"));
  EXPECT_EQ(scene().canvasSize.x, 200);
  EXPECT_FALSE(e.loadStep());

  // Forms the step split does not take (an escaped key, lists that are not
  // lists) go through one whole parse, with the same result or message.
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // "" when it loads
  } cases[] = {
      {"escaped key", R"({"obj\u0065cts":[{"name":"A","components":[{"type":"EngineTestProbe","tag":"x"}]}]})", ""},
      {"not an object", R"([{"name":"A"}])", "must hold one JSON object"},
      {"objects not a list", R"({"objects":{"name":"A"}})", "must be a list"},
      {"text after the end", R"({"objects":[]} x)", "not valid JSON"},
      {"unknown top-level field", R"({"objects":[],"camera":1})", "camera"},
      {"broken object among good ones", R"({"objects":[{"name":"A"},{"name":"B",}]})", "not valid JSON"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_events.clear();
    std::string err = h.load(c.text);
    if (c.error.empty()) {
      EXPECT_EQ(err, "");
      EXPECT_EQ(countOf("awake x"), 1u);
    } else {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
      EXPECT_EQ(scene().root().childCount(), 0u);
      EXPECT_TRUE(g_events.empty());
    }
  }
}

// ---------------------------------------------------------------- render diff

class EngineRender : public EngineTest {
 protected:
  // One object for each thing that could make a still page send something: plain and rich text, a
  // layout, a scroll view, an input field and a physics body, besides nested and inactive ones.
  // Idle frames must stay silent with all of them present.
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
  // Searches the root's children directly, so it also finds B, which is off. The name must exist,
  // as the result is used without a check, and nested objects like A1 are not covered.
  int id(const char* name) {  // a top-level object, active or not
    return int(scene().root().findChild(name)->id());
  }
  // (op, id) of each op of the last frame.
  std::multiset<std::pair<std::string, int>> summary() const {
    // A multiset, so that an op sent twice for one object makes the comparison fail.
    std::multiset<std::pair<std::string, int>> s;
    for (auto& o : ops()) s.insert({o["op"].get<std::string>(), o["id"].get<int>()});
    return s;
  }
  // Gives the first match, or a JSON null when there is none; tests ask is_null() to see that an
  // op was not sent.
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
  // Collects what the page should know. An inactive object is left out along with everything below
  // it, so B1 is missing although its own flag is on.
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
      // The page can only attach an element to one it already has, so the order within the batch
      // matters. Parent 0 is the root, which is there from the beginning.
      EXPECT_TRUE(parent == 0 || added.count(parent)) << "a child comes before its parent: " << o;
      added.insert(o["id"].get<int>());
    }
  int a1 = int(h.find("A1")->id());
  EXPECT_EQ(added, active);
  EXPECT_EQ(added.count(id("B")), 0u);
  // A, A1, C, D, L, L1, L2, S, SC, F, FT, FP and R; B and B1 are off.
  EXPECT_EQ(added.size(), 13u);
  EXPECT_EQ(findOp("add", a1)["parent"], id("A"));
  // A span is a pair of text and size, where size 0 means that the text sets none of its own.
  EXPECT_EQ(findOp("set", a1)["spans"], json::parse(R"([["one",0]])"));
  // Rich text only when asked for.
  EXPECT_EQ(findOp("set", id("C"))["spans"], json::parse(R"([["<size=10>x</size>",0]])"));
  EXPECT_EQ(findOp("set", id("D"))["spans"], json::parse(R"([["x",10]])"));

  h.frames(5);
  EXPECT_EQ(h.backend.presents, 1) << "idle frames present nothing, last: " << h.backend.lastOps;
}

// What a transparent group holds reaches the page after the first frame, a
// few elements per frame, and all of it at once when the group shows.
TEST_F(EngineTest, HiddenGroupsReachThePageOverLaterFramesAndAllAtOnceWhenShown) {
  std::string kids;
  for (int i = 0; i < 60; i++) kids += std::string(i ? "," : "") + R"({"name":"K)" + std::to_string(i) + R"("})";
  auto scene2 = [&](float alpha) {
    return R"({"objects":[{"name":"Shown","components":[{"type":"Text","text":"hi"}]},
      {"name":"Panel","components":[{"type":"PanelGroup","alpha":)" +
           std::to_string(alpha) + R"(}],"children":[)" + kids + "]}]}";
  };
  // Counts the add ops of the last batch. An empty string is no valid JSON, so it is replaced by
  // an empty list before parsing.
  auto added = [&] {
    int n = 0;
    for (auto& o : json::parse(h.backend.lastOps.empty() ? "[]" : h.backend.lastOps)) n += o["op"] == "add";
    return n;
  };
  h.engine->setRendering(true);
  load(scene2(0));
  auto sent = [&] { return h.engine->renderer().elementCount() - 1; };  // less the root
  h.frames(1);
  EXPECT_EQ(added(), 2) << "the first frame has the shown object and the group only";
  std::vector<std::size_t> counts;
  for (int i = 0; i < 6; i++) {
    h.frames(1);
    counts.push_back(sent());
  }
  // A frame to draw the rest of the first screen, then 16 a frame.
  EXPECT_EQ(counts, (std::vector<std::size_t>{2, 18, 34, 50, 62, 62}));
  int presents = h.backend.presents;
  h.frames(3);
  EXPECT_EQ(h.backend.presents, presents) << "then idle frames send nothing";

  // A group that shows before its elements were all sent sends the rest at once.
  load(scene2(0));
  h.frames(3);
  h.find("Panel")->get<eng::PanelGroup>()->alpha = 1;
  h.frames(1);
  // Of the three frames before, the first sent the two visible objects, the second no children and
  // the third 16. Showing the group brings the other 60 - 16 = 44 in one batch.
  EXPECT_EQ(added(), 44);
  auto ops = json::parse(h.backend.lastOps);
  auto order = std::find_if(ops.begin(), ops.end(),
                            [&](auto& o) { return o["op"] == "order" && o["id"] == int(h.find("Panel")->id()); });
  ASSERT_NE(order, ops.end());
  // The order names all the children, including the 16 that the page got earlier.
  EXPECT_EQ((*order)["kids"].size(), 60u);

  // A large first screen comes over two frames, the second with all the rest.
  load(R"({"objects":[{"name":"Big","children":[)" + kids + "]}]}");
  h.frames(1);
  // Big itself and its first 16 children; the next frame adds the remaining 44 at once, because
  // nothing here is hidden.
  EXPECT_EQ(added(), 17);
  h.frames(1);
  EXPECT_EQ(added(), 44);
}

TEST_F(EngineRender, ChangesSendOnlyWhatChanged) {
  h.frames(2);
  // Taken up front, because the steps below switch objects off, move them and destroy them, after
  // which they can no longer be looked up by name.
  int a = id("A"), a1 = int(h.find("A1")->id()), b = id("B"), c = id("C"), d = id("D");
  int b1 = int(scene().root().findChild("B")->findChild("B1")->id());

  // A text change: one set with that property alone.
  h.text("A1")->text = "two";
  h.frames(1);
  // The whole batch is compared, so any further op or property that came along with the text would
  // fail here.
  EXPECT_EQ(ops(), json::parse(R"([{"op":"set","id":)" + std::to_string(a1) + R"(,"spans":[["two",0]]}])"));

  // Deactivating: a del, and the parent's new child order.
  int before = h.backend.presents;
  h.find("C")->setActive(false);
  h.frames(1);
  EXPECT_EQ(h.backend.presents, before + 1);
  // Id 0 is the root. C was its child, so the root's list of children is sent anew without it.
  EXPECT_EQ(summary(), (std::multiset<std::pair<std::string, int>>{{"del", c}, {"order", 0}}));
  h.frames(2);
  EXPECT_EQ(h.backend.presents, before + 1);

  // Activating a subtree adds all of it.
  scene().root().findChild("B")->setActive(true);
  h.frames(1);
  EXPECT_EQ(findOp("add", b)["parent"], 0);
  EXPECT_EQ(findOp("add", b1)["parent"], b);
  // B1 is new to the page, so its set has to carry everything, the width included, and not just
  // what changed lately.
  EXPECT_TRUE(findOp("set", b1).contains("w"));

  // Moving A under D: the page drops A with its subtree and gets both again.
  h.find("A")->setParent(h.find("D"));
  h.frames(1);
  EXPECT_FALSE(findOp("del", a).is_null());
  EXPECT_EQ(findOp("add", a)["parent"], d);
  EXPECT_EQ(findOp("add", a1)["parent"], a);
  // The element is built again from the current state: the text is the "two" set above and not the
  // "one" from the file.
  EXPECT_EQ(findOp("set", a1)["spans"], json::parse(R"([["two",0]])"));

  // Destroying: a del.
  scene().destroy(h.find("D"));
  h.frames(1);
  EXPECT_FALSE(findOp("del", d).is_null());
  // A went under D earlier and is destroyed with it. It must not turn up again elsewhere on the
  // page.
  EXPECT_TRUE(findOp("add", a).is_null());
  before = h.backend.presents;
  h.frames(3);
  EXPECT_EQ(h.backend.presents, before);
}

// A field's limit counts characters: a cut never splits a multi-byte one.
TEST(EngineInputField, LengthLimitCountsCharactersAndNeverSplitsOne) {
  // In bytes the texts are longer than their limits suggest: the second is 2 + 1 + 2 bytes and
  // keeps the first 3, which are 2 characters. The emoji takes 4 bytes but counts as one, so a
  // limit of 3 keeps it whole and a limit of 2 drops it whole.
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
    eng::Harness h;
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Field","components":[{"type":"InputField","maxLength":)" +
                     std::to_string(c.limit) + "}]}]}"),
              "");
    h.frames(1);
    // The tap gives the field the focus; without it the typed text would have nowhere to go.
    ASSERT_TRUE(h.tap("Field"));
    h.type(c.typed);
    h.frames(1);
    EXPECT_EQ(h.find("Field")->get<eng::InputField>()->text, c.kept);
  }
}

TEST(EngineRichText, SpansFollowTheRichTextFlag) {
  // Closing a size goes back to the one around it: in the third case d gets 30 again and e falls
  // back to 0. A tag with a bad number, an unknown tag and one that is never closed off all stay
  // in the text as typed. Empty text gives one empty span, not an empty list.
  struct Case {
    bool rich;
    const char* text;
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
    // A Text on its own, with no scene or engine behind it: the spans depend on nothing but its
    // own fields.
    eng::Text t;
    t.richText = c.rich;
    t.text = c.text;
    std::vector<std::pair<std::string, float>> got;
    for (auto& s : t.spans()) got.push_back({s.text, s.size});
    EXPECT_EQ(got, c.spans);
  }
}

}  // namespace
