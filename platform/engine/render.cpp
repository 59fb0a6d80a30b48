#include "render.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "engine.h"
#include "physics.h"
#include "widgets.h"

namespace eng {

namespace {

std::string num(float v) {
  char buf[32];
  float r = std::round(v * 100.0f) / 100.0f;
  if (r == 0) r = 0;  // no "-0"
  std::snprintf(buf, sizeof buf, "%g", r);
  return buf;
}

void jsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char ch : s) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", ch);
          out += buf;
        } else {
          out += char(ch);
        }
    }
  }
  out += '"';
}

Node describe(const GameObject& o, Vec2 parentSize, float blend) {
  Node n;
  const RectTransform& r = o.rect();
  Vec2 size = o.rectSize();
  Vec2 anchorRef{parentSize.x * (r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x),
                 parentSize.y * (r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y)};
  Vec2 pivotPos = anchorRef + r.pos;
  n.w = size.x;
  n.h = size.y;
  n.x = pivotPos.x - size.x * r.pivot.x;
  n.y = pivotPos.y - size.y * r.pivot.y;
  n.px = r.pivot.x;
  n.py = r.pivot.y;
  n.rot = r.rotation.z;
  if (auto* rb = o.get<Rigidbody2D>()) {
    n.rot = rb->drawnRotation(blend);
    n.av = rb->angularVelocity * Engine::current().time().timeScale;
  }
  n.sx = r.scale.x;
  n.sy = r.scale.y;
  n.name = o.name();
  if (auto* g = o.get<PanelGroup>()) {
    n.alpha = g->alpha;
    n.blocks = g->blocksInput;
  }
  if (o.get<ScrollView>()) n.clip = true;
  if (auto* img = o.get<Image>(); img && img->enabled) {
    if (img->sprite.empty()) n.bg = cssColor(img->color);
    else
      n.bg = img->color.a < 1 || img->color.r < 1 || img->color.g < 1 || img->color.b < 1 ? cssColor(img->color) : "";
    n.sprite = img->sprite;
    n.fit = img->fit;
    n.radius = img->radius;
  }
  if (auto* t = o.get<Text>(); t && t->enabled) {
    n.hasText = true;
    std::string s = "[";
    bool first = true;
    for (auto& sp : t->spans()) {
      if (!first) s += ',';
      first = false;
      s += '[';
      jsonString(s, sp.text);
      s += ',' + num(sp.size) + ']';
    }
    s += ']';
    n.spans = s;
    n.fontSize = t->fontSize;
    n.color = cssColor(t->color);
    n.align = t->align;
    n.valign = t->valign;
    n.bold = t->bold;
    n.fitText = t->fit;
    n.role = t->role;
  }
  if (auto* sel = o.get<Selectable>()) {
    n.control = dynamic_cast<InputField*>(sel) ? "input" : "button";
    n.label = sel->label;
  }
  return n;
}

}  // namespace

std::string cssColor(const Color& c) {
  auto ch = [](float v) { return std::to_string(int(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 255))); };
  return "rgba(" + ch(c.r) + "," + ch(c.g) + "," + ch(c.b) + "," + num(c.a) + ")";
}

