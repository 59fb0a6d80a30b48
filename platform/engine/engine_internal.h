// The engine's own state, shared by engine.cpp and the scene loader only;
// components never include this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "input.h"
#include "random.h"
#include "render.h"

namespace eng {

struct SceneBuild;  // scene_loader.cpp

struct EngineInternals {
  // Both in scene_loader.cpp, which knows SceneBuild.
  EngineInternals();
  ~EngineInternals();
  Renderer renderer;
  Input input;
  Random rng;
  std::unique_ptr<SceneBuild> build;
  std::vector<std::string> log;
  float physicsAccumulator = 0;
  bool interpolate = true;
  bool render = true;
  // Engine::changes, less the tree's version; at the end of the last frame;
  // frames in a row since that changed nothing; what the last frame found.
  std::uint64_t changes = 0;
  std::uint64_t changesAtEnd = 0;
  int quietFrames = 0;
  Engine::NextFrame next;
  // Active bodies, found again when the tree changes or a scene is loaded.
  std::vector<std::uint32_t> bodies;
  std::uint64_t bodiesVersion = 0;
  bool bodiesValid = false;
};

}  // namespace eng
