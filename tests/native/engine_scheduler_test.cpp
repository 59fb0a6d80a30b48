// Delayed steps: scaled time, owners that die, cancelling.

#include "engine_fixture.h"

namespace {

using namespace enginetest;

// ---------------------------------------------------------------- scheduler

class EngineScheduler : public EngineTest {
 protected:
  void SetUp() override {
    load(R"({"objects":[{"name":"A","components":[{"type":"EngineTestProbe","tag":"a"}]},
                        {"name":"B","components":[{"type":"EngineTestProbe","tag":"b"}]}]})");
  }
  void frame(float s = 0.25f) { h.engine->frame(s); }
};

TEST_F(EngineScheduler, WaitsCountScaledTime) {
  struct Case {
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
    h.engine->time().timeScale = 1;
    frame();
    int start = int(h.engine->time().frameCount);
    int ranAt = -1;
    eng::after(*probe("A"), 1.0f, [&] { ranAt = int(eng::time().frameCount) - start; });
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
  bool ran = false, ready = false;
  eng::after(*probe("B"), 0.5f, [&] { ran = true; });
  eng::when(
      *probe("B"), [&] { return ready; }, [&] { ran = true; });
  scene().destroy(h.find("B"));
  frame();  // B goes at the end of this frame, before its steps are due
  ready = true;
  for (int i = 0; i < 8; i++) frame();
  EXPECT_FALSE(ran);
  EXPECT_EQ(h.engine->scheduler().count(), 0u) << "dead steps are dropped, not kept";
}

TEST_F(EngineScheduler, StepOfAComponentOfAReplacedSceneNeverRuns) {
  frame();
  bool ran = false;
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
  eng::StepRef second;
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
  EXPECT_EQ(h.engine->scheduler().count(), 0u);
}

}  // namespace
