// The engine's own component types, each registered under the name scene
// files use and found by its C++ type.
#include <gtest/gtest.h>

#include "platform/engine/physics.h"
#include "platform/engine/registry.h"
#include "platform/engine/types.h"
#include "platform/engine/widgets.h"

namespace {

TEST(EngineTypes, EveryEngineTypeIsRegisteredUnderItsName) {
  // This test builds no harness, so it registers the types itself, before the table below looks
  // each one up.
  eng::registerEngineTypes();
  auto& r = eng::Registry::instance();
  const std::pair<const char*, const eng::TypeInfo*> types[] = {
      {"Text", r.of<eng::Text>()},
      {"Image", r.of<eng::Image>()},
      {"Selectable", r.of<eng::Selectable>()},
      {"Button", r.of<eng::Button>()},
      {"InputField", r.of<eng::InputField>()},
      {"PanelGroup", r.of<eng::PanelGroup>()},
      {"ScrollView", r.of<eng::ScrollView>()},
      {"VerticalLayout", r.of<eng::VerticalLayout>()},
      {"PageLayout", r.of<eng::PageLayout>()},
      {"Rigidbody2D", r.of<eng::Rigidbody2D>()},
  };
  for (auto [name, type] : types) {
    // A null entry ends the whole test here, because the create check below dereferences it.
    ASSERT_TRUE(type) << name;
    // Compares addresses: lookup by C++ type and by name must reach the same TypeInfo, not two
    // equal ones.
    EXPECT_EQ(type, r.find(name)) << name;
    EXPECT_TRUE(type->create) << name;
  }
  // Asks by the base's registered name, so "Button" must also answer to "Selectable".
  for (const char* control : {"Button", "InputField"}) EXPECT_TRUE(r.find(control)->isA("Selectable")) << control;
  EXPECT_EQ(r.find("Rigidbody2D")->fields.count("angularDrag"), 1u);
}

}  // namespace
