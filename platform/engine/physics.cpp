/*
 * Turns a body by fixed steps, each keeping its starting angle so that drawnRotation can blend
 * from it.
 */
#include "physics.h"

#include <cmath>

namespace eng {

void Rigidbody2D::step(float dt) {
  float& rot = gameObject().rect().rotation.z;
  previous_ = rot;
  moving_ = angularVelocity != 0;
  if (!moving_) return;
  angularVelocity *= 1.0f / (1.0f + dt * angularDrag);
  rot += angularVelocity * dt;
  rot = std::fmod(rot, 360.0f);
  if (std::fabs(angularVelocity) < sleepAngularVelocity) {
    slowFor_ += dt;
    if (slowFor_ >= timeToSleep) angularVelocity = 0;
  } else {
    slowFor_ = 0;
  }
}

float Rigidbody2D::drawnRotation(float t) const {
  float rot = gameObject().rect().rotation.z;
  if (!moving_) return rot;
  float d = rot - previous_;
  // Undoes the fmod wrap: 350 to 2 gives -348, corrected to 12.
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return rot - d * (1.0f - t);
}

}  // namespace eng
