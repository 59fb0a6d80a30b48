// The scene file: Engine::loadScene on the input with every game type
// registered, then frames, a tap on each control, taps at fixed points and
// at points taken from the input, and a drag across each scroll view, with
// the game fixtures as data.
#include "Scripts/GameScript.h"
#include "Scripts/register.h"
#include "fuzz_common.h"
#include "json_mutator.h"
#include "platform/native/harness.h"

namespace {

// Canvas points at the centres of the active objects that hold a T.
template <class T>
std::vector<eng::Vec2> centresOf(eng::Scene& scene, std::size_t most) {
  std::vector<std::uint32_t> ids;
  scene.collectActive(ids);
  std::vector<eng::Vec2> out;
  for (auto id : ids) {
    if (out.size() == most) break;
    if (auto* c = eng::as<T>(scene.component(id))) {
      eng::GameObject& o = c->gameObject();
      eng::Vec2 s = o.rectSize();
      out.push_back(o.worldMatrix().apply({s.x / 2, s.y / 2}));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = (registerGameTypes(), true);
  (void)once;
  if (size == 0) return 0;  // Harness::load would read the data folder's scene instead
  std::string text(reinterpret_cast<const char*>(data), size);

  GameScript::inGame = false;
  eng::HarnessOptions o;
  o.dataRoot = fuzz::gameData();
  o.seed = std::uint32_t(size);
  eng::Harness h(o);
  std::string err = h.load(text);
  if (!err.empty()) {
    FUZZ_CHECK(h.engine->scene().root().childCount() == 0);  // a failed load leaves the scene empty
    return 0;
  }
  h.frames(2);

  for (auto p : centresOf<eng::Selectable>(h.engine->scene(), 24)) {
    h.tapAt(p);
    h.backend.keyboard += "typed";  // an open keyboard gets text
  }
  eng::Vec2 c = h.engine->scene().canvasSize;
  std::vector<eng::Vec2> points = {{c.x / 2, c.y / 2}, {c.x / 4, c.y / 4}, {c.x * 3 / 4, c.y * 3 / 4}, {5, 5}};
  for (std::size_t i = 0; i < 2 && size >= 2 * (i + 1); i++)  // two from the last bytes of the input
    points.push_back({c.x * data[size - 1 - 2 * i] / 255.0f, c.y * data[size - 2 - 2 * i] / 255.0f});
  for (auto p : points) h.tapAt(p);

  // A quick flick left, then a slow drag down, over each scroll view.
  for (auto p : centresOf<eng::ScrollView>(h.engine->scene(), 4)) {
    h.engine->pointerDown(p);
    h.frames(1);
    h.engine->pointerMove({p.x - 120, p.y});
    h.engine->pointerUp({p.x - 120, p.y});
    h.frames(1);
    h.engine->pointerDown(p);
    h.frames(1);
    h.engine->pointerMove({p.x, p.y + 60});
    h.frames(4);
    h.engine->pointerUp({p.x, p.y + 90});
    h.frames(1);
  }
  h.frames(2);
  return 0;
}
