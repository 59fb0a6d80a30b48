/*
 * Passes landscape requests straight to the device and keeps no state of its own, so switching
 * sides goes by the orientation the device reports at that moment.
 */
#include "Scripts/ForceLandscape.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

void ForceLandscape::ForceLandscapeLeft() { eng::device().setOrientation(eng::Orientation::LandscapeLeft); }

void ForceLandscape::ForceLandscapeRight() { eng::device().setOrientation(eng::Orientation::LandscapeRight); }

// Only LandscapeLeft leads to the right side. Any other reading, portrait included, leads to the
// left.
void ForceLandscape::ForceLandscapeOtherSide() {
  if (eng::device().orientation() == eng::Orientation::LandscapeLeft) ForceLandscapeRight();
  else ForceLandscapeLeft();
}

void registerForceLandscape() {
  eng::TypeBuilder<ForceLandscape>("ForceLandscape")
      .handler<&ForceLandscape::ForceLandscapeLeft>("ForceLandscapeLeft")
      .handler<&ForceLandscape::ForceLandscapeRight>("ForceLandscapeRight")
      .handler<&ForceLandscape::ForceLandscapeOtherSide>("ForceLandscapeOtherSide");
}
