// The engine: input handed to eng::Input, construction and the current
// engine, the log and the random source, then the frame loop.
// Sections: input, engine, frame.
#include "engine.h"

#include <cassert>
#include <cmath>

#include "engine_internal.h"
#include "physics.h"
#include "registry.h"
#include "types.h"
#include "widgets.h"

namespace eng {

namespace {
Engine* g_current = nullptr;
}  // namespace

Scene& scene() { return Engine::current().scene(); }

// ---- input ----

// A change from outside the frames (input, the page): the frames after it
// run at once, and what is worked out from the game's state is worked out again.
void Engine::wake() {
  in_->changes++;
  in_->next = {};
}

void Engine::pointerDown(Vec2 p) {
  wake();
  in_->input.press(*scene_, time_, p);
}

void Engine::pointerMove(Vec2 p) {
  wake();
  in_->input.move(*scene_, time_, p);
}

void Engine::pointerUp(Vec2 p) {
  wake();
  if (!in_->input.release(*scene_, time_, p)) return;
  // Let per-frame hooks see the selection before any handler runs.
  if (time_.frameCount == in_->input.pressFrame()) frame(0);
  in_->input.click(*scene_, p);
}

void Engine::pointerCancel() {
  wake();
  in_->input.cancel();
}

GameObject* Engine::selected() const { return in_->input.selected(*scene_); }

GameObject* Engine::hitTest(Vec2 p) const { return eng::hitTest(*scene_, p); }

void Engine::resetInput() { in_->input = Input{}; }

// ---- engine ----

Engine::Engine(Backend& backend, std::uint32_t seedValue)
    : backend_(backend), device_(backend), prefs_(backend), in_(new EngineInternals) {
  previous_ = g_current;
  g_current = this;
  registerEngineTypes();
  scene_ = std::make_unique<Scene>();
  seed(seedValue);
}

Engine::~Engine() {
  scene_.reset();
  g_current = previous_;
}

Engine& Engine::current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

void Engine::setCanvasSize(Vec2 size) {
  if (!(size.x > 0 && size.y > 0) || (size.x == scene_->canvasSize.x && size.y == scene_->canvasSize.y)) return;
  scene_->canvasSize = size;
  wake();
}

void Engine::log(const std::string& line) {
  auto& log = in_->log;
  log.push_back(line);
  if (log.size() > 20000) log.erase(log.begin(), log.begin() + 10000);
  backend_.log(line);
}

void Engine::seed(std::uint32_t s) { in_->rng.reseed(s); }

int Engine::random(int min, int max) { return in_->rng.range(min, max); }

const std::vector<std::string>& Engine::logLines() const { return in_->log; }
void Engine::clearLog() { in_->log.clear(); }
Renderer& Engine::renderer() { return in_->renderer; }
void Engine::setPhysicsInterpolation(bool on) { in_->interpolate = on; }
void Engine::setRendering(bool on) { in_->render = on; }
bool Engine::rendering() const { return in_->render; }

// ---- frame ----

namespace {

const std::vector<std::uint32_t>& activeBodies(EngineInternals& in, Scene& scene) {
  if (!in.bodiesValid || in.bodiesVersion != scene.treeVersion) {
    in.bodies.clear();
    for (auto id : scene.activeComponents())
      if (as<Rigidbody2D>(scene.component(id))) in.bodies.push_back(id);
    in.bodiesVersion = scene.treeVersion;
    in.bodiesValid = true;
  }
  return in.bodies;
}

// Frames that change nothing before the engine rests: a hook that reacts to
// another's state (later in tree order, or to a step's) has run by then.
constexpr int kQuietFrames = 3;

}  // namespace

void Engine::physicsStep(float dt) {
  // A step only turns its own body; it never changes the tree.
  for (auto id : activeBodies(*in_, *scene_))
    if (auto* rb = static_cast<Rigidbody2D*>(scene_->component(id))) rb->step(dt);
}

std::uint64_t Engine::changes() const { return in_->changes + scene_->treeVersion; }

Engine::NextFrame Engine::nextFrame() const { return in_->next; }

void Engine::planNextFrame(bool drawn) {
  EngineInternals& in = *in_;
  std::uint64_t now = changes();
  bool changed = drawn || now != in.changesAtEnd;
  in.changesAtEnd = now;
  in.quietFrames = changed ? 0 : in.quietFrames + 1;
  bool moving = false;
  if (time_.timeScale != 0)
    for (auto id : activeBodies(in, *scene_))
      if (auto* rb = static_cast<Rigidbody2D*>(scene_->component(id)); rb && rb->awake()) moving = true;
  in.next = {};
  if (in.quietFrames < kQuietFrames || moving || services_.hasPending() || (in.render && in.renderer.pending())) return;
  float due = scheduler_.nextDue();
  if (due <= 0) return;
  if (time_.timeScale > 0 && std::isfinite(due)) {
    in.next = {NextFrame::At, due / time_.timeScale};
  } else {
    in.next = {NextFrame::Input, 0};
  }
}

void Engine::frame(float seconds) {
  assert(g_current == this);
  time_.unscaledDeltaTime = seconds;
  time_.deltaTime = seconds * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.realTime += seconds;
  time_.frameCount++;
  // What this frame's steps and the keyboard may change counts as a change
  // before any hook runs (steps started by this frame's hooks do not).
  if (scheduler_.dueWithin(time_.deltaTime) || device_.keyboardVisible()) in_->changes++;

  // While the tree is as it was when the list was made, every listed
  // component is active in the hierarchy; a hook may change that.
  std::vector<std::uint32_t> ids = scene_->activeComponents();
  std::uint64_t version = scene_->treeVersion;
  auto active = [&](const Component& c) {
    return scene_->treeVersion == version || c.gameObject().activeInHierarchy();
  };
  for (auto id : ids) {
    Component* c = scene_->component(id);
    if (c && c->awoken() && !c->started() && active(*c)) {
      c->started_ = true;
      c->start();
    }
  }

  float& accumulator = in_->physicsAccumulator;
  accumulator += time_.deltaTime;
  int steps = 0;
  while (accumulator >= kPhysicsStep && steps < 50) {
    physicsStep(kPhysicsStep);
    accumulator -= kPhysicsStep;
    steps++;
  }
  if (steps == 50) accumulator = 0;  // a long stall: drop the backlog

  ids = scene_->activeComponents();
  version = scene_->treeVersion;
  for (auto id : ids) {
    Component* c = scene_->component(id);
    if (c && c->started() && active(*c)) c->update();
  }
  if (services_.hasPending()) in_->changes++;
  services_.runPending();
  scheduler_.advance(time_.deltaTime);
  scene_->flushDestroyed();

  std::string ops;
  if (in_->render)
    ops = in_->renderer.diff(*scene_, in_->interpolate ? accumulator / kPhysicsStep : 1.0f, time_.timeScale);
  planNextFrame(!ops.empty());
  if (!ops.empty()) backend_.present(ops);
}

}  // namespace eng
