// The rigid body: a spun bottle comes to rest.
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine_fixture.h"
#include "platform/engine/physics.h"

namespace {

using namespace enginetest;
using nlohmann::json;

// ---------------------------------------------------------------- physics

// The bottle's drag: from data/scene.json when there is one.
float bottleDrag() {
  // Falls back to 1.3 when the file is absent, is not JSON or holds no numeric angularDrag on a
  // Rigidbody2D. With several such bodies the last one visited wins.
  std::ifstream in(fs::path(CLINKO_DATA_DIR) / "scene.json");
  if (!in) return 1.3f;
  // With exceptions off, a malformed file gives a discarded value that is neither object nor
  // array, so walk leaves the default alone.
  json doc = json::parse(in, nullptr, false);
  float drag = 1.3f;
  // A std::function, because the lambda has to call itself by name.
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
  const float steps[] = {1.0f / 60, 1.0f / 30, 0.1f};
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(steps[k]);
    h.options.step = steps[k];
    ASSERT_EQ(h.load(R"({"objects":[{"name":"Bottle","rect":{"size":[40,120]},
        "components":[{"type":"Image"},{"type":"Rigidbody2D","angularDrag":)" +
                     std::to_string(drag) + "}]}]}"),
              "");
    h.frames(1);
    auto* rb = h.find("Bottle")->get<eng::Rigidbody2D>();
    rb->setAngularVelocity(-1500);
    double t0 = h.engine->time().time;
    int frames = 0;
    // Compares with exactly zero, so a speed that merely shrinks towards it would run into the cap
    // of 3600 frames and fail the check below. The cap counts frames: 60 s of engine time at 1/60,
    // 360 s at 0.1.
    while (rb->angularVelocity != 0.0f && frames < 60 * 60) {
      h.frames(1);
      frames++;
    }
    ASSERT_EQ(rb->angularVelocity, 0.0f);
    restTimes[k] = h.engine->time().time - t0;
    // At rest it stays put and the page gets nothing more.
    float rot = h.find("Bottle")->rect().rotation.z;
    // Lets the last turn reach the page before presents is counted.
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
  // Rest is noticed at the end of a frame, so a long frame can add up to its own length, here 0.1
  // s; one physics step is allowed on top.
  EXPECT_NEAR(restTimes[2], restTimes[0], steps[2] + eng::kPhysicsStep);
}

}  // namespace
