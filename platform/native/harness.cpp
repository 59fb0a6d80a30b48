/*
 * Drives an engine without a screen: the constructor fills the backend before building the engine
 * on it, then taps go in as pointer events with a frame run between press and release. Objects are
 * looked up by name at each call, so nothing here holds on to one between calls. The queries read
 * widgets and the log directly.
 */
#include "harness.h"

#include <algorithm>

namespace eng {

Harness::Harness(const HarnessOptions& o) : options(o) {
  backend.dataRoot = o.dataRoot.empty() ? findDataRoot(nullptr) : o.dataRoot;
  backend.prefsFile = o.prefsFile;
  backend.language = o.language;
  backend.model = o.model;
  engine = std::make_unique<Engine>(backend, o.seed);
  fitCanvas();
}

// Ends the engine while the backend it was built on still exists.
Harness::~Harness() { engine.reset(); }

void Harness::fitCanvas() {
  Vec2 p = options.portrait;
  bool landscape = backend.orientation() != Orientation::Portrait;
  // Turned, 360 by 640 becomes 640 by 360.
  engine->setCanvasSize(landscape ? Vec2{p.y, p.x} : p);
}

std::string Harness::load(const std::string& sceneText) {
  std::string text = sceneText;
  if (text.empty()) {
    FileText f = readDataFile(backend.dataRoot / "scene.json");
    if (!f.ok()) return (backend.dataRoot / "scene.json").string() + ": " + f.error;
    text = std::move(f.text);
  }
  std::string err = engine->loadScene(text);
  fitCanvas();
  return err;
}

void Harness::frames(int n) {
  for (int i = 0; i < n; i++) {
    engine->frame(options.step);
    fitCanvas();  // the screen follows orientation requests
  }
}

void Harness::run(float seconds) {
  // Rounded, not cut, so that a quotient just under 30 still gives 30 frames, which is one second
  // at the default step.
  int n = int(seconds / options.step + 0.5f);
  frames(std::max(1, n));
}

bool Harness::tapAt(Vec2 p) {
  engine->pointerDown(p);
  frames(1);
  engine->pointerUp(p);
  frames(1);
  return true;
}

bool Harness::tap(const std::string& name) {
  GameObject* o = find(name);
  if (!o) return false;
  Vec2 s = o->rectSize();
  Vec2 centre = o->worldMatrix().apply({s.x / 2, s.y / 2});
  GameObject* hit = engine->hitTest(centre);
  bool onTop = false;
  for (GameObject* h = hit; h; h = h->parent())
    if (h == o) onTop = true;
  // A tap on a control's own child counts as a tap on the control.
  for (GameObject* h = o; h && !onTop; h = h->parent())
    if (h == hit) onTop = o->get<Selectable>() == nullptr;
  // The hit test comes before the tap, which may change the scene. The tap goes out even when
  // something covers the object; only the result tells.
  tapAt(centre);
  return onTop;
}

void Harness::type(const std::string& t) { backend.keyboard = t; }

void Harness::closeKeyboard() { backend.keyboardShown = false; }

GameObject* Harness::find(const std::string& name) const { return engine->scene().find(name); }

Text* Harness::text(const std::string& name) const {
  GameObject* o = find(name);
  return o ? o->getInChildren<Text>() : nullptr;
}

float Harness::alpha(const std::string& name) const {
  GameObject* o = find(name);
  if (!o) return 0;
  float a = 1;
  for (GameObject* g = o; g; g = g->parent())
    if (auto* pg = g->get<PanelGroup>()) a *= pg->alpha;
  return a;
}

bool Harness::blocks(const std::string& name) const {
  GameObject* o = find(name);
  if (!o) return false;
  // One group that lets taps through, on the object or above it, decides the answer; without
  // groups it is true.
  for (GameObject* g = o; g; g = g->parent())
    if (auto* pg = g->get<PanelGroup>(); pg && !pg->blocksInput) return false;
  return true;
}

bool Harness::logHas(const std::string& line) const { return logCount(line) > 0; }

std::size_t Harness::logCount(const std::string& line) const {
  auto& l = engine->logLines();
  // Compares whole lines; a part of one does not count.
  return std::size_t(std::count(l.begin(), l.end(), line));
}

}  // namespace eng
