// The render diff (its JSON text is written by render_text.cpp). Sections:
// what was sent (Node), the frame's budget of new elements and the op
// writers; walk (the tree, the root's order, what is gone); write (one
// element's changed properties).
#include "render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "json.h"
#include "layout.h"
#include "physics.h"
#include "render_text.h"
#include "widgets.h"

namespace eng {

using namespace json_text;

namespace {

template <class T>
std::uint32_t idOf(const GameObject& o) {
  T* c = o.get<T>();
  return c ? c->id() : 0;
}

}  // namespace

// ---- what was sent ----

namespace {

// One element as the page last had it, and what the diff keeps to skip work
// on unchanged objects.
struct Node {
  std::uint32_t id = 0, parent = 0;
  std::string name;
  float x = 0, y = 0, w = 0, h = 0, px = 0.5f, py = 0.5f, rot = 0, sx = 1, sy = 1;
  float av = 0;
  float alpha = 1;
  bool clip = false;
  std::string bg, sprite;
  ImageFit fit = ImageFit::Contain;
  bool hasFit = false;  // fit is "" while there is no picture
  float radius = 0;
  bool hasText = false;
  std::string spans;  // JSON array of [text, size]
  float fontSize = 0;
  std::string color, role;
  HAlign align = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool hasAlign = false;  // align and valign are "" while there is no text
  bool bold = false, fitText = false;
  std::string control, label;
  bool disabled = false;  // a control that refuses taps for now
  std::vector<std::uint32_t> kids;

  // The drawn components, found again only when the object gains one (a new
  // element keeps them); the sources of the built strings; the last diff
  // that saw the element.
  struct Found {
    std::size_t components = SIZE_MAX;
    std::uint32_t body = 0, group = 0, image = 0, text = 0, selectable = 0;
    bool scroll = false, input = false;
  } found;
  Color bgOf, colorOf;
  std::string bgCss, colorCss;
  bool bgCssValid = false, colorCssValid = false;
  std::string spansOf;
  bool spansRich = false, spansValid = false;
  std::uint64_t pass = 0;
};

// The elements the page has, by object id. A scene hands out ids in order
// from its root's, so a table indexed from the lowest id seen does for a hash
// map (and keeps the web build free of one); the nodes stay packed, so an
// object gone costs a slot of 4 bytes, not a node.
struct Sent {
  std::vector<Node> nodes;
  std::vector<std::uint32_t> slot;  // by id - base: the node's index + 1, or 0
  std::uint32_t base = 0;

  Node* find(std::uint32_t id) {
    std::uint32_t i = id - base;
    return id >= base && i < slot.size() && slot[i] ? &nodes[slot[i] - 1] : nullptr;
  }
  // The node of `id`, and whether it is new.
  std::pair<Node*, bool> get(std::uint32_t id) {
    if (Node* n = find(id)) return {n, false};
    if (nodes.empty()) {
      base = id;
      slot.clear();
    } else if (id < base) {
      slot.insert(slot.begin(), base - id, 0);
      base = id;
    }
    if (id - base >= slot.size()) slot.resize(id - base + 1, 0);
    nodes.emplace_back().id = id;
    slot[id - base] = std::uint32_t(nodes.size());
    return {&nodes.back(), true};
  }
  // Drops the nodes this pass did not see, each after gone(id).
  template <class Gone>
  void sweep(std::uint64_t pass, Gone gone) {
    for (std::size_t i = 0; i < nodes.size();) {
      if (nodes[i].pass == pass) {
        i++;
        continue;
      }
      gone(nodes[i].id);
      slot[nodes[i].id - base] = 0;
      if (i + 1 < nodes.size()) {
        nodes[i] = std::move(nodes.back());
        slot[nodes[i].id - base] = std::uint32_t(i + 1);
      }
      nodes.pop_back();
    }
  }
  void clear() {
    nodes.clear();
    slot.clear();
  }
};

// A frame's allowance of elements the page has never had. Elements under a
// fully transparent group are not needed to draw the frame: the first two
// frames leave out those never sent, and each later one sends at most
// kHiddenPerFrame of them, so that a large scene reaches the page over a few
// short frames instead of one long one. A group that shows gets all of its
// elements at once. The first frame draws at most kFirstFrameShown elements
// below the top level, in tree order, and the next frame the rest of what
// shows: the first screen comes in two halves rather than in one long frame.
struct Budget {
  static constexpr int kHiddenPerFrame = 16;
  static constexpr int kFirstFrameShown = 16;
  int hidden, shown;
  bool skipped = false;  // something waits for a later frame

