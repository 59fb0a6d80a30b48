#include "engine.h"

#include <algorithm>
#include <cmath>

#include "physics.h"
#include "registry.h"
#include "render.h"
#include "widgets.h"

namespace eng {

namespace {
Engine* g_current = nullptr;
constexpr float kDragStart = 10;  // canvas units a press may move and still click
}  // namespace

Scene& scene() { return Engine::current().scene(); }

// ---- scheduler ----

StepRef Scheduler::after(const Component& owner, float seconds, std::function<void()> fn) {
  steps_.push_back({next_, owner.id(), seconds, nullptr, std::move(fn)});
  return {next_++};
}

StepRef Scheduler::when(const Component& owner, std::function<bool()> condition, std::function<void()> fn) {
  steps_.push_back({next_, owner.id(), 0, std::move(condition), std::move(fn)});
  return {next_++};
}

void Scheduler::cancel(StepRef s) {
  steps_.erase(std::remove_if(steps_.begin(), steps_.end(), [&](const Step& x) { return x.id == s.id; }), steps_.end());
  running_.erase(std::remove(running_.begin(), running_.end(), s.id), running_.end());
}

bool Scheduler::pending(StepRef s) const {
  return std::any_of(steps_.begin(), steps_.end(), [&](const Step& x) { return x.id == s.id; }) ||
         std::find(running_.begin(), running_.end(), s.id) != running_.end();
}

void Scheduler::advance(float scaledDelta) {
  // Steps started while this runs wait for the next frame.
  std::vector<Step> due;
  std::vector<Step> keep;
  std::vector<Step> current;
  current.swap(steps_);
  for (auto& s : current) {
    if (!scene().component(s.owner)) continue;  // its component is gone
    bool ready;
    if (s.condition) {
      ready = s.condition();
    } else {
      s.remaining -= scaledDelta;
      ready = s.remaining <= 0;
    }
    (ready ? due : keep).push_back(std::move(s));
  }
  // Keep steps added meanwhile (none yet, as steps_ was empty) after the old ones.
  keep.insert(keep.end(), std::make_move_iterator(steps_.begin()), std::make_move_iterator(steps_.end()));
  steps_.swap(keep);
  // Due steps stay cancellable until they run: one may cancel another.
  running_.clear();
  for (auto& s : due) running_.push_back(s.id);
  for (auto& s : due) {
    auto it = std::find(running_.begin(), running_.end(), s.id);
    if (it == running_.end()) continue;
    running_.erase(it);
    if (scene().component(s.owner)) s.fn();
  }
}

// ---- languages ----

static const char* kLanguageNames[] = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown"};

const char* languageName(SystemLanguage l) { return kLanguageNames[int(l)]; }

SystemLanguage languageFromTag(const std::string& tag) {
  static const std::pair<const char*, SystemLanguage> table[] = {
      {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},        {"eu", SystemLanguage::Basque},
      {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
      {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
      {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
      {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
      {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
      {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},
      {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
      {"lt", SystemLanguage::Lithuanian}, {"nb", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
      {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
      {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
      {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
      {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
      {"vi", SystemLanguage::Vietnamese}};
  std::string primary;
  for (char c : tag) {
    if (c == '-' || c == '_') break;
    primary += char(std::tolower(static_cast<unsigned char>(c)));
  }
  if (primary == "zh") {
    std::string lower;
    for (char c : tag) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("hant") != std::string::npos || lower.find("-tw") != std::string::npos ||
        lower.find("-hk") != std::string::npos)
      return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  for (auto& [code, lang] : table)
    if (primary == code) return lang;
  return SystemLanguage::Unknown;
}

// ---- device ----

SystemLanguage Device::language() const { return languageFromTag(b_.languageTag()); }

void Device::setOrientation(Orientation o) {
  if (b_.orientation() == o) return;  // asking for the side in force changes nothing
  b_.requestOrientation(o);
}

int Device::keyboardOpen(const std::string& text) {
  // Every superseded keyboard keeps its last text for as long as the
  // engine runs: a field may read it long after (a few bytes per keyboard).
  if (keyboard_) closed_[keyboard_] = b_.keyboardText();
  b_.keyboardOpen(text);
  return ++keyboard_;
}

std::string Device::keyboardText(int handle) const {
  if (handle == keyboard_) return b_.keyboardText();
  auto it = closed_.find(handle);
  return it == closed_.end() ? "" : it->second;
}

void Device::keyboardSetText(int handle, const std::string& text) {
  if (handle == keyboard_) b_.keyboardSetText(text);
  else if (closed_.count(handle)) closed_[handle] = text;
}

// ---- preference store ----
// Format: a first line "clinko-prefs 1", one "key=value" line each, and a
// last line "end", so that a cut-off file is recognised as broken.

std::string Prefs::serialise(const std::map<std::string, int>& values) {
  std::string s = "clinko-prefs 1\n";
  for (auto& [k, v] : values) s += k + "=" + std::to_string(v) + "\n";
  return s + "end\n";
}

bool Prefs::parse(const std::string& text, std::map<std::string, int>& out) {
  out.clear();
  std::size_t pos = 0;
  std::vector<std::string> lines;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) return false;  // every line ends with a newline
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  if (lines.size() < 2 || lines.front() != "clinko-prefs 1" || lines.back() != "end") return false;
  for (std::size_t i = 1; i + 1 < lines.size(); i++) {
    const std::string& l = lines[i];
    std::size_t eq = l.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    std::string num = l.substr(eq + 1);
    if (num.empty() || num.size() > 11) return false;
    std::size_t k = (num[0] == '-') ? 1 : 0;
    if (k == num.size()) return false;
    for (std::size_t j = k; j < num.size(); j++)
      if (num[j] < '0' || num[j] > '9') return false;
    long long v = std::stoll(num);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out[l.substr(0, eq)] = int(v);
  }
  return true;
}

Prefs::Prefs(Backend& b) : b_(b) {
  auto text = b_.prefsLoad();
  if (text && !parse(*text, values_)) {
    values_.clear();
    b_.prefsSetAside();
    b_.log("preference store unreadable; set aside, starting with an empty one");
  }
}

int Prefs::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Prefs::setInt(const std::string& key, int value) {
  assert(key.find('=') == std::string::npos && key.find('\n') == std::string::npos);
  values_[key] = value;
  if (!b_.prefsSave(serialise(values_))) {
    if (persistent_) b_.log("preference store not writable; keeping settings in memory");
    persistent_ = false;
  }
}

// ---- input ----

class Input {
 public:
  std::uint32_t selected = 0;
  std::uint32_t pressed = 0;  // the control under the press
  std::uint32_t dragView = 0;
  bool down = false, dragging = false;
  Vec2 start, last;
  double lastMoveTime = 0;
  float velocityX = 0;
};

struct HitState {
  Matrix m;
  Vec2 size;
  bool blocked;
};

static bool inside(const Matrix& m, Vec2 size, Vec2 p) {
  if (m.a * m.d - m.b * m.c == 0) return false;  // collapsed (scale 0): covers no point
  Vec2 l = m.inverse().apply(p);
  return l.x >= 0 && l.y >= 0 && l.x <= size.x && l.y <= size.y;
}

static void hitWalk(const GameObject& o, const Matrix& parentM, Vec2 parentSize, bool blocked, Vec2 p,
                    const GameObject*& best) {
  if (!o.activeSelf()) return;
  const RectTransform& r = o.rect();
  Vec2 size = o.rectSize();
  Vec2 anchorRef{parentSize.x * (r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x),
                 parentSize.y * (r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y)};
  Matrix m = parentM * Matrix::translate(anchorRef + r.pos) * Matrix::rotate(r.rotation.z) *
             Matrix::scale(r.scale.x, r.scale.y) * Matrix::translate({-size.x * r.pivot.x, -size.y * r.pivot.y});
  auto* group = o.get<PanelGroup>();
  if (group && !group->blocksInput) blocked = true;
  bool in = inside(m, size, p);
  if (!blocked && in) {
    bool target = false;
    if (auto* img = o.get<Image>(); img && img->enabled && img->raycast) target = true;
    if (auto* t = o.get<Text>(); t && t->enabled && t->raycast) target = true;
    if (group && group->blocksInput) target = true;
    if (o.get<Selectable>()) target = true;
    if (target) best = &o;
  }
  if (o.get<ScrollView>() && !in) return;  // a scroll view clips its content
  for (std::size_t i = 0; i < o.childCount(); i++)
    if (GameObject* c = o.child(i)) hitWalk(*c, m, size, blocked, p, best);
}

GameObject* Engine::hitTest(Vec2 p) const {
  const GameObject* best = nullptr;
  const GameObject& root = scene_->root();
  for (std::size_t i = 0; i < root.childCount(); i++)
    if (GameObject* c = root.child(i)) hitWalk(*c, Matrix{}, scene_->canvasSize, false, p, best);
  return const_cast<GameObject*>(best);
}

template <class T>
static T* upFind(GameObject* o) {
  for (; o; o = o->parent())
    if (T* t = o->get<T>()) return t;
  return nullptr;
}

void Engine::pointerDown(Vec2 p) {
  Input& in = *input_;
  GameObject* hit = hitTest(p);
  auto* sel = upFind<Selectable>(hit);
  if (sel && !sel->interactable) sel = nullptr;
  auto* view = upFind<ScrollView>(hit);
  in.down = true;
  in.dragging = false;
  in.start = in.last = p;
  in.velocityX = 0;
  in.lastMoveTime = time_.realTime;
  in.pressed = sel ? sel->gameObject().id() : 0;
  in.selected = in.pressed;
  in.dragView = view ? view->id() : 0;
  pressFrame_ = time_.frameCount;
}

void Engine::pointerMove(Vec2 p) {
  Input& in = *input_;
  if (!in.down) return;
  Vec2 d = p - in.last;
  if (!in.dragging && in.dragView) {
    Vec2 total = p - in.start;
    if (std::fabs(total.x) > kDragStart || std::fabs(total.y) > kDragStart) in.dragging = true;
  }
  if (in.dragging) {
    if (auto* v = static_cast<ScrollView*>(scene_->component(in.dragView))) v->dragBy(d);
    double dt = time_.realTime - in.lastMoveTime;
    if (dt > 0) in.velocityX = float(d.x / dt);
    in.lastMoveTime = time_.realTime;
  }
  in.last = p;
}

void Engine::pointerUp(Vec2 p) {
  Input& in = *input_;
  if (!in.down) return;
  pointerMove(p);
  in.down = false;
  if (in.dragging) {
    if (auto* v = static_cast<ScrollView*>(scene_->component(in.dragView))) v->endDrag(in.velocityX);
    in.dragging = false;
    return;
  }
  if (!in.pressed) return;
  // Let per-frame hooks see the selection before any handler runs.
  if (time_.frameCount == pressFrame_) frame(0);
  GameObject* hit = hitTest(p);
  auto* sel = upFind<Selectable>(hit);
  if (!sel || sel->gameObject().id() != in.pressed || !sel->interactable) return;
  sel->click();
}

void Engine::resetInput() { *input_ = Input{}; }

void Engine::pointerCancel() {
  input_->down = false;
  input_->dragging = false;
}

GameObject* Engine::selected() const {
  GameObject* o = scene_->object(input_->selected);
  return (o && o->activeInHierarchy()) ? o : nullptr;
}

// ---- engine ----

Engine::Engine(Backend& backend, std::uint32_t seedValue) : backend_(backend), device_(backend), prefs_(backend) {
  previous_ = g_current;
  g_current = this;
  registerEngineTypes();
  scene_ = std::make_unique<Scene>();
  renderer_ = std::make_unique<Renderer>();
  input_ = std::make_unique<Input>();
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
  if (size.x > 0 && size.y > 0) scene_->canvasSize = size;
}

void Engine::log(const std::string& line) {
  log_.push_back(line);
  if (log_.size() > 20000) log_.erase(log_.begin(), log_.begin() + 10000);
  backend_.log(line);
}

static std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

void Engine::seed(std::uint32_t s) {
  std::uint64_t z = s + 0x9e3779b97f4a7c15ull;
  for (auto& w : rng_) {
    z += 0x9e3779b97f4a7c15ull;
    std::uint64_t x = z;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    w = std::uint32_t(x ^ (x >> 31));
  }
}

int Engine::random(int min, int max) {
  if (max <= min) return min;
  std::uint32_t range = std::uint32_t(std::int64_t(max) - min);
  std::uint32_t limit = UINT32_MAX - UINT32_MAX % range;
  for (;;) {
    // xoshiro128**
    std::uint32_t result = rotl(rng_[1] * 5, 7) * 9;
    std::uint32_t t = rng_[1] << 9;
    rng_[2] ^= rng_[0];
    rng_[3] ^= rng_[1];
    rng_[1] ^= rng_[2];
    rng_[0] ^= rng_[3];
    rng_[2] ^= t;
    rng_[3] = rotl(rng_[3], 11);
    if (result < limit) return int(std::int64_t(min) + result % range);
  }
}

void Engine::physicsStep(float dt) {
  if (!bodiesValid_ || bodiesVersion_ != scene_->treeVersion) {
    bodies_.clear();
    for (auto id : scene_->activeComponents())
      if (dynamic_cast<Rigidbody2D*>(scene_->component(id))) bodies_.push_back(id);
    bodiesVersion_ = scene_->treeVersion;
    bodiesValid_ = true;
  }
  // A step only turns its own body; it never changes the tree.
  for (auto id : bodies_)
    if (auto* rb = static_cast<Rigidbody2D*>(scene_->component(id))) rb->step(dt);
}

void Engine::frame(float seconds) {
  assert(g_current == this);
  time_.unscaledDeltaTime = seconds;
  time_.deltaTime = seconds * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.realTime += seconds;
  time_.frameCount++;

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

  physicsAccumulator_ += time_.deltaTime;
  int steps = 0;
  while (physicsAccumulator_ >= kPhysicsStep && steps < 50) {
    physicsStep(kPhysicsStep);
    physicsAccumulator_ -= kPhysicsStep;
    steps++;
  }
  if (steps == 50) physicsAccumulator_ = 0;  // a long stall: drop the backlog

  ids = scene_->activeComponents();
  version = scene_->treeVersion;
  for (auto id : ids) {
    Component* c = scene_->component(id);
    if (c && c->started() && active(*c)) c->update();
  }
  services_.runPending();
  scheduler_.advance(time_.deltaTime);
  scene_->flushDestroyed();

  if (!render_) return;
  std::string ops = renderer_->diff(*scene_, interpolate_ ? physicsAccumulator_ / kPhysicsStep : 1.0f);
  if (!ops.empty()) backend_.present(ops);
}

}  // namespace eng
