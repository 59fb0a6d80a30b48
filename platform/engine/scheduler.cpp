/*
 * Holds waiting steps in one list and, once per advance, splits them into those due and those to
 * keep, then runs the due ones. Owners are stored as ids and looked up in the current scene, so a
 * step never touches a destroyed component.
 */
#include "scheduler.h"

#include <algorithm>
#include <limits>

#include "scene.h"

namespace eng {

// Ids start at 1, so a default StepRef matches no step.
StepRef Scheduler::after(const Component& owner, float seconds, std::function<void()> fn) {
  steps_.push_back({next_, owner.id(), seconds, nullptr, std::move(fn)});
  return {next_++};
}

StepRef Scheduler::when(const Component& owner, std::function<bool()> condition, std::function<void()> fn) {
  steps_.push_back({next_, owner.id(), 0, std::move(condition), std::move(fn)});
  return {next_++};
}

// Searches waiting steps and those due but not yet run; an unknown or finished id does nothing.
void Scheduler::cancel(StepRef s) {
  steps_.erase(std::remove_if(steps_.begin(), steps_.end(), [&](const Step& x) { return x.id == s.id; }), steps_.end());
  running_.erase(std::remove(running_.begin(), running_.end(), s.id), running_.end());
}

// Already false while the step's own function runs.
bool Scheduler::pending(StepRef s) const {
  return std::any_of(steps_.begin(), steps_.end(), [&](const Step& x) { return x.id == s.id; }) ||
         std::find(running_.begin(), running_.end(), s.id) != running_.end();
}

void Scheduler::clear() {
  steps_.clear();
  running_.clear();
}

float Scheduler::nextDue() const {
  float next = std::numeric_limits<float>::infinity();
  for (auto& s : steps_)
    if (!s.condition && scene().component(s.owner)) next = std::min(next, s.remaining);
  return next;
}

bool Scheduler::dueWithin(float scaledDelta) const {
  for (auto& s : steps_) {
    if (!scene().component(s.owner)) continue;
    if (s.condition || s.remaining - scaledDelta <= 0) return true;
  }
  return false;
}

// Example: a wait of 0.03 with frames of 0.016 leaves 0.014, then -0.002, and runs on the second
// frame.
void Scheduler::advance(float scaledDelta) {
  // Steps started while this runs wait for the next frame.
  std::vector<Step> due;
  std::vector<Step> keep;
  std::vector<Step> current;
  // Conditions may add steps, which would invalidate a loop over steps_ itself.
  current.swap(steps_);
  for (auto& s : current) {
    if (!scene().component(s.owner)) continue;  // its component is gone
    bool ready;
    if (s.condition) {
      ready = s.condition();
    } else {
      s.remaining -= scaledDelta;
      ready = s.remaining <= 0;
    }
    (ready ? due : keep).push_back(std::move(s));
  }
  // Keep steps added meanwhile (none yet, as steps_ was empty) after the old ones.
  keep.insert(keep.end(), std::make_move_iterator(steps_.begin()), std::make_move_iterator(steps_.end()));
  steps_.swap(keep);
  // Due steps stay cancellable until they run: one may cancel another.
  running_.clear();
  for (auto& s : due) running_.push_back(s.id);
  for (auto& s : due) {
    auto it = std::find(running_.begin(), running_.end(), s.id);
    if (it == running_.end()) continue;
    running_.erase(it);
    // Checked again, since an earlier due step may have destroyed this owner.
    if (scene().component(s.owner)) s.fn();
  }
}

}  // namespace eng
