// The widgets' behaviour: click bindings, rich text spans, the text field,
// scroll views and the two layouts; and how a scene file writes their named
// values and bindings (their registration by name is types.cpp).
// Sections: text and controls, ScrollView, layouts, named values and bindings.
#include "widgets.h"

#include <algorithm>
#include <cmath>

#include "engine.h"
#include "json.h"
#include "registry.h"
#include "widget_fields.h"

namespace eng {

// ---- text and controls ----

void invoke(const Binding& b) {
  // Bindings hold an id, so a component that is gone is found missing here instead of being
  // reached through a stale pointer.
  Component* c = scene().component(b.component);
  if (!c) return;
  auto it = c->type().handlers.find(b.handler);
  assert(it != c->type().handlers.end() && "binding to an unknown handler");
  if (it != c->type().handlers.end()) it->second(*c);
}

// Rich text knows one tag, <size=N>...</size>. Anything else, and every tag
// in a label that is not rich text, is drawn as typed.
std::vector<Text::Span> Text::spans() const {
  std::vector<Span> out;
  if (!richText) {
    out.push_back({text, 0});
    return out;
  }
  std::vector<float> sizes{0};
  std::string cur;
  std::size_t i = 0;
  auto flush = [&] {
    if (!cur.empty()) out.push_back({cur, sizes.back()});
    cur.clear();
  };
  while (i < text.size()) {
    if (text.compare(i, 6, "<size=") == 0) {
      std::size_t end = text.find('>', i);
      if (end != std::string::npos) {
        std::string n = text.substr(i + 6, end - i - 6);
        bool digits =
            !n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }) && n.size() < 5;
        if (digits) {
          flush();
          int size = 0;
          wholeNumber(n, size);
          sizes.push_back(float(size));
          i = end + 1;
          continue;
        }
      }
    }
    if (text.compare(i, 7, "</size>") == 0 && sizes.size() > 1) {
      flush();
      sizes.pop_back();
      i += 7;
      continue;
    }
    cur += text[i++];
  }
  flush();
  if (out.empty()) out.push_back({"", 0});
  return out;
}

void Button::addListener(const Component& target, const std::string& handler) {
  assert(target.type().handlers.count(handler) && "no such handler");
  onClick.push_back({target.id(), handler});
}

void Button::click() {
  if (!interactable) return;
  // Handlers may change the bindings; go through a copy.
  std::vector<Binding> list = onClick;
  for (auto& b : list) invoke(b);
}

// The limit counts characters, not bytes, and a cut never splits one: a
// name or rule with accents or emoji stays valid UTF-8.
static std::string firstCharacters(const std::string& s, int most) {
  std::size_t end = 0;
  // Each pass takes one lead byte and the continuation bytes (10xxxxxx) after it: with a limit of
  // 1, "éa" keeps both bytes of é.
  for (int n = 0; end < s.size() && n < most; n++) {
    end++;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) end++;
  }
  return s.substr(0, end);
}

void InputField::onPress() {
  keyboard_ = device().keyboardOpen(text);
  followed_ = text;
}

void InputField::update() {
  if (keyboard_) {
    // A text set by code (a stored rule empties the field) ends the edit:
    // the keyboard, still open for a frame after it closed, would bring the
    // old text back.
    if (text != followed_) {
      keyboard_ = 0;
    } else if (device().keyboardVisible() && device().keyboardIsCurrent(keyboard_)) {
      std::string t = device().keyboardText(keyboard_);
      text = firstCharacters(t, std::max(maxLength, 0));  // a negative limit lets nothing in
      // The shortened text is what is remembered, or the next frame would take the cut for a
      // change made by code.
      followed_ = text;
    } else {
      keyboard_ = 0;
    }
  }
  if (auto* t = textComponent.get()) t->text = text;
  if (auto* p = placeholder.get()) p->enabled = text.empty();
}

// ---- ScrollView ----

static float overflowY(const ScrollView& v, GameObject*& content) {
  content = v.content.get();
  if (!content) return 0;
  return std::max(0.0f, content->rectSize().y - v.gameObject().rectSize().y);
}

float ScrollView::verticalNormalizedPosition() const {
  GameObject* c;
  float over = overflowY(*this, c);
  if (!c || over <= 0) return 1;
  // Content 1000 high in a view of 400 can move 600; at pos.y -150 this gives 1 - 0.25 = 0.75.
  return 1 - std::clamp(-c->rect().pos.y / over, 0.0f, 1.0f);
}

