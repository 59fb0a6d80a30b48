#include "layout.h"

#include <cmath>

#include "scene.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_math.h>
#endif

namespace eng {

// The web build turns through the browser's Math.cos and Math.sin: the C
// library's float versions bring a 2.7 KB table and 2 KB of code for angles
// of millions of turns, which a placement never has.
Matrix Matrix::rotate(float degrees) {
  float r = -degrees * 3.14159265358979f / 180.0f;
#ifdef __EMSCRIPTEN__
  float cs = float(emscripten_math_cos(r)), sn = float(emscripten_math_sin(r));
#else
  float cs = std::cos(r), sn = std::sin(r);
#endif
  return {cs, sn, -sn, cs, 0, 0};
}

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
