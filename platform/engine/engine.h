// The engine: one scene, the frame loop and the pieces it drives (time and
// delayed steps, input, physics, the device, the preference store and the
// outside services). There is one running engine at a time; components
// reach it through the free functions at the end.
//
// Contents: Engine (scene loading, the frame, input, the parts it owns),
// then the shortcuts for components.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "device.h"
#include "prefs.h"
#include "scene.h"
#include "scheduler.h"
#include "services.h"

namespace eng {

class Renderer;
struct EngineInternals;

class Engine {
 public:
  explicit Engine(Backend& backend, std::uint32_t seed = 0);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();

  // Builds the scene from scene-file text. On failure returns the message and
  // leaves the scene empty; on success runs every awake hook.
  std::string loadScene(const std::string& json);
  // The same in steps, for a page that must never stay busy long: after
  // beginScene, each loadStep does one part (the file's outline, one
  // top-level object, the references, the awake hooks) and returns false
  // once there is nothing left; loadError then holds the message or "".
  void beginScene(std::string json);
  bool loadStep();
  const std::string& loadError() const;

  // One frame of `seconds` of real time: start hooks, physics, update hooks,
  // delayed steps, layout, end-of-frame destruction, then the drawn changes.
  void frame(float seconds);

  // When the engine next needs a frame, as the last frame and the input since
  // left it: Now while anything moves or may still change (drawn changes, a
  // tree change, input, a body awake, the keyboard open, service callbacks
  // or a condition waiting, until a few frames in a row changed nothing), At
  // `seconds` of real time from that frame (the next delayed step, in scaled
  // time: never while paused), else Input: nothing happens until the page
  // calls in. A frame may run at any time anyway; the hooks see the same.
  struct NextFrame {
    enum When { Now, At, Input };
    When when = Now;
    float seconds = 0;
  };
  NextFrame nextFrame() const;
  // The page says something the engine reads from it may have changed (an
  // alert closed, the keyboard's text, the screen turned).
  void wake();
  // Moves whenever something may have changed the game's state other than
  // the per-frame hooks: input, a wake, the canvas size, a tree change, a
  // delayed step or service callback due, a frame with the keyboard open.
  // What is worked out from that state alone (the session record) need not
  // be worked out again while it stands still.
  std::uint64_t changes() const;

  // Pointer input in canvas coordinates. A click goes out on release, never in
  // the frame of its press: if no frame ran since the press, one runs first.
  void pointerDown(Vec2 p);
  void pointerMove(Vec2 p);
  void pointerUp(Vec2 p);
  void pointerCancel();
  GameObject* selected() const;       // the event system's current selection
  GameObject* hitTest(Vec2 p) const;  // topmost object that takes a tap there

  void setCanvasSize(Vec2 size);
  void log(const std::string& line);
  const std::vector<std::string>& logLines() const;
  void clearLog();

  int random(int min, int max);  // uniform over min .. max-1
  void seed(std::uint32_t s);

  Scene& scene() { return *scene_; }
  Time& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  Device& device() { return device_; }
  Prefs& prefs() { return prefs_; }
  Services& services() { return services_; }
  Backend& backend() { return backend_; }
  Renderer& renderer();
  void setPhysicsInterpolation(bool on);
  // Headless runs that never look at the drawing can skip it.
  void setRendering(bool on);
  bool rendering() const;

 private:
  friend struct EngineInternals;
  Backend& backend_;
  std::unique_ptr<Scene> scene_;
  Time time_;
  Scheduler scheduler_;
  Device device_;
  Prefs prefs_;
  Services services_;
  // What components never touch: the renderer, input, the scene being
  // built, the log, the random source and the physics bookkeeping.
  std::unique_ptr<EngineInternals> in_;
  Engine* previous_ = nullptr;
  void physicsStep(float dt);
  void planNextFrame(bool drawn);
  void resetInput();
};

// Shortcuts for components.
inline Engine& engine() { return Engine::current(); }
inline Time& time() { return Engine::current().time(); }
inline Device& device() { return Engine::current().device(); }
inline Prefs& prefs() { return Engine::current().prefs(); }
inline Services& services() { return Engine::current().services(); }
inline void log(const std::string& line) { Engine::current().log(line); }
inline int random(int min, int max) { return Engine::current().random(min, max); }
inline StepRef after(const Component& owner, float seconds, std::function<void()> fn) {
  return Engine::current().scheduler().after(owner, seconds, std::move(fn));
}
inline StepRef when(const Component& owner, std::function<bool()> c, std::function<void()> fn) {
  return Engine::current().scheduler().when(owner, std::move(c), std::move(fn));
}

}  // namespace eng