  explicit Budget(std::uint64_t frame)
      : hidden(frame < 2 ? 0 : kHiddenPerFrame), shown(frame == 0 ? kFirstFrameShown : INT_MAX) {}
  // Whether an element the page does not have yet goes out this frame.
  bool admit(bool underHiddenGroup) {
    int& left = underHiddenGroup ? hidden : shown;
    if (left <= 0) {
      skipped = true;
      return false;
    }
    left--;
    return true;
  }
};

// The ops of one frame, as JSON text.
struct OpWriter {
  std::string& out;
  void begin(const char* op, std::uint32_t id) {
    out += out.empty() ? "[" : ",";
    out += "{\"op\":\"";
    out += op;
    out += "\",\"id\":" + eng::decimal(id);
  }
  void add(std::uint32_t id, std::uint32_t parent, std::string_view name) {
    begin("add", id);
    out += ",\"parent\":" + eng::decimal(parent) + ",\"name\":";
    jsonString(out, name);
    out += '}';
  }
  void del(std::uint32_t id) {
    begin("del", id);
    out += '}';
  }
  void order(std::uint32_t id, const std::vector<std::uint32_t>& kids) {
    begin("order", id);
    out += ",\"kids\":[";
    for (std::size_t i = 0; i < kids.size(); i++) out += (i ? "," : "") + eng::decimal(kids[i]);
    out += "]}";
  }
  void set(std::uint32_t id, const std::string& props) {
    if (props.empty()) return;
    begin("set", id);
    out += props + '}';
  }
  void close() {
    if (!out.empty()) out += ']';
  }
};

// The changed properties of one element, each compared with what was sent
// last and kept. A new element gets every property.
struct PropWriter {
  std::string& props;
  bool isNew;
  void f(const char* key, float a, float& b) {
    if (isNew || a != b) addNum(props, key, a);
    b = a;
  }
  void str(const char* key, std::string_view a, std::string& b) {
    if (isNew || a != b) {
      addStr(props, key, a);
      b.assign(a);
    }
  }
  void flag(const char* key, bool a, bool& b) {
    if (isNew || a != b) addFlag(props, key, a);
    b = a;
  }
  // An enum sent by name, or "" while `present` is false.
  template <class E>
  void name(const char* key, bool present, E a, bool& hadB, E& b) {
    if (isNew || present != hadB || (present && a != b)) addStr(props, key, present ? nameOf(a) : "");
    hadB = present;
    b = a;
  }
};

// How the frame moves a turning body: where it is between its last two
// physics steps, and the time scale its angular velocity is sent at (the
// page turns it by that between frames; 0 while paused).
struct Motion {
  float physicsBlend, timeScale;
};

}  // namespace

struct Renderer::State {
  struct Item {
    const GameObject* o;
    std::uint32_t parent;
    Vec2 parentSize;
    bool hidden;  // under a group at alpha 0
    bool fresh;   // under an element new this frame: new too
  };
  // Once every element has been sent and the tree has not changed since,
  // no child can be new: the diff skips looking.
  bool allSent = false;
  std::uint64_t sentVersion = 0;
  std::uint64_t frames = 0;
  Sent last;
  Node rootNode;  // the page's root, id 0
  bool rootSent = false;
  std::uint64_t pass = 0;
  // Reused between calls, so that an idle frame allocates nothing.
  std::vector<Item> stack;
  std::vector<std::uint32_t> kids, rootKids;
  std::string props;

