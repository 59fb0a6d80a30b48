// Headless harness: loads a scene, runs frames at a fixed step, taps objects
// by name, types into the on-screen keyboard and reads widgets and the log.
// Tests and the command-line tools drive the game through it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "../engine/engine.h"
#include "../engine/startup.h"
#include "../engine/widgets.h"
#include "native_backend.h"

namespace eng {

struct HarnessOptions {
  std::filesystem::path dataRoot;   // empty: findDataRoot
  std::filesystem::path prefsFile;  // empty: an in-memory store
  std::string language = "en-US";
  std::string model = "Native";
  std::uint32_t seed = 1;
  float step = 1.0f / 30;   // seconds per frame
  Vec2 portrait{360, 640};  // canvas of the device held upright
};

class Harness {
 public:
  explicit Harness(const HarnessOptions& o = {});
  ~Harness();

  // Starts the app on a scene from text, or on the data root's scene.json
  // when empty, as the browser does (eng::Startup): the scene is built, then
  // one frame runs the start hooks without drawing. Returns "" or the
  // loader's message.
  std::string load(const std::string& sceneText = "");
  // Only builds the scene (awake hooks, no start frame), for tests of the
  // engine's hook order.
  std::string loadScene(const std::string& sceneText);

  void frames(int n = 1);
  void run(float seconds);  // frames at the fixed step for this long

  // A tap: press, one frame, release (the click), one frame. Returns false
  // when the object is not found or another object lies on top of it.
  bool tap(const std::string& name);
  bool tapAt(Vec2 p);
  void type(const std::string& text);  // the keyboard's text becomes `text`
  void closeKeyboard();

  GameObject* find(const std::string& name) const;
  Text* text(const std::string& name) const;
  float alpha(const std::string& name) const;  // effective: nested groups multiply
  bool blocks(const std::string& name) const;  // whether taps on it are caught by it or its children
  bool logHas(const std::string& line) const;
  std::size_t logCount(const std::string& line) const;

  NativeBackend backend;
  std::unique_ptr<Engine> engine;
  HarnessOptions options;

 private:
  void fitCanvas();
};

}  // namespace eng
