// Builds the scene from its JSON description (data/scene.json):
//   {"canvas": [w, h], "objects": [object...], "templates": [object...]}
//   object: {"name", "id"?, "active"?, "rect"?, "components"?: [{"type", fields...}], "children"?}
//   rect:   {"anchorMin", "anchorMax", "pivot", "size", "pos": [x, y], "scale": [x, y], "rotation": deg}
//           or {"fill": [left, top, right, bottom]} to stretch over the parent with insets.
// Fields are the ones each component type registers; references name object ids.
// Any mistake stops the load with one message naming the object and field;
// so do objects nested more than 64 levels deep.
//
// Sections: reading objects, placements and fields (Loader); the build in
// steps (SceneBuild, Engine::beginScene and loadStep). The file's outline is
// found by scene_outline.cpp.
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine_internal.h"
#include "registry.h"
#include "scene_outline.h"

namespace eng {

namespace {

// Deeper trees are refused: every walk of the tree recurses, and no screen
// needs more than a dozen levels.
constexpr int kMaxDepth = 64;

struct Loader {
  Scene& scene;
  std::map<std::string, GameObject*> ids;
  struct Pending {
    Component* component;
    const nlohmann::json* desc;
    std::string where;
  };
  std::vector<Pending> pending;
  std::string error;

  bool fail(const std::string& msg) {
    if (error.empty()) error = msg;
    return false;
  }

  bool vec2(const nlohmann::json& r, const char* key, Vec2& out, const std::string& where) {
    auto it = r.find(key);
    if (it == r.end()) return true;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
      return fail(where + ": rect." + key + " must be [x, y]");
    out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    return true;
  }

  bool rect(const nlohmann::json& r, RectTransform& t, const std::string& where) {
    if (!r.is_object()) return fail(where + ": rect must be an object");
    static const char* known[] = {"anchorMin", "anchorMax", "pivot", "size", "pos", "scale", "rotation", "fill"};
    for (auto& [k, v] : r.items()) {
      bool ok = false;
      for (auto* n : known) ok = ok || k == n;
      if (!ok) return fail(where + ": rect has the unknown field '" + k + "'");
    }
    if (auto f = r.find("fill"); f != r.end()) {
      if (!f->is_array() || f->size() != 4) return fail(where + ": rect.fill must be [left, top, right, bottom]");
      float in[4];
      for (int i = 0; i < 4; i++) {
        if (!(*f)[i].is_number()) return fail(where + ": rect.fill must be numbers");
        in[i] = (*f)[i].get<float>();
      }
      t.anchorMin = {0, 0};
      t.anchorMax = {1, 1};
      t.pivot = {0.5f, 0.5f};
      t.size = {-(in[0] + in[2]), -(in[1] + in[3])};
      t.pos = {(in[0] - in[2]) / 2, (in[1] - in[3]) / 2};
    }
    if (!vec2(r, "anchorMin", t.anchorMin, where) || !vec2(r, "anchorMax", t.anchorMax, where) ||
        !vec2(r, "pivot", t.pivot, where) || !vec2(r, "size", t.size, where) || !vec2(r, "pos", t.pos, where))
      return false;
    if (auto s = r.find("scale"); s != r.end()) {
      Vec2 sc;
      if (!vec2(r, "scale", sc, where)) return false;
      t.scale = {sc.x, sc.y, 1};
    }
    if (auto ro = r.find("rotation"); ro != r.end()) {
      if (!ro->is_number()) return fail(where + ": rect.rotation must be a number");
      t.rotation.z = ro->get<float>();
    }
    return true;
  }

