// The app's start, the same in both builds: the scene is built in short
// steps (the file's outline, one top-level object each, the references, the
// awake hooks), the canvas is fitted to the screen, then one frame runs the
// start hooks and the first updates without drawing, so that the first drawn
// frame only draws, and the canvas is fitted again (a start hook may have
// turned the screen). The browser runs one step per task, so that a slow
// phone is never kept busy long; natively it all runs in one go.
#pragma once

#include <functional>
#include <string>

namespace eng {

class Engine;

class Startup {
 public:
  // fitCanvas tells the engine the screen's size in canvas units.
  Startup(Engine& engine, std::string sceneText, std::function<void()> fitCanvas);
  // One step; false once there is nothing left (see error()).
  bool step();
  // Every step at once. Returns "" or what stopped the start.
  const std::string& run();
  bool done() const { return stage_ == Stage::Done; }
  const std::string& error() const { return error_; }

 private:
  enum class Stage { Build, StartFrame, Done };
  Engine& engine_;
  std::function<void()> fit_;
  Stage stage_ = Stage::Build;
  std::string error_;
};

}  // namespace eng
