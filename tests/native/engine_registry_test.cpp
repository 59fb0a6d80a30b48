// Component types by name: a type registered as inheriting another takes its
// fields and handlers, and is found as either type; a copy keeps the data.
#include "engine_fixture.h"
#include "platform/engine/registry.h"

namespace {

using namespace enginetest;

struct Counter : eng::Component {
  int count = 0;
  void bump() { count++; }
};
struct NamedCounter : Counter {
  std::string word;
};

// The registry is one instance shared by the whole process, so a repeated run finds the first name
// and returns before registering either type twice.
void registerCounters() {
  if (eng::Registry::instance().find("RegistryTestCounter")) return;
  eng::TypeBuilder<Counter>("RegistryTestCounter").field<&Counter::count>("count").handler<&Counter::bump>("bump");
  // Only "word" is declared here; "count" and "bump" can reach this type through inherit alone,
  // which the test checks.
  eng::TypeBuilder<NamedCounter>("RegistryTestNamedCounter").inherit<Counter>().field<&NamedCounter::word>("word");
}

TEST(EngineRegistry, AnInheritingTypeTakesTheBasesFieldsAndHandlersAndIsFoundAsEither) {
  registerCounters();
  auto& r = eng::Registry::instance();
  const eng::TypeInfo* named = r.find("RegistryTestNamedCounter");
  ASSERT_TRUE(named);
  // Lookup by C++ type and lookup by name must end at the same TypeInfo object, not at two equal
  // ones.
  EXPECT_EQ(r.of<NamedCounter>(), named);
  EXPECT_TRUE(named->isA("RegistryTestCounter"));
  EXPECT_FALSE(r.find("RegistryTestCounter")->isA("RegistryTestNamedCounter"));
  EXPECT_EQ(named->fields.count("count"), 1u);
  EXPECT_EQ(named->handlers.count("bump"), 1u);

  eng::Harness h;
  // An empty string from load means success. The button targets the id "n", while the finds below
  // use the name "N".
  ASSERT_EQ(h.load(R"({"objects":[
    {"name":"N","id":"n","components":[{"type":"RegistryTestNamedCounter","count":3,"word":"hi"}]},
    {"name":"Plain","components":[{"type":"RegistryTestCounter"}]},
    {"name":"Go","components":[{"type":"Button",
      "onClick":[{"target":"n","component":"RegistryTestCounter","handler":"bump"}]}]}]})"),
            "");
  h.frames(1);
  auto* n = h.find("N")->get<NamedCounter>();
  ASSERT_TRUE(n);
  EXPECT_EQ(h.find("N")->get<Counter>(), n) << "found as its base type";
  EXPECT_EQ(n->count, 3);
  EXPECT_EQ(n->word, "hi");
  EXPECT_EQ(h.find("Plain")->get<NamedCounter>(), nullptr) << "a base is not the derived type";
  // The tap runs bump once on the loaded count: 3 becomes 4.
  ASSERT_TRUE(h.tap("Go"));
  EXPECT_EQ(n->count, 4) << "a binding by the base's name reaches the inherited handler";

  // Copied after the tap, so a count of 4 shows the live value was taken, not the 3 in the JSON.
  eng::GameObject* copy = eng::scene().instantiate(*h.find("N"), nullptr);
  auto* c = copy->get<NamedCounter>();
  ASSERT_TRUE(c);
  // Without this, the equal values below would also hold if both pointers were one component.
  EXPECT_NE(c, n);
  EXPECT_EQ(c->count, 4);
  EXPECT_EQ(c->word, "hi");
}

}  // namespace