  bool object(const nlohmann::json& desc, GameObject* parent, const std::string& path, bool isTemplate, int depth = 1) {
    if (!desc.is_object()) return fail(path + ": an object must be a JSON object");
    if (depth > kMaxDepth) return fail(path + ": objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    auto name = desc.find("name");
    if (name == desc.end() || !name->is_string()) return fail(path + ": an object needs a \"name\" string");
    std::string where = path.empty() ? name->get<std::string>() : path + "/" + name->get<std::string>();
    for (auto& [k, v] : desc.items())
      if (k != "name" && k != "id" && k != "active" && k != "rect" && k != "components" && k != "children")
        return fail("object '" + where + "': unknown field '" + k + "'");
    GameObject* o = isTemplate && !parent ? scene.createPrefab(name->get<std::string>())
                                          : scene.create(name->get<std::string>(), parent);
    if (auto id = desc.find("id"); id != desc.end()) {
      if (!id->is_string()) return fail("object '" + where + "': id must be a string");
      if (ids.count(id->get<std::string>()))
        return fail("object '" + where + "': the id '" + id->get<std::string>() + "' is used twice");
      ids[id->get<std::string>()] = o;
      where += " (id " + id->get<std::string>() + ")";
    }
    if (auto a = desc.find("active"); a != desc.end()) {
      if (!a->is_boolean()) return fail("object '" + where + "': active must be true or false");
      o->setActive(a->get<bool>());
    }
    if (auto r = desc.find("rect"); r != desc.end())
      if (!rect(*r, o->rect(), "object '" + where + "'")) return false;
    if (auto cs = desc.find("components"); cs != desc.end()) {
      if (!cs->is_array()) return fail("object '" + where + "': components must be a list");
      for (auto& c : *cs) {
        auto type = c.is_object() ? c.find("type") : c.end();
        if (!c.is_object() || type == c.end() || !type->is_string())
          return fail("object '" + where + "': each component needs a \"type\"");
        const TypeInfo* t = Registry::instance().find(type->get<std::string>());
        if (!t) return fail("object '" + where + "': unknown component type '" + type->get<std::string>() + "'");
        Component* comp = scene.attach(o, t->create(), *t);
        pending.push_back({comp, &c, "object '" + where + "', component " + t->name});
      }
    }
    if (auto ch = desc.find("children"); ch != desc.end()) {
      if (!ch->is_array()) return fail("object '" + where + "': children must be a list");
      for (auto& c : *ch)
        if (!object(c, o, path.empty() ? name->get<std::string>() : path + "/" + name->get<std::string>(), isTemplate,
                    depth + 1))
          return false;
    }
    return true;
  }

  bool fields() {
    Resolver r{[this](const std::string& id) -> GameObject* {
      auto it = ids.find(id);
      return it == ids.end() ? nullptr : it->second;
    }};
    for (auto& p : pending) {
      const TypeInfo& t = p.component->type();
      for (auto& [key, value] : p.desc->items()) {
        if (key == "type") continue;
        auto f = t.fields.find(key);
        if (f == t.fields.end()) return fail(p.where + ": unknown field '" + key + "'");
        std::string err = f->second.load(*p.component, value, r);
        if (!err.empty()) return fail(p.where + ", field '" + key + "': " + err);
      }
    }
    return true;
  }
};

}  // namespace

// A scene being built: the file's parts, parsed one per step and kept until
// the fields (which point into them) are read.
struct SceneBuild {
  std::string text;
  Outline parts;
  bool whole = false;  // the outline failed: the whole text is parsed at once
  std::deque<nlohmann::json> docs;
  struct Item {
    bool isTemplate;
    Span span;
  };
  std::vector<Item> items;
  std::size_t next = 0;
  enum Stage { ReadOutline, BuildObjects, ReadFields, RunAwake, Done } stage = ReadOutline;
  std::unique_ptr<Loader> loader;
  std::string error;
};

EngineInternals::EngineInternals() = default;
EngineInternals::~EngineInternals() = default;

std::string Engine::loadScene(const std::string& text) {
  beginScene(text);
  while (loadStep()) {
  }
  return loadError();
}

void Engine::beginScene(std::string text) {
  scene_ = std::make_unique<Scene>(scene_->nextIds());
  in_->bodiesValid = false;
  in_->renderer.reset();
  scheduler_.clear();  // their owners are gone with the old scene
  services_.clearPending();
  resetInput();
  in_->build.reset(new SceneBuild);
  in_->build->text = std::move(text);
  in_->build->loader = std::make_unique<Loader>(Loader{*scene_, {}, {}, {}});
}

const std::string& Engine::loadError() const {
  static const std::string none;
  return in_->build ? in_->build->error : none;
}

bool Engine::loadStep() {
  if (!in_->build || in_->build->stage == SceneBuild::Done) return false;
  SceneBuild& b = *in_->build;
  Loader& l = *b.loader;
  auto parse = [&](Span sp) -> const nlohmann::json* {
    b.docs.push_back(nlohmann::json::parse(b.text.cbegin() + std::ptrdiff_t(sp.begin),
                                           b.text.cbegin() + std::ptrdiff_t(sp.end), nullptr, false));
    if (b.docs.back().is_discarded()) {
      l.fail("the scene file is not valid JSON");
      return nullptr;
    }
    return &b.docs.back();
  };

  switch (b.stage) {
    case SceneBuild::ReadOutline: {
      const nlohmann::json* doc = nullptr;
      if (!outline(b.text, b.parts)) {
        // Parsed whole, for the message or in case the outline missed a form.
        b.whole = true;
        doc = parse({0, b.text.size()});
        if (doc && !doc->is_object()) l.fail("the scene file must hold one JSON object");
      }
      std::vector<std::string> keys;
      if (doc && doc->is_object())
        for (auto& [k, v] : doc->items()) keys.push_back(k);
      if (!b.whole)
        for (auto& [k, v] : b.parts.values) keys.push_back(k);
      for (auto& k : keys)
        if (k != "canvas" && k != "objects" && k != "templates")
          l.fail("the scene file has the unknown field '" + k + "'");
      if (!l.error.empty()) break;
      const nlohmann::json* canvas = nullptr;
      if (b.whole) {
        if (auto c = doc->find("canvas"); c != doc->end()) canvas = &*c;
      } else if (auto c = b.parts.values.find("canvas"); c != b.parts.values.end()) {
        canvas = parse(c->second);
      }
      if (canvas && canvas->is_array() && canvas->size() == 2 && (*canvas)[0].is_number() && (*canvas)[1].is_number())
        scene_->canvasSize = {(*canvas)[0].get<float>(), (*canvas)[1].get<float>()};
      // Templates first: the objects may copy them.
      for (const char* key : {"templates", "objects"}) {
        bool templ = key[0] == 't';
        const nlohmann::json* list = nullptr;
        if (b.whole) {
          if (auto it = doc->find(key); it != doc->end()) list = &*it;
        } else if (auto it = b.parts.values.find(key); it != b.parts.values.end()) {
          if (b.text[it->second.begin] == '[') {
            for (Span sp : b.parts.lists[key]) b.items.push_back({templ, sp});
            continue;
          }
          list = parse(it->second);
        }
        if (!list) continue;
        if (!list->is_array()) {
          l.fail(std::string("\"") + key + "\" must be a list");
          break;
        }
        // Already parsed: built in this step.
        for (auto& o : *list)
          if (!l.object(o, nullptr, "", templ)) break;
        if (!l.error.empty()) break;
      }
      b.stage = b.items.empty() ? SceneBuild::ReadFields : SceneBuild::BuildObjects;
      break;
    }
    case SceneBuild::BuildObjects:
      if (const nlohmann::json* o = parse(b.items[b.next].span)) l.object(*o, nullptr, "", b.items[b.next].isTemplate);
      if (++b.next == b.items.size()) b.stage = SceneBuild::ReadFields;
      break;
    case SceneBuild::ReadFields:
      l.fields();
      // What the fields pointed into is no longer needed.
      b.docs.clear();
      b.text = std::string();
      b.stage = SceneBuild::RunAwake;
      break;
    case SceneBuild::RunAwake:
      b.stage = SceneBuild::Done;
      scene_->awakeSubtree(&scene_->root());
      return false;
    case SceneBuild::Done: return false;
  }
  if (!l.error.empty()) {
    b.error = l.error;
    Vec2 size = scene_->canvasSize;
    scene_ = std::make_unique<Scene>(scene_->nextIds());
    scene_->canvasSize = size;
    b.stage = SceneBuild::Done;
    b.docs.clear();
    return false;
  }
  return true;
}

}  // namespace eng
