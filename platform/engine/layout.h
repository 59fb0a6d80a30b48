// The box maths of a placement: where an object's box lies in its parent's
// box. The scene, the hit test and the renderer all place objects through
// this one function, so what is drawn and what takes a tap never disagree.
#pragma once

#include "math.h"

namespace eng {

struct RectTransform;

struct Box {
  Vec2 size;      // resolved width and height
  Vec2 pivotPos;  // the pivot, in the parent's box
  Vec2 topLeft;   // the box's corner before rotation and scale, in the parent's box
};

// The anchors are fractions of the parent's box, the pivot a fraction of this
// one; `pos` is the pivot's offset from the anchors' reference point.
Box layoutBox(const RectTransform& r, Vec2 parentSize);

// The object's own box (origin top-left) to its parent's box: rotation and
// scale turn about the pivot.
Matrix boxMatrix(const RectTransform& r, const Box& box);

}  // namespace eng