  void walk(const Scene& s, Motion m, OpWriter& w);
  void writeElement(const Scene& s, const GameObject& o, const Box& box, Node& p, bool isNew, Motion m, OpWriter& w);
};

Renderer::Renderer() : st_(std::make_unique<State>()) {}
Renderer::~Renderer() = default;

void Renderer::reset() {
  st_->last.clear();
  st_->rootSent = false;
  st_->frames = 0;
  st_->allSent = false;
}

std::size_t Renderer::elementCount() const { return st_->last.nodes.size() + st_->rootSent; }

bool Renderer::pending() const { return !st_->allSent; }

std::string Renderer::diff(const Scene& s, float physicsBlend, float timeScale) {
  std::string out;
  OpWriter w{out};
  st_->walk(s, {physicsBlend, timeScale}, w);
  w.close();
  return out;
}

// ---- walk ----

// Depth first, parents before their children; then the root's order and the
// elements that are gone.
void Renderer::State::walk(const Scene& s, Motion m, OpWriter& w) {
  pass++;
  std::size_t visited = 0;
  Budget budget(frames++);
  const bool lookForNew = !(allSent && sentVersion == s.treeVersion);

  stack.clear();
  const GameObject& root = s.root();
  for (std::size_t i = root.childCount(); i-- > 0;)
    if (GameObject* c = root.child(i)) stack.push_back({c, 0, s.canvasSize, false, false});
  rootKids.clear();
  for (std::size_t i = 0; i < root.childCount(); i++)
    if (GameObject* c = root.child(i); c && c->activeSelf()) rootKids.push_back(c->id());

  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    const GameObject& o = *it.o;
    if (!o.activeSelf()) continue;
    visited++;
    Box box = layoutBox(o.rect(), it.parentSize);

    auto [node, inserted] = last.get(o.id());
    Node& p = *node;
    if (p.found.components != o.components().size()) {
      p.found.components = o.components().size();
      p.found.body = idOf<Rigidbody2D>(o);
      p.found.group = idOf<PanelGroup>(o);
      p.found.image = idOf<Image>(o);
      p.found.text = idOf<Text>(o);
      p.found.selectable = idOf<Selectable>(o);
      p.found.scroll = o.get<ScrollView>() != nullptr;
      p.found.input = p.found.selectable && as<InputField>(s.component(p.found.selectable));
    }
    auto* group = static_cast<PanelGroup*>(s.component(p.found.group));
    bool hidden = it.hidden || (group && group->alpha <= 0);

    // Active children: their order, and on the stack last first. A child
    // the page has never had waits while the frame's budget is spent.
    kids.clear();
    std::size_t base = stack.size();
    for (std::size_t i = 0; i < o.childCount(); i++)
      if (GameObject* c = o.child(i); c && c->activeSelf()) {
        if (lookForNew && !last.find(c->id()) && !budget.admit(hidden)) continue;
        kids.push_back(c->id());
        stack.push_back({c, o.id(), box.size, hidden, false});
      }
    std::reverse(stack.begin() + std::ptrdiff_t(base), stack.end());

    bool moved = !inserted && p.parent != it.parent;
    bool isNew = inserted || moved || it.fresh;
    if (isNew)  // the page drops a subtree with its root
      for (std::size_t i = base; i < stack.size(); i++) stack[i].fresh = true;
    if (moved) w.del(o.id());
    if (isNew) {
      w.add(o.id(), it.parent, o.name());
      Node::Found found = p.found;
      p = Node{};
      p.id = o.id();
      p.found = found;
    }
    p.parent = it.parent;
    p.pass = pass;
    writeElement(s, o, box, p, isNew, m, w);
    if (isNew || kids != p.kids) {
      w.order(o.id(), kids);
      p.kids = kids;
    }
  }

  if (!rootSent || rootNode.kids != rootKids) {
    w.order(0, rootKids);
    rootNode.kids = rootKids;
    rootSent = true;
  }
  if (last.nodes.size() != visited) last.sweep(pass, [&](std::uint32_t id) { w.del(id); });
  allSent = !budget.skipped;
  sentVersion = s.treeVersion;
}

