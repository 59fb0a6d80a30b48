// The offline stand-ins for the outside services: their answers come on a
// later frame and belong to a component.

#include "engine_fixture.h"

namespace {

using namespace enginetest;

class EngineServices : public EngineTest {
 protected:
  void SetUp() override {
    load(R"({"objects":[{"name":"A","components":[{"type":"EngineTestProbe","tag":"a"}]},
                        {"name":"B","components":[{"type":"EngineTestProbe","tag":"b"}]}]})");
  }
  void frame(float s = 0.25f) { h.engine->frame(s); }
};

// Service answers come on a later frame and belong to a component, as steps do.
TEST_F(EngineServices, ServiceCallbacksOfADeadOwnerNeverRun) {
  frame();
  auto& services = h.engine->services();
  std::vector<std::string> ran;
  services.consent.update(*probe("A"), false, [&](auto) { ran.push_back("consent A"); });
  services.consent.update(*probe("B"), false, [&](auto) { ran.push_back("consent B"); });
  services.ads.initialize(*probe("B"), [&](const eng::InitStatus&) { ran.push_back("ads B"); });
  services.social.init(
      *probe("B"), [&] { ran.push_back("init B"); }, [&](bool) { ran.push_back("hide B"); });
  scene().destroy(h.find("B"));
  scene().flushDestroyed();  // as at the end of a frame, before the answers come
  frame();
  frame();
  services.social.notifyShown(false);
  EXPECT_EQ(ran, std::vector<std::string>{"consent A"});
  EXPECT_TRUE(services.social.isInitialized()) << "the SDK itself starts whoever asked";
}

}  // namespace
