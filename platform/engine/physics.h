// 2D rigid body for a turning picture (the bottle). It only turns: angular
// velocity in degrees per second, positive counter-clockwise on screen.
//
// Integration runs on a fixed step of kPhysicsStep seconds of scaled time.
// Each step the velocity is multiplied by 1 / (1 + step * angularDrag) and
// the rotation advances by velocity * step. Rest rule: once the speed stays
// below sleepAngularVelocity for timeToSleep seconds the body sleeps and its
// angular velocity reads exactly 0.
#pragma once

#include "scene.h"

namespace eng {

constexpr float kPhysicsStep = 0.02f;

class Rigidbody2D : public Component {
 public:
  float angularVelocity = 0;
  float angularDrag = 0.05f;
  float sleepAngularVelocity = 2.0f;
  float timeToSleep = 0.5f;

  void setAngularVelocity(float w) {
    angularVelocity = w;
    slowFor_ = 0;
  }
  void step(float dt);
  // Rotation to draw between two physics steps (t in 0..1 of the next step).
  float drawnRotation(float t) const;
  // Turning, or still to be drawn where its last step left it.
  bool awake() const { return angularVelocity != 0 || moving_; }

 private:
  float slowFor_ = 0;
  float previous_ = 0;
  bool moving_ = false;
};

}  // namespace eng
