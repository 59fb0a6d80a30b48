// The scene loader: every mistake named, the build in steps.

#include "engine_fixture.h"

namespace {

using namespace enginetest;

// ---------------------------------------------------------------- scene loader

class EngineLoader : public EngineTest {};

// Objects named Level, each the only child of the one before.
static std::string nested(int levels) {
  // Opens the objects on the way in and closes them on the way out. The outermost object has no
  // children list around it, so both loops treat i == 0 apart and its closing brace comes from the
  // return. For levels = 2 the loops write {"name":"Level","children":[{"name":"Level" and then
  // }], and the return adds the last }. With 0 levels only a lone } comes out, so callers pass at
  // least 1.
  std::string s;
  for (int i = 0; i < levels; i++) s += std::string(i ? ",\"children\":[" : "") + "{\"name\":\"Level\"";
  for (int i = 0; i < levels; i++) s += i ? "}]" : "";
  return s + "}";
}

TEST_F(EngineLoader, SixtyFourLevelsLoad) {
  // 64 is the deepest nesting that still loads; the case "nesting past 64 levels" in the next test
  // holds the other side of the limit with 65.
  ASSERT_EQ(h.load(R"({"objects":[)" + nested(64) + "]}"), "");
  std::size_t depth = 0;
  // Counts the steps from the root to the innermost object, so the root itself is not counted. The
  // bound of 100 ends the walk even if the tree came out deeper than asked for.
  for (const eng::GameObject* o = &scene().root(); o->childCount() && depth < 100; o = o->child(0)) depth++;
  EXPECT_EQ(depth, 64u);
}

// Each case loads over a scene that works, then checks the message, both trees and the hook log.
// The load has to drop the old scene as well as whatever it had already built of the new one.
TEST_F(EngineLoader, EachMistakeFailsWithOneMessageAndLeavesAnEmptyScene) {
  // Every file starts with a good object whose hooks must not run.
  auto withGood = [](const std::string& rest) {
    // The good object comes first, so it has been read before the mistake turns up. Its id also
    // serves the cases that need one: the duplicate id and the binding whose target exists but
    // whose handler does not.
    return R"({"objects":[{"name":"Good","id":"good","components":[{"type":"EngineTestProbe","tag":"good"}]},)" + rest +
           "]}";
  };
  struct Case {
    const char* name;
    std::string text;
    // Pieces that must all occur in the one message: usually the object's name, then the field,
    // type or id at fault. The rest of the wording is left free.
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
      {"unknown alignment",
       withGood(R"({"name":"Caption","components":[{"type":"Text","align":"centre"}]})"),
       {"Caption", "align", "centre"}},
      {"unknown picture fit",
       withGood(R"({"name":"Photo","components":[{"type":"Image","fit":"fill"}]})"),
       {"Photo", "fit", "contain"}},
      {"nesting past 64 levels", withGood(nested(65)), {"Level", "64 levels"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_events.clear();
    // Start from a working scene, so that "empty" means something.
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Old"}]})"), "");
    std::string err = h.load(c.text);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    for (auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
    EXPECT_EQ(scene().root().childCount(), 0u);
    EXPECT_EQ(scene().prefabRoot()->childCount(), 0u);
    // Two frames would give any component left over from the failed load its start and update, so
    // the log check below covers all three hooks and not just awake.
    h.frames(2);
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
  // steps counts only the calls that returned true. The call that returns false ends the loop and
  // is the one that runs the awake hooks, so the log is still empty after every counted step. The
  // bound of 100 turns a load that never finishes into a failed count instead of a hang.
  for (; steps < 100 && e.loadStep(); steps++) EXPECT_TRUE(g_events.empty()) << "a hook ran before the last step";
  // The outline, the template, three objects, the references; the awake hooks last.
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(e.loadError(), "");
  EXPECT_EQ(countOf("awake a ]}\" ["), 1u);
  EXPECT_EQ(countOf("awake b1"), 1u);
  // A points forward to C and C points back to A. Neither could be resolved while the objects are
  // built one by one, which is why the references take a step of their own after the last object.
  EXPECT_EQ(probe("A")->target.get(), h.find("C"));
  EXPECT_EQ(probe("C")->target.get(), h.find("A"));
  EXPECT_EQ(scene().canvasSize.x, 200);
  // Asking again after the load is done reports no more work, so a caller may keep polling.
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

}  // namespace
