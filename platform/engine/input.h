// Pointer input: the hit test, the selection, clicks and scroll drags.
// Positions are in canvas units.
#pragma once

#include <cstdint>

#include "math.h"

namespace eng {

class GameObject;
class Scene;
struct Time;

// What an object does with a tap over its box.
enum class InputFilter {
  Stop,   // takes it: a control, a panel group that blocks input, a picture or text that catches taps
  Pass,   // lets it through to what lies below; its children may still take it
  Ignore  // the object and its whole subtree take no tap (a group that does not block input)
};
InputFilter inputFilter(const GameObject& o);

// The topmost object that takes a tap at p, or null.
GameObject* hitTest(const Scene& s, Vec2 p);

class Input {
 public:
  void press(const Scene& s, const Time& t, Vec2 p);
  void move(const Scene& s, const Time& t, Vec2 p);
  // Ends a press. True when a control was pressed and may now be clicked
  // (the caller runs a frame first if none ran since the press).
  bool release(const Scene& s, const Time& t, Vec2 p);
  // Clicks the pressed control if the release is still over it.
  void click(const Scene& s, Vec2 p);
  void cancel();
  GameObject* selected(const Scene& s) const;
  std::uint64_t pressFrame() const { return pressFrame_; }

 private:
  std::uint32_t selected_ = 0;
  std::uint32_t pressed_ = 0;  // the control under the press
  std::uint32_t dragView_ = 0;
  bool down_ = false, dragging_ = false;
  Vec2 start_, last_;
  double lastMoveTime_ = 0;
  float velocityX_ = 0;
  std::uint64_t pressFrame_ = 0;
};

}  // namespace eng