void ScrollView::setVerticalNormalizedPosition(float v) {
  GameObject* c;
  float over = overflowY(*this, c);
  if (!c) return;
  // The inverse: 0.75 with 600 to spare puts pos.y at -150. Content that fits has no room and goes
  // to 0.
  c->rect().pos.y = -over * (1 - std::clamp(v, 0.0f, 1.0f));
}

// The view's pages: the content's active children. A page layout on the
// content may make them narrower than the view, so that several show at
// once; the view then steps one page at a time and stops once the last page
// is in view.
static int activeChildren(const GameObject* c) {
  int n = 0;
  for (std::size_t i = 0; c && i < c->childCount(); i++)
    if (c->child(i) && c->child(i)->activeSelf()) n++;
  return n;
}

float ScrollView::pageWidth() const {
  float w = gameObject().rectSize().x;
  GameObject* c = content.get();
  auto* layout = c ? c->get<PageLayout>() : nullptr;
  float each = layout ? layout->pageWidth() : 0;
  return each > 0 && each < w ? each : w;
}

int ScrollView::pageCount() const {
  GameObject* c = content.get();
  if (!c) return 0;
  int n = activeChildren(c);
  float w = gameObject().rectSize().x, step = pageWidth();
  int inView = step > 0 && step < w ? std::max(1, int(std::floor(w / step + 0.01f))) : 1;
  return n == 0 ? 0 : std::max(1, n - inView + 1);
}

int ScrollView::currentPage() const {
  GameObject* c = content.get();
  float w = pageWidth();
  if (!c || w <= 0) return 0;
  return int(std::lround(-c->rect().pos.x / w));
}

void ScrollView::setPage(int page) {
  GameObject* c = content.get();
  if (!c) return;
  page = std::clamp(page, 0, std::max(0, pageCount() - 1));
  c->rect().pos.x = -float(page) * pageWidth();
}

void ScrollView::dragBy(Vec2 d) {
  GameObject* c = content.get();
  if (!c) return;
  if (vertical) {
    float over = std::max(0.0f, c->rectSize().y - gameObject().rectSize().y);
    c->rect().pos.y = std::clamp(c->rect().pos.y + d.y, -over, 0.0f);
  }
  if (horizontal) {
    float w = gameObject().rectSize().x;
    float over = std::max(0.0f, float(pageCount() - 1) * pageWidth());
    if (!paging) over = std::max(0.0f, c->rectSize().x - w);
    c->rect().pos.x = std::clamp(c->rect().pos.x + d.x, -over, 0.0f);
  }
}

void ScrollView::endDrag(float velocityX) {
  if (!paging || !content.get()) return;
  float w = pageWidth();
  float at = -content->rect().pos.x / std::max(1.0f, w);
  // Far outside the pages the page number would overflow an int; one page
  // beyond either end gives the same pages, as setPage clamps.
  float last = float(std::max(0, pageCount() - 1));
  at = at > -1 ? std::min(at, last + 1) : -1;
  int page = int(std::lround(at));
  // A quick flick turns the page even when it moved less than half of it.
  if (velocityX < -300) page = int(std::floor(at)) + 1;
  if (velocityX > 300) page = int(std::ceil(at)) - 1;
  setPage(page);
}

void ScrollView::update() {
  GameObject* c = content.get();
  if (!c) return;
  // Keep the content inside its range when it shrinks.
  float over = std::max(0.0f, c->rectSize().y - gameObject().rectSize().y);
  if (vertical) c->rect().pos.y = std::clamp(c->rect().pos.y, -over, 0.0f);
}

// ---- layouts ----

void VerticalLayout::layout() {
  GameObject& o = gameObject();
  // With padding 10 at both ends, spacing 8 and children 40 and 20 high, they land at 10 and 58
  // and the total is 88.
  float y = paddingTop;
  bool any = false;
  for (std::size_t i = 0; i < o.childCount(); i++) {
    GameObject* c = o.child(i);
    if (!c || !c->activeSelf()) continue;
    if (any) y += spacing;
    any = true;
    RectTransform& r = c->rect();
    // Anchors and pivot are pinned to the top first, so that pos.y counts from there and the
    // height read below no longer includes a stretch with the parent.
    r.anchorMin.y = r.anchorMax.y = 0;
    r.pivot.y = 0;
    r.pos.y = y;
    y += c->rectSize().y;
  }
  y += paddingBottom;
  RectTransform& me = o.rect();
  // A rectangle's height is size.y plus its anchor span times the parent's height, so that share
  // is taken off: 88 wanted, stretched over a parent of 200, stores -112. Without a parent the
  // canvas stands in.
  me.size.y = y - (me.anchorMax.y - me.anchorMin.y) * (o.parent() ? o.parent()->rectSize().y : scene().canvasSize.y);
}