std::string Renderer::diff(const Scene& s, float blend) {
  std::string out;
  std::unordered_set<std::uint32_t> seen, fresh;
  auto begin = [&](const char* op, std::uint32_t id) {
    out += out.empty() ? "[" : ",";
    out += "{\"op\":\"";
    out += op;
    out += "\",\"id\":" + std::to_string(id);
  };

  // Depth-first walk; parents are visited before their children.
  struct Item {
    const GameObject* o;
    std::uint32_t parent;
    Vec2 parentSize;
  };
  std::vector<Item> stack;
  const GameObject& root = s.root();
  for (std::size_t i = root.childCount(); i-- > 0;)
    if (GameObject* c = root.child(i)) stack.push_back({c, 0, s.canvasSize});
  std::vector<std::uint32_t> rootKids;
  for (std::size_t i = 0; i < root.childCount(); i++)
    if (GameObject* c = root.child(i); c && c->activeSelf()) rootKids.push_back(c->id());

  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    const GameObject& o = *it.o;
    if (!o.activeSelf()) continue;
    Node n = describe(o, it.parentSize, blend);
    n.parent = it.parent;
    Vec2 size{n.w, n.h};
    for (std::size_t i = o.childCount(); i-- > 0;) {
      GameObject* c = o.child(i);
      if (c && c->activeSelf()) stack.push_back({c, o.id(), size});
    }
    for (std::size_t i = 0; i < o.childCount(); i++)
      if (GameObject* c = o.child(i); c && c->activeSelf()) n.kids.push_back(c->id());
    seen.insert(o.id());

    auto found = last_.find(o.id());
    bool moved = found != last_.end() && found->second.parent != n.parent;
    bool isNew = found == last_.end() || moved || fresh.count(o.id());
    if (isNew)
      for (auto k : n.kids) fresh.insert(k);  // the page drops a subtree with its root
    if (moved) {
      begin("del", o.id());
      out += '}';
    }
    if (isNew) {
      begin("add", o.id());
      out += ",\"parent\":" + std::to_string(n.parent) + ",\"name\":";
      jsonString(out, n.name);
      out += '}';
    }
    static const Node blank;
    const Node& p = isNew ? blank : found->second;
    std::string props;
    auto f = [&](const char* key, float a, float b) {
      if (isNew || a != b) props += std::string(",\"") + key + "\":" + num(a);
    };
    auto str = [&](const char* key, const std::string& a, const std::string& b) {
      if (isNew || a != b) {
        props += std::string(",\"") + key + "\":";
        jsonString(props, a);
      }
    };
    auto flag = [&](const char* key, bool a, bool b) {
      if (isNew || a != b) props += std::string(",\"") + key + "\":" + (a ? "true" : "false");
    };
    f("x", n.x, p.x);
    f("y", n.y, p.y);
    f("w", n.w, p.w);
    f("h", n.h, p.h);
    f("px", n.px, p.px);
    f("py", n.py, p.py);
    f("rot", n.rot, p.rot);
    f("sx", n.sx, p.sx);
    f("sy", n.sy, p.sy);
    f("av", n.av, p.av);
    f("alpha", n.alpha, p.alpha);
    flag("clip", n.clip, p.clip);
    flag("blocks", n.blocks, p.blocks);
    str("bg", n.bg, p.bg);
    str("sprite", n.sprite, p.sprite);
    str("fit", n.fit, p.fit);
    f("radius", n.radius, p.radius);
    flag("hasText", n.hasText, p.hasText);
    if (n.hasText) {
      if (isNew || n.spans != p.spans) props += ",\"spans\":" + n.spans;
      f("fs", n.fontSize, p.fontSize);
      str("color", n.color, p.color);
      str("align", n.align, p.align);
      str("valign", n.valign, p.valign);
      flag("bold", n.bold, p.bold);
      flag("fitText", n.fitText, p.fitText);
      str("role", n.role, p.role);
    }
    str("control", n.control, p.control);
    str("label", n.label, p.label);
    str("name", n.name, p.name);
    if (!props.empty()) {
      begin("set", o.id());
      out += props + '}';
    }
    if (isNew || n.kids != p.kids) {
      begin("order", o.id());
      out += ",\"kids\":[";
      for (std::size_t i = 0; i < n.kids.size(); i++) out += (i ? "," : "") + std::to_string(n.kids[i]);
      out += "]}";
    }
    last_[o.id()] = std::move(n);
  }
  // Root order, then elements that are gone.
  auto rootIt = last_.find(0);
  if (rootIt == last_.end() || rootIt->second.kids != rootKids) {
    begin("order", 0);
    out += ",\"kids\":[";
    for (std::size_t i = 0; i < rootKids.size(); i++) out += (i ? "," : "") + std::to_string(rootKids[i]);
    out += "]}";
    last_[0].kids = rootKids;
  }
  seen.insert(0);
  for (auto it = last_.begin(); it != last_.end();) {
    if (!seen.count(it->first)) {
      begin("del", it->first);
      out += '}';
      it = last_.erase(it);
    } else {
      ++it;
    }
  }
  if (!out.empty()) out += ']';
  return out;
}

}  // namespace eng
