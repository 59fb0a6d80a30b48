// Offers controls the two landscape sides, so that the phone can face the
// other half of the table.
#pragma once

#include "platform/engine/scene.h"

class ForceLandscape : public eng::Component {
 public:
  void ForceLandscapeLeft();
  void ForceLandscapeRight();
  // One control for both: turns to the side opposite to the one shown.
  void ForceLandscapeOtherSide();
};

void registerForceLandscape();
