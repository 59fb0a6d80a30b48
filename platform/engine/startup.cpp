/*
 * Runs the start as a small state machine: step() does one piece and tells whether to call again,
 * run() loops until it stops, and a load error jumps straight to Done.
 */
#include "startup.h"

#include "engine.h"

namespace eng {

Startup::Startup(Engine& engine, std::string sceneText, std::function<void()> fitCanvas)
    : engine_(engine), fit_(std::move(fitCanvas)) {
  engine_.beginScene(std::move(sceneText));
}

bool Startup::step() {
  switch (stage_) {
    case Stage::Build:
      if (engine_.loadStep()) return true;
      // loadStep() returns false both when it has finished and when it has failed; the message
      // tells which.
      error_ = engine_.loadError();
      if (!error_.empty()) {
        stage_ = Stage::Done;
        return false;
      }
      fit_();
      stage_ = Stage::StartFrame;
      return true;
    case Stage::StartFrame: {
      bool rendering = engine_.rendering();
      engine_.setRendering(false);
      engine_.frame(0);
      engine_.setRendering(rendering);
    }
      fit_();
      stage_ = Stage::Done;
      return false;
    case Stage::Done: return false;
  }
  return false;
}

const std::string& Startup::run() {
  // Bounded: a scene has a step per top-level object and a few more.
  while (step()) {
  }
  return error_;
}

}  // namespace eng
