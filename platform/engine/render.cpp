#include "render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "engine.h"
#include "physics.h"
#include "widgets.h"

namespace eng {

namespace {

// A number to two decimals, as short as it goes ("12", "0.5", "-3.25").
// Written by hand: the C library's float formatting works in long double,
// which the web build emulates in software, at a cost the first frame of a
// slow phone felt.
std::string num(float v) {
  char buf[32];
  if (!std::isfinite(v) || std::fabs(v) >= 1e9f) {
    std::snprintf(buf, sizeof buf, "%g", std::isfinite(v) ? v : 0.0f);
    return buf;
  }
  long long n = std::llround(v * 100.0f);
  char* p = buf + sizeof buf;
  *--p = 0;
  bool negative = n < 0;
  unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  unsigned cents = unsigned(u % 100);
  u /= 100;
  if (cents) {
    if (cents % 10) *--p = char('0' + cents % 10);
    *--p = char('0' + cents / 10);
    *--p = '.';
  }
  do {
    *--p = char('0' + u % 10);
    u /= 10;
  } while (u);
  if (negative) *--p = '-';  // never "-0": n is at least one cent
  return p;
}

void jsonString(std::string& out, std::string_view s) {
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

// Appends one property of a set op: ,"key":value
void addNum(std::string& props, const char* key, float v) {
  props += ",\"";
  props += key;
  props += "\":";
  props += num(v);
}

void addStr(std::string& props, const char* key, std::string_view v) {
  props += ",\"";
  props += key;
  props += "\":";
  jsonString(props, v);
}

void addFlag(std::string& props, const char* key, bool v) {
  props += ",\"";
  props += key;
  props += v ? "\":true" : "\":false";
}

std::string spansJson(const Text& t) {
  std::string s = "[";
  bool first = true;
  for (auto& sp : t.spans()) {
    if (!first) s += ',';
    first = false;
    s += '[';
    jsonString(s, sp.text);
    s += ',' + num(sp.size) + ']';
  }
  s += ']';
  return s;
}

// The CSS of a colour, built again only when the colour changed.
const std::string& css(const Color& c, Color& of, std::string& text, bool& valid) {
  if (!valid || !(c == of)) {
    text = cssColor(c);
    of = c;
    valid = true;
  }
  return text;
}

template <class T>
std::uint32_t idOf(const GameObject& o) {
  T* c = o.get<T>();
  return c ? c->id() : 0;
}

}  // namespace

std::string cssColor(const Color& c) {
  auto ch = [](float v) { return std::to_string(int(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 255))); };
  return "rgba(" + ch(c.r) + "," + ch(c.g) + "," + ch(c.b) + "," + num(c.a) + ")";
}

std::string Renderer::diff(const Scene& s, float blend) {
  std::string out;
  std::unordered_set<std::uint32_t> fresh;
  pass_++;
  std::size_t visited = 0;
  std::uint64_t frame = frames_++;
  int hiddenBudget = frame < 2 ? 0 : kHiddenPerFrame;
  int shownBudget = frame == 0 ? kFirstFrameShown : INT_MAX;
  const bool lookForNew = !(allSent_ && sentVersion_ == s.treeVersion);
  bool skipped = false;
  auto begin = [&](const char* op, std::uint32_t id) {
    out += out.empty() ? "[" : ",";
    out += "{\"op\":\"";
    out += op;
    out += "\",\"id\":" + std::to_string(id);
  };
  auto order = [&](std::uint32_t id, const std::vector<std::uint32_t>& kids) {
    begin("order", id);
    out += ",\"kids\":[";
    for (std::size_t i = 0; i < kids.size(); i++) out += (i ? "," : "") + std::to_string(kids[i]);
    out += "]}";
  };

  // Depth-first walk; parents are visited before their children.
  stack_.clear();
  const GameObject& root = s.root();
  for (std::size_t i = root.childCount(); i-- > 0;)
    if (GameObject* c = root.child(i)) stack_.push_back({c, 0, s.canvasSize, false});
  rootKids_.clear();
  for (std::size_t i = 0; i < root.childCount(); i++)
    if (GameObject* c = root.child(i); c && c->activeSelf()) rootKids_.push_back(c->id());

  while (!stack_.empty()) {
    Item it = stack_.back();
    stack_.pop_back();
    const GameObject& o = *it.o;
    if (!o.activeSelf()) continue;
    visited++;

    // Box: the same sums as rectSize, from the parent's size found on the way down.
    const RectTransform& r = o.rect();
    Vec2 parentSize = it.parentSize;
    Vec2 size{(r.anchorMax.x - r.anchorMin.x) * parentSize.x + r.size.x,
              (r.anchorMax.y - r.anchorMin.y) * parentSize.y + r.size.y};
    Vec2 anchorRef{parentSize.x * (r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x),
                   parentSize.y * (r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y)};
    Vec2 pivotPos = anchorRef + r.pos;

    auto [slot, inserted] = last_.try_emplace(o.id());
    Node& p = slot->second;
    if (p.found.components != o.components().size()) {
      p.found.components = o.components().size();
      p.found.body = idOf<Rigidbody2D>(o);
      p.found.group = idOf<PanelGroup>(o);
      p.found.image = idOf<Image>(o);
      p.found.text = idOf<Text>(o);
      p.found.selectable = idOf<Selectable>(o);
      p.found.scroll = o.get<ScrollView>() != nullptr;
      p.found.input = p.found.selectable && dynamic_cast<InputField*>(s.component(p.found.selectable));
    }
    auto* group = static_cast<PanelGroup*>(s.component(p.found.group));
    bool hidden = it.hidden || (group && group->alpha <= 0);

    // Active children: their order, and on the stack last first. A hidden
    // child the page has never had waits while the frame's budget is spent.
    kids_.clear();
    std::size_t base = stack_.size();
    for (std::size_t i = 0; i < o.childCount(); i++)
      if (GameObject* c = o.child(i); c && c->activeSelf()) {
        if (lookForNew && !last_.count(c->id())) {
          int& budget = hidden ? hiddenBudget : shownBudget;
          if (budget <= 0) {
            skipped = true;
            continue;
          }
          budget--;
        }
        kids_.push_back(c->id());
        stack_.push_back({c, o.id(), size, hidden});
      }
    std::reverse(stack_.begin() + std::ptrdiff_t(base), stack_.end());
    bool moved = !inserted && p.parent != it.parent;
    bool isNew = inserted || moved || fresh.count(o.id());
    if (isNew)
      for (auto k : kids_) fresh.insert(k);  // the page drops a subtree with its root
    if (moved) {
      begin("del", o.id());
      out += '}';
    }
    if (isNew) {
      begin("add", o.id());
      out += ",\"parent\":" + std::to_string(it.parent) + ",\"name\":";
      jsonString(out, o.name());
      out += '}';
      // A new element gets every property.
      Node::Found found = p.found;
      p = Node{};
      p.found = found;
    }
    p.parent = it.parent;
    p.pass = pass_;

    // Each property is compared with what was sent last and kept.
    std::string& props = props_;
    props.clear();
    auto f = [&](const char* key, float a, float& b) {
      if (isNew || a != b) addNum(props, key, a);
      b = a;
    };
    auto str = [&](const char* key, std::string_view a, std::string& b) {
      if (isNew || a != b) {
        addStr(props, key, a);
        b.assign(a);
      }
    };
    auto flag = [&](const char* key, bool a, bool& b) {
      if (isNew || a != b) addFlag(props, key, a);
      b = a;
    };

    auto* rb = static_cast<Rigidbody2D*>(s.component(p.found.body));
    auto* img = static_cast<Image*>(s.component(p.found.image));
    auto* t = static_cast<Text*>(s.component(p.found.text));
    auto* sel = static_cast<Selectable*>(s.component(p.found.selectable));

    f("x", pivotPos.x - size.x * r.pivot.x, p.x);
    f("y", pivotPos.y - size.y * r.pivot.y, p.y);
    f("w", size.x, p.w);
    f("h", size.y, p.h);
    f("px", r.pivot.x, p.px);
    f("py", r.pivot.y, p.py);
    f("rot", rb ? rb->drawnRotation(blend) : r.rotation.z, p.rot);
    f("sx", r.scale.x, p.sx);
    f("sy", r.scale.y, p.sy);
    f("av", rb ? rb->angularVelocity * Engine::current().time().timeScale : 0.0f, p.av);
    f("alpha", group ? group->alpha : 1.0f, p.alpha);
    flag("clip", p.found.scroll, p.clip);
    flag("blocks", group ? group->blocksInput : true, p.blocks);
    if (img && img->enabled) {
      const Color& c = img->color;
      bool tinted = img->sprite.empty() || c.a < 1 || c.r < 1 || c.g < 1 || c.b < 1;
      str("bg", tinted ? std::string_view(css(c, p.bgOf, p.bgCss, p.bgCssValid)) : "", p.bg);
      str("sprite", img->sprite, p.sprite);
      str("fit", img->fit, p.fit);
      f("radius", img->radius, p.radius);
    } else {
      str("bg", "", p.bg);
      str("sprite", "", p.sprite);
      str("fit", "", p.fit);
      f("radius", 0, p.radius);
    }
    bool hasText = t && t->enabled;
    flag("hasText", hasText, p.hasText);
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
      f("fs", t->fontSize, p.fontSize);
      str("color", css(t->color, p.colorOf, p.colorCss, p.colorCssValid), p.color);
      str("align", t->align, p.align);
      str("valign", t->valign, p.valign);
      flag("bold", t->bold, p.bold);
      flag("fitText", t->fit, p.fitText);
      str("role", t->role, p.role);
    } else {
      // Kept blank, as an element without text is described.
      p.spans.clear();
      p.spansValid = false;
      p.fontSize = 0;
      p.color.clear();
      p.align.clear();
      p.valign.clear();
      p.bold = p.fitText = false;
      p.role.clear();
    }
    str("control", sel ? (p.found.input ? "input" : "button") : "", p.control);
    str("label", sel ? std::string_view(sel->label) : "", p.label);
    str("name", o.name(), p.name);
    if (!props.empty()) {
      begin("set", o.id());
      out += props + '}';
    }
    if (isNew || kids_ != p.kids) {
      order(o.id(), kids_);
      p.kids = kids_;
    }
  }
  // Root order, then elements that are gone.
  auto [rootIt, rootNew] = last_.try_emplace(0);
  if (rootNew || rootIt->second.kids != rootKids_) {
    order(0, rootKids_);
    rootIt->second.kids = rootKids_;
  }
  rootIt->second.pass = pass_;
  if (last_.size() != visited + 1) {
    for (auto it = last_.begin(); it != last_.end();) {
      if (it->second.pass != pass_) {
        begin("del", it->first);
        out += '}';
        it = last_.erase(it);
      } else {
        ++it;
      }
    }
  }
  allSent_ = !skipped;
  sentVersion_ = s.treeVersion;
  if (!out.empty()) out += ']';
  return out;
}

}  // namespace eng
