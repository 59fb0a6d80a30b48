// The hit test (what each object does with a tap, the topmost taker) and
// the press, drag and click of eng::Input.
// Sections: hit test, press and release.
#include "input.h"

#include <cmath>

#include "layout.h"
#include "scheduler.h"
#include "widgets.h"

namespace eng {

// ---- hit test ----

namespace {

constexpr float kDragStart = 10;  // canvas units a press may move and still click

bool inside(const Matrix& m, Vec2 size, Vec2 p) {
  if (m.a * m.d - m.b * m.c == 0) return false;  // collapsed (scale 0): covers no point
  Vec2 l = m.inverse().apply(p);
  return l.x >= 0 && l.y >= 0 && l.x <= size.x && l.y <= size.y;
}

// Later objects lie on top: the walk keeps the last one that takes the tap.
// `ignored` is set under a group that lets every tap through.
void hitWalk(const GameObject& o, const Matrix& parentM, Vec2 parentSize, bool ignored, Vec2 p,
             const GameObject*& topmost) {
  if (!o.activeSelf()) return;
  Box box = layoutBox(o.rect(), parentSize);
  Matrix m = parentM * boxMatrix(o.rect(), box);
  InputFilter filter = inputFilter(o);
  if (filter == InputFilter::Ignore) ignored = true;
  bool over = inside(m, box.size, p);
  if (!ignored && over && filter == InputFilter::Stop) topmost = &o;
  if (o.get<ScrollView>() && !over) return;  // a scroll view clips its content
  for (std::size_t i = 0; i < o.childCount(); i++)
    if (GameObject* c = o.child(i)) hitWalk(*c, m, box.size, ignored, p, topmost);
}

template <class T>
T* upFind(GameObject* o) {
  for (; o; o = o->parent())
    if (T* t = o->get<T>()) return t;
  return nullptr;
}

}  // namespace

InputFilter inputFilter(const GameObject& o) {
  if (auto* group = o.get<PanelGroup>()) return group->blocksInput ? InputFilter::Stop : InputFilter::Ignore;
  if (o.get<Selectable>()) return InputFilter::Stop;
  if (auto* img = o.get<Image>(); img && img->enabled && img->raycast) return InputFilter::Stop;
  if (auto* t = o.get<Text>(); t && t->enabled && t->raycast) return InputFilter::Stop;
  return InputFilter::Pass;
}

GameObject* hitTest(const Scene& s, Vec2 p) {
  const GameObject* topmost = nullptr;
  const GameObject& root = s.root();
  for (std::size_t i = 0; i < root.childCount(); i++)
    if (GameObject* c = root.child(i)) hitWalk(*c, Matrix{}, s.canvasSize, false, p, topmost);
  return const_cast<GameObject*>(topmost);
}

// ---- press and release ----

void Input::press(const Scene& s, const Time& t, Vec2 p) {
  GameObject* hit = hitTest(s, p);
  auto* sel = upFind<Selectable>(hit);
  if (sel && !sel->interactable) sel = nullptr;
  auto* view = upFind<ScrollView>(hit);
  down_ = true;
  dragging_ = false;
  start_ = last_ = p;
  velocityX_ = 0;
  lastMoveTime_ = t.realTime;
  pressed_ = sel ? sel->gameObject().id() : 0;
  selected_ = pressed_;
  dragView_ = view ? view->id() : 0;
  pressFrame_ = t.frameCount;
}

void Input::move(const Scene& s, const Time& t, Vec2 p) {
  if (!down_) return;
  Vec2 d = p - last_;
  if (!dragging_ && dragView_) {
    Vec2 total = p - start_;
    if (std::fabs(total.x) > kDragStart || std::fabs(total.y) > kDragStart) dragging_ = true;
  }
  if (dragging_) {
    if (auto* v = static_cast<ScrollView*>(s.component(dragView_))) v->dragBy(d);
    double dt = t.realTime - lastMoveTime_;
    if (dt > 0) velocityX_ = float(d.x / dt);
    lastMoveTime_ = t.realTime;
  }
  last_ = p;
}

bool Input::release(const Scene& s, const Time& t, Vec2 p) {
  if (!down_) return false;
  move(s, t, p);
  down_ = false;
  if (dragging_) {
    if (auto* v = static_cast<ScrollView*>(s.component(dragView_))) v->endDrag(velocityX_);
    dragging_ = false;
    return false;
  }
  return pressed_ != 0;
}

void Input::click(const Scene& s, Vec2 p) {
  auto* sel = upFind<Selectable>(hitTest(s, p));
  if (!sel || sel->gameObject().id() != pressed_ || !sel->interactable) return;
  sel->click();
}

void Input::cancel() {
  down_ = false;
  dragging_ = false;
}

GameObject* Input::selected(const Scene& s) const {
  GameObject* o = s.object(selected_);
  return (o && o->activeInHierarchy()) ? o : nullptr;
}

}  // namespace eng