// ---- write ----

void Renderer::State::writeElement(const Scene& s, const GameObject& o, const Box& box, Node& p, bool isNew, Motion m,
                                   OpWriter& w) {
  props.clear();
  PropWriter pw{props, isNew};
  const RectTransform& r = o.rect();
  auto* group = static_cast<PanelGroup*>(s.component(p.found.group));
  auto* rb = static_cast<Rigidbody2D*>(s.component(p.found.body));
  auto* img = static_cast<Image*>(s.component(p.found.image));
  auto* t = static_cast<Text*>(s.component(p.found.text));
  auto* sel = static_cast<Selectable*>(s.component(p.found.selectable));

  pw.f("x", box.topLeft.x, p.x);
  pw.f("y", box.topLeft.y, p.y);
  pw.f("w", box.size.x, p.w);
  pw.f("h", box.size.y, p.h);
  pw.f("px", r.pivot.x, p.px);
  pw.f("py", r.pivot.y, p.py);
  pw.f("rot", rb ? rb->drawnRotation(m.physicsBlend) : r.rotation.z, p.rot);
  pw.f("sx", r.scale.x, p.sx);
  pw.f("sy", r.scale.y, p.sy);
  pw.f("av", rb ? rb->angularVelocity * m.timeScale : 0.0f, p.av);
  pw.f("alpha", group ? group->alpha : 1.0f, p.alpha);
  pw.flag("clip", p.found.scroll, p.clip);

  bool hasImage = img && img->enabled;
  if (hasImage) {
    const Color& c = img->color;
    bool tinted = img->sprite.empty() || c.a < 1 || c.r < 1 || c.g < 1 || c.b < 1;
    pw.str("bg", tinted ? std::string_view(css(c, p.bgOf, p.bgCss, p.bgCssValid)) : "", p.bg);
    pw.str("sprite", img->sprite, p.sprite);
  } else {
    pw.str("bg", "", p.bg);
    pw.str("sprite", "", p.sprite);
  }
  pw.name("fit", hasImage, hasImage ? img->fit : ImageFit::Contain, p.hasFit, p.fit);
  pw.f("radius", hasImage ? img->radius : 0.0f, p.radius);

  bool hasText = t && t->enabled;
  pw.flag("hasText", hasText, p.hasText);
  if (hasText) {
    if (!p.spansValid || p.spansRich != t->richText || p.spansOf != t->text) {
      std::string spans = spansJson(*t);
      if (isNew || spans != p.spans) props += ",\"spans\":" + spans;
      p.spans = std::move(spans);
      p.spansOf = t->text;
      p.spansRich = t->richText;
      p.spansValid = true;
    } else if (isNew) {
      props += ",\"spans\":" + p.spans;
    }
    pw.f("fs", t->fontSize, p.fontSize);
    pw.str("color", css(t->color, p.colorOf, p.colorCss, p.colorCssValid), p.color);
    bool hadAlign = p.hasAlign;
    pw.name("align", true, t->align, hadAlign, p.align);
    pw.name("valign", true, t->valign, p.hasAlign, p.valign);
    pw.flag("bold", t->bold, p.bold);
    pw.flag("fitText", t->fit, p.fitText);
    pw.str("role", t->role, p.role);
  } else {
    // Kept blank, as an element without text is described.
    p.spans.clear();
    p.spansValid = false;
    p.fontSize = 0;
    p.color.clear();
    p.hasAlign = false;
    p.bold = p.fitText = false;
    p.role.clear();
  }
  pw.str("control", sel ? (p.found.input ? "input" : "button") : "", p.control);
  pw.str("label", sel ? std::string_view(sel->label) : "", p.label);
  // Sent only where a control refuses taps, or has just stopped refusing.
  bool disabled = sel && !sel->interactable;
  if (disabled != p.disabled || (isNew && disabled)) addFlag(props, "disabled", disabled);
  p.disabled = disabled;
  pw.str("name", o.name(), p.name);
  w.set(o.id(), props);
}

}  // namespace eng
