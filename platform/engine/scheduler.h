// Game time and delayed steps. Each step belongs to a component and is
// dropped if that component dies. Waits count scaled game time: a pause
// stretches them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class Component;

struct Time {
  float timeScale = 1;
  float deltaTime = 0;  // scaled seconds of the current frame
  float unscaledDeltaTime = 0;
  double time = 0;  // scaled seconds since start
  double realTime = 0;
  std::uint64_t frameCount = 0;
  int targetFrameRate = 60;
};

struct StepRef {
  std::uint64_t id = 0;
};

class Scheduler {
 public:
  StepRef after(const Component& owner, float seconds, std::function<void()> fn);
  StepRef when(const Component& owner, std::function<bool()> condition, std::function<void()> fn);
  void cancel(StepRef s);
  bool pending(StepRef s) const;
  void advance(float scaledDelta);
  // Scaled seconds until the next timed step is due (0 or less: due now);
  // infinity when none waits. Conditions (when) are not counted: they are
  // looked at on every frame that runs.
  float nextDue() const;
  // A step would run in a frame of scaledDelta: a timed one falls due, or a
  // condition is waiting to be looked at.
  bool dueWithin(float scaledDelta) const;
  void clear();  // drops every step (the scene was replaced)
  std::size_t count() const { return steps_.size(); }

 private:
  struct Step {
    std::uint64_t id;
    std::uint32_t owner;
    float remaining;
    std::function<bool()> condition;
    std::function<void()> fn;
  };
  std::vector<Step> steps_;
  std::vector<std::uint64_t> running_;  // due this frame, not run yet
  std::uint64_t next_ = 1;
};

}  // namespace eng
