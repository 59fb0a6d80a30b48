/*
 * Resolves a placement in two steps: layoutBox turns anchors, size and pivot into a box, and
 * boxMatrix needs that same box to map local points into the parent.
 */
#include "layout.h"

#include "scene.h"

namespace eng {

Box layoutBox(const RectTransform& r, Vec2 parentSize) {
  Box b;
  // Anchors 0 and 1 with size.x -20 in a 200-wide parent give 180.
  b.size = {(r.anchorMax.x - r.anchorMin.x) * parentSize.x + r.size.x,
            (r.anchorMax.y - r.anchorMin.y) * parentSize.y + r.size.y};
  Vec2 anchorRef{parentSize.x * (r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x),
                 parentSize.y * (r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y)};
  b.pivotPos = anchorRef + r.pos;
  b.topLeft = {b.pivotPos.x - b.size.x * r.pivot.x, b.pivotPos.y - b.size.y * r.pivot.y};
  return b;
}

Matrix boxMatrix(const RectTransform& r, const Box& box) {
  return Matrix::translate(box.pivotPos) * Matrix::rotate(r.rotation.z) * Matrix::scale(r.scale.x, r.scale.y) *
         Matrix::translate({-box.size.x * r.pivot.x, -box.size.y * r.pivot.y});
}

}  // namespace eng