void PageLayout::layout() {
  GameObject& o = gameObject();
  float view = o.parent() ? o.parent()->rectSize().x : scene().canvasSize.x;
  // As many pages side by side as are at least minPageWidth wide.
  int inView = minPageWidth > 0 ? std::max(1, int(std::floor(view / minPageWidth))) : 1;
  int n = 0;
  for (std::size_t i = 0; i < o.childCount(); i++)
    if (o.child(i) && o.child(i)->activeSelf()) n++;
  float w = view / float(std::clamp(inView, 1, std::max(1, n)));
  pageWidth_ = w;
  int k = 0;
  for (std::size_t i = 0; i < o.childCount(); i++) {
    GameObject* c = o.child(i);
    if (!c || !c->activeSelf()) continue;
    RectTransform& r = c->rect();
    r.anchorMin = {0, 0};
    r.anchorMax = {0, 1};
    r.pivot = {0, 0};
    r.size = {w, 0};
    r.pos = {float(k) * w, 0};
    k++;
  }
  RectTransform& me = o.rect();
  me.anchorMin = {0, 0};
  me.anchorMax = {0, 1};
  me.pivot = {0, 0};
  me.size = {float(k) * w, 0};
}

// ---- named values and bindings ----

namespace {

// The order must follow the enums: loadName() casts an index to the enum and nameOf() casts back.
const char* const kHAlign[] = {"left", "center", "right"};
const char* const kVAlign[] = {"top", "middle", "bottom"};
const char* const kFit[] = {"contain", "cover", "stretch"};

// N comes from the array, so the search covers the whole list. "cover", at index 1, becomes
// ImageFit::Cover; on failure v keeps its value and the message lists the accepted names.
template <class E, std::size_t N>
std::string loadName(E& v, const Json& j, const char* const (&names)[N]) {
  if (!j.IsString()) return "expected a string";
  std::string given = str(j);
  std::string all;
  for (std::size_t i = 0; i < N; i++) {
    if (given == names[i]) {
      v = E(i);
      return "";
    }
    all += (i ? ", " : "") + std::string(names[i]);
  }
  return "'" + given + "' is not one of " + all;
}

}  // namespace

const char* nameOf(HAlign a) { return kHAlign[int(a)]; }
const char* nameOf(VAlign a) { return kVAlign[int(a)]; }
const char* nameOf(ImageFit f) { return kFit[int(f)]; }

std::string loadValue(HAlign& v, const Json& j, const Resolver&) { return loadName(v, j, kHAlign); }
std::string loadValue(VAlign& v, const Json& j, const Resolver&) { return loadName(v, j, kVAlign); }
std::string loadValue(ImageFit& v, const Json& j, const Resolver&) { return loadName(v, j, kFit); }

std::string loadValue(std::vector<Binding>& onClick, const Json& j, const Resolver& r) {
  if (!j.IsArray()) return "expected a list of {target, component, handler}";
  onClick.clear();
  for (auto& e : j.GetArray()) {
    if (!e.IsObject()) return "expected a list of {target, component, handler}";
    const Json *t = member(e, "target"), *k = member(e, "component"), *h = member(e, "handler");
    if (!t || !k || !h || !t->IsString() || !k->IsString() || !h->IsString())
      return "a binding needs the strings target, component and handler";
    GameObject* target = r.object(str(*t));
    if (!target) return "binding target '" + str(*t) + "' is not an object id";
    const TypeInfo* type = Registry::instance().find(str(*k));
    if (!type) return "binding names the unknown component type '" + str(*k) + "'";
    Component* found = nullptr;
    for (auto& comp : target->components())
      if (comp->type().isA(type->name)) found = comp.get();
    if (!found) return "binding target '" + str(*t) + "' has no " + type->name;
    if (!found->type().handlers.count(str(*h))) return type->name + " has no handler '" + str(*h) + "'";
    onClick.push_back({found->id(), str(*h)});
  }
  return "";
}
void remapValue(std::vector<Binding>& onClick, const IdMap&, const IdMap& components) {
  for (auto& b : onClick) b.component = remapId(b.component, components);
}

}  // namespace eng
