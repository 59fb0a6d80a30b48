// When the engine next needs a frame: at once while something moves or may
// still change, at the next delayed step, or only on input.

#include "engine_fixture.h"
#include "platform/engine/physics.h"

namespace {

using namespace enginetest;
using Next = eng::Engine::NextFrame;

class EngineNextFrame : public EngineTest {
 protected:
  void SetUp() override {
    load(R"({"objects":[{"name":"A","components":[{"type":"EngineTestProbe","tag":"a"}]},
                        {"name":"Bottle","rect":{"size":[40,120]},
                         "components":[{"type":"Image"},{"type":"Rigidbody2D","angularDrag":1.3}]}]})");
  }
  Next next() const { return h.engine->nextFrame(); }
  // Frames until the engine rests, at most `limit`; how many ran.
  int framesToRest(int limit = 30) {
    int n = 0;
    while (n < limit && next().when == Next::Now) {
      h.frames(1);
      n++;
    }
    return n;
  }
  eng::Rigidbody2D* body() { return h.find("Bottle")->get<eng::Rigidbody2D>(); }
};

TEST_F(EngineNextFrame, RestsAFewFramesAfterEachChange) {
  EXPECT_EQ(next().when, Next::Now) << "nothing drawn yet";
  EXPECT_LT(framesToRest(), 30);
  EXPECT_EQ(next().when, Next::Input);

  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a tree change", [&] { h.find("A")->setActive(false); }},
      {"a drawn change", [&] { h.find("Bottle")->rect().pos.x = 10; }},
      {"a press",
       [&] {
         h.engine->pointerDown({500, 500});
       }},
      {"a wake from the page", [&] { h.engine->wake(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    h.frames(1);
    EXPECT_EQ(next().when, Next::Now);
    int n = framesToRest();
    EXPECT_GE(n, 2) << "a hook reacting to the change gets its frames";
    EXPECT_LE(n, 5);
    EXPECT_EQ(next().when, Next::Input);
  }
}

TEST_F(EngineNextFrame, NowWhileABodyTurnsUnlessPaused) {
  framesToRest();
  body()->setAngularVelocity(-800);
  h.frames(1);
  int turning = 0;
  while (body()->angularVelocity != 0 && turning < 30 * 60) {
    ASSERT_EQ(next().when, Next::Now);
    h.frames(1);
    turning++;
  }
  EXPECT_GT(turning, 30) << "the spin lasts a while";
  EXPECT_LE(framesToRest(), 5) << "it rests soon after the body sleeps";
  EXPECT_EQ(next().when, Next::Input);

  // A paused body does not move: nothing to draw.
  body()->setAngularVelocity(-800);
  h.engine->time().timeScale = 0;
  h.frames(1);
  EXPECT_LE(framesToRest(), 5);
  EXPECT_EQ(next().when, Next::Input);
  h.engine->time().timeScale = 1;
}

TEST_F(EngineNextFrame, AtTheNextDelayedStepInRealTime) {
  framesToRest();
  bool ran = false;
  struct Case {
    float scale, seconds;
    Next::When when;
  } cases[] = {
      {1, 2, Next::At},
      {0.5f, 4, Next::At},  // half speed: twice as long
      {0, 0, Next::Input},  // paused: it never comes
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.scale);
    h.engine->time().timeScale = c.scale;
    eng::StepRef s = eng::after(*probe("A"), 2.0f, [&] { ran = true; });
    h.frames(1);  // the frame of the call that asked for it
    framesToRest();
    EXPECT_EQ(next().when, c.when);
    // Less the few frames that ran since it was asked for.
    if (c.when == Next::At) {
      EXPECT_LE(next().seconds, c.seconds);
      EXPECT_GT(next().seconds, c.seconds - 0.5f);
    }
    h.engine->scheduler().cancel(s);
    h.frames(1);
  }
  h.engine->time().timeScale = 1;

  // Woken when it is due, by a frame of all the time that passed: it runs.
  eng::after(*probe("A"), 2.0f, [&] { ran = true; });
  h.frames(1);
  framesToRest();
  ASSERT_EQ(next().when, Next::At);
  h.engine->frame(next().seconds);
  EXPECT_TRUE(ran);
}

}  // namespace
